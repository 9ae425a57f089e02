// The encapsulation layer's UDP side and the detection: ListIdentity
// requests and replies. EPIC_SendListIdentity may run on any thread; it only
// sends one datagram and opens the detection window.

#include "EpicLayerParts.h"

namespace epic_layer {

// Receives and sends the UDP datagrams of the encapsulation layer and keeps the time window in
// which ListIdentity replies are welcome. EPIC_SendListIdentity opens the window and sends the
// request; EPIC_ReceiveUdp later hands replies to ProcessListIdentityReply, which drops those
// outside the window. Requests from others are answered directly, except ListIdentity: that
// travels to the stack as a mail carrying its return address, and EPIC_SendListIdentityReply reads
// the address back. The window lives in atomics of gLayer, and its elapsed time is an unsigned
// difference, so a tick count that wraps does no harm.
bool DetectionWindowOpen()
{
    if (!gLayer.detectionStarted.load())
        return false;
    const uint32_t elapsedMs = OsTickCountMs() - gLayer.detectionStartMs.load();
    return elapsedMs <= gLayer.detectionWindowMs.load();
}

// A ListIdentity reply of `received` bytes from sourceIp (host order).
void ProcessListIdentityReply(const uint8_t* packet, uint32_t received, uint32_t sourceIp)
{
    if (!DetectionWindowOpen()) {
        Count(gLayer.counters.identityUnsolicited);
        return;
    }
    ListIdentityReply reply;
    const ListIdentityVerdict verdict = EPIC_DecodeListIdentityReply(packet, received, sourceIp, reply);
    // The decoder also gets the sender's address, so that it can compare the address claimed in
    // the reply with the real one.
    if (verdict != ListIdentityVerdict::Accepted) {
        Count(gLayer.counters.identityDropped);
        TRACE_Detail("EPIC_ProcessListIdentityReply : reply dropped (%u)", static_cast<unsigned>(verdict));
        return;
    }
    // A reply claiming another address is still delivered below; here it is only counted and
    // traced.
    if (reply.claimedOtherAddress) {
        Count(gLayer.counters.identityOtherAddress);
        char claimed[16];
        char source[16];
        TRACE_IpText(reply.claimedIp, claimed, sizeof claimed);
        TRACE_IpText(sourceIp, source, sizeof source);
        TRACE_Error("EPIC_ProcessListIdentityReply : reply from %s claims %s, kept under %s", source, claimed,
                    source);
    }
    Count(gLayer.counters.identityAccepted);
    USER_DeliverListIdentity(&reply.item, reply.itemLength);
}

// Builds the mail that asks the stack for the identity. The block starts with the 8 bytes of
// sender context; the way back to the requester stands at kListIdentityReturnOffset. Returns null
// when no mail is left, and the request then goes unanswered.
StackMail* ListIdentityRequestMail(const uint8_t* context, int32_t handle, bool udp, uint32_t ip,
                                   uint16_t port)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return nullptr;
    uint8_t* block = mail->m_lpbyData;
    // Clears what earlier use of the buffer may have left between the context and the return data.
    std::memset(block, 0, kListIdentityBlockSize);
    std::memcpy(block, context, 8);
    korvo::wire::ByteWriter writer(block + kListIdentityReturnOffset,
                                   kListIdentityBlockSize - kListIdentityReturnOffset);
    // Handle, UDP flag, address and port are read back in this same order by
    // EPIC_SendListIdentityReply; change both together.
    writer.u32(static_cast<uint32_t>(handle));
    writer.u32(udp ? 1 : 0);
    writer.u32(ip);
    writer.u32(port);
    writer.u32(1);
    mail->m_dwLen = kListIdentityBlockSize;
    mail->m_wCmd = kNetCmdListIdentityRequest;
    return mail;
}

void AnswerUdp(int32_t handle, uint32_t ip, uint16_t port, const uint8_t* packet, uint32_t size)
{
    NTW_UdpSendTo(handle, ip, port, packet, size);
}

void HandleUdpRequest(int32_t handle, const EpicHeader& header, uint32_t ip, uint16_t port)
{
    uint8_t answer[50];
    switch (header.command) {
    case kEpicCmdListServices:
        AnswerUdp(handle, ip, port, answer, EPIC_WriteListServicesReply(answer, header.senderContext));
        break;
    case kEpicCmdListInterfaces:
        AnswerUdp(handle, ip, port, answer, EPIC_WriteListInterfacesReply(answer, header.senderContext));
        break;
    case kEpicCmdListIdentity: {
        // The stack answers this one later, so address and port must travel with the request.
        StackMail* request = ListIdentityRequestMail(header.senderContext, handle, true, ip, port);
        if (request != nullptr)
            EIP_Layers().netSendMail(request, 0);
        break;
    }
    default:
        break;
    }
}

} // namespace epic_layer

using namespace epic_layer;

void EPIC_ReceiveUdp(int32_t handle)
{
    uint8_t packet[kNtwUdpReceiveSize];
    uint32_t ip = 0;
    uint16_t port = 0;
    const int32_t received = NTW_UdpReceiveFrom(handle, packet, sizeof packet, &ip, &port);
    if (received < 0)
        return;
    EpicHeader header;
    if (!EPIC_GetHeader(packet, static_cast<uint32_t>(received), header)) {
        Count(gLayer.counters.droppedFrames);
        return;
    }
    // A ListIdentity with data is a reply, since a request carries none. It is taken before the
    // checks below, so replies are accepted on either socket and their length is left to the
    // decoder.
    if (header.command == kEpicCmdListIdentity && header.length != 0) {
        ProcessListIdentityReply(packet, static_cast<uint32_t>(received), ip);
        return;
    }
    // The datagram must hold exactly one frame: bytes missing from or following the announced data
    // make it a dropped frame.
    if (header.length != static_cast<uint32_t>(received) - kEpicHeaderSize) {
        Count(gLayer.counters.droppedFrames);
        return;
    }
    // Only the target side's socket on port 44818 serves requests; the
    // originator's own socket answers nobody.
    if (handle != gLayer.targetUdp) {
        if (header.command == kEpicCmdListServices || header.command == kEpicCmdListInterfaces ||
            header.command == kEpicCmdListIdentity)
            Count(gLayer.counters.listRequestsIgnored);
        return;
    }
    // A request with options set is passed over without an answer or a count.
    if (header.options == 0)
        HandleUdpRequest(handle, header, ip, port);
}

void EPIC_SendListIdentityReply(StackMail* mail)
{
    if (mail->m_dwLen < kListIdentityBlockSize)
        return;
    const uint8_t* block = mail->m_lpbyData;
    uint8_t reply[kMaxListIdentityReply];
    // The first 8 bytes of the block are the requester's context, returned unchanged; the identity
    // data follows from byte 8.
    const uint32_t size = EPIC_WriteListIdentityReply(reply, block, EIP_Layers().localIp(), block + 8);
    korvo::wire::ByteReader back(block + kListIdentityReturnOffset,
                                 mail->m_dwLen - kListIdentityReturnOffset);
    const auto handle = static_cast<int32_t>(back.u32());
    const bool udp = back.u32() == 1;
    const uint32_t ip = back.u32();
    const auto port = static_cast<uint16_t>(back.u32());
    if (udp) {
        // The UDP socket may have been closed since the request came, so the handle must still be
        // the target side's current one.
        if (handle == gLayer.targetUdp && handle != NTW_INVALID_HANDLE)
            NTW_UdpSendTo(handle, ip, port, reply, size);
        return;
    }
    // The session may be gone since the request came; never write to a
    // handle that no longer belongs to it.
    EpicSession* session = gLayer.pool.FindByHandle(handle);
    if (session != nullptr)
        SendTcp(*session, reply, size);
}

bool EPIC_SendListIdentity(uint32_t ip)
{
    const int32_t udp = EIP_Layers().sendingSocket();
    if (udp < 0)
        return false;
    uint8_t request[kEpicHeaderSize];
    EPIC_WriteListIdentityRequest(request);
    // The start time is stored before the flag, so that a thread seeing the first detection as
    // started does not measure from an unset time.
    gLayer.detectionStartMs.store(OsTickCountMs());
    gLayer.detectionStarted.store(true);
    // The window is already open here, so even a very fast reply counts as solicited; it stays
    // open if sending fails.
    return NTW_UdpSendTo(udp, ip, kEpicPort, request, sizeof request);
}

bool EPIC_DetectionRunning()
{
    return DetectionWindowOpen();
}

// The length is read at each check, so a change also shortens or extends a detection already
// running.
void EPIC_SetDetectionWindowMs(uint32_t windowMs)
{
    gLayer.detectionWindowMs.store(windowMs);
}
