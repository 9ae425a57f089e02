// The end of an I/O connection's link.

#include "CmIo.h"

#include "IoConsumption.h"
#include "IoProduction.h"
#include "IoSocket.h"
#include "IoTypes.h"
#include "OriginatorConnections.h"
#include "TargetIo.h"

#include "../connections/ConnectionManager.h"
#include "../connections/ConnectionManagerObject.h"
#include "../connections/LinkRecord.h"
#include "../connections/LinkTable.h"
#include "../os/Trace.h"
#include "wire/CipVocabulary.h"

namespace {

// Ends I/O links in nested steps. The innermost leaves the multicast group and the used-link list,
// the next stops the data first, and the fullest also frees the Connection object. A time-out,
// raised by the consumption check, records its status in the link and then lets the owner kind
// decide: a target link is handed over whole, any other is closed here after its owner is told.
unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

void StopData(LinkRecord* link)
{
    IO_StopProduction(link);
    IO_StopConsumption(link);
}

} // namespace

void CM_IO_Remove(LinkRecord* link)
{
    if (link == nullptr)
        return;
    TRACE_Detail("CM_IO_Remove : IpLocal 0x%lx / IpForeign 0x%lx",
                 static_cast<unsigned long>(link->dwLocalIp), static_cast<unsigned long>(link->dwForeignIp));
    // A non-zero dwLocalIp is the group joined when the connection opened; clearing it keeps a
    // second call from leaving the group again.
    if (link->dwLocalIp != 0) {
        IO_PostLeaveGroup(link->dwLocalIp);
        link->dwLocalIp = 0;
    }
    LNK_RemoveUsedLink(link);
}

void CM_IO_Release(LinkRecord* link)
{
    if (link == nullptr)
        return;
    StopData(link);
    CM_IO_Remove(link);
}

void CM_IO_Close(LinkRecord* link)
{
    if (link == nullptr)
        return;
    StopData(link);
    // Marked free first, so that both CM_DeleteCnxn and the removal from the list see the link as
    // USEDBY_FREE.
    link->wUsedBy = USEDBY_FREE;
    if (link->lpCnxn != nullptr)
        CM_DeleteCnxn(link);
    CM_IO_Remove(link);
}

void CM_IO_Timeout_Link(LinkRecord* link)
{
    if (link == nullptr)
        return;
    CM_CountUp(kCmConnectionTimeouts);
    TRACE_Error("----------------------------------------");
    TRACE_Error("TimeOut IO Action on Link (0x%lX) - Cnxn (0x%lX) used by %u", Id(link), Id(link->lpCnxn),
                link->wUsedBy);
    TRACE_Error(" CID_Prod = 0x%lX - CID_Cons = 0x%lX", static_cast<unsigned long>(link->CID_Prod),
                static_cast<unsigned long>(link->CID_Cons));
    TRACE_Error("----------------------------------------");
    // Written before either owner call, so the reason for the end is already in the link when the
    // owner looks at it.
    link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
    link->wExtendedStatus = kDetailConsumptionTimeOut;
    // A target connection's event ends its link with it.
    if (link->wOwnerKind == kLinkOwnerTarget) {
        TGT_ConnectionStopped(link);
        return;
    }
    // Comes before the close, while the link still has its wUsedBy and Connection object.
    EIP_ConnectionStopped(link);
    CM_IO_Close(link);
}
