#pragma once
// A plain lock for shared data, with conditions that threads wait on while
// the lock is released.

#include "FutexCondition.h"
#include "HandOffSpin.h"
#include "OsWait.h"

#include <cstdint>
#include <mutex>

namespace ciplink {

class OsCondition;

// The lock itself; taken through OsMonitorLock.
class OsMonitor
{
public:
    OsMonitor() = default;
    OsMonitor(const OsMonitor&) = delete;
    OsMonitor& operator=(const OsMonitor&) = delete;

private:
    friend class OsMonitorLock;
    std::mutex m_mutex;
};

// Holds an OsMonitor for its life time. The data it guards is held for a
// few instructions at a time, so a taker that finds it held spins for a
// moment before it sleeps: a sleep would cost both threads a kernel call
// and the sleeper a wake-up.
class OsMonitorLock
{
public:
    explicit OsMonitorLock(OsMonitor& monitor) : m_lock(monitor.m_mutex, std::defer_lock)
    {
        if (!m_lock.try_lock() && !SpinBriefly([this] { return m_lock.try_lock(); }))
            m_lock.lock();
    }

private:
    friend class OsCondition;
    std::unique_lock<std::mutex> m_lock;
};

class OsCondition
{
public:
    // Releases the lock while it waits at most timeoutMs (kWaitForever: no
    // limit) for the predicate; returns its last value.
    template <typename Predicate> bool WaitFor(OsMonitorLock& lock, uint32_t timeoutMs, Predicate predicate)
    {
        return ciplink::WaitFor(m_condition, lock.m_lock, timeoutMs, predicate);
    }
    void NotifyAll() { m_condition.notify_all(); }

private:
    FutexCondition m_condition;
};

} // namespace ciplink
