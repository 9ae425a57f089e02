// The FIFO under the stack's message queues.

#include "../../../os/buffers/Fifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Drives a FIFO from one thread through filling, draining, urgent puts and refused arguments, then
// from two threads to show what releases a blocked caller. Each test creates its own FIFO and
// deletes it, so no state passes between them. A put answers true or false, while a get answers
// the byte count or -1. In the threaded tests FIFO_Info tells the main thread when the other one
// is really blocked, which has to come before the step that releases it.
TEST(CipLinkFifo, FullEmptyAndWrap)
{
    Fifo* fifo = FIFO_Create("fifo", 2, 4);
    ASSERT_NE(fifo, nullptr);
    uint32_t out = 0;
    EXPECT_EQ(FIFO_Get(fifo, &out, 4, kFifoNoWait), -1);
    // Ten items pass through two places, so storage is reused in every later round; round 3, for
    // example, stores 6 and 7.
    for (uint32_t round = 0; round < 5; ++round) {
        const uint32_t a = round * 2, b = round * 2 + 1;
        EXPECT_TRUE(FIFO_Put(fifo, &a, 4, kFifoNoWait, 0));
        EXPECT_TRUE(FIFO_Put(fifo, &b, 4, kFifoNoWait, 0));
        // The refused third put must leave the stored items alone, which the two gets below check
        // by value.
        EXPECT_FALSE(FIFO_Put(fifo, &b, 4, kFifoNoWait, 0));
        EXPECT_EQ(FIFO_Get(fifo, &out, 4, kFifoNoWait), 4);
        EXPECT_EQ(out, a);
        EXPECT_EQ(FIFO_Get(fifo, &out, 4, kFifoNoWait), 4);
        EXPECT_EQ(out, b);
    }
    FifoInfo info;
    ASSERT_TRUE(FIFO_Info(fifo, info));
    EXPECT_EQ(info.usedCount, 0u);
    // A high-water mark: it stays at 2 although the FIFO is empty again.
    EXPECT_EQ(info.largestUsedCount, 2u);
    EXPECT_EQ(info.freeCount, 2u);
    EXPECT_EQ(info.itemSize, 4u);
    EXPECT_EQ(info.name, "fifo");
    EXPECT_TRUE(info.blockedSender.empty());
    FIFO_Delete(fifo);
}

TEST(CipLinkFifo, UrgentItemGoesFirst)
{
    Fifo* fifo = FIFO_Create("urgent", 4, 4);
    const uint32_t one = 1, two = 2, urgent = 9;
    FIFO_Put(fifo, &one, 4, kFifoNoWait, 0);
    FIFO_Put(fifo, &two, 4, kFifoNoWait, 0);
    // The last argument 1 puts the item in front of those waiting, so the order becomes 9, 1, 2.
    FIFO_Put(fifo, &urgent, 4, kFifoNoWait, 1);
    uint32_t out = 0;
    FIFO_Get(fifo, &out, 4, kFifoNoWait);
    EXPECT_EQ(out, urgent);
    FIFO_Get(fifo, &out, 4, kFifoNoWait);
    EXPECT_EQ(out, one);
    FIFO_Delete(fifo);
}

TEST(CipLinkFifo, RefusesBadArguments)
{
    Fifo* fifo = FIFO_Create("a-name-that-is-longer-than-thirty-one-characters", 2, 4);
    FifoInfo info;
    FIFO_Info(fifo, info);
    EXPECT_EQ(info.name.size(), 31u);
    const uint8_t item[8] = {};
    EXPECT_FALSE(FIFO_Put(fifo, nullptr, 4, kFifoNoWait, 0));
    EXPECT_FALSE(FIFO_Put(fifo, item, 0, kFifoNoWait, 0));
    // One byte more than the item size of 4 is refused, not cut.
    EXPECT_FALSE(FIFO_Put(fifo, item, 5, kFifoNoWait, 0));
    EXPECT_FALSE(FIFO_Put(fifo, item, 4, kFifoNoWait, 2));
    uint8_t small[2];
    FIFO_Put(fifo, item, 4, kFifoNoWait, 0);
    // A 4-byte item does not fit the 2-byte buffer, so the get fails instead of delivering a part.
    EXPECT_EQ(FIFO_Get(fifo, small, sizeof small, kFifoNoWait), -1);
    EXPECT_EQ(FIFO_Create("x", 0, 4), nullptr);
    FIFO_Delete(fifo);
}

TEST(CipLinkFifo, BlockedSenderGetsInOnceRoomIsMade)
{
    Fifo* fifo = FIFO_Create("block", 1, 4);
    const uint32_t first = 1, second = 2;
    FIFO_Put(fifo, &first, 4, kFifoNoWait, 0);
    // Nobody takes the first item, so this put runs out its limited wait and fails.
    EXPECT_FALSE(FIFO_Put(fifo, &second, 4, 20, 0));
    std::thread sender([&] { EXPECT_TRUE(FIFO_Put(fifo, &second, 4, kFifoWaitForever, 0)); });
    FifoInfo info;
    for (int i = 0; i < 200; ++i) {
        FIFO_Info(fifo, info);
        if (!info.blockedSender.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(info.blockedSender.empty());
    uint32_t out = 0;
    // Taking the first item frees the only place, which lets the waiting sender finish; joining
    // before this get would hang.
    EXPECT_EQ(FIFO_Get(fifo, &out, 4, kFifoNoWait), 4);
    sender.join();
    EXPECT_EQ(FIFO_Get(fifo, &out, 4, 1000), 4);
    EXPECT_EQ(out, second);
    FIFO_Delete(fifo);
}

TEST(CipLinkFifo, DeleteWakesABlockedReceiver)
{
    Fifo* fifo = FIFO_Create("wake", 1, 4);
    std::thread receiver([fifo] {
        uint32_t out = 0;
        EXPECT_EQ(FIFO_Get(fifo, &out, 4, kFifoWaitForever), -1);
    });
    FifoInfo info;
    for (int i = 0; i < 500 && info.blockedReceiver.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        FIFO_Info(fifo, info);
    }
    ASSERT_FALSE(info.blockedReceiver.empty());
    // The receiver waits without limit and nothing is put, so the delete must come before the
    // join.
    FIFO_Delete(fifo);
    receiver.join();
}

} // namespace
