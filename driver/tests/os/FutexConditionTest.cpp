// The futex condition variable under the driver's waits, and the two waits
// built on it whose hand-off changed: an event set from another thread may
// be deleted as soon as its wait returns, and a mutex held briefly by
// another thread is handed over.

#include "../../os/FutexCondition.h"
#include "../../os/HandOffSpin.h"
#include "../../os/OsEvent.h"
#include "../../os/OsMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ciplink {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Bound of every wait that must end: a lost wake-up fails the test rather
// than hanging it.
constexpr uint32_t kFutexTestBoundMs = 10000;

struct FutexTestFlag
{
    std::mutex lock;
    FutexCondition changed;
    bool set = false;
};

TEST(CipLinkFutexCondition, WaitEndsWhenNotified)
{
    FutexTestFlag flag;
    std::thread setter([&] {
        std::this_thread::sleep_for(milliseconds(20));
        {
            std::lock_guard<std::mutex> guard(flag.lock);
            flag.set = true;
        }
        flag.changed.notify_one();
    });
    std::unique_lock<std::mutex> lock(flag.lock);
    EXPECT_TRUE(flag.changed.WaitFor(lock, kFutexTestBoundMs, [&] { return flag.set; }));
    EXPECT_TRUE(lock.owns_lock()) << "the lock is held again on return";
    lock.unlock();
    setter.join();
}

TEST(CipLinkFutexCondition, TimesOutAndReportsThePredicate)
{
    FutexTestFlag flag;
    std::unique_lock<std::mutex> lock(flag.lock);
    const auto start = Clock::now();
    EXPECT_FALSE(flag.changed.WaitFor(lock, 30, [&] { return flag.set; }));
    const auto spent = Clock::now() - start;
    EXPECT_GE(spent, milliseconds(30));
    EXPECT_LT(spent, milliseconds(kFutexTestBoundMs));
    EXPECT_TRUE(lock.owns_lock());
    // A predicate that holds needs no notification, even without a limit,
    // and a zero wait only tests it.
    flag.set = true;
    EXPECT_TRUE(flag.changed.WaitFor(lock, kWaitForever, [&] { return flag.set; }));
    EXPECT_TRUE(flag.changed.WaitFor(lock, 0, [&] { return flag.set; }));
    flag.set = false;
    EXPECT_FALSE(flag.changed.WaitFor(lock, 0, [&] { return flag.set; }));
}

TEST(CipLinkFutexCondition, NotifyAllWakesEveryWaiter)
{
    FutexTestFlag flag;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            std::unique_lock<std::mutex> lock(flag.lock);
            if (flag.changed.WaitFor(lock, kFutexTestBoundMs, [&] { return flag.set; }))
                ++woken;
        });
    std::this_thread::sleep_for(milliseconds(20));
    {
        std::lock_guard<std::mutex> guard(flag.lock);
        flag.set = true;
    }
    flag.changed.notify_all();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 4);
}

// Two threads hand a turn back and forth; a change made between a waiter's
// test and its sleep must still wake it, or a turn waits out its bound.
TEST(CipLinkFutexCondition, NoHandOffIsLost)
{
    constexpr int kTurns = 20000;
    constexpr uint32_t kTurnBoundMs = 2000;
    std::mutex lock;
    FutexCondition changed;
    int turn = 0;
    bool lost = false;
    auto player = [&](int parity) {
        for (int i = parity; i < kTurns; i += 2) {
            std::unique_lock<std::mutex> held(lock);
            const bool mine = changed.WaitFor(held, kTurnBoundMs, [&] { return turn == i || lost; });
            if (!mine || lost) {
                lost = true;
                held.unlock();
                changed.notify_all();
                return;
            }
            ++turn;
            held.unlock();
            changed.notify_one();
        }
    };
    std::thread odd(player, 1);
    player(0);
    odd.join();
    EXPECT_FALSE(lost);
    EXPECT_EQ(turn, kTurns);
}

// The waiter deletes the event the moment its wait returns, while the
// setter may still be inside Set (the sanitizer builds catch a use after
// the delete).
TEST(CipLinkOsEventHandOff, EventMayBeDeletedAsSoonAsItsWaitReturns)
{
    constexpr int kRounds = 3000;
    int obtained = 0;
    for (int i = 0; i < kRounds; ++i) {
        auto* event = new OsEvent;
        std::thread setter([event] { event->Set(); });
        if (event->Wait(kFutexTestBoundMs) == WaitResult::Obtained)
            ++obtained;
        delete event;
        setter.join();
    }
    EXPECT_EQ(obtained, kRounds);
}

TEST(CipLinkOsEventHandOff, SetBeforeTheWaitIsKeptOnce)
{
    OsEvent event;
    event.Set();
    EXPECT_EQ(event.Wait(0), WaitResult::Obtained);
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut) << "auto-reset";
    HandOffSpin spin;
    event.Set();
    EXPECT_EQ(event.WaitSpinning(0, spin), WaitResult::Obtained);
}

// An event whose set was announced (found under its owner's lock) is not
// destroyed before the set is done: the destructor waits for it, and the
// waiter is woken by the set itself.
TEST(CipLinkOsEventHandOff, AnnouncedSetOutlivesADeleteAndWakesTheWaiter)
{
    auto* event = new OsEvent;
    event->AnnounceSet();
    std::atomic<bool> deleted{false};
    std::thread deleter([event, &deleted] {
        delete event;
        deleted.store(true);
    });
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(deleted.load()) << "the delete waits for the announced set";
    event->SetAnnounced();
    deleter.join();
    EXPECT_TRUE(deleted.load());

    OsEvent waited;
    std::thread setter([&waited] {
        waited.AnnounceSet();
        waited.SetAnnounced();
    });
    EXPECT_EQ(waited.Wait(kFutexTestBoundMs), WaitResult::Obtained);
    setter.join();
    EXPECT_EQ(waited.Wait(0), WaitResult::TimedOut) << "one set, one wait";
}

// A mutex held by another thread passes to the waiter when released; the
// waiter's short spin first does not make it take a mutex still held.
TEST(CipLinkOsMutexHandOff, WaiterGetsTheMutexOnlyOnceReleased)
{
    constexpr int kRounds = 2000;
    OsMutex mutex;
    int shared = 0;
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (int i = 0; i < kRounds; ++i) {
            if (mutex.Wait(kFutexTestBoundMs) != WaitResult::Obtained) {
                failed.store(true);
                return;
            }
            const int seen = shared;
            CpuRelax();
            shared = seen + 1;
            mutex.Release();
        }
    };
    std::thread other(worker);
    worker();
    other.join();
    EXPECT_FALSE(failed.load());
    EXPECT_EQ(shared, 2 * kRounds);
}

TEST(CipLinkOsMutexHandOff, OwnerTakesItAgainAndOthersTimeOut)
{
    OsMutex mutex;
    ASSERT_EQ(mutex.Wait(0), WaitResult::Obtained);
    EXPECT_EQ(mutex.Wait(0), WaitResult::Obtained) << "recursive";
    WaitResult other = WaitResult::Obtained;
    std::thread([&] { other = mutex.Wait(20); }).join();
    EXPECT_EQ(other, WaitResult::TimedOut);
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release()) << "no longer owned";
}

} // namespace
} // namespace ciplink
