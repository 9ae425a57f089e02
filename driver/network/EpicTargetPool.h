#pragma once
// The target side's 52 sessions: slot i always carries session handle
// i + 1. New connections take a free slot or evict the session idle longest
// among those without CIP connections and pending requests; closing waits
// for the stack to release the session's connections and requests.

#include "EpicSession.h"

#include <atomic>
#include <cstdint>

struct EpicTargetPoolCounters
{
    uint32_t evicted = 0;
    uint32_t refused = 0;
};

// What the pool needs of the rest of the layer.
struct EpicTargetPoolHooks
{
    void (*closeSocket)(int32_t handle) = nullptr;
    void (*freeMail)(StackMail* mail) = nullptr;
    // Tells the stack that the session closes while CIP connections use it;
    // the stack answers with EPIC_PoolServerCipAck.
    bool (*reportClosing)(EpicSession* session) = nullptr;
};

class EpicTargetPool
{
public:
    explicit EpicTargetPool(const EpicTargetPoolHooks& hooks) : m_hooks(hooks) {}

    void Clear();
    // A connection accepted at nowMs; null when refused (the socket is then closed).
    EpicSession* New(int32_t handle, uint32_t nowMs);
    // The session reading on this handle (closing ones left out unless asked).
    EpicSession* FindByHandle(int32_t handle, bool includeClosing = false);
    EpicSession* FindBySessionId(uint32_t sessionId);
    // The session pointer if it is one of the pool's slots in use.
    EpicSession* Validate(void* session);

    void Close(EpicSession* session);
    void Release(EpicSession* session, bool keepSocket);
    void CipAdd(EpicSession* session);
    void CipDel(EpicSession* session);
    void CipAck(EpicSession* session);
    // A request handed to the stack; false when the session is closing.
    bool RequestStarted(EpicSession* session, uint32_t nowMs);
    // A request answered or cancelled; true when the answer must still go out.
    bool RequestDone(EpicSession* session);

    const EpicSession& Slot(uint32_t index) const { return m_slots[index]; }
    // A snapshot; other threads may read it while the socket task works.
    EpicTargetPoolCounters Counters() const
    {
        return EpicTargetPoolCounters{m_evicted.load(), m_refused.load()};
    }

private:
    EpicSession* FreeSlot();
    bool EvictOldest(uint32_t nowMs);
    void FreeSession(EpicSession& session, bool closeSocket);

    EpicTargetPoolHooks m_hooks;
    EpicSession m_slots[kEpicTargetSlots];
    std::atomic<uint32_t> m_evicted{0};
    std::atomic<uint32_t> m_refused{0};
};
