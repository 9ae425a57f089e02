// The target session pool.

#include "EpicTargetPool.h"

#include "../os/ErrorCounters.h"
#include "../os/Trace.h"

namespace {

// Hands out and takes back the slots of a fixed session table, and counts what still uses each
// one. New fills a free slot or one that EvictOldest has emptied. Close and Release free a session
// at once when nothing uses it, and otherwise mark it as closing. CipAck or RequestDone then frees
// it later, going by the counts that CipAdd, CipDel, RequestStarted and RequestDone keep. Methods
// that take a session pointer pass it through Validate first, so null or a foreign pointer changes
// no slot.
constexpr uint32_t kErrorAckRefused = 165;
constexpr uint32_t kErrorNoPendingRequest = 166;
constexpr uint32_t kErrorNoCipConnection = 167;
constexpr uint32_t kErrorPoolFull = 330;

} // namespace

// Resets the slots without calling the hooks: sockets and mails that a session still refers to are
// neither closed nor freed here.
void EpicTargetPool::Clear()
{
    for (EpicSession& session : m_slots)
        session = EpicSession{};
    m_evicted.store(0);
    m_refused.store(0);
}

EpicSession* EpicTargetPool::FreeSlot()
{
    for (EpicSession& session : m_slots)
        if (session.dwInUse == 0)
            return &session;
    return nullptr;
}

EpicSession* EpicTargetPool::New(int32_t handle, uint32_t nowMs)
{
    EpicSession* session = FreeSlot();
    // An evicted session has no connections and no requests, so Release frees it at once and the
    // second search finds its slot.
    if (session == nullptr && EvictOldest(nowMs))
        session = FreeSlot();
    if (session == nullptr) {
        // No session will own the handle, so it is closed here; the caller must not use it after a
        // null result.
        if (m_hooks.closeSocket != nullptr)
            m_hooks.closeSocket(handle);
        m_refused.fetch_add(1);
        AS_CountError(kErrorPoolFull);
        return nullptr;
    }
    *session = EpicSession{};
    session->dwInUse = 1;
    session->hNtwHandle = handle;
    // The first slot gives 1 and the third gives 3, so 0 can stand for no session; FindBySessionId
    // subtracts the 1 again.
    session->dwSessionId = static_cast<uint32_t>(session - m_slots) + 1;
    session->wState = kEpicStateNone;
    session->wType = kEpicTypeTarget;
    session->dwLastActivityMs = nowMs;
    return session;
}

bool EpicTargetPool::EvictOldest(uint32_t nowMs)
{
    EpicSession* oldest = nullptr;
    uint32_t oldestIdleMs = 0;
    for (EpicSession& session : m_slots) {
        if (session.dwInUse == 0 || session.wNbCipCnxn != 0 || session.wPendingRequests != 0)
            continue;
        // Unsigned subtraction stays right when the tick count wraps: last activity 0xFFFFFF00 and
        // now 0x100 give 512 ms.
        const uint32_t idleMs = nowMs - session.dwLastActivityMs;
        // Starting from 0 with a strict comparison, a session active in this very millisecond is
        // not evicted, and of two equally idle ones the lower slot goes.
        if (idleMs > oldestIdleMs) {
            oldest = &session;
            oldestIdleMs = idleMs;
        }
    }
    if (oldest == nullptr) {
        TRACE_Error("EPIC_PoolServerCloseOlderSession => Any session are available to be free");
        return false;
    }
    TRACE_Info("EPIC_PoolServerCloseOlderSession => Oldest session is 0x%x with idletime = %u",
               oldest->dwSessionId, oldestIdleMs);
    Release(oldest, false);
    m_evicted.fetch_add(1);
    return true;
}

EpicSession* EpicTargetPool::FindByHandle(int32_t handle, bool includeClosing)
{
    for (EpicSession& session : m_slots)
        if (session.dwInUse != 0 && session.hNtwHandle == handle &&
            (includeClosing || session.wState != kEpicStateClosing))
            return &session;
    return nullptr;
}

EpicSession* EpicTargetPool::FindBySessionId(uint32_t sessionId)
{
    if (sessionId == 0 || sessionId > kEpicTargetSlots)
        return nullptr;
    EpicSession& session = m_slots[sessionId - 1];
    return session.dwInUse != 0 ? &session : nullptr;
}

EpicSession* EpicTargetPool::Validate(void* session)
{
    // The address is compared before any field is read, so a pointer from outside the table is not
    // dereferenced.
    for (EpicSession& slot : m_slots)
        if (&slot == session && slot.dwInUse != 0)
            return &slot;
    return nullptr;
}

void EpicTargetPool::FreeSession(EpicSession& session, bool closeSocket)
{
    if (closeSocket && session.hNtwHandle >= 0 && m_hooks.closeSocket != nullptr)
        m_hooks.closeSocket(session.hNtwHandle);
    if (session.lpstMailToCip != nullptr && m_hooks.freeMail != nullptr)
        m_hooks.freeMail(session.lpstMailToCip);
    // Comes last, because the reset wipes the handle and the mail pointer that the hooks above
    // need.
    session = EpicSession{};
}

void EpicTargetPool::Close(EpicSession* session)
{
    session = Validate(session);
    if (session == nullptr)
        return;
    // Connections are tested before requests, since the stack has to be told about them; the
    // session then stays in its slot until CipAck.
    if (session->wNbCipCnxn != 0) {
        session->wState = kEpicStateClosing;
        if (m_hooks.reportClosing != nullptr)
            m_hooks.reportClosing(session);
        return;
    }
    if (session->wPendingRequests != 0) {
        session->wState = kEpicStateClosing;
        return;
    }
    FreeSession(*session, session->dwKeepSocket == 0);
}

void EpicTargetPool::Release(EpicSession* session, bool keepSocket)
{
    session = Validate(session);
    if (session == nullptr)
        return;
    // Stored in the session because the freeing may come much later, from CipAck or RequestDone,
    // which read the choice then.
    session->dwKeepSocket = keepSocket ? 1 : 0;
    Close(session);
}

void EpicTargetPool::CipAdd(EpicSession* session)
{
    session = Validate(session);
    if (session != nullptr)
        ++session->wNbCipCnxn;
}

void EpicTargetPool::CipDel(EpicSession* session)
{
    session = Validate(session);
    if (session == nullptr)
        return;
    if (session->wNbCipCnxn == 0) {
        AS_CountError(kErrorNoCipConnection);
        return;
    }
    --session->wNbCipCnxn;
}

void EpicTargetPool::CipAck(EpicSession* session)
{
    session = Validate(session);
    // Each connection must have been taken off with CipDel before this acknowledgement; otherwise
    // it is counted as refused and the session stays.
    if (session == nullptr || session->wState != kEpicStateClosing || session->wNbCipCnxn != 0) {
        AS_CountError(kErrorAckRefused);
        return;
    }
    FreeSession(*session, session->dwKeepSocket == 0);
}

bool EpicTargetPool::RequestStarted(EpicSession* session, uint32_t nowMs)
{
    session = Validate(session);
    if (session == nullptr || session->wState == kEpicStateClosing)
        return false;
    ++session->wPendingRequests;
    session->dwLastActivityMs = nowMs;
    return true;
}

bool EpicTargetPool::RequestDone(EpicSession* session)
{
    session = Validate(session);
    if (session == nullptr)
        return false;
    // A surplus call is counted as an error instead of taking the count below 0, where it would
    // wrap to a huge value.
    if (session->wPendingRequests == 0)
        AS_CountError(kErrorNoPendingRequest);
    else
        --session->wPendingRequests;
    if (session->wState != kEpicStateClosing)
        return true;
    if (session->wPendingRequests == 0 && session->wNbCipCnxn == 0)
        FreeSession(*session, session->dwKeepSocket == 0);
    // The answer has nowhere to go once the session is closing, whether or not it was freed just
    // now.
    return false;
}
