// The periodic timer over std::thread; steady_clock is CLOCK_MONOTONIC, so
// setting the wall clock does not move the ticks.

#include "OsTimer.h"

#include "OsWait.h"

#include <chrono>
#include <system_error>

#include <pthread.h>

namespace ciplink {

namespace {

// A thread that was held up longer than this (suspended process, debugger)
// starts counting afresh instead of delivering a burst of old ticks.
constexpr uint32_t kMaxCatchUpPeriods = 1000;

std::atomic<uint32_t> gSeedCalls{0};

} // namespace

OsPeriodicTimer::~OsPeriodicTimer()
{
    Stop();
}

bool OsPeriodicTimer::Start(uint32_t periodMs, Callback callback)
{
    if (periodMs == 0 || callback == nullptr || m_thread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = false;
    }
    try {
        m_thread = std::thread(&OsPeriodicTimer::Run, this, periodMs, callback);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void OsPeriodicTimer::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_stopRequested.notify_all();
    m_thread.join();
}

void OsPeriodicTimer::Run(uint32_t periodMs, Callback callback)
{
    // Named, so that ps, a debugger and the explicit bench's wake-ups by
    // thread tell it from the threads of the process that started it.
    (void)pthread_setname_np(pthread_self(), "OsPeriodicTimer");
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        if (m_stopRequested.wait_until(lock, next, [this] { return m_stop; }))
            break;
        lock.unlock();
        uint32_t delivered = 0;
        const auto now = Clock::now();
        while (next <= now && delivered < kMaxCatchUpPeriods) {
            callback();
            next += period;
            ++delivered;
        }
        if (next <= now)
            next = now + period;
        lock.lock();
    }
}

uint32_t OsSeedValue()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const uint32_t calls = gSeedCalls.fetch_add(1) + 1;
    uint64_t mixed =
        nanoseconds ^ (static_cast<uint64_t>(OsProcessId()) << 32) ^ (calls * 0x9E3779B97F4A7C15ull);
    // A final mix (splitmix64) spreads every input bit over the low bits the
    // connection numbering keeps.
    mixed ^= mixed >> 30;
    mixed *= 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 27;
    mixed *= 0x94D049BB133111EBull;
    mixed ^= mixed >> 31;
    return static_cast<uint32_t>(mixed);
}

} // namespace ciplink
