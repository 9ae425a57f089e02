#pragma once
// A bounded, adaptive spin before a blocking wait on the explicit-request
// road: a hand-off to a thread that is still awake then costs no kernel
// wake-up. The spin never outlasts its budget, so a thread that finds no work
// blocks; an idle thread does not spin at all (each waiting place spins only
// after it has just handled work). Where the process has CPUs to spare, a
// few waiters at a time hold a spinner place and spin longer: long enough to
// cover a network round trip, so that a whole request road can stay awake.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace ciplink {

// Longest spin of one wait without a spinner place, and the budget of a
// spin that has stopped paying off: none, only a glance, since on a loaded
// machine a spin that misses keeps the CPU from the very thread it waits
// for.
constexpr uint32_t kHandOffSpinMaxUs = 80;
constexpr uint32_t kHandOffSpinMinUs = 0;
// Longest spin of a waiter that holds a spinner place.
constexpr uint32_t kHandOffSpinLongUs = 200;
// A wait longer than this means the traffic has paused.
constexpr int64_t kHandOffBusyWaitUs = 1000;
// Misses while the traffic is busy, less one for each catch, after which the
// spin rests (the machine is too loaded for the other side to answer in
// time), and the waits it then rests for before it tries the full budget
// again.
constexpr uint32_t kHandOffMissesToRest = 8;
constexpr uint32_t kHandOffRestWaits = 256;

void CpuRelax();

// The CPUs this process may run on.
uint32_t UsableCpus();

// How many threads of the process may spin at once: the CPUs it may run on
// less two, so that the thread doing the work (and a peer on the same
// machine) always finds a CPU; none on a machine of two CPUs or fewer.
uint32_t HandOffSpinnersAllowed();

// A place among the spinners, held while a spin lasts; not taken when it is
// not wanted or all places are held.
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
        const auto budget = std::chrono::microseconds(place.Taken() ? kHandOffSpinLongUs : budgetUs);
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
