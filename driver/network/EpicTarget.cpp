// The encapsulation layer's target sessions: requests of other originators
// to the adapter side.

#include "EpicLayerParts.h"

namespace epic_layer {

// Target side.
void SendTcp(EpicSession& session, const uint8_t* packet, uint32_t size)
{
    if (!NTW_TcpSend(session.hNtwHandle, packet, size)) {
        // The handle is cleared before Release, so the pool does not see the failed connection.
        // Callers must not touch the session after SendTcp, as it may have been released.
        session.hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(&session, true);
    }
}

// The mail stays with CheckRequest, which frees it. The session becomes registered only once the
// success answer has been sent; a refusal leaves its state as it was.
void ProcessRegisterSessionRequest(EpicSession& session, const StackMail* mail, const EpicHeader& header)
{
    uint8_t answer[28];
    // A bare 24-byte header is answered without its sender context; from 28 bytes on the context
    // is echoed.
    const uint8_t* context = mail->m_dwLen >= 28 ? header.senderContext : nullptr;
    uint32_t status = kEpicStatusInvalidLength;
    uint16_t flags = 0;
    if (mail->m_dwLen == 28 && header.length == 4) {
        // Non-zero options get no answer at all, unlike the other refusals here.
        if (header.options != 0)
            return;
        korvo::wire::ByteReader request(mail->m_lpbyData, mail->m_dwLen);
        request.seek(kEpicHeaderSize);
        const uint16_t version = request.u16();
        flags = request.u16();
        // The protocol is judged before the state: a registered session asking for version 2 gets
        // the unsupported protocol status, and one repeating a valid request gets invalid command.
        if (version != 1 || flags != 0)
            status = kEpicStatusUnsupportedProtocol;
        else if (session.wState == kEpicStateRegistered)
            status = kEpicStatusInvalidCommand;
        else
            status = kEpicStatusSuccess;
    }
    // The requested flags go back only with the unsupported protocol status: version 1 with flags
    // 3 returns 3.
    EPIC_WriteRegisterSessionReply(answer, session.dwSessionId, status, context,
                                   status == kEpicStatusUnsupportedProtocol ? flags : 0);
    // Must return here: going on would mark a released session as registered.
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

// Takes over the mail: a refused request frees it, an accepted one passes it up with
// EPIC_SendMail.
void ProcessDataRequest(EpicSession& session, StackMail* mail, const EpicHeader& header)
{
    const bool unitData = header.command == kEpicCmdSendUnitData;
    const uint32_t limit = unitData ? kEpicMaxSendUnitData : kEpicMaxSendRRData;
    uint32_t status = kEpicStatusSuccess;
    // The declared length and the bytes that arrived are checked separately, since removing the
    // prefix below would wrap m_dwLen under 30. RequestStarted comes last, so a request refused by
    // the earlier checks is not entered in the pool; RequestDone is its counterpart when the
    // answer or a cancel comes.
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
    // Leaves the CPF part: 46 bytes become 16. SendData puts a prefix back in front of an answer.
    mail->m_lpbyData += kEpicDataPrefixSize;
    mail->m_dwLen -= kEpicDataPrefixSize;
    mail->m_wCmd = kNetCmdTargetRequest;
    mail->m_byFlag = unitData ? 2 : 1;
    // The answer brings this pointer back, perhaps after the session has ended, so
    // EPIC_SendTargetAnswer validates it first.
    mail->lpSession = &session;
    mail->m_dwSessionHandle = session.dwSessionId;
    mail->m_dwPeerIp = session.dwPeerIp;
    mail->m_wPeerPort = session.wPeerPort;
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
        // The peer gets no reply; the connection just closes.
        NTW_TcpClose(session.hNtwHandle);
        session.hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(&session, true);
        break;
    // The List commands are served without a registered session.
    case kEpicCmdListServices:
        SendTcp(session, answer, EPIC_WriteListServicesReply(answer, header.senderContext));
        break;
    case kEpicCmdListInterfaces:
        SendTcp(session, answer, EPIC_WriteListInterfacesReply(answer, header.senderContext));
        break;
    case kEpicCmdListIdentity:
        // Nothing is answered here: the request mail carries the return address up to the
        // application task. A request with data is ignored.
        if (header.length == 0) {
            StackMail* request = ListIdentityRequestMail(header.senderContext, session.hNtwHandle, false,
                                                         session.dwPeerIp, session.wPeerPort);
            if (request != nullptr)
                EIP_Layers().netSendMail(request, 0);
        }
        break;
    case kEpicCmdSendRRData:
    case kEpicCmdSendUnitData:
        ProcessDataRequest(session, mail, header);
        // ProcessDataRequest has already freed or passed on the mail, so it must not reach the
        // MAIL_Free below.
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

} // namespace epic_layer

using namespace epic_layer;

void EPIC_PoolServerNew(int32_t handle)
{
    gLayer.pool.New(handle, OsTickCountMs());
}

void NET_SetEpicTarget(void* session, uint16_t type)
{
    // The caller's pointer may outlive its session, so the pool works with what Validate returns.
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
    // Ends a started request for which no answer will be sent.
    gLayer.pool.RequestDone(gLayer.pool.Validate(session));
}

void EPIC_SendTargetAnswer(StackMail* mail)
{
    EpicSession* session = gLayer.pool.Validate(mail->lpSession);
    if (session == nullptr) {
        AS_CountError(kErrorAnswerNoSession);
        return;
    }
    // The request ends before the flag is checked, so a bad flag drops the answer but leaves no
    // request pending.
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
        // Reached only when the send itself failed: for a mail without room for the prefix
        // SendData returns true, and the session stays.
        session->hNtwHandle = NTW_INVALID_HANDLE;
        gLayer.pool.Release(session, true);
    }
}
