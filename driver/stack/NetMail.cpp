// The event table of the socket task: what each network mail asks.

#include "NetMail.h"

#include "AppMail.h"
#include "EipStack.h"
#include "../network/Mail.h"
#include "../network/StackLayers.h"
#include "StackState.h"

#include "../network/Ntw.h"
#include "../network/SocketTask.h"
#include "wire/ByteOrder.h"
#include "../os/ErrorCounters.h"
#include "../os/OsMsgQ.h"
#include "../os/OsSocketCalls.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Carries out the mails queued for the socket task, chosen by event number. TCP commands and
// device events go to handlers in the layer table, which may be absent; UDP sends and the online
// and offline switches are done here. Switching posts its result to the stack task as a command.
// Each mail is freed at the end unless the TCP path has passed it on.
constexpr uint32_t kErrorBadNetEvent = 5;
constexpr uint32_t kErrorOnlineStep = 332;
constexpr uint32_t kErrorOfflineStep = 333;
constexpr uint32_t kErrorOnlinePost = 370;
constexpr uint32_t kErrorOfflinePost = 371;
constexpr uint32_t kNetworkDataSize = 8;

void NetworkOnline()
{
    // Twelve bytes: the result as a little-endian 32-bit word, then 8 bytes of network data filled
    // by EIP_CommonOnline. Success starts with 01 00 00 00.
    uint8_t report[4 + kNetworkDataSize] = {};
    const uint32_t result = EIP_CommonOnline(report + 4) ? 1 : 0;
    if (result != 1)
        AS_CountError(kErrorOnlineStep);
    korvo::wire::StoreU32Le(report, result);
    // The report is posted after a failed step too, so the stack task learns of either result.
    if (!EIP_PostCommandBytes(kCmdOnlineReport, report, sizeof report))
        AS_CountError(kErrorOnlinePost);
}

void NetworkOffline()
{
    const uint32_t result = EIP_CommonOffline() ? 1 : 0;
    if (result != 1)
        AS_CountError(kErrorOfflineStep);
    uint8_t report[4];
    korvo::wire::StoreU32Le(report, result);
    // The bytes are copied into a fresh mail, so a local array is enough.
    if (!EIP_PostCommandBytes(kCmdOfflineReport, report, sizeof report))
        AS_CountError(kErrorOfflinePost);
}

void UdpSend(const StackMail* mail)
{
    NTW_UdpSendTo(MAIL_UdpHandle(mail), MAIL_UdpDestinationIp(mail), MAIL_UdpDestinationPort(mail),
                  mail->m_lpbyData, mail->m_dwLen);
}

} // namespace

void AM_ProcessNetMail(uint16_t event, StackMail* mail)
{
    if (mail == nullptr)
        return;
    TRACE_Detail(" - AM_ProcessNetMail -> lpMBuf (0x%p) wEvent = %d", static_cast<void*>(mail), event);
    const StackLayers& layers = EIP_Layers();
    switch (event) {
    case kNetEventTcpCommand:
        // The handler takes over the mail, hence the return that skips MAIL_Free below.
        if (layers.netProcessTcpCommand != nullptr) {
            layers.netProcessTcpCommand(mail);
            return;
        }
        // Without an encapsulation layer the frame cannot go out: it goes
        // back to the stack as not sent.
        NET_SendMail(mail, kNetworkStatusBase + ciplink::kNetErrorUnknown);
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
        // With no handler set, the event has no effect and its mail is just freed.
        if (layers.netEvent != nullptr)
            layers.netEvent(event, mail);
        break;
    case kNetEventOnline:
        NetworkOnline();
        break;
    case kNetEventOffline:
        NetworkOffline();
        break;
    default:
        // An unknown event is counted, and its mail is still freed below.
        AS_CountError(kErrorBadNetEvent);
        break;
    }
    MAIL_Free(mail);
}
