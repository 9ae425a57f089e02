// The bridge between the connection layers' frames and the mails of the
// encapsulation layer.

#include "ExplicitFrames.h"

#include "CipFrame.h"
#include "LinkRecord.h"

#include "../network/PfFrame.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/NetMail.h"
#include "ScnDeviceRecord.h"
#include "../network/StackLayers.h"

#include <cstring>

namespace {

// Items behind the data item: the data item ends where they begin.
bool AppendItems(PfFrame& frame, const CipRequestFrame& request)
{
    // Without items the end mark stays unset here, and the frame goes on with the data item alone.
    if (request.wItemCount == 0)
        return true;
    // Items can travel only with an unconnected request; a count without a pointer also fails, and
    // with it the whole send.
    if (request.wCipType == kCipConnected || request.lpbyItems == nullptr)
        return false;
    // Taken before the append, so that the mark falls on the end of the data and not behind the
    // items.
    frame.lpBufEndItemPtr = frame.lpBufCurrentPtr;
    frame.wItemCount = request.wItemCount;
    return PF_Append(frame, request.lpbyItems, request.wItemsLength);
}

} // namespace

// Checks the request, builds it into a new mail and hands that to the network layer. False before
// the hand-over means that nothing was sent and no mail is left behind.
bool EXP_SendRequestFrame(const CipRequestFrame& request)
{
    // A Message Router request: service, path size in words, path, data.
    if (request.lpDevice == nullptr || request.lpbyRequest == nullptr || request.dwLength < 2)
        return false;
    const uint8_t pathWords = request.lpbyRequest[1];
    // A path of 2 words gives 2 + 4 = 6 header bytes; a request of just that length is valid and
    // carries no data.
    const uint32_t headerBytes = 2u + 2u * pathWords;
    if (request.dwLength < headerBytes)
        return false;
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    MAIL_Prepare(mail, kMailTcpReserve);
    // This pointer and the sender context are what EXP_ReplyFromMail reads back from a mail to
    // find the device and the request it belongs to.
    mail->lpDeviceParPtr = &request.lpDevice->stStd;
    std::memcpy(mail->m_abySenderContext, request.abySenderContext, kSenderContextSize);
    const bool connected = request.wCipType == kCipConnected;
    PfFrame frame;
    PF_StartFrame(frame, mail);
    frame.wProtocol = kPfProtocolTcp;
    frame.wSequenceCount = request.wSequence;
    // A request the network cannot send comes back as a failed response.
    frame.wCommand = kNetCmdRequestNotSent;
    const uint16_t cpfHeader = connected ? kPfConnectedHeaderSize : kPfUnconnectedHeaderSize;
    const PfConnection connection{true, 0, static_cast<uint32_t>(request.lConnectionId)};
    const PfRequestHeader header{request.lpbyRequest[0], pathWords, request.lpbyRequest + 2};
    // The order matters: room for both headers is reserved first, then data and items are
    // appended, and PF_BuildRequest gets the service and path last. The first step that fails
    // skips the rest, and the one branch below frees the mail.
    if (!PF_Reserve(frame, static_cast<uint16_t>(cpfHeader + headerBytes)) ||
        !PF_Append(frame, request.lpbyRequest + headerBytes, request.dwLength - headerBytes) ||
        !AppendItems(frame, request) || !PF_BuildRequest(frame, connected ? &connection : nullptr, header)) {
        TRACE_Error("EM_SendExpMsg : the request does not fit a frame");
        MAIL_Free(mail);
        return false;
    }
    mail->m_wCtrl = kNetEventTcpCommand;
    return AM_SendNetMail(mail);
}

bool EXP_ReplyFromMail(StackMail* mail, CipReplyFrame& reply)
{
    reply = CipReplyFrame{};
    if (mail == nullptr)
        return false;
    reply.lpDevice = EIP_Layers().scnDeviceOfRecord(mail->lpDeviceParPtr);
    reply.lpSession = mail->lpSession;
    reply.dwPeerIp = mail->m_dwPeerIp;
    reply.lpMail = mail;
    std::memcpy(reply.abySenderContext, mail->m_abySenderContext, kSenderContextSize);
    reply.dwNetworkStatus = mail->m_dwStatus;
    // A network failure is still a reply: true with no reply data set, so callers must look at
    // dwNetworkStatus before the data.
    if (mail->m_dwStatus != 0)
        return true;
    PfFrame frame;
    PF_StartReceive(frame, mail, mail->m_lpbyData, mail->m_dwLen);
    if (!PF_UnEncapsuleFrame(frame))
        return false;
    if (frame.wFrameType == kPfFrameConnected) {
        reply.wCipType = kCipConnected;
        reply.lConnectionId = static_cast<int32_t>(frame.dwConnectionId);
        reply.wSequence = frame.wSequenceCount;
    } else if (frame.wFrameType == kPfFrameUnconnected) {
        reply.wCipType = kCipUnconnected;
        if (frame.extraItems != nullptr) {
            reply.lpbyItems = frame.extraItems;
            reply.wItemsLength = frame.wExtraItemsSize;
            // The count covers the address and data items too, so a frame of 4 items has 2 extra
            // ones.
            reply.wItemCount = static_cast<uint16_t>(frame.wItemCount - 2u);
        }
    } else {
        reply.wCipType = frame.wFrameType;
    }
    // The reply data is not copied: it points into the received frame, so the mail must outlive
    // the use of the reply. A missing end mark, or one before the start, gives length 0.
    reply.lpbyReply = frame.lpBufCurrentPtr;
    reply.dwLength = frame.lpBufEndItemPtr != nullptr && frame.lpBufEndItemPtr >= frame.lpBufCurrentPtr
                         ? static_cast<uint32_t>(frame.lpBufEndItemPtr - frame.lpBufCurrentPtr)
                         : 0;
    return true;
}
