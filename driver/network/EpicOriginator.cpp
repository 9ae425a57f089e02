// The encapsulation layer's originator sessions: one per device of the
// scanner, opened on the first command, carrying the stack's requests.

#include "EpicLayerParts.h"

namespace epic_layer {

const EpicDeviceRecord* Device(const void* device)
{
    return static_cast<const EpicDeviceRecord*>(device);
}

EpicSession* OriginatorByDevice(const void* device)
{
    if (device == nullptr)
        return nullptr;
    for (EpicSession& slot : gLayer.originators)
        if (slot.dwInUse != 0 && slot.lpDeviceParPtr == device)
            return &slot;
    return nullptr;
}

EpicSession* OriginatorByHandle(int32_t handle)
{
    if (handle == NTW_INVALID_HANDLE)
        return nullptr;
    for (EpicSession& slot : gLayer.originators)
        if (slot.dwInUse != 0 && slot.wType == kEpicTypeOriginator && slot.hNtwHandle == handle)
            return &slot;
    return nullptr;
}

void FreeMails(EpicSession& slot)
{
    MAIL_Free(slot.lpstMailFromCip);
    MAIL_Free(slot.lpstMailToCip);
    slot.lpstMailFromCip = nullptr;
    slot.lpstMailToCip = nullptr;
    slot.dwDiscarded = 0;
}

// Back to "no session"; the device stays so that the next command reconnects.
void ResetOriginator(EpicSession& slot)
{
    slot.hNtwHandle = NTW_INVALID_HANDLE;
    slot.dwSessionId = 0;
    slot.wState = kEpicStateNone;
    slot.wType = kEpicTypeNone;
}

void CloseOriginator(EpicSession& slot)
{
    if (slot.hNtwHandle != NTW_INVALID_HANDLE)
        NTW_TcpClose(slot.hNtwHandle);
    FreeMails(slot);
    ResetOriginator(slot);
}

bool EPIC_SendMail(StackMail* mail, const EpicSession& session, uint32_t status)
{
    mail->m_dwSessionHandle = session.dwSessionId;
    mail->m_dwPeerIp = session.dwPeerIp;
    mail->m_wPeerPort = session.wPeerPort;
    return EIP_Layers().netSendMail(mail, status);
}

// Puts the 30-byte prefix in front of the mail's CPF part and sends it.
// False when the send failed (the caller handles the loss of the
// connection); a mail without room for the prefix is not sent.
bool SendData(int32_t handle, StackMail* mail, uint16_t command, uint32_t sessionId, uint32_t status)
{
    const auto room = static_cast<uint32_t>(mail->m_lpbyData - mail->m_abyData);
    if (room < kEpicDataPrefixSize || mail->m_dwLen > kMailDataAreaSize - room) {
        TRACE_Error("EPIC_SendData : mail without room for the encapsulation (%u/%u)", room, mail->m_dwLen);
        return true;
    }
    uint8_t* start = mail->m_lpbyData - kEpicDataPrefixSize;
    EPIC_WriteDataPrefix(start, command, mail->m_dwLen, sessionId, status, mail->m_abySenderContext);
    return NTW_TcpSend(handle, start, mail->m_dwLen + kEpicDataPrefixSize);
}

bool OpenSession(EpicSession& slot)
{
    uint8_t packet[28];
    EPIC_WriteListServicesRequest(packet);
    if (!NTW_TcpSend(slot.hNtwHandle, packet, kEpicHeaderSize))
        return false;
    const uint8_t* context =
        slot.lpstMailFromCip != nullptr ? slot.lpstMailFromCip->m_abySenderContext : nullptr;
    const uint32_t size = EPIC_WriteRegisterSessionRequest(packet, context);
    return NTW_TcpSend(slot.hNtwHandle, packet, size);
}

void OpenTcp(EpicSession& slot, StackMail* mail)
{
    if (slot.hNtwHandle != NTW_INVALID_HANDLE) {
        Count(gLayer.counters.staleHandles);
        TRACE_Error("\nNET_OpenTcp hNtwHandle != NTW_INVALID_HANDLE !!!!!!!!!!!!\n");
        NTW_TcpClose(slot.hNtwHandle);
        slot.hNtwHandle = NTW_INVALID_HANDLE;
    }
    slot.wType = kEpicTypeOriginator;
    int32_t handle = NTW_INVALID_HANDLE;
    if (!NTW_TcpConnect(slot.dwPeerIp, slot.wPeerPort, &handle)) {
        slot.wType = kEpicTypeNone;
        EIP_Layers().netSendMail(mail, kNetworkStatusBase + NTW_LastError());
        return;
    }
    slot.hNtwHandle = handle;
    slot.lpstMailFromCip = mail;
}

void SendOnSession(EpicSession& slot, StackMail* mail)
{
    uint16_t command = 0;
    if (mail->m_byFlag == 1) {
        command = kEpicCmdSendRRData;
    } else if (mail->m_byFlag == 2) {
        command = kEpicCmdSendUnitData;
    } else {
        AS_CountError(kErrorBadFlag);
        MAIL_Free(mail);
        return;
    }
    const bool sent = SendData(slot.hNtwHandle, mail, command, slot.dwSessionId, 0);
    MAIL_Free(mail);
    if (!sent)
        LoseOriginator(slot);
}

// A failed send or read on an originator session: as if the peer closed it.
void LoseOriginator(EpicSession& slot)
{
    NTW_TCPDisconnectIndication(slot.hNtwHandle);
}

// Sends UnRegisterSession for sessionHandle, then closes the connection.
void EndGrantedSession(EpicSession& slot, uint32_t sessionHandle)
{
    uint8_t packet[kEpicHeaderSize];
    NTW_TcpSend(slot.hNtwHandle, packet, EPIC_WriteUnRegisterSessionRequest(packet, sessionHandle));
    CloseOriginator(slot);
}

void ProcessRegisterSessionReply(EpicSession& slot, StackMail* reply, const EpicHeader& header)
{
    const uint32_t received = reply->m_dwLen;
    MAIL_Free(reply);
    if (header.status == 0 && (header.length != 4 || received != 28)) {
        Count(gLayer.counters.droppedFrames);
        TRACE_Error("EPIC_ProcessRegisterSessionReply : bad length (%u)", header.length);
        return;
    }
    if (slot.wState != kEpicStateConnected) {
        // No registration of ours is under way: a stray reply, not a new session.
        Count(gLayer.counters.droppedFrames);
        TRACE_Error("EPIC_ProcessRegisterSessionReply : reply outside a registration (state %u)",
                    slot.wState);
        return;
    }
    StackMail* waiting = slot.lpstMailFromCip;
    slot.lpstMailFromCip = nullptr;
    if (header.status != 0) {
        // A device answers a further registration on this connection with
        // the same refusal: only a fresh connection can open a session.
        if (waiting != nullptr)
            EPIC_SendMail(waiting, slot, kEpicMailPeerStatusBase + header.status);
        CloseOriginator(slot);
        return;
    }
    if (waiting == nullptr) {
        // The request that opened the session gave up before the grant came.
        // A second RegisterSession on this connection would be refused, so
        // end the granted session and the connection; the next request
        // opens both afresh.
        TRACE_Error("EPIC_ProcessRegisterSessionReply : session 0x%X granted after its request ended",
                    header.sessionHandle);
        EndGrantedSession(slot, header.sessionHandle);
        return;
    }
    slot.dwSessionId = header.sessionHandle;
    slot.wState = kEpicStateRegistered;
    NET_ProcessTcpCommand(waiting);
}

void ProcessDataReply(EpicSession& slot, StackMail* reply, const EpicHeader& header)
{
    const bool unitData = header.command == kEpicCmdSendUnitData;
    const uint32_t limit = unitData ? kEpicMaxSendUnitData : kEpicMaxSendRRData;
    uint32_t status = 0;
    if (header.length > limit) {
        // Its data is not taken; the waiting request ends with the status.
        Count(gLayer.counters.droppedFrames);
        TRACE_Error(unitData ? "EPIC_SendMail EPIC_ProcessSendUnitDataReply invalid mail size"
                             : "EPIC_SendMail EPIC_ProcessSendRRDataReply invalid mail size");
        status = kEpicMailTooLong;
    } else if (header.length < kEpicDataFixedSize || reply->m_dwLen < kEpicDataPrefixSize) {
        // A bare header: only an error answer may be that short.
        if (header.status == 0) {
            Count(gLayer.counters.droppedFrames);
            TRACE_Error("EPIC_ProcessSendRRDataReply : reply too short (%u)", header.length);
            MAIL_Free(reply);
            return;
        }
        status = kEpicMailPeerStatusBase + header.status;
    } else {
        reply->m_lpbyData += kEpicDataPrefixSize;
        reply->m_dwLen -= kEpicDataPrefixSize;
        if (header.status != 0)
            status = kEpicMailPeerStatusBase + header.status;
    }
    reply->m_byFlag = unitData ? 2 : 1;
    reply->m_wCmd = kNetCmdResponse;
    reply->lpDeviceParPtr = slot.lpDeviceParPtr;
    std::memcpy(reply->m_abySenderContext, header.senderContext, sizeof header.senderContext);
    EPIC_SendMail(reply, slot, status);
}

void CheckReply(EpicSession& slot, StackMail* mail)
{
    EpicHeader header;
    EPIC_GetHeader(mail->m_lpbyData, mail->m_dwLen, header);
    switch (header.command) {
    case kEpicCmdRegisterSession:
        ProcessRegisterSessionReply(slot, mail, header);
        return;
    case kEpicCmdSendRRData:
    case kEpicCmdSendUnitData:
        ProcessDataReply(slot, mail, header);
        return;
    case kEpicCmdUnRegisterSession:
        if (header.sessionHandle == slot.dwSessionId)
            CloseOriginator(slot);
        break;
    case kEpicCmdListIdentity:
        ProcessListIdentityReply(mail->m_lpbyData, mail->m_dwLen, slot.dwPeerIp);
        break;
    default:
        break;
    }
    MAIL_Free(mail);
}

} // namespace epic_layer

using namespace epic_layer;

// The device's address comes with the mail: the record it points at may be
// configured again before this task handles the mail.
void EPIC_SetDeviceCommand(void* device, uint32_t peerIp, uint16_t peerPort)
{
    if (device == nullptr) {
        TRACE_Error("NET_SetDeviceCommand : lpDeviceParPtr == EIP_NULL !!!");
        return;
    }
    for (EpicSession& slot : gLayer.originators) {
        if (slot.dwInUse != 0)
            continue;
        slot = EpicSession{};
        slot.dwInUse = 1;
        slot.lpDeviceParPtr = device;
        slot.dwPeerIp = peerIp;
        slot.wPeerPort = peerPort;
        return;
    }
    TRACE_Error("EPIC_SetDeviceCommand() : EPIC_InitOriginator Failed !");
}

void EPIC_ClearDeviceCommand(void* device)
{
    if (device == nullptr) {
        TRACE_Error("EPIC_ClearDeviceCommand : lpDeviceParPtr == EIP_NULL !!!");
        return;
    }
    EpicSession* slot = OriginatorByDevice(device);
    if (slot == nullptr)
        return;
    CloseOriginator(*slot);
    *slot = EpicSession{};
}

void NET_ProcessTcpCommand(StackMail* mail)
{
    if (mail == nullptr)
        return;
    EpicSession* slot = OriginatorByDevice(mail->lpDeviceParPtr);
    if (slot == nullptr) {
        TRACE_Error("NET_ProcessTcpCommand : No Epic ST for this device !!!");
        MAIL_Free(mail);
        return;
    }
    if (slot->lpstMailFromCip != nullptr) {
        TRACE_Error("EPIC_SendMail Net_CommandPending (Internal) %X", slot->wState);
        EPIC_SendMail(mail, *slot, kEpicMailCommandPending);
        return;
    }
    switch (slot->wState) {
    case kEpicStateNone:
        OpenTcp(*slot, mail);
        return;
    case kEpicStateConnected:
        slot->lpstMailFromCip = mail;
        if (!OpenSession(*slot))
            LoseOriginator(*slot);
        return;
    case kEpicStateRegistered:
        SendOnSession(*slot, mail);
        return;
    default:
        TRACE_Error("NET_ProcessTcpCommand: Unknown Epic state (%d)", slot->wState);
        Count(gLayer.counters.unknownState);
        EPIC_SendMail(mail, *slot, kEpicMailCommandPending);
        return;
    }
}

void NET_AbortCommand(void* device, uint16_t abortType)
{
    if (device == nullptr) {
        TRACE_Error("NET_AbortCommand : lpDeviceParPtr == EIP_NULL !!!");
        AS_CountError(kErrorAbortNoDevice);
        return;
    }
    EpicSession* slot = OriginatorByDevice(device);
    if (slot == nullptr) {
        TRACE_Error("NET_AbortCommand : No Epic ST for this device !!!");
        AS_CountError(kErrorAbortNoSlot);
        return;
    }
    // A registration under way is closed with its request: its reply would
    // find nobody waiting, and the connection could not register again.
    if (slot->wState == kEpicStateNone || slot->wState == kEpicStateConnected || abortType == kAbortCloses) {
        CloseOriginator(*slot);
        return;
    }
    // The session stays: only the waiting command ends. A reply half read
    // keeps its mail, or the rest of it would be read as the next header.
    MAIL_Free(slot->lpstMailFromCip);
    slot->lpstMailFromCip = nullptr;
}

void NTW_TCPConnectIndication(int32_t handle)
{
    EpicSession* slot = OriginatorByHandle(handle);
    if (slot == nullptr)
        return;
    slot->wState = kEpicStateConnected;
    if (!OpenSession(*slot))
        LoseOriginator(*slot);
}
