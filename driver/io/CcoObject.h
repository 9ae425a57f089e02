#pragma once
// The connection configuration object (class 0xF3): the scanner's
// originator connections, one instance (1..128) per connection, each a
// connection parameter record. Changes go to an edit area inside a change
// session (CCO_ChangeStart), are applied fully or incrementally
// (CCO_ChangeComplete) or given up (CCO_Restore 0, or the 60 s watchdog).
// The configuration loader drives the same calls.

#include <cstdint>

struct CcoConnectionRecord;

constexpr uint16_t kCcoClassId = 0xF3;
constexpr uint16_t kCcoInstanceLast = 128;
constexpr uint16_t kCcoStateChanging = 1;
constexpr uint16_t kCcoStateComplete = 2;
constexpr uint32_t kCcoFormatNumber = 101;

enum CcoSlotStatus : uint8_t {
    kSlotFree = 0,
    kSlotCreated = 1,
    kSlotDeleted = 2,
    kSlotModified = 3,
    kSlotCopied = 4,
};

enum CcoChangeType : uint8_t { kChangeFull = 0, kChangeIncremental = 1 };

// The status of an access call: a CIP general status and its extended one.
struct CcoStatus
{
    uint8_t general = 0;
    uint16_t extended = 0;
};

bool COCO_Init();
void COCO_Exit();
uint16_t COCO_State();

bool CCO_ChangeStart(CcoStatus& status);
bool CCO_ChangeComplete(uint8_t changeType, CcoStatus& status);
bool CCO_CreateConnection(uint16_t& instance, CcoStatus& status);
bool CCO_SetConnection(uint16_t instance, const CcoConnectionRecord& record, CcoStatus& status);
bool CCO_DeleteInstance(uint16_t instance, CcoStatus& status);
// Instance 0: every used slot.
bool CCO_DeleteConnection(uint16_t instance, CcoStatus& status);
// Instance 0 ends the session unapplied; another one takes the applied
// instance back into its slot.
bool CCO_Restore(uint16_t instance, CcoStatus& status);
bool CCO_AuditChanges(uint8_t changeType, CcoStatus& status);
bool CCO_ApplyChanges(uint8_t changeType, CcoStatus& status);
void COCO_KickTimer();
// Slow timer 0's end: the session is given up.
void COCO_Watchdog();

uint16_t CCO_GetMaxInstance();
uint16_t CCO_InstanceCount();
// The applied instance, or null.
CcoConnectionRecord* CCO_Instance(uint16_t instance);
// The edit slot (1..128) and its status; null for another number.
CcoConnectionRecord* CCO_EditSlot(uint16_t instance, uint8_t* status = nullptr);
// Replaces a slot's record by a deep copy of `record` keeping its status;
// false when memory is short.
bool CCO_ReplaceSlot(uint16_t instance, const CcoConnectionRecord& record);
// The slot becomes free again (a creation that could not be completed).
void CCO_DropSlot(uint16_t instance);
uint32_t CCO_AppliedSignature();
uint32_t CCO_EditSignature();
void CCO_SetEditSignature(uint32_t signature);

// Access through the class's services: off until the diagnostics switch
// it on; every request is refused (0x05) while it is off.
void COCO_SetAccess(bool on);
bool COCO_Access();
