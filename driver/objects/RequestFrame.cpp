// Request frames of target sessions, from the CPF part to the answer.

#include "RequestFrame.h"

#include "../connections/LinkRecord.h"

#include "wire/CipVocabulary.h"
#include "DiagExplicit.h"
#include "MessageRouter.h"
#include "MrRequest.h"

#include "../network/PfFrame.h"
#include "../network/StackLayers.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/NetMail.h"

#include <cstring>

namespace {

// The sequence count in front of a connected request.
constexpr uint16_t kSequenceCountSize = 2;

// The session's request is over without an answer.
bool CancelRequest(StackMail* mail, void* session)
{
    // Reuses the request's mail to carry the event, so no second mail has to be found. The session
    // comes in as an argument and is written after the mail has been prepared.
    MAIL_Prepare(mail, kMailTcpReserve);
    mail->lpSession = session;
    mail->m_wCtrl = kNetEventCancelEpicRequest;
    AM_SendNetMail(mail);
    return true;
}

// Builds the answer in the mail the request came in, taking session, device, sender context and
// sequence count from the decoded frame. False means the answer could not be built and the mail
// was not posted; after true the mail is no longer the caller's.
bool SendAnswer(StackMail* mail, const PfFrame& request, const MrRequest& record, const uint8_t* replyData)
{
    PfReplyHeader header;
    header.service = static_cast<uint8_t>(record.byService | korvo::cip::kReplyBit);
    header.generalStatus = record.byGeneralStatus;
    uint16_t length = record.wReplyLength;
    // An oversized reply is replaced by an error without data rather than cut short. The extended
    // status is left out in that case, since it belonged to the reply being dropped.
    if (length > record.wMaxReplySize) {
        header.generalStatus = korvo::cip::status::kReplyDataTooLarge;
        length = 0;
    } else if (record.wExtendedStatus != 0) {
        header.additionalWords = 1;
        header.additionalStatus = record.wExtendedStatus;
    }
    MAIL_Prepare(mail, kMailTcpReserve);
    mail->lpSession = request.session;
    mail->lpDeviceParPtr = request.device;
    std::memcpy(mail->m_abySenderContext, request.senderContext, sizeof mail->m_abySenderContext);
    mail->m_wCtrl = kNetEventTargetAnswer;
    PfFrame answer;
    PF_StartFrame(answer, mail);
    answer.wProtocol = kPfProtocolTcp;
    answer.wSequenceCount = request.wSequenceCount;
    // A connected answer goes out on the connection's T->O ID.
    PfConnection connection;
    // Stays null for an unconnected answer, and this selects the header size below and the form
    // PF_BuildResponse gives the frame.
    const PfConnection* through = nullptr;
    if (record.bConnected && record.lpstLink != nullptr) {
        connection.established = true;
        connection.connectionIdOT = static_cast<uint32_t>(record.lpstLink->CID_Prod);
        through = &connection;
    }
    // Space for the headers is set aside before the data is appended, as PF_BuildResponse fills
    // them in last. The CIP reply header takes 4 bytes plus 2 for each additional status word, so
    // 6 with an extended status and 4 without.
    const uint16_t cpfRoom = through != nullptr ? kPfConnectedHeaderSize : kPfUnconnectedHeaderSize;
    const uint16_t room = static_cast<uint16_t>(cpfRoom + 4 + 2 * header.additionalWords);
    if (!PF_Reserve(answer, room) || !PF_Append(answer, replyData, length))
        return false;
    // Socket address items follow the data item.
    if (record.wReplyItemCount != 0 && through == nullptr) {
        // Marks where the reply data ends before the items are appended behind it.
        answer.lpBufEndItemPtr = answer.lpBufCurrentPtr;
        answer.wItemCount = record.wReplyItemCount;
        if (!PF_Append(answer, record.abyReplyItems,
                       static_cast<uint32_t>(kPfSocketItemSize) * record.wReplyItemCount))
            return false;
    }
    if (!PF_BuildResponse(answer, through, header))
        return false;
    // A failed post frees the mail itself.
    AM_SendNetMail(mail);
    return true;
}

// A request the router took (or a connected one on a known connection):
// the session's explicit-message record counts it.
void CountReceived(uint16_t device, const MrRequest& record, const StackMail* mail)
{
    if (device == 0 || (record.bConnected && record.lpstLink == nullptr))
        return;
    // Unconnected requests are reported with 0 for both connection IDs, and the local address is 0
    // when the layer table has no localIp entry.
    const LinkRecord* link = record.bConnected ? record.lpstLink : nullptr;
    const StackLayers& layers = EIP_Layers();
    DIAG_EmRequestReceived(
        device, record.bConnected, link != nullptr ? static_cast<uint32_t>(link->CID_Prod) : 0,
        link != nullptr ? static_cast<uint32_t>(link->CID_Cons) : 0,
        layers.localIp != nullptr ? layers.localIp() : 0, mail->m_dwPeerIp, mail->m_wPeerPort);
}

} // namespace

// Decodes the frame, has the router serve it and answers in the same mail. True means the mail
// went on as an answer, error reply or cancel event; false means it was not posted here, because
// it was null, the reply was deferred or the answer could not be built.
bool MR_ReceiveRequestFrame(StackMail* mail)
{
    if (mail == nullptr)
        return false;
    PfFrame frame;
    PF_StartReceive(frame, mail, mail->m_lpbyData, mail->m_dwLen);
    frame.wProtocol = kPfProtocolTcp;
    frame.wCommand = mail->m_wCmd;
    frame.dwSourceIp = mail->m_dwPeerIp;
    // A connected frame must hold more than its sequence count: a length of 2 is refused, 3 leaves
    // a one-byte request. This also keeps the subtraction below from wrapping.
    if (!PF_UnEncapsuleFrame(frame) || frame.wFrameType == kPfFrameSequenced ||
        (frame.wFrameType == kPfFrameConnected && frame.wDataLength <= kSequenceCountSize)) {
        PF_SendErrorReply(frame);
        return true;
    }
    const bool connected = frame.wFrameType == kPfFrameConnected;
    const uint16_t size =
        connected ? static_cast<uint16_t>(frame.wDataLength - kSequenceCountSize) : frame.wDataLength;
    // The answer is built in this mail: the request is read from a copy.
    uint8_t request[kMailDataAreaSize];
    std::memcpy(request, frame.lpBufCurrentPtr, size);
    uint8_t replyData[korvo::cip::kMaxReplySize];
    // The record points at buffers on this call's stack, so a handler that defers its reply must
    // copy whatever it needs before it returns.
    MrRequest record;
    record.lpstFrame = &frame;
    record.bConnected = connected;
    record.dwConnectionId = frame.dwConnectionId;
    record.lpbyRequest = request;
    record.wRequestLength = size;
    record.lpbyReplyData = replyData;
    record.wReplyCapacity = sizeof replyData;
    record.wMaxReplySize = korvo::cip::kMaxReplySize;
    // Looked up while the mail still holds the request, and kept for the response count, which is
    // made after the mail has been given away.
    const uint16_t device = DIAG_EmSessionDevice(mail->m_dwSessionHandle);
    const int result = MR_DispatchRequest(&record);
    // Runs after the dispatch because the link is not filled in here beforehand, and ahead of the
    // result test so that cancelled and deferred requests are counted too.
    CountReceived(device, record, mail);
    if (result != 1)
        return CancelRequest(mail, frame.session);
    // The answer will come later by another path, so neither an answer nor a cancel event is sent,
    // and no response is counted here.
    if (record.bReplyDeferred) {
        TRACE_Detail(" No Reponse to Send ");
        return false;
    }
    const bool sent = SendAnswer(mail, frame, record, replyData);
    if (sent)
        DIAG_EmResponseSent(device, record.byGeneralStatus, record.wExtendedStatus);
    return sent;
}
