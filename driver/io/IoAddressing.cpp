// Socket address items and UDP parameters of I/O connections.

#include "IoAddressing.h"

#include "IoSocket.h"
#include "IoTypes.h"

#include "../connections/LinkRecord.h"
#include "../connections/LinkTable.h"
#include "../connections/UserConnections.h"
#include "../network/Ntw.h"
#include "../network/PfFrame.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

namespace {

// Decides for each direction of an I/O connection where its frames go and which multicast group is
// joined, based on the two connection types held by the link. An originator builds its address
// items for the request and later evaluates those of the reply; a target does both in one call.
// Both roles end in UDP_UpdateSockParam, and a group is joined only after that has succeeded. The
// joined group is kept in dwLocalIp, from which CM_IO_Remove later leaves it.
constexpr uint16_t kConnectionTypeUnknown = 3;
constexpr uint32_t kErrorServerAddressing = 140;

bool Multicast(uint16_t type)
{
    return type == kLinkConnectionMulticast;
}

bool PointToPoint(uint16_t type)
{
    return type == kLinkConnectionPointToPoint;
}

// The result is always false, so a caller can record the reason and leave in one return statement.
bool Fail(LinkRecord* link, uint16_t detail)
{
    link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
    link->wExtendedStatus = detail;
    return false;
}

uint32_t OwnMulticastAddress()
{
    return NTW_MulticastAddress(NTW_LocalIp(), NTW_Mask());
}

// The O->T item comes first and the T->O item directly behind it. Both are written even if one
// address is 0.
void WriteItems(uint8_t* out40, uint32_t otIp, uint32_t toIp)
{
    PF_WriteSocketAddrItem(out40, kPfItemSocketAddressOT, otIp, kIoUdpPort);
    PF_WriteSocketAddrItem(out40 + kPfSocketItemSize, kPfItemSocketAddressTO, toIp, kIoUdpPort);
}

void TraceAddresses(uint32_t local, uint32_t foreign)
{
    // The addresses are in host order, so the top byte is printed first: 0xC0A80105 shows as
    // 192.168.1.5.
    TRACE_Detail("stSockSend.IpLocal (%u.%u.%u.%u) -  stSockSend.IpForeign (%u.%u.%u.%u)",
                 (local >> 24) & 0xFF, (local >> 16) & 0xFF, (local >> 8) & 0xFF, local & 0xFF,
                 (foreign >> 24) & 0xFF, (foreign >> 16) & 0xFF, (foreign >> 8) & 0xFF, foreign & 0xFF);
}

} // namespace

bool IO_OpenClientConnectionReq(LinkRecord* link, uint8_t* items40, uint16_t& length, uint16_t& count)
{
    // Cleared first, so that each early return reports no items.
    length = 0;
    count = 0;
    if (link == nullptr || link->wUsedBy == USEDBY_EM_CONNECTING)
        return true;
    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(link, &ot, &to);
    if (ot == kConnectionTypeUnknown || to == kConnectionTypeUnknown) {
        TRACE_Error("IO_OpenClientConnectionReq : Net Param Unknown (OT %u - TO %u)", ot, to);
        return false;
    }
    // For O->T the originator names the group it will send to; for T->O it names its own address,
    // where the target is to send.
    const uint32_t otIp = Multicast(ot) ? OwnMulticastAddress() : 0;
    const uint32_t toIp = PointToPoint(to) ? NTW_LocalIp() : 0;
    // With O->T point to point and T->O multicast there is nothing to tell the target, so no items
    // go out. If both are point to point, the two items carry 0 and the local address.
    if (!Multicast(ot) && !PointToPoint(to))
        return true;
    WriteItems(items40, otIp, toIp);
    length = 2 * kPfSocketItemSize;
    count = 2;
    return true;
}

bool IO_OpenClientConnectionRes(LinkRecord* link, const uint8_t* items, uint16_t size, uint16_t count)
{
    if (link == nullptr)
        return false;
    uint32_t ipOT = 0;
    uint32_t ipTO = 0;
    uint16_t portOT = 0;
    uint16_t portTO = 0;
    // A reply without items is accepted at this point: addresses and ports stay 0 and the defaults
    // below apply.
    if (count != 0 && !PF_ReadSocketAddrItems(items, size, count, &ipOT, &portOT, &ipTO, &portTO))
        return Fail(link, kDetailBadSocketItems);
    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(link, &ot, &to);
    uint32_t destination = 0;
    uint16_t destinationPort = kIoUdpPort;
    if (Multicast(ot)) {
        destination = OwnMulticastAddress();
    } else if (PointToPoint(ot)) {
        destination = link->dwForeignIp;
        // Port 0 means that none was given. A port other than kIoUdpPort is passed on as it is and
        // then refused by UDP_UpdateSockParam.
        destinationPort = portOT != 0 ? portOT : kIoUdpPort;
    } else if (ot != kLinkConnectionNull) {
        return Fail(link, kDetailUnknownOtType);
    }
    uint32_t group = 0;
    if (Multicast(to)) {
        // In a multicast T->O the target chooses the group, so a reply without items fails here as
        // well.
        if (ipTO == 0)
            return Fail(link, kDetailBadSocketItems); // no group named
        group = ipTO;
    } else if (!PointToPoint(to) && to != kLinkConnectionNull) {
        return Fail(link, kDetailUnknownToType);
    }
    TraceAddresses(NTW_LocalIp(), destination);
    if (!UDP_UpdateSockParam(link, kIoUdpPort, destination, destinationPort, group))
        return Fail(link, kDetailUdpParameters);
    if (group != 0) {
        if (!IO_PostJoinGroup(link->dwLinkId, group))
            return Fail(link, kDetailJoinFailed);
        // Recorded only after the join was posted, so that CM_IO_Remove does not leave a group
        // that was not joined.
        link->dwLocalIp = group;
    }
    return true;
}

bool IO_OpenServerConnection(LinkRecord* link, const uint8_t* items, uint16_t size, uint16_t count,
                             uint32_t peerIp, uint32_t multicastAddress, uint8_t* answer40, uint8_t& status)
{
    // Preset to failure, so that the early returns need not set it; success is set only at the
    // very end.
    status = korvo::cip::status::kConnectionFailure;
    if (link == nullptr || answer40 == nullptr)
        return false;
    uint32_t ipOT = 0;
    uint32_t ipTO = 0;
    uint16_t portOT = 0;
    uint16_t portTO = 0;
    if (count != 0 && !PF_ReadSocketAddrItems(items, size, count, &ipOT, &portOT, &ipTO, &portTO))
        return false;
    if (peerIp == 0) {
        status = korvo::cip::status::kResourceUnavailable;
        return false;
    }
    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(link, &ot, &to);
    uint32_t group = 0;
    if (Multicast(ot)) {
        // The originator sends to a group of its own choosing, which its O->T item names.
        group = ipOT;
    } else if (!PointToPoint(ot) && ot != kLinkConnectionNull) {
        TRACE_Error("IO_OpenServerConnection : O->T Net Param Unknown");
        AS_CountError(kErrorServerAddressing);
        return false;
    }
    uint32_t destination = 0;
    uint16_t destinationPort = kIoUdpPort;
    if (Multicast(to)) {
        destination = multicastAddress;
    } else if (PointToPoint(to)) {
        // The address is that of the session's peer; only the port is taken from the request's
        // item.
        destination = peerIp;
        destinationPort = portTO != 0 ? portTO : kIoUdpPort;
    } else if (to != kLinkConnectionNull) {
        TRACE_Error("IO_OpenServerConnection : T->O Net Param Unknown");
        AS_CountError(kErrorServerAddressing);
        return false;
    }
    // Incoming frames are matched against this address too: a consumption takes data only from the
    // link's dwForeignIp.
    link->dwForeignIp = peerIp;
    if (!UDP_UpdateSockParam(link, kIoUdpPort, destination, destinationPort, group)) {
        TRACE_Error("IO_OpenServerConnection : Error Update Socket Param");
        AS_CountError(kErrorServerAddressing);
        status = korvo::cip::status::kResourceUnavailable;
        return false;
    }
    if (group != 0 && IO_PostJoinGroup(link->dwLinkId, group))
        link->dwLocalIp = group;
    // For O->T the answer repeats the group, or names the local address the originator is to send
    // to. For T->O it names the multicast address, or 0 when the type is not multicast.
    WriteItems(answer40, Multicast(ot) ? group : NTW_LocalIp(), Multicast(to) ? multicastAddress : 0);
    status = korvo::cip::status::kSuccess;
    return true;
}

bool UDP_UpdateSockParam(LinkRecord* link, uint16_t receivePort, uint32_t destinationIp,
                         uint16_t destinationPort, uint32_t group)
{
    if (destinationPort != kIoUdpPort) {
        TRACE_Error("UDP_UpdateSockParam : Udp dest port unknown %u", destinationPort);
        return false;
    }
    if (receivePort != kIoUdpPort) {
        TRACE_Error("UDP_UpdateSockParam : Udp rec port unknown %u", receivePort);
        return false;
    }
    const int32_t socket = UM_GetUdpSocket();
    // All checks come before the first write, so a refusal leaves the link's earlier parameters
    // untouched.
    if (socket < 0) {
        TRACE_Error("UDP_UpdateSockParam : Udp port not yet opened");
        return false;
    }
    korvo::wire::ByteWriter parameters(link->abyIoSocketData, kLinkIoSocketDataSize);
    parameters.u32le(static_cast<uint32_t>(socket));
    parameters.u32le(0);
    parameters.u32be(destinationIp);
    parameters.u16be(destinationPort);
    parameters.u16be(receivePort);
    parameters.u32be(group);
    link->wForeignPort = destinationPort;
    link->wLocalPort = receivePort;
    return true;
}
