// The tick, the countdown table, the slow timers, the multiplier and the
// seed, driven by hand so that every count is exact.

#include "StackTestSupport.h"

#include "../../os/ErrorCounters.h"
#include "../../os/OsTask.h"
#include "../../os/OsTimer.h"
#include "../../network/StackLayers.h"
#include "../../stack/Timer.h"

#include <gtest/gtest.h>

#include <set>

namespace ciplink::test {
namespace {

// Tests the timer module without the stack's start-up: SetUp hooks counters into the layer
// callbacks, a manual source supplies the ticks, and TIMER_ProcessTicks turns the collected ticks
// into callback runs. Ticks only accumulate until that call, so a test decides how many are
// handled in one step. TIMER_Init must come before TIMER_Start, and TearDown ends with TIMER_Exit.
// The last tests need no fixture: they check the multiplier, the seed and a real periodic thread.
struct WorkCounts
{
    int links = 0;
    int production = 0;
    int consumption = 0;
    int connections = 0;
    int slow = 0;
};
// Plain integers are enough, because the tests call TIMER_ProcessTicks themselves and the
// callbacks run inside that call.
WorkCounts gCounts;

class CipLinkTimerTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        gCounts = WorkCounts{};
        StackLayers& layers = EIP_Layers();
        layers.linkTimers = [] { ++gCounts.links; };
        layers.productionTimers = [] { ++gCounts.production; };
        layers.consumptionCheck = [] { ++gCounts.consumption; };
        layers.connectionPass = [] { ++gCounts.connections; };
        TIMER_SetTickSource(&m_ticks);
        ASSERT_TRUE(TIMER_Init());
    }
    void TearDown() override
    {
        TIMER_Exit();
        StackFixture::TearDown();
    }

    ManualTickSource m_ticks;
};

// The periods are 1 tick for production, 4 for consumption, 10 for links and 100 for connections,
// so 12 ticks give 12, 3, 1 and 0 runs.
TEST_F(CipLinkTimerTest, TwelveTicksInOneStepRunEachCounterByItsPeriod)
{
    ASSERT_TRUE(TIMER_Start(1000));
    EXPECT_EQ(m_ticks.PeriodMs(), 1u);
    m_ticks.Tick(12);
    TIMER_ProcessTicks();
    EXPECT_EQ(gCounts.links, 1);
    EXPECT_EQ(gCounts.production, 12);
    EXPECT_EQ(gCounts.consumption, 3);
    EXPECT_EQ(gCounts.connections, 0);
    EXPECT_EQ(TIMER_MaxTicksPerStep(), 12u);
}

TEST_F(CipLinkTimerTest, TicksAccumulateUntilTheStackTaskTakesThem)
{
    ASSERT_TRUE(TIMER_Start(1000));
    for (int step = 0; step < 25; ++step) {
        m_ticks.Tick(4);
        // Handles the ticks at steps 4, 9, 14, 19 and 24, each time 5 x 4 = 20 of them, which is
        // the maximum checked below.
        if (step % 5 == 4)
            TIMER_ProcessTicks();
    }
    // Step 24 has already taken the last ticks, so this call finds none and must add nothing to
    // the counts.
    TIMER_ProcessTicks();
    EXPECT_EQ(gCounts.production, 100);
    EXPECT_EQ(gCounts.links, 10);
    EXPECT_EQ(gCounts.consumption, 25);
    EXPECT_EQ(gCounts.connections, 1);
    EXPECT_EQ(TIMER_MaxTicksPerStep(), 20u);
}

TEST_F(CipLinkTimerTest, EveryTickReleasesTheTickSemaphore)
{
    ASSERT_TRUE(TIMER_Start(1000));
    // Created with count 1: the first step never waits.
    EXPECT_TRUE(OS_SemTakeTimed(TIMER_TickSemaphore(), 0));
    // A zero timeout makes the take a plain test: the initial count is used up, so it fails until
    // the next tick gives the semaphore.
    EXPECT_FALSE(OS_SemTakeTimed(TIMER_TickSemaphore(), 0));
    m_ticks.Tick();
    EXPECT_TRUE(OS_SemTakeTimed(TIMER_TickSemaphore(), 0));
}

TEST_F(CipLinkTimerTest, SlowTimerOf250000FiresAtTheThirdPass)
{
    ASSERT_TRUE(TIMER_SetSlow(0, 250000, [] { ++gCounts.slow; }));
    ASSERT_TRUE(TIMER_Start(1000));
    // Each pass of 100 ticks takes 100000 off: 250000, 150000, 50000, then the third pass fires
    // it. The fourth shows that it fires once and stays off.
    for (int pass = 1; pass <= 4; ++pass) {
        m_ticks.Tick(100);
        TIMER_ProcessTicks();
        EXPECT_EQ(gCounts.slow, pass >= 3 ? 1 : 0) << "pass " << pass;
    }
    EXPECT_EQ(TIMER_SlowRemaining(0), 0u);
}

TEST_F(CipLinkTimerTest, SlowTimerCallbackMayArmItselfAgain)
{
    ASSERT_TRUE(TIMER_SetSlow(1, 10000, [] {
        ++gCounts.slow;
        TIMER_SetSlow(1, 10000, nullptr);
    }));
    ASSERT_TRUE(TIMER_Start(1000));
    // Three passes of 100 ticks in a single step; 10000 is less than one pass takes off, so each
    // arming expires at the next pass.
    m_ticks.Tick(300);
    TIMER_ProcessTicks();
    // Re-armed without a callback after the first pass: it fires once and
    // switches off at the second.
    EXPECT_EQ(gCounts.slow, 1);
    EXPECT_EQ(TIMER_SlowRemaining(1), 0u);
}

TEST_F(CipLinkTimerTest, BadSlowTimerIndexIsRefusedAndCounted)
{
    const uint8_t before = AS_GetErrorCounter(50);
    // The tests arm slow timers 0 and 1; index 2 is the first one past the end.
    EXPECT_FALSE(TIMER_SetSlow(2, 1000, nullptr));
    EXPECT_EQ(AS_GetErrorCounter(50), before + 1);
}

TEST_F(CipLinkTimerTest, StopEndsTheTicks)
{
    ASSERT_TRUE(TIMER_Start(1000));
    // A start while the timer runs is refused, and the one TIMER_Stop below still ends it.
    EXPECT_FALSE(TIMER_Start(1000));
    TIMER_Stop();
    EXPECT_FALSE(m_ticks.Started());
    EXPECT_FALSE(TIMER_Running());
}

TEST(CipLinkTimer, MultiplierShiftsByMultiplierPlusTwo)
{
    struct Case
    {
        uint32_t value, multiplier, expected;
    };
    // 10 with multiplier 3 is 10 << 5 = 320, and with 7 it is 10 << 9 = 5120. From 8 on the value
    // comes back unshifted, even for 0xFFFF.
    const Case cases[] = {{10, 0, 40}, {10, 3, 320},     {10, 7, 5120},
                          {10, 8, 10}, {1000, 2, 16000}, {5, 0xFFFF, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(TIMER_Multiplier(c.value, c.multiplier), c.expected) << c.value << " x " << c.multiplier;
}

TEST(CipLinkTimer, SeedDiffersFromOneStartToTheNext)
{
    uint32_t previous = TIMER_Seed();
    std::set<uint32_t> seen{previous};
    for (int start = 0; start < 50; ++start) {
        const uint32_t seed = TIMER_Seed();
        // Consecutive seeds must differ even after this reduction to 0..4094, which is stricter
        // than comparing the full values.
        EXPECT_NE((seed & 0xFFFF) % 4095, (previous & 0xFFFF) % 4095);
        seen.insert(seed);
        previous = seed;
    }
    // 51 seeds are drawn; a few repeats between seeds that are not neighbours are tolerated.
    EXPECT_GT(seen.size(), 45u);
}

std::atomic<uint32_t> gThreadTicks{0};

TEST(CipLinkTimer, PeriodicThreadTicksOncePerPeriodAndNotAfterStop)
{
    OsPeriodicTimer timer;
    gThreadTicks.store(0);
    // The periods are counted from before the start to after the stop, so
    // that a slow thread between the calls and the clock reads adds none.
    const uint32_t start = OsTickCountMs();
    ASSERT_TRUE(timer.Start(1, [] { ++gThreadTicks; }));
    ASSERT_TRUE(WaitUntil([] { return gThreadTicks.load() >= 30; }, 2000));
    timer.Stop();
    const uint32_t elapsed = OsTickCountMs() - start;
    // Late wake-ups are caught up, never more ticks than periods passed.
    EXPECT_LE(gThreadTicks.load(), elapsed + 2);
    const uint32_t atStop = gThreadTicks.load();
    OsSleepMs(10);
    // Once Stop has returned, no further callback may run, or the count would grow during the
    // sleep.
    EXPECT_EQ(gThreadTicks.load(), atStop);
}

} // namespace
} // namespace ciplink::test
