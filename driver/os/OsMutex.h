#pragma once
// A recursive mutex whose waits are bounded.

#include "FutexCondition.h"
#include "OsWait.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ciplink {

// A recursive mutex (the owning thread may take it again), created unowned.
class OsMutex final : public OsWaitable
{
public:
    WaitResult Wait(uint32_t timeoutMs) override;
    // False when the calling thread does not own the mutex.
    bool Release();

private:
    std::mutex m_lock;
    FutexCondition m_released;
    std::thread::id m_owner;
    unsigned m_depth = 0;
    // The owner, for a waiter that spins without the lock; empty when free.
    std::atomic<std::thread::id> m_heldBy{};
};

} // namespace ciplink
