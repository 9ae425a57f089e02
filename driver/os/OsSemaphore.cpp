// The counting semaphore.

#include "OsSemaphore.h"

#include "HandOffSpin.h"

namespace ciplink {

// Counts units under m_lock and lets threads sleep on m_changed until a unit arrives or the
// semaphore is shut. Changes to the count or the shut flag are followed by NoteReady under the
// same lock, which keeps m_ready in step for spinning waiters. The spin is only a hint, since a
// unit is taken in Wait alone.
OsSemaphore::OsSemaphore(uint32_t initialCount, uint32_t maximumCount)
    : m_count(initialCount), m_maximum(maximumCount), m_ready(initialCount > 0)
{
}

WaitResult OsSemaphore::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!WaitFor(m_changed, lock, timeoutMs, [this] { return m_shut || m_count > 0; }))
        return WaitResult::TimedOut;
    // Shut wins over units still counted.
    if (m_shut)
        return WaitResult::Failed;
    --m_count;
    NoteReady();
    return WaitResult::Obtained;
}

WaitResult OsSemaphore::WaitSpinning(uint32_t timeoutMs, HandOffSpin& spin)
{
    const auto attempt = spin.Spin([this] { return m_ready.load(std::memory_order_acquire); });
    const WaitResult result = Wait(timeoutMs);
    spin.Settle(attempt);
    return result;
}

bool OsSemaphore::Release(uint32_t count)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Subtracting avoids the overflow that adding could cause. With a maximum of 10 and a
        // count of 8, releasing 3 is refused whole.
        if (m_shut || count > m_maximum - m_count)
            return false;
        m_count += count;
        NoteReady();
    }
    // Outside the lock, so that a woken waiter does not block on it again.
    if (count == 1)
        m_changed.notify_one();
    else
        m_changed.notify_all();
    return true;
}

uint32_t OsSemaphore::Count()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}

void OsSemaphore::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_count = 0;
    m_shut = false;
    NoteReady();
}

void OsSemaphore::Shut()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shut = true;
        NoteReady();
    }
    m_changed.notify_all();
}

} // namespace ciplink
