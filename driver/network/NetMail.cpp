// Mails addressed to the network: posted to the socket task's "UdpPipe"
// queue, and carried out there by their event number; and the network's
// mails to the stack, posted to its "Stack" queue.

#include "NetMail.h"

#include "../os/buffers/Mail.h"
#include "Ntw.h"
#include "SocketTask.h"
#include "StackCodes.h"
#include "StackLayers.h"

#include "../os/ErrorCounters.h"
#include "../os/buffers/OsMsgQ.h"
#include "../os/OsSocketCalls.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Moves mails between the stack and the socket task, and carries out those that reach the task.
// AM_SendNetMail queues a mail under its event number; AM_PostUdpSend, PF_Online and PF_Offline
// build mails and go through it. AM_ProcessNetMail takes such a mail on the socket task, runs the
// matching layer callback and frees it unless the mail was passed on. NET_SendMail is the opposite
// direction. Ownership moves with the mail: both send functions free it when queuing fails.
constexpr uint32_t kErrorNetPost = 2;
constexpr uint32_t kErrorNetSendMail = 163;
constexpr uint32_t kErrorBadNetEvent = 5;

void UdpSend(const StackMail* mail)
{
    NTW_UdpSendTo(MAIL_UdpHandle(mail), MAIL_UdpDestinationIp(mail), MAIL_UdpDestinationPort(mail),
                  mail->m_lpbyData, mail->m_dwLen);
}

bool PostEmpty(uint16_t event)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = event;
    return AM_SendNetMail(mail);
}

} // namespace

bool AM_SendNetMail(StackMail* mail)
{
    if (mail == nullptr)
        return false;
    OsMsgQ* pipe = SOCKET_PipeQueue();
    // Does not wait for room, so a full queue fails at once. The mail is freed here, and a caller
    // must not free it again after false.
    if (pipe == nullptr || !OS_MsgQSend(pipe, mail->m_wCtrl, mail, kMailBufferSize, kMsgQNoWait)) {
        TRACE_Error(" AM_SendNetMail() Invalid message queue or no place available in the queue !");
        AS_CountError(kErrorNetPost);
        AS_CountError(kErrorQueueFull);
        MAIL_Free(mail);
        return false;
    }
    return true;
}

bool AM_PostUdpSend(int32_t handle, uint32_t ipAddress, uint16_t port, const uint8_t* bytes, uint32_t length)
{
    if (bytes == nullptr || length == 0)
        return false;
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    if (length > MAIL_Room(mail)) {
        // The mail has not been posted yet, so it still belongs to this function.
        MAIL_Free(mail);
        return false;
    }
    mail->m_wCtrl = kNetEventUdpSend;
    MAIL_SetUdpDestination(mail, handle, ipAddress, port);
    // The bytes are copied into the mail, so the caller may reuse its buffer as soon as this
    // returns.
    std::memcpy(mail->m_lpbyData, bytes, length);
    mail->m_dwLen = length;
    return AM_SendNetMail(mail);
}

bool PF_Online()
{
    return PostEmpty(kNetEventOnline);
}

bool PF_Offline()
{
    return PostEmpty(kNetEventOffline);
}

// Runs one mail by its event. A case that ends in break leaves the mail to the free at the bottom;
// a case that returns has given it to somebody else, and freeing it as well would release it
// twice.
void AM_ProcessNetMail(uint16_t event, StackMail* mail)
{
    if (mail == nullptr)
        return;
    TRACE_Detail(" - AM_ProcessNetMail -> lpMBuf (0x%p) wEvent = %d", static_cast<void*>(mail), event);
    const StackLayers& layers = EIP_Layers();
    switch (event) {
    case kNetEventTcpCommand:
        // The layer takes the mail over with the call, hence the return without a free.
        if (layers.netProcessTcpCommand != nullptr) {
            layers.netProcessTcpCommand(mail);
            return;
        }
        // Without an encapsulation layer the frame cannot go out: it goes
        // back to the stack as not sent.
        layers.netSendMail(mail, kNetworkStatusBase + ciplink::kNetErrorUnknown);
        return;
    case kNetEventUdpSend:
        UdpSend(mail);
        break;
    case kNetEventAbort:
    case kNetEventSetDevice:
    case kNetEventClearDevice:
    case kNetEventSetEpicTarget:
    case kNetEventCancelEpicRequest:
    case kNetEventListIdentityReply:
    case kNetEventTargetAnswer:
        if (layers.netEvent != nullptr)
            layers.netEvent(event, mail);
        break;
    case kNetEventIoJoinGroup:
    case kNetEventIoLeaveGroup:
        // True from the callback means that it kept the mail; on false, or without a callback, the
        // mail is freed below.
        if (layers.ioGroupEvent != nullptr && layers.ioGroupEvent(event, mail))
            return; // the mail went back to the stack
        break;
    case kNetEventOnline:
        if (layers.networkOnline != nullptr)
            layers.networkOnline();
        break;
    case kNetEventOffline:
        if (layers.networkOffline != nullptr)
            layers.networkOffline();
        break;
    default:
        // An unknown event is counted, and its mail is still freed.
        AS_CountError(kErrorBadNetEvent);
        break;
    }
    MAIL_Free(mail);
}

bool NET_SendMail(StackMail* mail, uint32_t status)
{
    if (mail == nullptr)
        return false;
    // A failed mail carries no data: the length is set to 0 so that the receiver finds only the
    // status.
    if (status != 0)
        mail->m_dwLen = 0;
    mail->m_dwStatus = status;
    const StackLayers& layers = EIP_Layers();
    // A missing callback counts as a full queue, and the mail is freed in both cases.
    if (layers.postCommand == nullptr || !layers.postCommand(kCmdNetMail, mail, kMailBufferSize)) {
        TRACE_Error("NET_SendMail() Queue full !\n");
        AS_CountError(kErrorNetSendMail);
        MAIL_Free(mail);
        return false;
    }
    return true;
}
