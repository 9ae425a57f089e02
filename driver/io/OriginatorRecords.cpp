// The pool, the lists and the tables of the originator connections.

#include "OriginatorRecords.h"

#include "../os/Trace.h"
#include "../os/buffers/Memory.h"

#include <cstring>
#include <initializer_list>

namespace {

// Keeps a fixed pool of originator records in one allocated block and moves them between doubly
// linked lists whose pointers sit in the records themselves. Each record's link id follows from
// its place in the pool, so a link can be traced back to its record by arithmetic instead of a
// search. Tables beside the lists map numbers and instances to records, numbers and status codes;
// they borrow pointers into the pool and own nothing. ORI_ListCreate has to succeed before a
// record can be taken, and ORI_ListDestroy ends the life of every record pointer handed out.
constexpr uint16_t kListCount = 5;

struct ListHead
{
    OriginatorRecord* first = nullptr;
    OriginatorRecord* last = nullptr;
    uint16_t count = 0;
};

struct Originators
{
    OriginatorRecord* pool = nullptr;
    // Indexed by the OriginatorList value itself, so entry 0 (kListNone) exists but stays empty,
    // as ORI_Append rejects it.
    ListHead lists[kListCount];
    OriginatorRecord* connections[kConnectionNumberLast + 1] = {};
    uint16_t numbers[kConnectionNumberLast + 1] = {};
    uint16_t statusCodes[kConnectionNumberLast + 1] = {};
    OriginatorCounters scanner{};
};

Originators gOri;

void Forget()
{
    for (ListHead& list : gOri.lists)
        list = ListHead{};
}

} // namespace

bool ORI_ListCreate()
{
    ORI_ListDestroy();
    std::memset(gOri.connections, 0, sizeof gOri.connections);
    gOri.pool =
        static_cast<OriginatorRecord*>(AS_AllocateMemory(sizeof(OriginatorRecord) * kOriginatorRecordCount));
    if (gOri.pool == nullptr)
        return false;
    // The zeroes also mean kListNone, which the ORI_Append below relies on: it unlinks first and
    // would otherwise follow garbage pointers.
    std::memset(static_cast<void*>(gOri.pool), 0, sizeof(OriginatorRecord) * kOriginatorRecordCount);
    Forget();
    for (uint16_t i = 0; i < kOriginatorRecordCount; ++i) {
        gOri.pool[i].link.dwLinkId = kOriginatorLinkIdFirst + i;
        ORI_Append(kListFree, &gOri.pool[i]);
    }
    std::memset(gOri.statusCodes, 0, sizeof gOri.statusCodes);
    gOri.scanner = OriginatorCounters{};
    return true;
}

// Records still in one of the three working lists are only traced, not closed: their memory goes
// with the pool, so connections have to be ended beforehand.
void ORI_ListDestroy()
{
    if (gOri.pool == nullptr)
        return;
    if (gOri.lists[kListPending].first != nullptr)
        TRACE_Error("ORI_ListDestroy() : gpCnxnPendingLst != EIP_NULL (potential leaks) !!!");
    if (gOri.lists[kListInProgress].first != nullptr)
        TRACE_Error("ORI_ListDestroy() : gpCnxnInProgressLst != EIP_NULL (potential leaks) !!!");
    if (gOri.lists[kListToOpen].first != nullptr)
        TRACE_Error("ORI_ListDestroy() : gpCnxnToOpenLst != EIP_NULL (potential leaks) !!!");
    for (uint16_t i = 0; i < kOriginatorRecordCount; ++i) {
        for (IoDescriptor* descriptor : {&gOri.pool[i].consumed, &gOri.pool[i].produced}) {
            if (descriptor->owned && descriptor->data != nullptr)
                AS_FreeMemory(descriptor->data);
            *descriptor = IoDescriptor{};
        }
    }
    AS_FreeMemory(gOri.pool);
    gOri.pool = nullptr;
    Forget();
    std::memset(gOri.connections, 0, sizeof gOri.connections);
}

bool ORI_ListsExist()
{
    return gOri.pool != nullptr;
}

OriginatorRecord* ORI_GetFreeRecord()
{
    OriginatorRecord* record = gOri.lists[kListFree].first;
    if (record == nullptr)
        return nullptr;
    ORI_Unlink(record);
    const uint32_t linkId = record->link.dwLinkId;
    // The record must be out of its list before this, as zeroing it first would lose its
    // neighbours; the link id is put back because ORI_RecordOfLink depends on it.
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->link.dwLinkId = linkId;
    record->inUse = 1;
    return record;
}

// The descriptors are not released here, and the next ORI_GetFreeRecord zeroes them, so owned
// buffers must be freed before this call.
void ORI_PutFreeRecord(OriginatorRecord* record)
{
    if (record == nullptr)
        return;
    record->inUse = 0;
    ORI_Append(kListFree, record);
}

void ORI_Append(uint8_t list, OriginatorRecord* record)
{
    if (record == nullptr || list == kListNone || list >= kListCount)
        return;
    ORI_Unlink(record);
    ListHead& head = gOri.lists[list];
    record->previous = head.last;
    record->next = nullptr;
    if (head.last != nullptr)
        head.last->next = record;
    else
        head.first = record;
    head.last = record;
    ++head.count;
    record->list = list;
}

void ORI_Unlink(OriginatorRecord* record)
{
    if (record == nullptr || record->list == kListNone || record->list >= kListCount)
        return;
    ListHead& head = gOri.lists[record->list];
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        head.first = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    else
        head.last = record->previous;
    --head.count;
    record->next = nullptr;
    record->previous = nullptr;
    // Makes a second ORI_Unlink do nothing, so the count cannot drop twice.
    record->list = kListNone;
}

OriginatorRecord* ORI_First(uint8_t list)
{
    return list < kListCount ? gOri.lists[list].first : nullptr;
}

uint16_t ORI_Count(uint8_t list)
{
    return list < kListCount ? gOri.lists[list].count : 0;
}

OriginatorRecord* ORI_RecordOfLink(const LinkRecord* link)
{
    if (gOri.pool == nullptr || link == nullptr)
        return nullptr;
    OriginatorRecord* record = ORI_RecordOfLinkId(link->dwLinkId);
    // The id alone is not proof: a link stored elsewhere may carry an id in this range, so the
    // address must match too.
    return record != nullptr && &record->link == link ? record : nullptr;
}

OriginatorRecord* ORI_RecordOfLinkId(uint32_t linkId)
{
    if (gOri.pool == nullptr || linkId < kOriginatorLinkIdFirst ||
        linkId >= kOriginatorLinkIdFirst + kOriginatorRecordCount)
        return nullptr;
    // With a first id of 772, id 775 gives index 3; the record may be a free one, since inUse is
    // not checked.
    return &gOri.pool[linkId - kOriginatorLinkIdFirst];
}

bool ORI_SetConnection(uint16_t number, OriginatorRecord* record)
{
    if (number == 0 || number > kConnectionNumberLast)
        return false;
    gOri.connections[number] = record;
    return true;
}

OriginatorRecord* ORI_GetConnection(uint16_t number)
{
    return number <= kConnectionNumberLast ? gOri.connections[number] : nullptr;
}

uint16_t ORI_GetConnectionNumber(uint16_t instance)
{
    return instance <= kConnectionNumberLast ? gOri.numbers[instance] : 0;
}

bool ORI_SetConnectionNumber(uint16_t instance, uint16_t number)
{
    if (instance == 0 || instance > kConnectionNumberLast)
        return false;
    gOri.numbers[instance] = number;
    return true;
}

void ORI_ClearConnectionNumbers()
{
    std::memset(gOri.numbers, 0, sizeof gOri.numbers);
}

// Unlike the setters above, this accepts number 0, which a fresh record has until it is given
// another.
void ORI_ReportStatus(uint16_t number, uint16_t code)
{
    if (number <= kConnectionNumberLast)
        gOri.statusCodes[number] = code;
}

uint16_t ORI_StatusCode(uint16_t number)
{
    return number <= kConnectionNumberLast ? gOri.statusCodes[number] : 0;
}

OriginatorCounters& ORI_ScannerCounters()
{
    return gOri.scanner;
}
