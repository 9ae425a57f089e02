// The recursive mutex over a plain lock and a condition.

#include "OsMutex.h"

#include "HandOffSpin.h"

namespace ciplink {

// The owner and depth kept by hand under a plain lock make the mutex
// recursive with bounded waits.
WaitResult OsMutex::Wait(uint32_t timeoutMs)
{
    const std::thread::id self = std::this_thread::get_id();
    // The driver's locks are held briefly: a waiter that finds one taken by
    // another thread waits a moment for it before it goes to sleep.
    const std::thread::id holder = m_heldBy.load(std::memory_order_relaxed);
    if (holder != std::thread::id() && holder != self && timeoutMs != 0)
        SpinBriefly([this] { return m_heldBy.load(std::memory_order_relaxed) == std::thread::id(); });
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_depth != 0 && m_owner == self) {
        ++m_depth;
        return WaitResult::Obtained;
    }
    if (!WaitFor(m_released, lock, timeoutMs, [this] { return m_depth == 0; }))
        return WaitResult::TimedOut;
    m_owner = self;
    m_depth = 1;
    m_heldBy.store(self, std::memory_order_relaxed);
    return WaitResult::Obtained;
}

bool OsMutex::Release()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_depth == 0 || m_owner != std::this_thread::get_id())
            return false;
        if (--m_depth != 0)
            return true;
        m_owner = std::thread::id();
        m_heldBy.store(std::thread::id(), std::memory_order_relaxed);
    }
    // Outside the lock, so that the woken waiter does not block on it again.
    m_released.notify_one();
    return true;
}

} // namespace ciplink
