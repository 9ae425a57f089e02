// The adaptive budget of the hand-off spin.

#include "HandOffSpin.h"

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

thread_local bool tHandOffLongWait = false;

} // namespace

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
