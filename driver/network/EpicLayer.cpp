// The encapsulation layer: start and exit, the server sockets, the packet
// dispatch of the TCP connections and the layer's counters. Everything here
// runs on the socket task.

#include "EpicLayerParts.h"
#include "SocketTask.h"

#include <memory>

namespace epic_layer {

// Moves TCP packets from sockets to the sessions they belong to and gives the stack its entry
// points into the layer. A handle is looked up among the originator slots first and in the target
// pool second, both when data arrives and when a connection is lost. A packet gathers in a mail
// that stays on its session between socket events; once complete, it goes to CheckReply for an
// originator or CheckRequest for a target session. gLayer holds what these functions share: the
// slots, the pool, the server sockets, the detection flag and the counters.
Layer gLayer;

void CloseTcp(int32_t handle)
{
    NTW_TcpClose(handle);
}

void Count(std::atomic<uint32_t>& counter)
{
    // Relaxed order is enough because no other data is published through a counter; the add only
    // has to be atomic.
    counter.fetch_add(1, std::memory_order_relaxed);
}

// False means that no mail was available or that netSendMail did not accept it. The mail carries
// the session pointer itself, not a copy of the session.
bool ReportSessionClosing(EpicSession* session)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr) {
        AS_CountError(kErrorNoClosedMail);
        return false;
    }
    mail->m_wCmd = kNetCmdSessionClosed;
    mail->lpSession = session;
    return EIP_Layers().netSendMail(mail, 0);
}

// Reads what is waiting of the packet into the mail. The mail keeps at
// most 1514 bytes; the rest of a longer packet is read and thrown away.
// Returns 1 when the packet is complete, 0 when more must come, -1 when
// the connection is gone.
int ReadPacket(int32_t handle, StackMail* mail, uint32_t& discarded)
{
    // The header may arrive in pieces. m_dwLen remembers how much is there, so a later call
    // continues at the right byte, and a call with a full header skips this loop.
    while (mail->m_dwLen < kEpicHeaderSize) {
        const int32_t got =
            NTW_TcpReceive(handle, mail->m_lpbyData + mail->m_dwLen, kEpicHeaderSize - mail->m_dwLen);
        if (got <= 0)
            return got < 0 ? -1 : 0;
        mail->m_dwLen += static_cast<uint32_t>(got);
    }
    EpicHeader header;
    // The result needs no check, as the loop above ends only with at least 24 bytes. The header is
    // decoded again on each call, so nothing but the mail and the discard count has to survive
    // between calls.
    EPIC_GetHeader(mail->m_lpbyData, mail->m_dwLen, header);
    const uint32_t total = kEpicHeaderSize + header.length;
    // A declared length of 2000 gives total 2024 and kept 1514, so the last 510 bytes go to the
    // discard buffer. The header in the mail still declares 2000.
    const uint32_t kept = total < kEpicMaxKeptPacket ? total : kEpicMaxKeptPacket;
    // One buffer can serve all connections because its content is never read back.
    static uint8_t discard[kDiscardSize];
    // Kept and discarded bytes together measure progress through the packet. Reading exactly up to
    // total leaves the next packet's first bytes in the socket.
    while (mail->m_dwLen + discarded < total) {
        int32_t got = 0;
        if (mail->m_dwLen < kept) {
            got = NTW_TcpReceive(handle, mail->m_lpbyData + mail->m_dwLen, kept - mail->m_dwLen);
            if (got > 0)
                mail->m_dwLen += static_cast<uint32_t>(got);
        } else {
            const uint32_t left = total - mail->m_dwLen - discarded;
            got = NTW_TcpReceive(handle, discard, left < kDiscardSize ? left : kDiscardSize);
            if (got > 0)
                discarded += static_cast<uint32_t>(got);
        }
        if (got < 0)
            return -1;
        if (got == 0) {
            TRACE_Detail("EPIC_ReadEpicData() the connection has been terminated (status 0x%X)",
                         NTW_LastError());
            return 0;
        }
    }
    return 1;
}

} // namespace epic_layer

using namespace epic_layer;

bool EPIC_bInit(uint32_t /*networkHandle*/)
{
    // Slots are overwritten without freeing mails, unlike in EPIC_Exit, so no slot may still own
    // one when this runs.
    for (EpicSession& slot : gLayer.originators)
        slot = EpicSession{};
    gLayer.pool.Clear();
    gLayer.detectionStarted.store(false);
    Counters& c = gLayer.counters;
    // The evicted and refused counts are absent here because the pool keeps them itself.
    for (std::atomic<uint32_t>* counter :
         {&c.unknownState, &c.staleHandles, &c.droppedFrames, &c.identityAccepted, &c.identityDropped,
          &c.identityUnsolicited, &c.identityOtherAddress, &c.listRequestsIgnored})
        counter->store(0);
    return true;
}

void EPIC_Exit()
{
    for (EpicSession& slot : gLayer.originators) {
        // Mails must be freed before the assignment, which wipes the pointers to them.
        FreeMails(slot);
        slot = EpicSession{};
    }
    gLayer.detectionStarted.store(false);
}

bool EPIC_OpenServerSockets(uint32_t localIp)
{
    gLayer.listening = NTW_TcpListen(localIp, kEpicPort);
    gLayer.targetUdp = NTW_UdpOpen(localIp, kEpicPort, UdpOwner::Encapsulation);
    // Both opens are tried before the check. If just one succeeded, the close call releases it and
    // sets both handles back to invalid.
    if (gLayer.listening == NTW_INVALID_HANDLE || gLayer.targetUdp == NTW_INVALID_HANDLE) {
        EPIC_CloseServerSockets();
        return false;
    }
    return true;
}

// Also serves as the clean-up of a half-finished open, hence the test of each handle. Originator
// connections are not touched.
void EPIC_CloseServerSockets()
{
    gLayer.detectionStarted.store(false);
    if (gLayer.targetUdp != NTW_INVALID_HANDLE)
        NTW_UdpClose(gLayer.targetUdp);
    if (gLayer.listening != NTW_INVALID_HANDLE)
        NTW_TcpClose(gLayer.listening);
    gLayer.targetUdp = NTW_INVALID_HANDLE;
    gLayer.listening = NTW_INVALID_HANDLE;
    // Connections and half-received mails are released while the slots still name them; Clear
    // comes after that.
    for (uint32_t i = 0; i < kEpicTargetSlots; ++i) {
        const EpicSession& slot = gLayer.pool.Slot(i);
        if (slot.dwInUse != 0 && slot.hNtwHandle != NTW_INVALID_HANDLE)
            NTW_TcpClose(slot.hNtwHandle);
        if (slot.dwInUse != 0)
            MAIL_Free(slot.lpstMailToCip);
    }
    gLayer.pool.Clear();
}

// For an originator the stack is told through a mail, then the slot is reset; a target session
// goes back to the pool. EPIC_GetPacket also calls this when a read fails.
void NTW_TCPDisconnectIndication(int32_t handle)
{
    EpicSession* slot = OriginatorByHandle(handle);
    if (slot != nullptr) {
        FreeMails(*slot);
        const uint32_t error = NTW_LastError();
        TRACE_Error("EPIC_SendMail NTW_TCPDisconnectIndication = %u - Device = 0x%lX", error,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(slot->lpDeviceParPtr)));
        StackMail* mail = MAIL_Alloc();
        // Without a mail the stack gets no notice, but the slot is still reset below.
        if (mail != nullptr) {
            mail->m_wCmd = kNetCmdTcpLost;
            mail->lpDeviceParPtr = slot->lpDeviceParPtr;
            // The status is the network error added to kNetworkStatusBase. This must precede
            // ResetOriginator, since the mail is sent on behalf of the slot as it stood.
            EPIC_SendMail(mail, *slot, kNetworkStatusBase + error);
        }
        ResetOriginator(*slot);
        return;
    }
    EpicSession* session = gLayer.pool.FindByHandle(handle, true);
    if (session == nullptr) {
        TRACE_Error("EPIC_CloseSession(%ld) failed !\n", static_cast<long>(handle));
        return;
    }
    // The connection is already gone, so the handle is cleared before Release sees the session.
    session->hNtwHandle = NTW_INVALID_HANDLE;
    gLayer.pool.Release(session, true);
}

// Handles at most one packet per call. An incomplete one stays on the session, and the next
// readable event resumes it.
void EPIC_GetPacket(int32_t handle)
{
    EpicSession* session = OriginatorByHandle(handle);
    const bool originator = session != nullptr;
    if (!originator)
        session = gLayer.pool.FindByHandle(handle);
    if (session == nullptr) {
        AS_CountError(kErrorNoSession);
        TRACE_Error("EPIC_GetPacket() unable to found the MBuf associated to socket %ld",
                    static_cast<long>(handle));
        // Nobody reads this connection: close it rather than be woken for it forever.
        NTW_TcpClose(handle);
        return;
    }
    // A mail already present means a packet is under way; its discard count must then be kept, so
    // it is zeroed only along with a new mail.
    if (session->lpstMailToCip == nullptr) {
        session->lpstMailToCip = MAIL_Alloc();
        session->dwDiscarded = 0;
        if (session->lpstMailToCip == nullptr) {
            AS_CountError(kErrorNoReceiveMail);
            return;
        }
    }
    StackMail* mail = session->lpstMailToCip;
    const int read = ReadPacket(handle, mail, session->dwDiscarded);
    if (read < 0) {
        NTW_TCPDisconnectIndication(handle);
        return;
    }
    if (read == 0)
        return;
    // The mail is detached before it is handed on, so the session no longer refers to it and the
    // next packet starts with a new one.
    session->lpstMailToCip = nullptr;
    session->dwDiscarded = 0;
    if (originator)
        CheckReply(*session, mail);
    else
        CheckRequest(*session, mail);
}

// The meaning of m_wCmd depends on the event: the abort type for kNetEventAbort, the target type
// for kNetEventSetEpicTarget. A null mail or an unlisted event is ignored.
void EPIC_NetEvent(uint16_t event, StackMail* mail)
{
    if (mail == nullptr)
        return;
    switch (event) {
    case kNetEventAbort:
        NET_AbortCommand(mail->lpDeviceParPtr, mail->m_wCmd);
        break;
    case kNetEventSetDevice:
        TRACE_Detail("NET_SetDeviceCommand");
        EPIC_SetDeviceCommand(mail->lpDeviceParPtr, mail->m_dwPeerIp, mail->m_wPeerPort);
        break;
    case kNetEventClearDevice:
        TRACE_Detail("NET_ClearDeviceCommand");
        EPIC_ClearDeviceCommand(mail->lpDeviceParPtr);
        break;
    case kNetEventSetEpicTarget:
        NET_SetEpicTarget(mail->lpSession, mail->m_wCmd);
        break;
    case kNetEventCancelEpicRequest:
        NET_CancelEpicRequest(mail->lpSession);
        break;
    case kNetEventListIdentityReply:
        EPIC_SendListIdentityReply(mail);
        break;
    case kNetEventTargetAnswer:
        EPIC_SendTargetAnswer(mail);
        break;
    default:
        break;
    }
}

// Values are loaded one after another, so counts that change meanwhile may not belong to the same
// instant.
EpicCounters EPIC_Counters()
{
    EpicCounters counters;
    const Counters& c = gLayer.counters;
    counters.unknownState = c.unknownState.load();
    counters.staleHandles = c.staleHandles.load();
    counters.evicted = gLayer.pool.Counters().evicted;
    counters.refused = gLayer.pool.Counters().refused;
    counters.droppedFrames = c.droppedFrames.load();
    counters.identityAccepted = c.identityAccepted.load();
    counters.identityDropped = c.identityDropped.load();
    counters.identityUnsolicited = c.identityUnsolicited.load();
    counters.identityOtherAddress = c.identityOtherAddress.load();
    counters.listRequestsIgnored = c.listRequestsIgnored.load();
    return counters;
}

const EpicSession& EPIC_OriginatorSlot(uint32_t index)
{
    // An index out of range yields slot 0, so the reference is valid but does not tell the caller
    // that the index was wrong.
    return gLayer.originators[index < kEpicOriginatorSlots ? index : 0];
}

bool EPIC_CopyOriginatorSlot(uint32_t index, EpicSession& copy)
{
    constexpr uint32_t kCopyTimeoutMs = 5000;
    // Without a pipe queue the task is not running, and the slot can be read directly.
    if (SOCKET_PipeQueue() == nullptr) {
        copy = EPIC_OriginatorSlot(index);
        return true;
    }
    // The copy is shared with the lambda because the task may still run it after the wait has
    // timed out; a local of this function would be gone by then. On a time-out the caller's copy
    // stays unchanged.
    auto taken = std::make_shared<EpicSession>();
    if (!SOCKET_RunOnTask([taken, index] { *taken = EPIC_OriginatorSlot(index); }, kCopyTimeoutMs))
        return false;
    copy = *taken;
    return true;
}

const EpicSession& EPIC_TargetSlot(uint32_t index)
{
    return gLayer.pool.Slot(index < kEpicTargetSlots ? index : 0);
}

// The stack reaches the layer through these pointers, so the table has to be filled before any of
// its entries is called.
void EPIC_FillLayers(StackLayers& layers)
{
    layers.encapsulationInit = EPIC_bInit;
    layers.encapsulationExit = EPIC_Exit;
    layers.openServerSockets = EPIC_OpenServerSockets;
    layers.closeServerSockets = EPIC_CloseServerSockets;
    layers.netProcessTcpCommand = NET_ProcessTcpCommand;
    layers.netEvent = EPIC_NetEvent;
    layers.tcpAccepted = EPIC_PoolServerNew;
    layers.tcpReadable = EPIC_GetPacket;
    layers.tcpConnected = NTW_TCPConnectIndication;
    layers.tcpDisconnected = NTW_TCPDisconnectIndication;
    layers.udpReadable = EPIC_ReceiveUdp;
    layers.sendListIdentity = EPIC_SendListIdentity;
}
