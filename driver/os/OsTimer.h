#pragma once
// A periodic timer thread on the monotonic clock: it calls its callback once
// per period, catching up on periods it missed, and a seed source that
// differs between calls.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace ciplink {

class OsPeriodicTimer
{
public:
    using Callback = void (*)();

    OsPeriodicTimer() = default;
    ~OsPeriodicTimer();
    OsPeriodicTimer(const OsPeriodicTimer&) = delete;
    OsPeriodicTimer& operator=(const OsPeriodicTimer&) = delete;

    // False when it runs already, the period is 0 or no thread can start.
    bool Start(uint32_t periodMs, Callback callback);
    // Returns once the thread has ended; no callback runs after it.
    void Stop();
    bool Running() const { return m_thread.joinable(); }

private:
    void Run(uint32_t periodMs, Callback callback);

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_stopRequested;
    bool m_stop = false;
};

// A 32-bit value that differs from one call to the next, also between
// processes: the real-time clock's nanoseconds mixed with the process ID and
// a call counter.
uint32_t OsSeedValue();

} // namespace ciplink
