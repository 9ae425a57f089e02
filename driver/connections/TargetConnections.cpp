// The target connection table.

#include "TargetConnections.h"

#include "ConnectionManager.h"
#include "ConnectionObjects.h"
#include "LinkTable.h"

#include "../os/Trace.h"

#include <cstring>

namespace {

TargetRecord gTargets[kTargetRecordCount];

void ClearRecord(TargetRecord& record)
{
    std::memset(&record, 0, sizeof record);
}

} // namespace

bool EIP_TargetTableInit()
{
    for (TargetRecord& record : gTargets)
        ClearRecord(record);
    return true;
}

void EIP_TargetTableExit()
{
    // The Connection objects and the used-link list are gone by now: the
    // records are only cleared.
    for (TargetRecord& record : gTargets)
        ClearRecord(record);
}

void EIP_StopTargetExplicitConnections()
{
    for (TargetRecord& record : gTargets) {
        LinkRecord& link = record.stLink;
        if (!record.bTaken || link.wUsedBy != USEDBY_TARGET_EM)
            continue;
        if (link.lpCnxn != nullptr)
            CM_DeleteCnxn(&link);
        if (LNK_IsUsedLink(&link))
            LNK_RemoveUsedLink(&link);
        ClearRecord(record);
    }
}

TargetRecord* EIP_GetTargetConnection()
{
    TRACE_Detail("EIP_GetTargetConnection");
    for (TargetRecord& record : gTargets) {
        if (record.bTaken)
            continue;
        ClearRecord(record);
        record.bTaken = true;
        record.stLink.lpOwner = &record;
        record.stLink.wOwnerKind = kLinkOwnerTarget;
        TRACE_Detail("++++++++ EIP_GetTargetConnection : 0x%lX", reinterpret_cast<unsigned long>(&record));
        return &record;
    }
    return nullptr;
}

bool EIP_ReleaseTargetConnection(TargetRecord* record)
{
    for (TargetRecord& own : gTargets) {
        if (&own != record)
            continue;
        if (!own.bTaken)
            return false;
        ClearRecord(own);
        return true;
    }
    return false;
}

uint16_t EIP_TargetConnectionsInUse()
{
    uint16_t count = 0;
    for (const TargetRecord& record : gTargets)
        count += record.bTaken ? 1 : 0;
    return count;
}

LinkRecord* LNK_FindServerLinkWithTriad(uint16_t serial, uint16_t vendor, uint32_t originatorSerial)
{
    for (TargetRecord& record : gTargets) {
        const LinkRecord& link = record.stLink;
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
    for (TargetRecord& record : gTargets)
        if (&record.stLink == link)
            return &record;
    return nullptr;
}

void EIP_TargetLinkEnded(LinkRecord* link)
{
    TargetRecord* record = EIP_TargetRecordOfLink(link);
    if (record != nullptr && record->bTaken)
        ClearRecord(*record);
}

void EIP_TargetRequestReceived(LinkRecord* link)
{
    if (link == nullptr || link->wOwnerKind != kLinkOwnerTarget || link->lpCnxn == nullptr)
        return;
    link->lpCnxn->dwInactivityTimer =
        link->dwLinkTTL < kTargetMinimumInactivityUs ? kTargetMinimumInactivityUs : link->dwLinkTTL;
}
