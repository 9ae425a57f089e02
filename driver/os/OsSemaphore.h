#pragma once
// A counting semaphore with a maximum count and bounded waits.

#include "FutexCondition.h"
#include "OsWait.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ciplink {

// A counting semaphore with a maximum count.
class HandOffSpin;

class OsSemaphore final : public OsWaitable
{
public:
    OsSemaphore(uint32_t initialCount, uint32_t maximumCount);
    WaitResult Wait(uint32_t timeoutMs) override;
    // Spins on the spin first, then waits as Wait does.
    WaitResult WaitSpinning(uint32_t timeoutMs, HandOffSpin& spin);
    // False when the count is at its maximum already.
    bool Release(uint32_t count = 1);
    uint32_t Count();
    // Back to a count of 0, not shut.
    void Reset();
    // Wakes every waiter for good: their waits fail from now on.
    void Shut();

private:
    std::mutex m_lock;
    FutexCondition m_changed;
    uint32_t m_count;
    uint32_t m_maximum;
    bool m_shut = false;
    // Mirrors "count > 0 or shut" for a spinning waiter.
    std::atomic<bool> m_ready{false};
    void NoteReady() { m_ready.store(m_shut || m_count > 0, std::memory_order_release); }
};

} // namespace ciplink
