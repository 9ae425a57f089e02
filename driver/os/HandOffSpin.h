#pragma once
// A bounded, adaptive spin of a few microseconds before a blocking wait: a
// hand-off that comes while the waiter is still on its CPU then costs no
// kernel wake-up. Every wait of the request road blocks on an event once the
// spin is spent, and the spin is kept short: a waiter that spins for longer
// than another thread takes to do its step only keeps that thread from a
// CPU on a loaded machine, and costs CPU time an idle waiter does not. An
// idle thread does not spin at all (each waiting place spins only after it
// has just handled work), a spin that keeps missing comes to a rest, and no
// more than a fixed few threads spin at once, however many CPUs there are.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ciplink {

// Longest spin of one wait, and the budget of a spin that has stopped
// paying off: none, only a glance.
constexpr uint32_t kHandOffSpinMaxUs = 5;
constexpr uint32_t kHandOffSpinMinUs = 0;
// A wait longer than this means the traffic has paused.
constexpr int64_t kHandOffBusyWaitUs = 1000;
// Misses while the traffic is busy, less one for each catch, after which the
// spin rests (the other side does not answer within the spin), and the
// waits it then rests for before it tries the full budget again.
constexpr uint32_t kHandOffMissesToRest = 8;
constexpr uint32_t kHandOffRestWaits = 256;
// Threads of the process that may spin at once, whatever the number of CPUs.
constexpr uint32_t kHandOffSpinnersAtOnce = 2;

void CpuRelax();

// The CPUs this process may run on.
uint32_t UsableCpus();

// How many threads of the process may spin at once: kHandOffSpinnersAtOnce,
// on any number of CPUs.
uint32_t HandOffSpinnersAllowed();

// A place among the spinners, held while a spin lasts; not taken when it is
// not wanted or all places are held (the wait then does not spin).
class SpinnerPlace
{
public:
    explicit SpinnerPlace(bool wanted);
    ~SpinnerPlace();
    SpinnerPlace(const SpinnerPlace&) = delete;
    SpinnerPlace& operator=(const SpinnerPlace&) = delete;
    bool Taken() const { return m_taken; }

private:
    bool m_taken = false;
};

// The next spin of this thread is skipped: what it waits for is a network
// round trip away.
void ExpectLongWait();
bool TakeLongWait();

// Longest wait of SpinBriefly: a lock or flag that another thread holds
// only for a few instructions is usually free again within it.
constexpr uint32_t kBriefSpinUs = 4;

// Spins until ready() holds, at most kBriefSpinUs; true when it held.
template <typename Ready> bool SpinBriefly(Ready ready)
{
    constexpr int kChecksPerClockRead = 16;
    const auto start = std::chrono::steady_clock::now();
    const auto budget = std::chrono::microseconds(kBriefSpinUs);
    for (;;) {
        for (int i = 0; i < kChecksPerClockRead; ++i) {
            if (ready())
                return true;
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() - start >= budget)
            return ready();
    }
}

// One per waiting place; any number of threads may share it.
class HandOffSpin
{
public:
    using Clock = std::chrono::steady_clock;

    // What the blocking wait after a spin tells Settle.
    struct Attempt
    {
        Clock::time_point start;
        bool caught = false;
        // Not spun: the wait was foreseen to be long.
        bool skipped = false;
    };

    // Spins until ready() holds or the budget is spent.
    template <typename Ready> Attempt Spin(Ready ready)
    {
        Attempt attempt{Clock::now(), ready()};
        if (TakeLongWait() && !attempt.caught) {
            attempt.skipped = true;
            return attempt;
        }
        const uint32_t budgetUs = BudgetUs();
        const SpinnerPlace place(!attempt.caught && budgetUs != kHandOffSpinMinUs);
        if (!place.Taken())
            return attempt;
        const auto budget = std::chrono::microseconds(budgetUs);
        while (!attempt.caught) {
            for (int i = 0; i < kChecksPerClockRead && !attempt.caught; ++i) {
                CpuRelax();
                attempt.caught = ready();
            }
            if (!attempt.caught && Clock::now() - attempt.start >= budget)
                break;
        }
        return attempt;
    }
    // After the wait that followed Spin (at once when the spin caught it).
    void Settle(const Attempt& attempt);
    uint32_t BudgetUs() const;

private:
    static constexpr int kChecksPerClockRead = 16;
    std::atomic<uint32_t> m_misses{0};
    std::atomic<uint32_t> m_restLeft{0};
    std::atomic<bool> m_paused{false};
};

} // namespace ciplink
