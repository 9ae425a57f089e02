#pragma once
// A recursive mutex whose waits are bounded.

#include "OsWait.h"

#include <condition_variable>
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
    std::condition_variable m_released;
    std::thread::id m_owner;
    unsigned m_depth = 0;
};

} // namespace ciplink
