// Mails addressed to the network: posted to the socket task's "UdpPipe"
// queue, which carries them out by their event number.

#include "NetMailPost.h"

#include "Mail.h"
#include "SocketTask.h"

#include "../os/ErrorCounters.h"
#include "../os/OsMsgQ.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Builds mails for the network and posts them to the socket task's queue under the event number in
// m_wCtrl. AM_PostUdpSend, PF_Online and PF_Offline fill a mail and end in AM_SendNetMail, which
// owns it from then on and frees it if it cannot be queued.
constexpr uint32_t kErrorNetPost = 2;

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
    // Posting does not wait: without a queue or without room it fails at once, and the caller must
    // not touch the mail afterwards.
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
    // Checked before anything is written, since a longer datagram would run past the mail's
    // buffer.
    if (length > MAIL_Room(mail)) {
        MAIL_Free(mail);
        return false;
    }
    mail->m_wCtrl = kNetEventUdpSend;
    MAIL_SetUdpDestination(mail, handle, ipAddress, port);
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
