#pragma once
// A condition variable over the kernel's futex, for the waits of the
// request road. The C library's condition variable leaves its mutex marked
// as contended after every wait, so the unlock that follows always costs a
// wake-up system call; this one costs a system call only to sleep and to
// wake a thread that sleeps.

#include "OsWait.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace ciplink {

class FutexCondition
{
public:
    FutexCondition() = default;
    FutexCondition(const FutexCondition&) = delete;
    FutexCondition& operator=(const FutexCondition&) = delete;

    // Waits under lock until the predicate holds or timeoutMs passes
    // (kWaitForever: no limit); returns the predicate's last value.
    template <typename Predicate>
    bool WaitFor(std::unique_lock<std::mutex>& lock, uint32_t timeoutMs, Predicate predicate)
    {
        const auto deadline = timeoutMs == kWaitForever
                                  ? std::chrono::steady_clock::time_point::max()
                                  : std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!predicate()) {
            if (!WaitOnce(lock, deadline))
                return predicate();
        }
        return true;
    }
    // Called after the state the waiters test has changed under the lock;
    // the lock may be held or not.
    void notify_one() { Notify(1); }
    void notify_all() { Notify(kAllWaiters); }

private:
    static constexpr int kAllWaiters = 0x7FFFFFFF;
    // Sleeps until notified, woken spuriously or past the deadline (then
    // false); the lock is released meanwhile and held again on return.
    bool WaitOnce(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline);
    void Notify(int count);

    std::atomic<uint32_t> m_sequence{0};
    std::atomic<uint32_t> m_sleepers{0};
};

template <typename Predicate>
bool WaitFor(FutexCondition& condition, std::unique_lock<std::mutex>& lock, uint32_t timeoutMs,
             Predicate predicate)
{
    return condition.WaitFor(lock, timeoutMs, predicate);
}

} // namespace ciplink
