// The auto-reset event.

#include "OsEvent.h"

namespace ciplink {

WaitResult OsEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!WaitFor(m_changed, lock, timeoutMs, [this] { return m_signalled; }))
        return WaitResult::TimedOut;
    m_signalled = false;
    return WaitResult::Obtained;
}

void OsEvent::Set()
{
    // Notified under the lock: a waiter that then deletes the event cannot
    // return before this call is done with it.
    std::lock_guard<std::mutex> guard(m_lock);
    m_signalled = true;
    m_changed.notify_one();
}

} // namespace ciplink
