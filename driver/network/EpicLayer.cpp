// The encapsulation layer. Everything here runs on the socket task except
// EPIC_SendListIdentity, which only sends one datagram and opens the
// detection window.

#include "EpicLayer.h"

#include "EpicHeader.h"
#include "EpicListIdentity.h"
#include "EpicTargetPool.h"
#include "Ntw.h"

#include "UserUpcalls.h"
#include "wire/ByteOrder.h"
#include "../os/ErrorCounters.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"
#include "Mail.h"
#include "StackLayers.h"
#include "StackCodes.h"

#include <atomic>
#include <cstring>

namespace {

using ciplink::OsTickCountMs;

constexpr uint32_t kErrorBadFlag = 160;
constexpr uint32_t kErrorBadAnswerFlag = 161;
constexpr uint32_t kErrorBadTargetType = 162;
constexpr uint32_t kErrorNoClosedMail = 164;
constexpr uint32_t kErrorAbortNoDevice = 168;
constexpr uint32_t kErrorAbortNoSlot = 169;
constexpr uint32_t kErrorAnswerNoSession = 170;
constexpr uint32_t kErrorNoSession = 320;
constexpr uint32_t kErrorNoReceiveMail = 321;
constexpr uint32_t kDiscardSize = 4096;
constexpr uint32_t kListIdentityBlockSize = 80;
constexpr uint16_t kAbortCloses = 2;

struct Counters {
    std::atomic<uint32_t> unknownState{0};
    std::atomic<uint32_t> staleHandles{0};
    std::atomic<uint32_t> droppedFrames{0};
    std::atomic<uint32_t> identityAccepted{0};
    std::atomic<uint32_t> identityDropped{0};
    std::atomic<uint32_t> identityUnsolicited{0};
    std::atomic<uint32_t> identityOtherAddress{0};
    std::atomic<uint32_t> listRequestsIgnored{0};
};

void CloseTcp(int32_t handle)
{
    NTW_TcpClose(handle);
}

bool ReportSessionClosing(EpicSession* session);

struct Layer {
    EpicSession originators[kEpicOriginatorSlots];
    EpicTargetPool pool{EpicTargetPoolHooks{CloseTcp, MAIL_Free, ReportSessionClosing}};
    int32_t targetUdp = NTW_INVALID_HANDLE;
    int32_t listening = NTW_INVALID_HANDLE;
    Counters counters;
    std::atomic<bool> detectionStarted{false};
    std::atomic<uint32_t> detectionStartMs{0};
    std::atomic<uint32_t> detectionWindowMs{kEpicDefaultDetectionWindowMs};
};

Layer gLayer;

void Count(std::atomic<uint32_t>& counter)
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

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
    const uint8_t* context = slot.lpstMailFromCip != nullptr ? slot.lpstMailFromCip->m_abySenderContext : nullptr;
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

void LoseOriginator(EpicSession& slot);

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
    if (verdict != ListIdentityVerdict::Accepted) {
        Count(gLayer.counters.identityDropped);
        TRACE_Detail("EPIC_ProcessListIdentityReply : reply dropped (%u)", static_cast<unsigned>(verdict));
        return;
    }
    if (reply.claimedOtherAddress) {
        Count(gLayer.counters.identityOtherAddress);
        char claimed[16];
        char source[16];
        TRACE_IpText(reply.claimedIp, claimed, sizeof claimed);
        TRACE_IpText(sourceIp, source, sizeof source);
        TRACE_Error("EPIC_ProcessListIdentityReply : reply from %s claims %s, kept under %s", source, claimed, source);
    }
    Count(gLayer.counters.identityAccepted);
    USER_DeliverListIdentity(&reply.item, reply.itemLength);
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
        TRACE_Error("EPIC_ProcessRegisterSessionReply : reply outside a registration (state %u)", slot.wState);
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

// Target side.
void SendTcp(EpicSession& session, const uint8_t* packet, uint32_t size)
{
    if (!NTW_TcpSend(session.hNtwHandle, packet, size)) {
        session.hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(&session, true);
    }
}

void ProcessRegisterSessionRequest(EpicSession& session, const StackMail* mail, const EpicHeader& header)
{
    uint8_t answer[28];
    const uint8_t* context = mail->m_dwLen >= 28 ? header.senderContext : nullptr;
    uint32_t status = kEpicStatusInvalidLength;
    uint16_t flags = 0;
    if (mail->m_dwLen == 28 && header.length == 4) {
        if (header.options != 0)
            return;
        const uint16_t version = korvo::wire::LoadU16Le(mail->m_lpbyData + 24);
        flags = korvo::wire::LoadU16Le(mail->m_lpbyData + 26);
        if (version != 1 || flags != 0)
            status = kEpicStatusUnsupportedProtocol;
        else if (session.wState == kEpicStateRegistered)
            status = kEpicStatusInvalidCommand;
        else
            status = kEpicStatusSuccess;
    }
    EPIC_WriteRegisterSessionReply(answer, session.dwSessionId, status, context,
                                   status == kEpicStatusUnsupportedProtocol ? flags : 0);
    if (!NTW_TcpSend(session.hNtwHandle, answer, sizeof answer)) {
        session.hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(&session, true);
        return;
    }
    if (status == kEpicStatusSuccess) {
        session.wState = kEpicStateRegistered;
        NTW_TcpPeer(session.hNtwHandle, &session.dwPeerIp, &session.wPeerPort);
    }
}

StackMail* ListIdentityRequestMail(const uint8_t* context, int32_t handle, bool udp, uint32_t ip, uint16_t port)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return nullptr;
    uint8_t* block = mail->m_lpbyData;
    std::memset(block, 0, kListIdentityBlockSize);
    std::memcpy(block, context, 8);
    korvo::wire::StoreU32Le(block + 60, static_cast<uint32_t>(handle));
    korvo::wire::StoreU32Le(block + 64, udp ? 1 : 0);
    korvo::wire::StoreU32Le(block + 68, ip);
    korvo::wire::StoreU32Le(block + 72, port);
    korvo::wire::StoreU32Le(block + 76, 1);
    mail->m_dwLen = kListIdentityBlockSize;
    mail->m_wCmd = kNetCmdListIdentityRequest;
    return mail;
}

void ProcessDataRequest(EpicSession& session, StackMail* mail, const EpicHeader& header)
{
    const bool unitData = header.command == kEpicCmdSendUnitData;
    const uint32_t limit = unitData ? kEpicMaxSendUnitData : kEpicMaxSendRRData;
    uint32_t status = kEpicStatusSuccess;
    if (header.length > limit || header.length < kEpicDataFixedSize || mail->m_dwLen < kEpicDataPrefixSize)
        status = kEpicStatusInvalidLength;
    else if (header.sessionHandle != session.dwSessionId || session.wState != kEpicStateRegistered)
        status = kEpicStatusInvalidSession;
    else if (!gLayer.pool.RequestStarted(&session, OsTickCountMs()))
        status = kEpicStatusInvalidSession;
    if (status != kEpicStatusSuccess) {
        uint8_t answer[40];
        EPIC_WriteDataErrorReply(answer, header, status);
        MAIL_Free(mail);
        SendTcp(session, answer, sizeof answer);
        return;
    }
    mail->m_lpbyData += kEpicDataPrefixSize;
    mail->m_dwLen -= kEpicDataPrefixSize;
    mail->m_wCmd = kNetCmdTargetRequest;
    mail->m_byFlag = unitData ? 2 : 1;
    mail->lpSession = &session;
    std::memcpy(mail->m_abySenderContext, header.senderContext, sizeof header.senderContext);
    EPIC_SendMail(mail, session, 0);
}

void CheckRequest(EpicSession& session, StackMail* mail)
{
    EpicHeader header;
    EPIC_GetHeader(mail->m_lpbyData, mail->m_dwLen, header);
    uint8_t answer[50];
    switch (header.command) {
    case kEpicCmdRegisterSession:
        ProcessRegisterSessionRequest(session, mail, header);
        break;
    case kEpicCmdUnRegisterSession:
        NTW_TcpClose(session.hNtwHandle);
        session.hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(&session, true);
        break;
    case kEpicCmdListServices:
        SendTcp(session, answer, EPIC_WriteListServicesReply(answer, header.senderContext));
        break;
    case kEpicCmdListInterfaces:
        SendTcp(session, answer, EPIC_WriteListInterfacesReply(answer, header.senderContext));
        break;
    case kEpicCmdListIdentity:
        if (header.length == 0) {
            StackMail* request =
                ListIdentityRequestMail(header.senderContext, session.hNtwHandle, false, session.dwPeerIp, session.wPeerPort);
            if (request != nullptr)
                EIP_Layers().netSendMail(request, 0);
        }
        break;
    case kEpicCmdSendRRData:
    case kEpicCmdSendUnitData:
        ProcessDataRequest(session, mail, header);
        return;
    case kEpicCmdNop:
    case kEpicCmdIndicateStatus:
    case kEpicCmdCancel:
        TRACE_Detail("EPIC_CheckRequest: cmd optional");
        break;
    default:
        TRACE_Error("EPIC_CheckRequest : Unknown Command 0x%X", header.command);
        break;
    }
    MAIL_Free(mail);
}

// Reads what is waiting of the packet into the mail. The mail keeps at
// most 1514 bytes; the rest of a longer packet is read and thrown away.
// Returns 1 when the packet is complete, 0 when more must come, -1 when
// the connection is gone.
int ReadPacket(int32_t handle, StackMail* mail, uint32_t& discarded)
{
    while (mail->m_dwLen < kEpicHeaderSize) {
        const int32_t got = NTW_TcpReceive(handle, mail->m_lpbyData + mail->m_dwLen, kEpicHeaderSize - mail->m_dwLen);
        if (got <= 0)
            return got < 0 ? -1 : 0;
        mail->m_dwLen += static_cast<uint32_t>(got);
    }
    const uint32_t total = kEpicHeaderSize + korvo::wire::LoadU16Le(mail->m_lpbyData + 2);
    const uint32_t kept = total < kEpicMaxKeptPacket ? total : kEpicMaxKeptPacket;
    static uint8_t discard[kDiscardSize];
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
            TRACE_Detail("EPIC_ReadEpicData() the connection has been terminated (status 0x%X)", NTW_LastError());
            return 0;
        }
    }
    return 1;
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
        StackMail* request = ListIdentityRequestMail(header.senderContext, handle, true, ip, port);
        if (request != nullptr)
            EIP_Layers().netSendMail(request, 0);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool EPIC_bInit(uint32_t /*networkHandle*/)
{
    for (EpicSession& slot : gLayer.originators)
        slot = EpicSession{};
    gLayer.pool.Clear();
    gLayer.detectionStarted.store(false);
    Counters& c = gLayer.counters;
    for (std::atomic<uint32_t>* counter : {&c.unknownState, &c.staleHandles, &c.droppedFrames, &c.identityAccepted,
                                           &c.identityDropped, &c.identityUnsolicited, &c.identityOtherAddress,
                                           &c.listRequestsIgnored})
        counter->store(0);
    return true;
}

void EPIC_Exit()
{
    for (EpicSession& slot : gLayer.originators) {
        FreeMails(slot);
        slot = EpicSession{};
    }
    gLayer.detectionStarted.store(false);
}

bool EPIC_OpenServerSockets(uint32_t localIp)
{
    gLayer.listening = NTW_TcpListen(localIp, kEpicPort);
    gLayer.targetUdp = NTW_UdpOpen(localIp, kEpicPort, UdpOwner::Encapsulation);
    if (gLayer.listening == NTW_INVALID_HANDLE || gLayer.targetUdp == NTW_INVALID_HANDLE) {
        EPIC_CloseServerSockets();
        return false;
    }
    return true;
}

void EPIC_CloseServerSockets()
{
    gLayer.detectionStarted.store(false);
    if (gLayer.targetUdp != NTW_INVALID_HANDLE)
        NTW_UdpClose(gLayer.targetUdp);
    if (gLayer.listening != NTW_INVALID_HANDLE)
        NTW_TcpClose(gLayer.listening);
    gLayer.targetUdp = NTW_INVALID_HANDLE;
    gLayer.listening = NTW_INVALID_HANDLE;
    for (uint32_t i = 0; i < kEpicTargetSlots; ++i) {
        const EpicSession& slot = gLayer.pool.Slot(i);
        if (slot.dwInUse != 0 && slot.hNtwHandle != NTW_INVALID_HANDLE)
            NTW_TcpClose(slot.hNtwHandle);
        if (slot.dwInUse != 0)
            MAIL_Free(slot.lpstMailToCip);
    }
    gLayer.pool.Clear();
}

void EPIC_SetDeviceCommand(void* device)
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
        slot.dwPeerIp = Device(device)->dwIpAddress;
        slot.wPeerPort = Device(device)->wTcpPort;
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
    FreeMails(*slot);
    // A registration under way is closed with its request: its reply would
    // find nobody waiting, and the connection could not register again.
    if (slot->wState == kEpicStateNone || slot->wState == kEpicStateConnected || abortType == kAbortCloses)
        CloseOriginator(*slot);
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

void NTW_TCPDisconnectIndication(int32_t handle)
{
    EpicSession* slot = OriginatorByHandle(handle);
    if (slot != nullptr) {
        FreeMails(*slot);
        const uint32_t error = NTW_LastError();
        TRACE_Error("EPIC_SendMail NTW_TCPDisconnectIndication = %u - Device = 0x%lX", error,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(slot->lpDeviceParPtr)));
        StackMail* mail = MAIL_Alloc();
        if (mail != nullptr) {
            mail->m_wCmd = kNetCmdTcpLost;
            mail->lpDeviceParPtr = slot->lpDeviceParPtr;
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
    session->hNtwHandle = NTW_INVALID_HANDLE;
    gLayer.pool.Release(session, true);
}

void EPIC_GetPacket(int32_t handle)
{
    EpicSession* session = OriginatorByHandle(handle);
    const bool originator = session != nullptr;
    if (!originator)
        session = gLayer.pool.FindByHandle(handle);
    if (session == nullptr) {
        AS_CountError(kErrorNoSession);
        TRACE_Error("EPIC_GetPacket() unable to found the MBuf associated to socket %ld", static_cast<long>(handle));
        // Nobody reads this connection: close it rather than be woken for it forever.
        NTW_TcpClose(handle);
        return;
    }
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
    session->lpstMailToCip = nullptr;
    session->dwDiscarded = 0;
    if (originator)
        CheckReply(*session, mail);
    else
        CheckRequest(*session, mail);
}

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
    if (header.command == kEpicCmdListIdentity && header.length != 0) {
        ProcessListIdentityReply(packet, static_cast<uint32_t>(received), ip);
        return;
    }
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
    if (header.options == 0)
        HandleUdpRequest(handle, header, ip, port);
}

void EPIC_PoolServerNew(int32_t handle)
{
    gLayer.pool.New(handle, OsTickCountMs());
}

void NET_SetEpicTarget(void* session, uint16_t type)
{
    EpicSession* target = gLayer.pool.Validate(session);
    switch (type) {
    case 1:
        gLayer.pool.CipAdd(target);
        break;
    case 2:
        gLayer.pool.CipDel(target);
        break;
    case 4:
        gLayer.pool.CipAck(target);
        break;
    default:
        TRACE_Error("NET_SetEpicTarget() wType unknown (%d)!", type);
        AS_CountError(kErrorBadTargetType);
        break;
    }
}

void NET_CancelEpicRequest(void* session)
{
    gLayer.pool.RequestDone(gLayer.pool.Validate(session));
}

void EPIC_SendTargetAnswer(StackMail* mail)
{
    EpicSession* session = gLayer.pool.Validate(mail->lpSession);
    if (session == nullptr) {
        AS_CountError(kErrorAnswerNoSession);
        return;
    }
    if (!gLayer.pool.RequestDone(session))
        return;
    uint16_t command = kEpicCmdSendRRData;
    if (mail->m_byFlag == 2) {
        command = kEpicCmdSendUnitData;
    } else if (mail->m_byFlag != 1) {
        AS_CountError(kErrorBadAnswerFlag);
        return;
    }
    // The dispatch frees the mail afterwards.
    if (!SendData(session->hNtwHandle, mail, command, session->dwSessionId, mail->m_dwStatus)) {
        session->hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(session, true);
    }
}

void EPIC_SendListIdentityReply(StackMail* mail)
{
    if (mail->m_dwLen < kListIdentityBlockSize)
        return;
    const uint8_t* block = mail->m_lpbyData;
    uint8_t reply[kMaxListIdentityReply];
    const uint32_t size = EPIC_WriteListIdentityReply(reply, block, EIP_Layers().localIp(), block + 8);
    const auto handle = static_cast<int32_t>(korvo::wire::LoadU32Le(block + 60));
    if (korvo::wire::LoadU32Le(block + 64) == 1) {
        if (handle == gLayer.targetUdp && handle != NTW_INVALID_HANDLE)
            NTW_UdpSendTo(handle, korvo::wire::LoadU32Le(block + 68), static_cast<uint16_t>(korvo::wire::LoadU32Le(block + 72)), reply, size);
        return;
    }
    // The session may be gone since the request came; never write to a
    // handle that no longer belongs to it.
    EpicSession* session = gLayer.pool.FindByHandle(handle);
    if (session != nullptr)
        SendTcp(*session, reply, size);
}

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
        EPIC_SetDeviceCommand(mail->lpDeviceParPtr);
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

bool EPIC_SendListIdentity(uint32_t ip)
{
    const int32_t udp = EIP_Layers().sendingSocket();
    if (udp < 0)
        return false;
    uint8_t request[kEpicHeaderSize];
    EPIC_WriteListIdentityRequest(request);
    gLayer.detectionStartMs.store(OsTickCountMs());
    gLayer.detectionStarted.store(true);
    return NTW_UdpSendTo(udp, ip, kEpicPort, request, sizeof request);
}

bool EPIC_DetectionRunning()
{
    return DetectionWindowOpen();
}

void EPIC_SetDetectionWindowMs(uint32_t windowMs)
{
    gLayer.detectionWindowMs.store(windowMs);
}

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
    return gLayer.originators[index < kEpicOriginatorSlots ? index : 0];
}

const EpicSession& EPIC_TargetSlot(uint32_t index)
{
    return gLayer.pool.Slot(index < kEpicTargetSlots ? index : 0);
}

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
