// The auto-reset event.

#include "OsEvent.h"

#include "HandOffSpin.h"

#include <thread>

namespace ciplink {

WaitResult OsEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!WaitFor(m_changed, lock, timeoutMs, [this] { return m_signalled; }))
        return WaitResult::TimedOut;
    m_signalled = false;
    m_ready.store(false, std::memory_order_relaxed);
    return WaitResult::Obtained;
}

WaitResult OsEvent::WaitSpinning(uint32_t timeoutMs, HandOffSpin& spin)
{
    const auto attempt = spin.Spin([this] { return m_ready.load(std::memory_order_acquire); });
    const WaitResult result = Wait(timeoutMs);
    spin.Settle(attempt);
    return result;
}

OsEvent::~OsEvent()
{
    while (m_setting.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void OsEvent::Set()
{
    AnnounceSet();
    SetAnnounced();
}

void OsEvent::AnnounceSet()
{
    m_setting.fetch_add(1, std::memory_order_relaxed);
}

void OsEvent::SetAnnounced()
{
    // Notified after the lock is left, so that the woken waiter does not
    // block on it at once; a waiter that then deletes the event waits in
    // the destructor until this call is done with it.
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = true;
        m_ready.store(true, std::memory_order_release);
    }
    m_changed.notify_one();
    m_setting.fetch_sub(1, std::memory_order_release);
}

} // namespace ciplink
