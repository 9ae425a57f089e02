// Tick counting, the countdown table and the slow timers.

#include "Timer.h"

#include "../network/StackLayers.h"

#include "../os/ErrorCounters.h"
#include "../os/OsMonitor.h"
#include "../os/OsTask.h"
#include "../os/OsTimer.h"
#include "../os/Trace.h"

#include <atomic>

namespace {

// Turns a periodic tick into timed work on the stack task. The tick callback only raises a count
// and gives the semaphore; TIMER_ProcessTicks later takes the whole count and steps the countdown
// table once for each tick, so a late step delays work without losing any. TIMER_Init has to run
// before TIMER_Start, since the tick gives the semaphore made there.
constexpr uint32_t kErrorBadSlowTimer = 50;
constexpr unsigned kSlowTimerCount = 2;
constexpr uint32_t kSlowTimerStepUs = 100000;
constexpr uint32_t kMaxMultiplier = 7;
constexpr uint32_t kSeedModulus = 4095;

// In ticks, in the order of TimerCounter; they are milliseconds only with a 1 ms tick. The last
// one, 100, must match kSlowTimerStepUs.
constexpr uint16_t kPeriods[kTimerCounterCount] = {10, 1, 4, 100, 100};

class ThreadTickSource final : public TimerTickSource
{
public:
    bool Start(uint32_t periodMs, TimerCallback tick) override { return m_timer.Start(periodMs, tick); }
    void Stop() override { m_timer.Stop(); }

private:
    ciplink::OsPeriodicTimer m_timer;
};

struct SlowTimer
{
    uint32_t remainingUs = 0;
    TimerCallback callback = nullptr;
};

struct TimerModule
{
    ciplink::OsMonitor tickMutex; // guards tickCount with the timer thread
    uint32_t tickCount = 0;
    OsSem* tickSemaphore = nullptr;
    uint32_t maxTicksPerStep = 0;
    uint16_t countdown[kTimerCounterCount] = {};
    SlowTimer slow[kSlowTimerCount];
    std::atomic<bool> running{false};
    // No key can have this value, as keys stay below 4095, so the first seed is taken as it comes.
    uint32_t lastSeedKey = 0xFFFFFFFFu;
};

TimerModule gTimers;
ThreadTickSource gThreadTickSource;
std::atomic<TimerTickSource*> gTickSource{&gThreadTickSource};

void RunSlowTimers()
{
    for (SlowTimer& timer : gTimers.slow) {
        if (timer.remainingUs == 0)
            continue;
        // Times round up to whole passes: 250000 goes to 150000, then 50000, and fires on the
        // third pass.
        if (timer.remainingUs > kSlowTimerStepUs) {
            timer.remainingUs -= kSlowTimerStepUs;
            continue;
        }
        timer.remainingUs = 0;
        // The callback may arm its timer again.
        if (timer.callback != nullptr)
            timer.callback();
    }
}

void RunWork(unsigned counter)
{
    const StackLayers& layers = EIP_Layers();
    TimerCallback work = nullptr;
    switch (counter) {
    case kTimerLinks:
        work = layers.linkTimers;
        break;
    case kTimerProduction:
        work = layers.productionTimers;
        break;
    case kTimerConsumption:
        work = layers.consumptionCheck;
        break;
    case kTimerConnections:
        work = layers.connectionPass;
        break;
    default:
        work = RunSlowTimers;
        break;
    }
    if (work != nullptr)
        work();
}

void ResetCountdown()
{
    for (unsigned i = 0; i < kTimerCounterCount; ++i)
        gTimers.countdown[i] = kPeriods[i];
}

} // namespace

void TIMER_SetTickSource(TimerTickSource* source)
{
    gTickSource.store(source != nullptr ? source : &gThreadTickSource);
}

bool TIMER_Init()
{
    gTimers.tickSemaphore = OS_SemCreate(kOsSemBinary, 1);
    if (gTimers.tickSemaphore == nullptr)
        return false;
    {
        ciplink::OsMonitorLock guard(gTimers.tickMutex);
        gTimers.tickCount = 0;
    }
    gTimers.maxTicksPerStep = 0;
    ResetCountdown();
    for (SlowTimer& timer : gTimers.slow)
        timer = SlowTimer{};
    return true;
}

void TIMER_Exit()
{
    // The ticks end first, because each one gives the semaphore deleted next.
    TIMER_Stop();
    OS_SemDelete(gTimers.tickSemaphore);
    gTimers.tickSemaphore = nullptr;
    gTimers.maxTicksPerStep = 0;
}

bool TIMER_Start(uint32_t periodMicroseconds)
{
    // Whole milliseconds only: 1500 gives 1, and a period below 1000 is refused.
    const uint32_t periodMs = periodMicroseconds / 1000;
    if (periodMs == 0 || gTimers.running.load())
        return false;
    if (!gTickSource.load()->Start(periodMs, TIMER_Tick))
        return false;
    gTimers.running.store(true);
    return true;
}

void TIMER_Stop()
{
    if (!gTimers.running.exchange(false))
        return;
    gTickSource.load()->Stop();
}

bool TIMER_Running()
{
    return gTimers.running.load();
}

void TIMER_Tick()
{
    {
        ciplink::OsMonitorLock guard(gTimers.tickMutex);
        ++gTimers.tickCount;
    }
    // The semaphore is binary, so several ticks can fall into one wake-up; the count keeps their
    // number.
    OS_SemGive(gTimers.tickSemaphore);
}

void TIMER_ProcessTicks()
{
    uint32_t ticks = 0;
    {
        ciplink::OsMonitorLock guard(gTimers.tickMutex);
        ticks = gTimers.tickCount;
        // Taken and cleared under one lock, so a tick that comes during the work below is kept for
        // the next call.
        gTimers.tickCount = 0;
    }
    if (ticks > gTimers.maxTicksPerStep)
        gTimers.maxTicksPerStep = ticks;
    for (uint32_t tick = 0; tick < ticks; ++tick) {
        for (unsigned counter = 0; counter < kTimerCounterCount; ++counter) {
            // Counting down from the period, 4 runs its work on ticks 4, 8 and so on. Work due on
            // the same tick runs in table order.
            if (--gTimers.countdown[counter] != 0)
                continue;
            gTimers.countdown[counter] = kPeriods[counter];
            RunWork(counter);
        }
    }
}

OsSem* TIMER_TickSemaphore()
{
    return gTimers.tickSemaphore;
}

void TIMER_Wake()
{
    OS_SemGive(gTimers.tickSemaphore);
}

uint32_t TIMER_MaxTicksPerStep()
{
    return gTimers.maxTicksPerStep;
}

bool TIMER_SetSlow(unsigned index, uint32_t microseconds, TimerCallback callback)
{
    if (index >= kSlowTimerCount) {
        TRACE_Error("BAD Slow Timer Index");
        AS_CountError(kErrorBadSlowTimer);
        return false;
    }
    // Replaces what the slot held. The first pass can come almost at once, so the wait may be up
    // to one pass shorter than asked.
    gTimers.slow[index].remainingUs = microseconds;
    gTimers.slow[index].callback = callback;
    return true;
}

uint32_t TIMER_SlowRemaining(unsigned index)
{
    return index < kSlowTimerCount ? gTimers.slow[index].remainingUs : 0;
}

uint32_t TIMER_Multiplier(uint32_t value, uint32_t multiplier)
{
    // 10 with multiplier 3 gives 10 << 5, or 320. Bits beyond 32 are lost: with multiplier 7 that
    // begins at 8388608.
    if (multiplier > kMaxMultiplier)
        return value;
    return value << (multiplier + 2);
}

// The seed this stack was designed with came from the daylight-saving start
// of the time-zone settings: the same at every start, so connection numbers
// repeated from one run to the next and a device could take a new
// connection for an old one. Here it comes from the clock, and two starts in
// a row never give the same numbering start.
uint32_t TIMER_Seed()
{
    uint32_t seed = ciplink::OsSeedValue();
    uint32_t key = (seed & 0xFFFFu) % kSeedModulus;
    if (key == gTimers.lastSeedKey) {
        // A repeated key moves on by one: low half 4660 has key 565 and becomes 566, while key
        // 4094 wraps to 0. The upper half stays.
        seed = (seed & 0xFFFF0000u) | ((key + 1) % kSeedModulus);
        key = (seed & 0xFFFFu) % kSeedModulus;
    }
    gTimers.lastSeedKey = key;
    return seed;
}
