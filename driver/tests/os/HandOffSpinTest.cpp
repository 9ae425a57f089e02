// The bounded, adaptive spin before a blocking wait, and the waits that use
// it: a hand-off to a waiter still spinning is caught without blocking, a
// spin that finds nothing gives up within its budget, and a queue deleted
// under a spinning receiver still ends its receive.

#include "../../os/buffers/Fifo.h"
#include "../../os/HandOffSpin.h"
#include "../../os/OsEvent.h"
#include "../../os/buffers/OsMsgQ.h"
#include "../../os/OsSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ciplink {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A spin that missed and whose wait then ended `waited` after its start.
HandOffSpin::Attempt MissedAttempt(microseconds waited)
{
    return {Clock::now() - waited, false};
}

TEST(CipLinkHandOffSpin, CatchesWhatComesWithinItsBudget)
{
    HandOffSpin spin;
    std::atomic<bool> ready{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(microseconds(10));
        ready.store(true);
    });
    // The setter may be slow to start on a loaded machine: a miss is
    // allowed, but a catch must mean the flag is set.
    const auto attempt = spin.Spin([&] { return ready.load(); });
    setter.join();
    EXPECT_TRUE(!attempt.caught || ready.load());
    EXPECT_TRUE(spin.Spin([] { return true; }).caught) << "what is ready at once is caught at once";
}

TEST(CipLinkHandOffSpin, GivesUpWithinItsBudget)
{
    HandOffSpin spin;
    const auto start = Clock::now();
    const auto attempt = spin.Spin([] { return false; });
    const auto spent = Clock::now() - start;
    EXPECT_FALSE(attempt.caught);
    EXPECT_GE(spent, microseconds(kHandOffSpinMaxUs));
    EXPECT_LT(spent, milliseconds(50)) << "the spin is bounded";
}

// Spinner places never outnumber what the CPUs allow, are given back when
// the spin ends, and a spin that wants none takes none.
TEST(CipLinkHandOffSpin, SpinnerPlacesAreBoundedAndGivenBack)
{
    const uint32_t allowed = HandOffSpinnersAllowed();
    std::vector<std::unique_ptr<SpinnerPlace>> held;
    for (uint32_t i = 0; i < allowed; ++i) {
        held.push_back(std::make_unique<SpinnerPlace>(true));
        EXPECT_TRUE(held.back()->Taken()) << "place " << i << " of " << allowed;
    }
    EXPECT_FALSE(SpinnerPlace(true).Taken()) << "all " << allowed << " places are held";
    EXPECT_FALSE(SpinnerPlace(false).Taken());
    if (allowed == 0)
        return;
    held.pop_back();
    EXPECT_TRUE(SpinnerPlace(true).Taken()) << "a place given back is free again";
    held.clear();
    std::vector<std::unique_ptr<SpinnerPlace>> again;
    for (uint32_t i = 0; i < allowed; ++i)
        again.push_back(std::make_unique<SpinnerPlace>(true));
    EXPECT_TRUE(again.back()->Taken()) << "every place came back";
}

// A waiter that finds every spinner place held only glances at what it waits
// for and goes to its blocking wait; with a place free it spins.
TEST(CipLinkHandOffSpin, WaiterWithoutAPlaceDoesNotSpin)
{
    std::vector<std::unique_ptr<SpinnerPlace>> held;
    for (uint32_t i = 0; i < HandOffSpinnersAllowed(); ++i)
        held.push_back(std::make_unique<SpinnerPlace>(true));
    HandOffSpin spin;
    int glances = 0;
    const auto counted = [&glances] {
        ++glances;
        return false;
    };
    EXPECT_FALSE(spin.Spin(counted).caught);
    EXPECT_EQ(glances, 1);
    held.clear();
    glances = 0;
    EXPECT_FALSE(spin.Spin(counted).caught);
    EXPECT_GT(glances, 1) << "a free place lets it spin";
}

TEST(CipLinkHandOffSpin, BudgetFollowsTheTraffic)
{
    HandOffSpin spin;
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMaxUs);
    // A pause in the traffic: the next wait is likely long too.
    spin.Settle(MissedAttempt(microseconds(kHandOffBusyWaitUs * 5)));
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMinUs);
    spin.Settle({Clock::now(), true});
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMaxUs) << "a caught hand-off brings the full budget back";
    // Busy traffic the spin keeps missing: it rests, then tries again.
    for (uint32_t i = 0; i < kHandOffMissesToRest; ++i)
        spin.Settle(MissedAttempt(microseconds(kHandOffBusyWaitUs / 4)));
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMinUs);
    for (uint32_t i = 0; i < kHandOffRestWaits; ++i)
        spin.Settle({Clock::now(), true});
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMaxUs);
}

TEST(CipLinkHandOffSpin, SpinningQueueStillBlocksAndWakes)
{
    OsMsgQ* queue = OS_MsgQCreate("spin", kMsgQInMemory, 4, nullptr);
    ASSERT_NE(queue, nullptr);
    OS_MsgQSpinBeforeBlocking(queue);
    for (const auto delay : {microseconds(0), microseconds(20), microseconds(5000)}) {
        SCOPED_TRACE(delay.count());
        std::thread sender([&] {
            std::this_thread::sleep_for(delay);
            EXPECT_TRUE(OS_MsgQSend(queue, 7, nullptr, 0, kMsgQNoWait));
        });
        uint32_t code = 0;
        EXPECT_TRUE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQWaitForever));
        EXPECT_EQ(code, 7u);
        sender.join();
    }
    OS_MsgQDelete(queue);
}

TEST(CipLinkHandOffSpin, DeletedFifoEndsASpinningReceive)
{
    Fifo* fifo = FIFO_Create("spin", 2, 4);
    ASSERT_NE(fifo, nullptr);
    HandOffSpin spin;
    FIFO_SetHandOffSpin(fifo, &spin);
    std::atomic<int32_t> got{0};
    std::thread receiver([&] {
        uint32_t item = 0;
        got.store(FIFO_Get(fifo, &item, sizeof item, kFifoWaitForever));
    });
    // Deleted as soon as the receiver waits, while it most likely still
    // spins; never before it is inside (a receive after the deletion is the
    // caller's fault, not the FIFO's).
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    FifoInfo info;
    while (FIFO_Info(fifo, info) && info.waitingThreads == 0 && Clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(info.waitingThreads, 1u);
    FIFO_Delete(fifo);
    receiver.join();
    EXPECT_EQ(got.load(), -1);
}

TEST(CipLinkHandOffSpin, EventAndSemaphoreSpinThenWait)
{
    HandOffSpin spin;
    OsEvent event;
    event.Set();
    EXPECT_EQ(event.WaitSpinning(0, spin), WaitResult::Obtained);
    EXPECT_EQ(event.WaitSpinning(5, spin), WaitResult::TimedOut) << "auto-reset: taken once";
    std::thread setter([&] {
        std::this_thread::sleep_for(milliseconds(3));
        event.Set();
    });
    EXPECT_EQ(event.WaitSpinning(5000, spin), WaitResult::Obtained);
    setter.join();

    OsSemaphore semaphore(1, 1);
    EXPECT_EQ(semaphore.WaitSpinning(0, spin), WaitResult::Obtained);
    EXPECT_EQ(semaphore.WaitSpinning(5, spin), WaitResult::TimedOut);
    semaphore.Shut();
    EXPECT_EQ(semaphore.WaitSpinning(kWaitForever, spin), WaitResult::Failed);
}

// A wait foreseen to be long (the reply to a frame just sent) does not spin
// and teaches the budget nothing; the wait after it spins again.
TEST(CipLinkHandOffSpin, ForeseenLongWaitIsNotSpun)
{
    HandOffSpin spin;
    for (uint32_t i = 0; i < kHandOffMissesToRest * 2; ++i) {
        ExpectLongWait();
        const auto start = Clock::now();
        const auto attempt = spin.Spin([] { return false; });
        EXPECT_TRUE(attempt.skipped);
        EXPECT_FALSE(attempt.caught);
        EXPECT_LT(Clock::now() - start, microseconds(kHandOffSpinMaxUs)) << "no spin at all";
        spin.Settle(attempt);
    }
    EXPECT_EQ(spin.BudgetUs(), kHandOffSpinMaxUs) << "skipped waits are not misses";
    ExpectLongWait();
    EXPECT_TRUE(spin.Spin([] { return true; }).caught) << "what is ready is still taken at once";
    const auto next = spin.Spin([] { return false; });
    EXPECT_FALSE(next.skipped) << "the foreseen wait is only the next one";
    EXPECT_FALSE(TakeLongWait());
}

TEST(CipLinkHandOffSpin, BriefSpinIsBounded)
{
    EXPECT_TRUE(SpinBriefly([] { return true; }));
    int checks = 0;
    EXPECT_TRUE(SpinBriefly([&checks] { return ++checks == 5; }));
    const auto start = Clock::now();
    EXPECT_FALSE(SpinBriefly([] { return false; }));
    const auto spent = Clock::now() - start;
    EXPECT_GE(spent, microseconds(kBriefSpinUs));
    EXPECT_LT(spent, milliseconds(50)) << "a few microseconds, not a wait";
}

} // namespace
} // namespace ciplink
