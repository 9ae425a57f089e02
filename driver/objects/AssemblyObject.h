#pragma once
// The Assembly object (class 0x04): the adapter side's I/O data, at most
// five instances, each with up to three connection points (configuration,
// input, output), and the services a scanner reads and writes them with.

#include <cstdint>

struct IoProduction;
struct MrRequest;
struct TargetRecord;

constexpr uint16_t ASM_NB_INSTANCE = 5;
constexpr uint16_t kAsmDataAttribute = 3;
// Data of 510 bytes or more is not served by Get or Set.
constexpr uint16_t kAsmMaxServedSize = 510;
// The status of a point that no connection has used yet.
constexpr uint16_t kAsmStatusUnused = 0xFFFF;
// Bit 15 of a role type: the application answers the instance's requests.
constexpr uint16_t kAsmApplicationRole = 0x8000;

// Role types of a connection point.
enum AsmRole : uint16_t {
    kAsmRoleConfiguration = 0x01,
    kAsmRoleOutput = 0x02, // data the adapter consumes
    kAsmRoleInput = 0x13,  // data the adapter produces
    kAsmRoleInputOnly = 0x23,
    kAsmRoleListenOnly = 0x33,
};

// One connection point of an assembly.
struct AsmConnectionPoint
{
    // Status of the connection that uses it: 0xFFFF unused, 0 healthy, 33,
    // 53, 54, 65 as the I/O layer reports.
    uint16_t wStatus = kAsmStatusUnused;
    uint8_t* lpbyData = nullptr;
    uint16_t wDataSize = 0;
    uint16_t wRoleType = 0;
    uint16_t wKind = 0;
    // The run/idle mode word of its connection (0: idle).
    uint16_t wMode = 0;
    // The last event of its connection (0xFB / 0xFB0C: closed by Forward
    // Close).
    uint8_t byGeneralStatus = 0;
    uint16_t wExtendedStatus = 0;
    bool bAllocated = false;
    // The data buffer belongs to the point (else it points into an image).
    bool bOwnsData = false;
    // The exclusive-owner connection that holds the point, or null.
    TargetRecord* lpOwner = nullptr;
    // An O->T point used by a connection.
    bool bInUse = false;
    // Input-only connections on a T->O point.
    uint16_t wConnections = 0;
    // The production told when a T->O point's data changes, or null.
    IoProduction* lpProducer = nullptr;
};

// One Assembly instance, the object manager's instance block.
struct AsmInstance
{
    uint16_t wReadOnly;
    uint16_t wDataSize;
    uint16_t wPairing;
    uint16_t wLocalSlave;
    uint32_t dwUserValue;
    AsmConnectionPoint* lpConfiguration;
    AsmConnectionPoint* lpInput;
    AsmConnectionPoint* lpOutput;
    uint32_t dwApplicationHandled;
};

// Registers class 0x04 (connectable, five instances).
bool ASS_Init();
void ASS_Exit();

// Creates the instance with its first point: false when the role and kind
// do not go together or the instance cannot be made.
bool ASS_CreateAssembly(uint16_t instance, uint16_t roleType, uint16_t kind, uint16_t size,
                        AsmConnectionPoint* point, uint32_t value);
// Links the point into the slot of its role; false when the instance is
// unknown, the role has no slot or the slot is taken.
bool ASS_AttachPoint(uint16_t instance, AsmConnectionPoint* point, uint16_t roleType, uint16_t kind);
// Frees the instance's points (and their data) and deletes it.
bool ASS_DeleteAssembly(uint16_t instance);
AsmInstance* ASS_GetAssembly(uint16_t instance);
// The slot a role's point goes into, or null for a role without one.
AsmConnectionPoint** ASS_PointSlot(AsmInstance& assembly, uint16_t roleType);

// Called after a Set changed an input assembly's data (the production
// sends it); null: nobody is told.
using AsmDataChanged = void (*)(uint16_t instance);
void ASS_SetDataChangedHook(AsmDataChanged hook);

// The class's service entry.
int ASS_ProcessRequest(MrRequest* request);
