// The API layer's keyed queues.

#include "MsgQueue.h"

#include "../../os/OsWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace ciplink;

// Runs the keyed queues through sending, receiving in order, finding by key, waiting and deletion.
// A send copies an item into a fixed-size slot under a key; a plain receive takes the oldest item
// whatever its key, while peek and take look for the oldest item with the given key. The receiving
// calls return the item's length, with 0 for no item, and the cases tell the reasons for a 0 apart
// by the queue's count or by the time spent.
class CipLinkMsgQueue : public testing::Test
{
protected:
    // Queues are counted across the whole module, so one left behind by a case would spoil a later
    // check that MsgQueueTotal is 0.
    void TearDown() override { MsgQueueDeleteAll(); }
};

TEST_F(CipLinkMsgQueue, SlotSizesRoundUpToSixteen)
{
    EXPECT_EQ(MsgQueueSlotSize(8), 16u);
    EXPECT_EQ(MsgQueueSlotSize(16), 16u);
    // 277 is 17 x 16 + 5, so it takes an eighteenth block of 16: 288.
    EXPECT_EQ(MsgQueueSlotSize(277), 288u);
    EXPECT_EQ(MsgQueueCreate(0, 8), nullptr);
    EXPECT_EQ(MsgQueueCreate(8, 0), nullptr);
}

TEST_F(CipLinkMsgQueue, ItemsComeOutOldestFirstAndFullQueueRefuses)
{
    MsgQueue* queue = MsgQueueCreate(2, 4);
    ASSERT_NE(queue, nullptr);
    const uint32_t a = 0xA, b = 0xB, c = 0xC;
    EXPECT_TRUE(MsgQueueSend(queue, 1, &a, 4));
    EXPECT_TRUE(MsgQueueSend(queue, 2, &b, 4));
    EXPECT_FALSE(MsgQueueSend(queue, 3, &c, 4));
    EXPECT_EQ(MsgQueueCount(queue), 2u);
    uint32_t out = 0;
    EXPECT_EQ(MsgQueueReceive(queue, &out, sizeof out, 0), 4u);
    EXPECT_EQ(out, a);
    // The slot freed by the first receive is used again, and c still comes out after b.
    EXPECT_TRUE(MsgQueueSend(queue, 3, &c, 4));
    EXPECT_EQ(MsgQueueReceive(queue, &out, sizeof out, 0), 4u);
    EXPECT_EQ(out, b);
    EXPECT_EQ(MsgQueueReceive(queue, &out, sizeof out, 0), 4u);
    EXPECT_EQ(out, c);
    EXPECT_EQ(MsgQueueReceive(queue, &out, sizeof out, 0), 0u);
}

TEST_F(CipLinkMsgQueue, RefusesEmptyOversizedAndNullItems)
{
    MsgQueue* queue = MsgQueueCreate(2, 8);
    uint8_t item[17] = {};
    EXPECT_TRUE(MsgQueueSend(queue, 0, item, 16)); // the slot holds 16
    EXPECT_FALSE(MsgQueueSend(queue, 0, item, 17));
    EXPECT_FALSE(MsgQueueSend(queue, 0, item, 0));
    EXPECT_FALSE(MsgQueueSend(queue, 0, nullptr, 4));
}

TEST_F(CipLinkMsgQueue, SmallBufferLeavesTheItemInPlace)
{
    MsgQueue* queue = MsgQueueCreate(2, 8);
    const uint8_t item[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(MsgQueueSend(queue, 9, item, 8));
    uint8_t small[4];
    // Too small a buffer gives 0, just as an empty queue does; the count of 1 below shows that the
    // item was neither cut nor lost.
    EXPECT_EQ(MsgQueueReceive(queue, small, sizeof small, 0), 0u);
    EXPECT_EQ(MsgQueueTakeByKey(queue, 9, small, sizeof small), 0u);
    EXPECT_EQ(MsgQueueCount(queue), 1u);
    uint8_t out[8];
    EXPECT_EQ(MsgQueueReceive(queue, out, sizeof out, 0), 8u);
    EXPECT_EQ(std::memcmp(out, item, 8), 0);
}

TEST_F(CipLinkMsgQueue, KeysFindTheOldestMatch)
{
    MsgQueue* queue = MsgQueueCreate(4, 4);
    const uint32_t first = 1, other = 2, second = 3;
    // The items 1, 2 and 3 go in under keys 7, 8 and 7. Taking by key 7 yields 1 and then 3,
    // passing over the 2 between them, which the plain receive at the end still finds.
    MsgQueueSend(queue, 7, &first, 4);
    MsgQueueSend(queue, 8, &other, 4);
    MsgQueueSend(queue, 7, &second, 4);
    uint32_t out = 0;
    EXPECT_EQ(MsgQueuePeekByKey(queue, 7, &out, 4), 4u);
    EXPECT_EQ(out, first);
    EXPECT_EQ(MsgQueueCount(queue), 3u);
    EXPECT_EQ(MsgQueueTakeByKey(queue, 7, &out, 4), 4u);
    EXPECT_EQ(out, first);
    EXPECT_EQ(MsgQueueTakeByKey(queue, 7, &out, 4), 4u);
    EXPECT_EQ(out, second);
    EXPECT_EQ(MsgQueueTakeByKey(queue, 7, &out, 4), 0u);
    EXPECT_EQ(MsgQueueReceive(queue, &out, 4, 0), 4u);
    EXPECT_EQ(out, other);
}

TEST_F(CipLinkMsgQueue, UnknownHandlesAreRefused)
{
    MsgQueue* queue = MsgQueueCreate(2, 4);
    MsgQueueDelete(queue);
    const uint32_t item = 5;
    uint32_t out = 0;
    // The pointer is stale from here on, so each call has to refuse the handle itself and answer
    // with its empty value.
    EXPECT_FALSE(MsgQueueSend(queue, 0, &item, 4));
    EXPECT_EQ(MsgQueueReceive(queue, &out, 4, 0), 0u);
    EXPECT_EQ(MsgQueueCount(queue), 0u);
    EXPECT_EQ(MsgQueueName(queue), "");
    EXPECT_EQ(MsgQueueTotal(), 0u);
}

TEST_F(CipLinkMsgQueue, NameCarriesTheAddress)
{
    MsgQueue* queue = MsgQueueCreate(2, 4);
    const std::string name = MsgQueueName(queue);
    EXPECT_EQ(name.rfind("MSGQ[0x", 0), 0u);
    EXPECT_EQ(name.back(), ']');
}

TEST_F(CipLinkMsgQueue, WaitingReceiveGetsALaterItemOrTimesOut)
{
    MsgQueue* queue = MsgQueueCreate(2, 4);
    uint32_t out = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MsgQueueReceive(queue, &out, 4, 50), 0u);
    // The bound lies 5 ms under the 50 ms wait to allow for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    std::thread sender([queue] {
        // The pause makes it likely that the receive is already waiting when the item arrives;
        // should the send come first, the result is the same.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const uint32_t item = 42;
        MsgQueueSend(queue, 0, &item, 4);
    });
    EXPECT_EQ(MsgQueueReceive(queue, &out, 4, 2000), 4u);
    EXPECT_EQ(out, 42u);
    sender.join();
}

TEST_F(CipLinkMsgQueue, DeletingWakesAWaitingReceive)
{
    MsgQueue* queue = MsgQueueCreate(2, 4);
    std::thread deleter([queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        MsgQueueDelete(queue);
    });
    uint32_t out = 0;
    const auto start = std::chrono::steady_clock::now();
    // With kWaitForever there is no time-out to end the call, so it returns 0 only because the
    // queue is deleted.
    EXPECT_EQ(MsgQueueReceive(queue, &out, 4, kWaitForever), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    deleter.join();
}

} // namespace
