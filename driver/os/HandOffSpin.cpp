// The adaptive budget of the hand-off spin.

#include "HandOffSpin.h"

#include "StaticTls.h"

#include <sched.h>

namespace ciplink {

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

namespace {

KORVO_STATIC_TLS thread_local bool tHandOffLongWait = false;

std::atomic<uint32_t> gSpinnersNow{0};

} // namespace

uint32_t UsableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<uint32_t>(CPU_COUNT(&set));
}

uint32_t HandOffSpinnersAllowed()
{
    return kHandOffSpinnersAtOnce;
}

SpinnerPlace::SpinnerPlace(bool wanted)
{
    if (!wanted)
        return;
    const uint32_t allowed = HandOffSpinnersAllowed();
    uint32_t now = gSpinnersNow.load(std::memory_order_relaxed);
    while (now < allowed) {
        if (gSpinnersNow.compare_exchange_weak(now, now + 1, std::memory_order_relaxed)) {
            m_taken = true;
            return;
        }
    }
}

SpinnerPlace::~SpinnerPlace()
{
    if (m_taken)
        gSpinnersNow.fetch_sub(1, std::memory_order_relaxed);
}

void ExpectLongWait()
{
    tHandOffLongWait = true;
}

bool TakeLongWait()
{
    const bool longWait = tHandOffLongWait;
    tHandOffLongWait = false;
    return longWait;
}

uint32_t HandOffSpin::BudgetUs() const
{
    const bool resting = m_restLeft.load(std::memory_order_relaxed) != 0;
    return resting || m_paused.load(std::memory_order_relaxed) ? kHandOffSpinMinUs : kHandOffSpinMaxUs;
}

void HandOffSpin::Settle(const Attempt& attempt)
{
    // A wait that did not spin says nothing of how soon hand-offs come.
    if (attempt.skipped)
        return;
    const uint32_t rest = m_restLeft.load(std::memory_order_relaxed);
    if (rest != 0)
        m_restLeft.store(rest - 1, std::memory_order_relaxed);
    if (attempt.caught) {
        // Each catch pays one miss off: a spin that misses more often than
        // it catches comes to a rest.
        const uint32_t misses = m_misses.load(std::memory_order_relaxed);
        if (misses != 0)
            m_misses.store(misses - 1, std::memory_order_relaxed);
        m_paused.store(false, std::memory_order_relaxed);
        return;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - attempt.start).count();
    // A long wait: the traffic paused, so the next wait is likely long too.
    // A short one that the spin still missed counts towards a rest.
    m_paused.store(waited > kHandOffBusyWaitUs, std::memory_order_relaxed);
    if (waited > kHandOffBusyWaitUs || rest != 0)
        return;
    if (m_misses.fetch_add(1, std::memory_order_relaxed) + 1 >= kHandOffMissesToRest) {
        m_misses.store(0, std::memory_order_relaxed);
        m_restLeft.store(kHandOffRestWaits, std::memory_order_relaxed);
    }
}

} // namespace ciplink
