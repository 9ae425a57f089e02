#pragma once
// The Connection object instances: one record per connection that the
// connection manager attaches to a link, with its state, IDs, intervals,
// session and the counts by type that the module diagnostics read.

#include <cstdint>

struct LinkRecord;

enum CnxnState : uint8_t {
    kCnxnStateFree = 0,
    kCnxnStateEstablished = 3,
    kCnxnStateError = 4,
};

enum CnxnType : uint8_t {
    kCnxnTypeExplicit = 0,
    kCnxnTypeIo = 1,
};

enum CnxnSide : uint16_t {
    kCnxnSideTarget = 1,
    kCnxnSideOriginator = 2,
};

struct CnxnObject
{
    uint8_t byState;
    uint8_t byType;
    uint16_t wReserved;
    uint32_t dwProducedId;
    uint32_t dwConsumedId;
    uint16_t wOne;
    uint32_t dwInactivityTimer; // microseconds, 0 = off
    uint32_t dwExpectedPacketInterval;
    uint16_t wInstance;
    uint16_t wConnectionSerial;
    uint16_t wOpenFlag; // 1 created, 2 open
    uint32_t dwSessionFlag;
    void* lpSession;
    LinkRecord* lpLink;
};

constexpr uint16_t kCnxnRecordCount = 280;
// Instance ranges: I/O without configuration instance, target explicit,
// originator explicit.
constexpr uint16_t kCnxnIoFirst = 129;
constexpr uint16_t kCnxnIoLast = 131;
constexpr uint16_t kCnxnTargetExplicitFirst = 132;
constexpr uint16_t kCnxnTargetExplicitLast = 151;
constexpr uint16_t kCnxnOriginatorExplicitFirst = 152;
constexpr uint16_t kCnxnOriginatorExplicitLast = 279;
// The instance argument of CN_Create that asks for a free I/O record.
constexpr int32_t kCnxnAnyIoInstance = -1;

// Peaks and current counts by type.
struct CnxnCounts
{
    uint16_t wIoPeak;
    uint16_t wIoCurrent;
    uint16_t wExplicitPeak;
    uint16_t wExplicitCurrent;
};

bool CN_TableCreate();
void CN_TableDestroy();
// The new record (state 3, open flag 1) or null.
CnxnObject* CN_Create(uint16_t side, uint8_t type, int32_t instance);
// Frees the record and nulls the pointer; a null reference or record counts
// error 132.
void CN_Delete(CnxnObject** record);
void CN_SetOpen(CnxnObject* record);
bool CN_IsEstablished(const CnxnObject* record);
void CN_GetCounters(uint8_t* out8);
CnxnCounts CN_Counts();
// The state byte of all 280 records; false for a buffer under 280 bytes.
bool CN_GetStates(uint8_t* buffer, uint32_t* size);
// Records in the table and in use (for the module diagnostics).
uint16_t CN_RecordCount();
uint16_t CN_InUseCount();
CnxnObject* CN_Record(uint16_t instance);
