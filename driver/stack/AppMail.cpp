// AS_ProcessNetMail and the explicit-message reply record.

#include "AppMail.h"

#include "CipLinkTypes.h"

#include "EipStack.h"
#include "../os/buffers/Mail.h"
#include "NetworkSwitch.h"
#include "../network/StackLayers.h"
#include "wire/CipVocabulary.h"
#include "StackState.h"

#include "../os/ErrorCounters.h"
#include "../os/Trace.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

// Sorts network mails by command, hands frames to the receivers registered in EIP_Layers(), and
// builds, reads and posts explicit-message replies. Ownership of the mail governs the receive
// side: a receiver that returns true has taken the mail, otherwise it is freed here.
// AS_MapExpMsgOutcome turns a link result into a reply status and an extended status. A reply is
// written as an EmMailRecord over a mail buffer by AS_WriteReplyRecord and passed to the
// application by AS_PostReplyRecord.
constexpr uint32_t kErrorNoBlockState = 84;
constexpr uint32_t kErrorBadNetCommand = 6;
constexpr uint32_t kErrorBadUdpStatus = 7;
constexpr uint16_t kSessionReleaseType = 4;
constexpr uint32_t kListIdentityBlockSize = 80;
constexpr uint32_t kIdentityValuesOffset = 8;
constexpr uint32_t kIdentityValuesSize = 52;

// Reply statuses of failed requests (the driver interface's codes).
constexpr uint32_t kReplyTimedOut = CIPLINK_STATUS_TIMEOUT;
constexpr uint32_t kReplyNetworkError = CIPLINK_STATUS_NETWORK_ERROR;
constexpr uint32_t kReplyRefused = CIPLINK_STATUS_FORWARD_OPEN_REFUSED;
constexpr uint32_t kReplyEncapsulationError = CIPLINK_STATUS_NOT_CONNECTED;

constexpr uint16_t kLinkLocalError = 252;
constexpr uint16_t kLinkEncapsulationError = 253;
constexpr uint16_t kLinkNetworkError = 254;
// Link statuses that are handed on as they are.
constexpr uint16_t kLinkStatusPassedOn1 = 0x8100;
constexpr uint16_t kLinkStatusPassedOn2 = 0x8500;
constexpr uint16_t kLinkStatusPassedOn3 = 0x8600;
constexpr uint16_t kEncapsulationStatusBase = 4000;

void EndReceive(StackMail* mail, bool wentOn)
{
    if (wentOn) {
        TRACE_Detail("<----- Receive FRAME NET END - No need to restore Mail ----->");
        return;
    }
    MAIL_Free(mail);
}

// An unregistered receiver counts as not having taken the mail, so EndReceive frees it rather than
// losing it.
bool Receive(bool (*receiver)(StackMail*), StackMail* mail)
{
    return receiver != nullptr && receiver(mail);
}

void AS_ReceiveTcpResponseFrame(StackMail* mail)
{
    EndReceive(mail, Receive(EIP_Layers().receiveResponseFrame, mail));
}

// Unlike the response path, which hands failed mails on to its receiver, a UDP mail with a
// non-zero status ends here.
void AS_ReceiveUdpFrame(StackMail* mail)
{
    if (mail->m_dwStatus != 0) {
        TRACE_Error("AS_ReceiveFrame : UDP protocol with bad status (%u)", mail->m_dwStatus);
        AS_CountError(kErrorBadUdpStatus);
        MAIL_Free(mail);
        return;
    }
    EndReceive(mail, Receive(EIP_Layers().receiveIoFrame, mail));
}

void AS_ReceiveTcpRequestFrame(StackMail* mail)
{
    // The answer travels back in the same mail.
    mail->m_wCtrl = kNetEventTargetAnswer;
    if (mail->m_dwStatus != 0) {
        TRACE_Error("AS_ReceiveFrame : TCP protocol Receive Request with bad Status (%u:%u)",
                    AS_StatusClass(mail->m_dwStatus), AS_ExtendedStatus(mail->m_dwStatus));
        MAIL_Free(mail);
        return;
    }
    EndReceive(mail, Receive(EIP_Layers().receiveRequestFrame, mail));
}

// The links of the session are removed first, then the same mail is turned into the release
// message, so no new buffer is needed and the mail is not freed here. The session pointer is read
// before MAIL_Prepare and set again after it, so it survives the preparation.
void SessionClosed(StackMail* mail)
{
    const StackLayers& layers = EIP_Layers();
    if (layers.removeSessionLinks != nullptr)
        layers.removeSessionLinks(mail->lpSession);
    void* session = mail->lpSession;
    MAIL_Prepare(mail, 0);
    mail->lpSession = session;
    mail->m_wCtrl = kNetEventSetEpicTarget;
    mail->m_wCmd = kSessionReleaseType;
    AM_SendNetMail(mail);
}

} // namespace

// A status is only traced here; the chosen handler decides what it means. Each branch must dispose
// of the mail once: the frame receivers and SessionClosed see to that themselves, the other
// branches free it after use.
void AS_ProcessNetMail(uint16_t command, StackMail* mail)
{
    if (mail == nullptr)
        return;
    if (mail->m_dwStatus != 0)
        TRACE_Error("Error on Mail %lX from Net Status:0x%X Ext.:%u - Protocol (%u) - Ctrl (0x%X)",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mail)),
                    AS_StatusClass(mail->m_dwStatus), AS_ExtendedStatus(mail->m_dwStatus), command,
                    mail->m_wCtrl);
    switch (command) {
    case kNetCmdTcpLost:
    case kNetCmdResponse:
    case kNetCmdRequestNotSent:
        AS_ReceiveTcpResponseFrame(mail);
        break;
    case kNetCmdSessionClosed:
        SessionClosed(mail);
        break;
    case kNetCmdUdpData:
        AS_ReceiveUdpFrame(mail);
        break;
    case kNetCmdTargetRequest:
        AS_ReceiveTcpRequestFrame(mail);
        break;
    case kNetCmdListIdentityRequest:
        AS_ProcessListIdentityRequest(mail);
        MAIL_Free(mail);
        break;
    case kNetCmdIoJoinFailed:
        if (EIP_Layers().ioJoinFailed != nullptr)
            EIP_Layers().ioJoinFailed(mail);
        MAIL_Free(mail);
        break;
    default:
        AS_CountError(kErrorBadNetCommand);
        MAIL_Free(mail);
        break;
    }
}

// Answers in a mail of its own, so the caller still frees the request. The reply starts as a copy
// of the request's first 80 bytes; bytes 8 to 59 are replaced if the identity layer supplies
// values and otherwise stay as received. A short request or a lack of mails ends without an
// answer.
void AS_ProcessListIdentityRequest(StackMail* mail)
{
    if (mail->m_dwLen < kListIdentityBlockSize)
        return;
    StackMail* reply = MAIL_Alloc();
    if (reply == nullptr)
        return;
    std::memcpy(reply->m_lpbyData, mail->m_lpbyData, kListIdentityBlockSize);
    const StackLayers& layers = EIP_Layers();
    uint8_t values[kIdentityValuesSize] = {};
    if (layers.identityValues != nullptr && layers.identityValues(values))
        std::memcpy(reply->m_lpbyData + kIdentityValuesOffset, values, sizeof values);
    reply->m_dwLen = kListIdentityBlockSize;
    reply->m_wCtrl = kNetEventListIdentityReply;
    AM_SendNetMail(reply);
}

// A received reply wins over any link status: both result codes stay 0 and the link values pass
// through. Otherwise link status and detail are rewritten where needed and packed into
// extendedStatus, with the status in the high 16 bits. An encapsulation failure with detail 4100
// becomes link status 253, detail 100 and extended status 0x00FD0064.
ExpMsgOutcome AS_MapExpMsgOutcome(bool replyReceived, bool replyTimedOut, uint16_t linkStatus,
                                  uint16_t linkDetail)
{
    ExpMsgOutcome outcome{0, 0, linkStatus, linkDetail};
    if (replyReceived)
        return outcome;
    switch (linkStatus) {
    // Neither a reply nor a link error: the case is counted as an error, while replyStatus stays 0
    // and extendedStatus holds just the detail.
    case 0:
        AS_CountError(kErrorNoBlockState);
        outcome.replyStatus = 0;
        break;
    case korvo::cip::status::kStackConnectionFailure:
        outcome.replyStatus = replyTimedOut ? kReplyTimedOut : kReplyRefused;
        break;
    case kLinkStatusPassedOn1:
    case kLinkStatusPassedOn2:
    case kLinkStatusPassedOn3:
        outcome.replyStatus = linkStatus;
        break;
    case kStatusClassLocal:
        outcome.replyStatus = kReplyNetworkError;
        outcome.linkStatus = kLinkLocalError;
        outcome.linkDetail = 0;
        break;
    case kStatusClassNetwork:
        outcome.replyStatus = kReplyNetworkError;
        outcome.linkStatus = kLinkNetworkError;
        outcome.linkDetail = static_cast<uint16_t>(linkDetail - kNetworkStatusBase);
        break;
    case kStatusClassEncapsulation:
        outcome.replyStatus = kReplyEncapsulationError;
        outcome.linkStatus = kLinkEncapsulationError;
        outcome.linkDetail = static_cast<uint16_t>(linkDetail - kEncapsulationStatusBase);
        break;
    default:
        outcome.replyStatus = kReplyRefused;
        break;
    }
    outcome.extendedStatus = (static_cast<uint32_t>(outcome.linkStatus) << 16) | outcome.linkDetail;
    return outcome;
}

// EmMailRecord is laid straight over the buffer bytes without swapping, so another byte order
// would change the value of its multi-byte fields.
static_assert(std::endian::native == std::endian::little, "mail records are read in host order");
static_assert(offsetof(EmMailRecord, ipAddress) == kEmMailIpOffset &&
                  offsetof(EmMailRecord, replyDeviceNumber) == kReplyDeviceOffset &&
                  offsetof(EmMailRecord, deviceNumber) == kEmMailDeviceOffset &&
                  offsetof(EmMailRecord, explicitType) == kEmMailTypeOffset &&
                  offsetof(EmMailRecord, transaction) == kEmMailTransactionOffset &&
                  offsetof(EmMailRecord, timeoutSec) == kEmMailTimeoutOffset &&
                  offsetof(EmMailRecord, bytes) == kEmMailBytesOffset &&
                  offsetof(EmMailRecord, length) == kEmMailLengthOffset &&
                  offsetof(EmMailRecord, status) == kEmMailStatusOffset &&
                  offsetof(EmMailRecord, extendedStatus) == kEmMailExtStatusOffset,
              "the record has the mail's layout");
static_assert(sizeof(EmMailRecord) <= kMailBufferSize, "a record fits its mail buffer");

// Longer data is cut to kReplyMaxBytes, and a null pointer gives length 0. Bytes already in place
// in the record are not copied; others are moved before the fields are set, since the source may
// overlap the record.
void AS_WriteReply(EmMailRecord& record, const ExpMsgReply& reply)
{
    const uint32_t length = reply.bytes != nullptr ? std::min(reply.length, kReplyMaxBytes) : 0;
    if (length > 0 && reply.bytes != record.bytes)
        std::memmove(record.bytes, reply.bytes, length);
    record.ipAddress = 0;
    record.replyDeviceNumber = reply.deviceNumber;
    record.deviceNumber = 0;
    record.explicitType = 0;
    record.transaction = reply.transaction;
    record.reserved0 = 0;
    record.timeoutSec = 0;
    record.reserved1 = 0;
    record.length = static_cast<uint16_t>(length);
    record.reserved2 = 0;
    record.status = reply.status;
    record.extendedStatus = reply.extendedStatus;
}

// Clears the whole record first, so reply.bytes must not point into this buffer; data already in
// place has to go through AS_WriteReply.
void AS_WriteReplyRecord(uint8_t* buffer, const ExpMsgReply& reply)
{
    std::memset(buffer, 0, sizeof(EmMailRecord));
    AS_WriteReply(*AS_MailRecord(buffer), reply);
}

// The data is not copied: reply.bytes points into the buffer, which must outlive its use. A length
// above kReplyMaxBytes is refused before reply is touched.
bool AS_ReadReplyRecord(const uint8_t* buffer, ExpMsgReply& reply)
{
    const EmMailRecord& record = *AS_MailRecord(buffer);
    if (record.length > kReplyMaxBytes)
        return false;
    reply.deviceNumber = record.replyDeviceNumber;
    reply.transaction = record.transaction;
    reply.bytes = record.bytes;
    reply.length = record.length;
    reply.status = record.status;
    reply.extendedStatus = record.extendedStatus;
    return true;
}

// Takes over the record in either case: a successful post passes it to the application, a failed
// one returns it to the mail pool. So it must come from MAIL_BufferAlloc, and the caller must not
// touch it afterwards.
bool AS_PostReplyRecord(EmMailRecord* record)
{
    const StackLayers& layers = EIP_Layers();
    if (layers.postToApplication == nullptr ||
        !layers.postToApplication(EVT_EIP_APP_RCV_RES_EM_EVENT, reinterpret_cast<StackMail*>(record))) {
        AS_CountError(kErrorQueueFull);
        MAIL_BufferFree(record);
        return false;
    }
    return true;
}

bool AS_PostExpMsgReply(const ExpMsgReply& reply)
{
    void* buffer = MAIL_BufferAlloc();
    // MAIL_BufferAlloc has already counted the missing buffer, so the failure is just traced here.
    if (buffer == nullptr) {
        TRACE_Error("AS_ReturnExpMsg, MAIL_BufferAlloc() Failed !");
        return false;
    }
    AS_WriteReplyRecord(static_cast<uint8_t*>(buffer), reply);
    return AS_PostReplyRecord(AS_MailRecord(buffer));
}
