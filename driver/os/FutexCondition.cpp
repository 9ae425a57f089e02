// The futex condition variable.

#include "FutexCondition.h"

#include <cerrno>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ciplink {

namespace {

// Pairs a sequence number, which the kernel compares before sleeping, with a count of sleepers
// that lets Notify skip the system call. WaitOnce reads the sequence under the caller's lock,
// releases it, sleeps and locks again; the caller then retests its predicate.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is 32 bits");

uint32_t* FutexWord(std::atomic<uint32_t>& word)
{
    return reinterpret_cast<uint32_t*>(&word);
}

// False when the wait ran out of time.
bool FutexWait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* timeout)
{
    const long result =
        syscall(SYS_futex, FutexWord(word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
    // A changed word or a signal also ends the call with an error; both count as a wake-up, as the
    // predicate is tested again anyway.
    return result == 0 || errno != ETIMEDOUT;
}

timespec FutexTimeout(std::chrono::steady_clock::duration left)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    constexpr long long kNsPerSecond = 1000000000LL;
    // The kernel takes a relative time: 1.5 s becomes 1 s and 500000000 ns.
    return timespec{static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

} // namespace

bool FutexCondition::WaitOnce(std::unique_lock<std::mutex>& lock,
                              std::chrono::steady_clock::time_point deadline)
{
    const bool endless = deadline == std::chrono::steady_clock::time_point::max();
    const auto left = deadline - std::chrono::steady_clock::now();
    if (!endless && left <= std::chrono::steady_clock::duration::zero())
        return false;
    // Read under the lock: a change made after the lock is left also moves
    // the sequence, so the futex does not sleep through it.
    const uint32_t sequence = m_sequence.load(std::memory_order_acquire);
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    lock.unlock();
    const timespec timeout = endless ? timespec{} : FutexTimeout(left);
    const bool inTime = FutexWait(m_sequence, sequence, endless ? nullptr : &timeout);
    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
    lock.lock();
    return inTime || endless;
}

void FutexCondition::Notify(int count)
{
    // The sequence moves before the sleepers are read, while a waiter counts itself before
    // sleeping. So either the waiter is seen here, or the kernel finds the sequence changed and
    // does not let it sleep.
    m_sequence.fetch_add(1, std::memory_order_seq_cst);
    if (m_sleepers.load(std::memory_order_seq_cst) != 0)
        syscall(SYS_futex, FutexWord(m_sequence), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace ciplink
