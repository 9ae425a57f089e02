// The target connection table, its active list and its table by ID.

#include "TargetConnections.h"

#include "ConnectionManager.h"
#include "ConnectionObjects.h"
#include "LinkTable.h"

#include "../os/Trace.h"

#include <cstring>

namespace {

// Hands out the target records from one fixed array and keeps two sets of pointers into it: the
// active list and the table by connection ID. A record is taken first, then listed and bound by
// its user, and the searches by triad or connection ID see it once bActive is set. Freeing goes
// through FreeRecord, which cuts the pointers from the list and the table before it wipes the
// record.
constexpr uint8_t kTransportClassMask = 0x0F;

TargetRecord gTargets[kTargetRecordCount];
TargetRecord* gpCnxnServerLst = nullptr;
TargetRecord* gIoById[kTargetConnectionIdCount];

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

// Zero bytes stand for free, unlisted, inactive and unbound. The neighbours in the list are not
// touched, so a listed record must be unlinked before this.
void ClearRecord(TargetRecord& record)
{
    std::memset(&record, 0, sizeof record);
}

bool OwnRecord(const TargetRecord* record)
{
    return record >= gTargets && record < gTargets + kTargetRecordCount;
}

// Scans the whole table instead of using wConnectionId, because EIP_TargetAddIOConnection may have
// put one record under several IDs.
void LeaveIdTable(TargetRecord* record)
{
    for (TargetRecord*& entry : gIoById)
        if (entry == record)
            entry = nullptr;
}

// The order matters: removal from the list needs bListed and both links, which ClearRecord wipes.
void FreeRecord(TargetRecord& record)
{
    EIP_TargetListRemove(&record);
    LeaveIdTable(&record);
    ClearRecord(record);
}

// The class is the low four bits: 0xA3 gives 3 (explicit), 0x01 gives 1 (I/O).
bool IsIo(const TargetRecord& record)
{
    return (record.stLink.byTransportTrigger & kTransportClassMask) < 2;
}

// A class 2/3 connection ends with the stack: its Connection object and
// its link go, then the record.
void StopExplicit(TargetRecord* record)
{
    LinkRecord& link = record->stLink;
    TRACE_Detail("EIP_StopAllAdapterEmCnxn: Found Link (%lX)", Id(&link));
    // Done before FreeRecord, which would wipe lpCnxn and leave nothing to delete the object by.
    if (link.lpCnxn != nullptr)
        CM_DeleteCnxn(&link);
    if (LNK_IsUsedLink(&link))
        LNK_RemoveUsedLink(&link);
    FreeRecord(*record);
}

} // namespace

bool EIP_TargetTableInit()
{
    for (TargetRecord& record : gTargets)
        ClearRecord(record);
    gpCnxnServerLst = nullptr;
    std::memset(gIoById, 0, sizeof gIoById);
    return true;
}

void EIP_TargetTableExit()
{
    if (gpCnxnServerLst != nullptr)
        TRACE_Error("Potential memory leaks in gpCnxnServerLst !!!");
    // The Connection objects and the used-link list are gone by now: the
    // records are only cleared.
    EIP_TargetTableInit();
}

void EIP_StopTargetExplicitConnections()
{
    EIP_TargetListStop(false, StopExplicit);
}

TargetRecord* EIP_GetTargetConnection()
{
    TRACE_Detail("EIP_GetTargetConnection");
    for (uint16_t i = 0; i < kTargetRecordCount; ++i) {
        TargetRecord& record = gTargets[i];
        if (record.bTaken)
            continue;
        ClearRecord(record);
        // Set after the clearing, which would reset it. bActive stays false until the user of the
        // record sets it.
        record.bTaken = true;
        // The id follows the array position: record 5 gets 905, the last one 922.
        record.stLink.dwLinkId = kTargetLinkIdFirst + i;
        record.stLink.lpOwner = &record;
        record.stLink.wOwnerKind = kLinkOwnerTarget;
        TRACE_Detail("++++++++ EIP_GetTargetConnection : 0x%lX", Id(&record));
        return &record;
    }
    return nullptr;
}

bool EIP_ReleaseTargetConnection(TargetRecord* record)
{
    TRACE_Detail("EIP_ReleaseTargetConnection: Item (0x%lX)", Id(record));
    // The range test comes first, so a null or foreign pointer is never read. A second release
    // finds bTaken cleared and returns false.
    if (!OwnRecord(record) || !record->bTaken)
        return false;
    FreeRecord(*record);
    return true;
}

uint16_t EIP_TargetConnectionsInUse()
{
    uint16_t count = 0;
    for (const TargetRecord& record : gTargets)
        count += record.bTaken ? 1 : 0;
    return count;
}

void EIP_TargetListAddHead(TargetRecord* record)
{
    if (record == nullptr)
        return;
    // A record already listed moves to the head instead of being linked in twice.
    EIP_TargetListRemove(record);
    record->lpPrevious = nullptr;
    record->lpNext = gpCnxnServerLst;
    if (gpCnxnServerLst != nullptr)
        gpCnxnServerLst->lpPrevious = record;
    gpCnxnServerLst = record;
    record->bListed = true;
}

void EIP_TargetListRemove(TargetRecord* record)
{
    // An unlisted record has null links; without this test it would pass for the head and empty
    // the whole list.
    if (record == nullptr || !record->bListed)
        return;
    if (record->lpPrevious != nullptr)
        record->lpPrevious->lpNext = record->lpNext;
    else
        gpCnxnServerLst = record->lpNext;
    if (record->lpNext != nullptr)
        record->lpNext->lpPrevious = record->lpPrevious;
    record->lpNext = nullptr;
    record->lpPrevious = nullptr;
    record->bListed = false;
}

TargetRecord* EIP_TargetListFirst()
{
    return gpCnxnServerLst;
}

void EIP_TargetListStop(bool ioConnections, void (*stop)(TargetRecord* record))
{
    // The records to stop leave the list as they are stopped; the others
    // are kept in the order they had.
    TargetRecord* kept[kTargetRecordCount];
    uint16_t keptCount = 0;
    TargetRecord* record = gpCnxnServerLst;
    while (record != nullptr) {
        // Read before the record is handled, since both branches clear its link.
        TargetRecord* next = record->lpNext;
        if (IsIo(*record) == ioConnections) {
            stop(record);
        } else {
            EIP_TargetListRemove(record);
            kept[keptCount++] = record;
        }
        record = next;
    }
    // Adding at the head reverses the order, so the kept records go back last first: A, B, C are
    // added as C, B, A.
    for (uint16_t i = keptCount; i > 0; --i)
        EIP_TargetListAddHead(kept[i - 1]);
}

bool EIP_TargetAddIOConnection(uint16_t connectionId, TargetRecord* record)
{
    TRACE_Detail("EIP_TargetAddIOConnection, wConnectionID = %d", connectionId);
    // IDs run to 131. An entry already bound to the ID is replaced, and the record's own
    // wConnectionId and bBound are left to the caller.
    if (connectionId >= kTargetConnectionIdCount || record == nullptr)
        return false;
    gIoById[connectionId] = record;
    return true;
}

TargetRecord* EIP_GetTargetIOConnection(uint16_t connectionId)
{
    return connectionId < kTargetConnectionIdCount ? gIoById[connectionId] : nullptr;
}

LinkRecord* LNK_FindServerLinkWithTriad(uint16_t serial, uint16_t vendor, uint32_t originatorSerial)
{
    for (TargetRecord& record : gTargets) {
        const LinkRecord& link = record.stLink;
        // All three parts must match; a record taken but not yet active is passed over.
        if (record.bActive && link.wTriadSerial == serial && link.wOriginatorVendorId == vendor &&
            link.dwOriginatorSerial == originatorSerial)
            return &record.stLink;
    }
    return nullptr;
}

LinkRecord* lpFindLinkWithCID(uint32_t connectionId)
{
    for (TargetRecord& record : gTargets)
        if (record.bActive && static_cast<uint32_t>(record.stLink.CID_Cons) == connectionId)
            return &record.stLink;
    return nullptr;
}

TargetRecord* EIP_TargetRecordOfLink(const LinkRecord* link)
{
    // Compares addresses without reading the link, so null or an originator's link gives null.
    for (TargetRecord& record : gTargets)
        if (&record.stLink == link)
            return &record;
    return nullptr;
}

void EIP_TargetLinkEnded(LinkRecord* link)
{
    TargetRecord* record = EIP_TargetRecordOfLink(link);
    if (record != nullptr && record->bTaken)
        FreeRecord(*record);
}

void EIP_TargetRequestReceived(LinkRecord* link)
{
    if (link == nullptr || link->wOwnerKind != kLinkOwnerTarget || link->lpCnxn == nullptr)
        return;
    // A time to live of 4,000,000 is raised to 10,000,000; one of 30,000,000 is used as it is.
    link->lpCnxn->dwInactivityTimer =
        link->dwLinkTTL < kTargetMinimumInactivityUs ? kTargetMinimumInactivityUs : link->dwLinkTTL;
}
