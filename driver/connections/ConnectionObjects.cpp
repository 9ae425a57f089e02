// The table of Connection object instances and its ranges.

#include "ConnectionObjects.h"

#include "OriginatorSerial.h"

#include "wire/ByteOrder.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/Memory.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Hands out and takes back connection records from one table allocated by CN_TableCreate, which
// must run before CN_Create can succeed. A record's index is its instance number and also its
// first connection serial, and its state byte tells whether it is free. CN_Create picks a record
// by type and side, clears it and counts it; CN_Delete marks it free but leaves the memory in the
// table. The in-use count and the counts by type change along with the records, without any
// locking here.
constexpr uint32_t kErrorUnknownType = 130;
constexpr uint32_t kErrorNoFreeRecord = 131;
constexpr uint32_t kErrorDeleteNull = 132;

CnxnObject* gTable = nullptr;
uint16_t gRecordCount = 0;
uint16_t gInUse = 0;
CnxnCounts gCounts{};

CnxnObject* FirstFree(uint16_t first, uint16_t last)
{
    // The lowest free number wins, and both ends belong to the range: 129 to 131 gives three I/O
    // records.
    for (uint16_t instance = first; instance <= last; ++instance)
        if (gTable[instance].byState == kCnxnStateFree)
            return &gTable[instance];
    return nullptr;
}

// Originator explicit records hand out their numbers as connection serials:
// each follows the last one handed out, by this process or another.
CnxnObject* NextOriginatorExplicit()
{
    // The search needs the table, since the callback reads the state of each candidate number. A
    // result of 0 means that no number is free; it lies outside the range 152 to 279, so it cannot
    // be mistaken for a record.
    const uint16_t instance = ciplink::NextConnectionSerial(
        kCnxnOriginatorExplicitFirst, kCnxnOriginatorExplicitLast,
        [](uint16_t number) { return gTable[number].byState == kCnxnStateFree; });
    return instance != 0 ? &gTable[instance] : nullptr;
}

void NoFreeRecord()
{
    TRACE_Error("CN_Create : Connection Object -> Plus de connexions de libre");
    AS_CountError(kErrorNoFreeRecord);
}

void CountCreated(uint8_t type)
{
    ++gInUse;
    if (type == kCnxnTypeIo) {
        ++gCounts.wIoCurrent;
        // The peak follows the current count only upwards: two creations, one deletion and another
        // creation leave both at 2.
        if (gCounts.wIoCurrent > gCounts.wIoPeak)
            gCounts.wIoPeak = gCounts.wIoCurrent;
    } else {
        ++gCounts.wExplicitCurrent;
        if (gCounts.wExplicitCurrent > gCounts.wExplicitPeak)
            gCounts.wExplicitPeak = gCounts.wExplicitCurrent;
    }
}

} // namespace

bool CN_TableCreate()
{
    gTable = static_cast<CnxnObject*>(AS_AllocateMemory(sizeof(CnxnObject) * kCnxnRecordCount));
    if (gTable == nullptr) {
        TRACE_Error("Impossible to allocate connection (%u)", static_cast<unsigned>(kCnxnRecordCount - 1));
        return false;
    }
    gRecordCount = kCnxnRecordCount;
    gInUse = 0;
    gCounts = {};
    return true;
}

void CN_TableDestroy()
{
    if (gTable != nullptr)
        AS_FreeMemory(gTable);
    gTable = nullptr;
    gRecordCount = 0;
    gInUse = 0;
    gCounts = {};
}

CnxnObject* CN_Create(uint16_t side, uint8_t type, int32_t instance)
{
    if (gTable == nullptr)
        return nullptr;
    CnxnObject* record = nullptr;
    if (type == kCnxnTypeIo) {
        if (instance == kCnxnAnyIoInstance) {
            record = FirstFree(kCnxnIoFirst, kCnxnIoLast);
        } else if (instance > 0 && instance < kCnxnRecordCount) {
            record = &gTable[instance];
            // CountCreated below adds this record again, so its share is taken out first: an
            // in-use count of 5 goes to 4 and back to 5.
            if (record->byState != kCnxnStateFree) {
                TRACE_Error("CN_Create : Originator Connection Object already used !!!");
                // Reused as it is: the counts already hold it.
                --gInUse;
                if (gCounts.wIoCurrent > 0)
                    --gCounts.wIoCurrent;
            }
        }
    } else if (type == kCnxnTypeExplicit) {
        record = side == kCnxnSideOriginator ? NextOriginatorExplicit()
                                             : FirstFree(kCnxnTargetExplicitFirst, kCnxnTargetExplicitLast);
    } else {
        // An unknown type counts two errors, 130 here and 131 in NoFreeRecord.
        TRACE_Error("CN_Create : Connection Object -> Unknown Instance Type !");
        AS_CountError(kErrorUnknownType);
        NoFreeRecord();
        return nullptr;
    }
    if (record == nullptr) {
        NoFreeRecord();
        return nullptr;
    }
    // The number comes from the position in the table, because the clearing that follows wipes the
    // one stored in the record, together with any link, session and IDs left from its last use.
    const uint16_t number = static_cast<uint16_t>(record - gTable);
    std::memset(record, 0, sizeof *record);
    record->byType = type;
    record->wInstance = number;
    record->wConnectionSerial = number;
    record->wOpenFlag = 1;
    record->wOne = 1;
    record->byState = kCnxnStateEstablished;
    if (type == kCnxnTypeIo)
        TRACE_Detail("Create Cnxn IO (0x%lX)", static_cast<unsigned long>(number));
    else
        TRACE_Detail("Create Cnxn EM (0x%lX)", static_cast<unsigned long>(number));
    CountCreated(type);
    return record;
}

void CN_Delete(CnxnObject** record)
{
    if (record == nullptr || *record == nullptr) {
        AS_CountError(kErrorDeleteNull);
        return;
    }
    CnxnObject* object = *record;
    // Read before the state is overwritten: a second delete through another copy of the pointer
    // finds the record free and leaves the counts alone. A record in the error state still counts
    // as in use.
    const bool wasInUse = object->byState != kCnxnStateFree;
    object->byState = kCnxnStateFree;
    object->wOpenFlag = 0;
    object->dwSessionFlag = 0;
    object->lpSession = nullptr;
    if (wasInUse) {
        if (gInUse > 0)
            --gInUse;
        uint16_t& current = object->byType == kCnxnTypeIo ? gCounts.wIoCurrent : gCounts.wExplicitCurrent;
        if (current > 0)
            --current;
    }
    TRACE_Detail("Cnxn(%lX) delete", static_cast<unsigned long>(object->wInstance));
    *record = nullptr;
}

void CN_SetOpen(CnxnObject* record)
{
    // Only a created record moves to open; a deleted one, with flag 0, stays as it is.
    if (record != nullptr && record->wOpenFlag == 1)
        record->wOpenFlag = 2;
}

bool CN_IsEstablished(const CnxnObject* record)
{
    return record != nullptr && record->byState == kCnxnStateEstablished;
}

void CN_GetCounters(uint8_t* out8)
{
    // Eight bytes, little endian: peak before current, I/O before explicit.
    korvo::wire::StoreU16Le(out8, gCounts.wIoPeak);
    korvo::wire::StoreU16Le(out8 + 2, gCounts.wIoCurrent);
    korvo::wire::StoreU16Le(out8 + 4, gCounts.wExplicitPeak);
    korvo::wire::StoreU16Le(out8 + 6, gCounts.wExplicitCurrent);
}

CnxnCounts CN_Counts()
{
    return gCounts;
}

bool CN_GetStates(uint8_t* buffer, uint32_t* size)
{
    // The size is the buffer's capacity on entry and the bytes written on return; on failure
    // neither the buffer nor the size is changed.
    if (buffer == nullptr || size == nullptr || *size < kCnxnRecordCount || gTable == nullptr)
        return false;
    for (uint16_t i = 0; i < kCnxnRecordCount; ++i)
        buffer[i] = gTable[i].byState;
    *size = kCnxnRecordCount;
    return true;
}

uint16_t CN_RecordCount()
{
    return gRecordCount;
}

uint16_t CN_InUseCount()
{
    return gInUse;
}

CnxnObject* CN_Record(uint16_t instance)
{
    return gTable != nullptr && instance < kCnxnRecordCount ? &gTable[instance] : nullptr;
}
