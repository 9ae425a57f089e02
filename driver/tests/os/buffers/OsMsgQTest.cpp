// The stack's message queues: wait values, urgent messages, the eventfd
// wake-up and the mails left in a deleted queue.

#include "../../../os/buffers/OsMsgQ.h"
#include "../../../os/OsNetwork.h"
#include "../../../os/buffers/Pool.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Exercises the message queues from creation to deletion: which arguments they refuse, in what
// order messages come out, and how a wakeable queue signals its descriptor. A message carries a
// code and an optional data pointer with its length, and the receiver gets that same pointer back.
// Tests of the wakeable kind check the descriptor together with the stored messages, because the
// two must stay in step. This counter is shared by the whole process, so a test that uses it sets
// it to zero first.
int gNotified = 0;

// The queue takes a plain function for its notification, so the count has to live outside the test
// body.
void CountNotify(OsMsgQ*)
{
    ++gNotified;
}

TEST(CipLinkOsMsgQ, RefusesBadCreationArguments)
{
    EXPECT_EQ(OS_MsgQCreate(nullptr, kMsgQInMemory, 4, nullptr), nullptr);
    EXPECT_EQ(OS_MsgQCreate("q", kMsgQInMemory, 0, nullptr), nullptr);
    EXPECT_EQ(OS_MsgQCreate("q", 2, 4, nullptr), nullptr);
    // None of the refused creations may leave a queue in the count.
    EXPECT_EQ(OS_MsgQCount(), 0u);
}

TEST(CipLinkOsMsgQ, WaitValueTwoIsRefusedAndLengthsMustMatchTheData)
{
    OsMsgQ* queue = OS_MsgQCreate("Stack", kMsgQInMemory, 4, nullptr);
    ASSERT_NE(queue, nullptr);
    int data = 0;
    EXPECT_FALSE(OS_MsgQSend(queue, 1, nullptr, 0, 2));
    // Pointer and length must agree: data with length 0 is refused, and so is a null pointer with
    // length 4.
    EXPECT_FALSE(OS_MsgQSend(queue, 1, &data, 0, kMsgQNoWait));
    EXPECT_FALSE(OS_MsgQSend(queue, 1, nullptr, 4, kMsgQNoWait));
    EXPECT_TRUE(OS_MsgQSend(queue, 1, &data, 4, kMsgQNoWait));
    uint32_t code = 0;
    void* received = nullptr;
    uint32_t length = 0;
    // A message is stored at this point, so the failure comes from the wait value and not from an
    // empty queue. The next receive finds the message still there.
    EXPECT_FALSE(OS_MsgQReceive(queue, &code, &received, &length, 2));
    EXPECT_TRUE(OS_MsgQReceive(queue, &code, &received, &length, kMsgQNoWait));
    // The address itself comes back, so the data must stay alive until the receiver is done with
    // it.
    EXPECT_EQ(received, &data);
    EXPECT_EQ(length, 4u);
    OS_MsgQDelete(queue);
}

TEST(CipLinkOsMsgQ, UrgentMessageSentAfterTwoIsReceivedFirst)
{
    gNotified = 0;
    OsMsgQ* queue = OS_MsgQCreate("StackResponse", kMsgQInMemory, 4, CountNotify);
    EXPECT_EQ(OS_MsgQCount(), 1u);
    OS_MsgQSend(queue, 1, nullptr, 0, kMsgQNoWait);
    OS_MsgQSend(queue, 2, nullptr, 0, kMsgQNoWait);
    // The urgent flag is combined with the wait value in one argument. The order of receipt
    // becomes 3, 1, 2.
    OS_MsgQSend(queue, 3, nullptr, 0, kMsgQNoWait | kMsgQUrgent);
    // The notification runs once per stored message, urgent or not.
    EXPECT_EQ(gNotified, 3);
    uint32_t code = 0;
    // Null may be passed for data and length when the receiver needs just the code.
    OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQWaitForever);
    EXPECT_EQ(code, 3u);
    OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQWaitForever);
    EXPECT_EQ(code, 1u);
    OsMsgQInfo info{};
    ASSERT_TRUE(OS_MsgQInfo(queue, info));
    EXPECT_EQ(info.usedCount, 1u);
    // All three messages were stored at once before the first receive, so the peak is 3 while one
    // is left.
    EXPECT_EQ(info.largestUsedCount, 3u);
    OS_MsgQDelete(queue);
    EXPECT_EQ(OS_MsgQCount(), 0u);
}

TEST(CipLinkOsMsgQ, WakeableQueueWakesAPollingThread)
{
    OsMsgQ* queue = OS_MsgQCreate("tEipSo", kMsgQWakeable, 8, nullptr);
    ASSERT_NE(queue, nullptr);
    const int descriptor = OS_MsgQSocket(queue);
    ASSERT_GE(descriptor, 0);
    // A zero time-out makes this a plain look: an empty queue must not show as readable.
    EXPECT_FALSE(ciplink::WaitReadable(descriptor, 0));
    std::thread sender([queue] { OS_MsgQSend(queue, 7, nullptr, 0, kMsgQNoWait); });
    EXPECT_TRUE(ciplink::WaitReadable(descriptor, 2000));
    sender.join();
    uint32_t code = 0;
    EXPECT_TRUE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
    EXPECT_EQ(code, 7u);
    // Nothing stored: the pending wake-up is consumed and the receive fails.
    EXPECT_FALSE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQWaitForever));
    EXPECT_FALSE(ciplink::WaitReadable(descriptor, 0));
    OS_MsgQDelete(queue);
}

// A thread that reads every stored message in one wake-up is not woken again
// for them: each message takes its own signal.
TEST(CipLinkOsMsgQ, DrainedWakeableQueueLeavesNoWakeUpBehind)
{
    OsMsgQ* queue = OS_MsgQCreate("tEipSo", kMsgQWakeable, 8, nullptr);
    ASSERT_NE(queue, nullptr);
    const int descriptor = OS_MsgQSocket(queue);
    for (uint32_t code = 1; code <= 3; ++code)
        ASSERT_TRUE(OS_MsgQSend(queue, code, nullptr, 0, kMsgQNoWait));
    // Three sends have left three signals; each receive in the loop takes one message and one
    // signal.
    ASSERT_TRUE(ciplink::WaitReadable(descriptor, 0));
    uint32_t code = 0;
    for (uint32_t expected = 1; expected <= 3; ++expected) {
        ASSERT_TRUE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
        EXPECT_EQ(code, expected);
    }
    EXPECT_FALSE(ciplink::WaitReadable(descriptor, 0)) << "no wake-up left for messages already read";
    EXPECT_FALSE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
    OS_MsgQDelete(queue);
}

TEST(CipLinkOsMsgQ, OtherQueuesHaveNoDescriptor)
{
    OsMsgQ* queue = OS_MsgQCreate("msgQEipApp", kMsgQInMemory, 2, nullptr);
    EXPECT_EQ(OS_MsgQSocket(queue), -1);
    EXPECT_EQ(OS_MsgQSocket(nullptr), -1);
    OS_MsgQDelete(queue);
}

TEST(CipLinkOsMsgQ, DeletingAQueueReturnsItsMailsToThePool)
{
    // The pool has to exist before a mail can be taken from it.
    ASSERT_TRUE(MAIL_PoolCreate());
    OsMsgQ* queue = OS_MsgQCreate("Stack", kMsgQInMemory, 8, nullptr);
    for (int i = 0; i < 3; ++i) {
        void* mail = MAIL_BufferAlloc();
        ASSERT_NE(mail, nullptr);
        // A successful send hands the mail to the queue, and the test does not free it itself.
        ASSERT_TRUE(OS_MsgQSend(queue, 1, mail, kMailBufferSize, kMsgQNoWait));
    }
    PoolInfo info{};
    POOL_Info(MAIL_Pool(), info);
    EXPECT_EQ(info.usedCount, 3u);
    // Three mails are still stored, and the delete gives them back, so the used count falls from 3
    // to 0. The pool must outlive the queue for this to work.
    OS_MsgQDelete(queue);
    POOL_Info(MAIL_Pool(), info);
    EXPECT_EQ(info.usedCount, 0u);
    EXPECT_EQ(info.freeCount, kMailBufferCount);
    MAIL_PoolDelete();
}

// A spinning reader glances at the count without taking a message or the
// wake-up that goes with it.
TEST(CipLinkOsMsgQ, PendingCountIsAGlanceThatTakesNothing)
{
    EXPECT_EQ(OS_MsgQPending(nullptr), 0u);
    OsMsgQ* queue = OS_MsgQCreate("tEipSo", kMsgQWakeable, 4, nullptr);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(OS_MsgQPending(queue), 0u);
    ASSERT_TRUE(OS_MsgQSend(queue, 1, nullptr, 0, kMsgQNoWait));
    ASSERT_TRUE(OS_MsgQSend(queue, 2, nullptr, 0, kMsgQNoWait));
    EXPECT_EQ(OS_MsgQPending(queue), 2u);
    EXPECT_EQ(OS_MsgQPending(queue), 2u) << "looking takes nothing";
    uint32_t code = 0;
    ASSERT_TRUE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(OS_MsgQPending(queue), 1u);
    ASSERT_TRUE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
    EXPECT_EQ(OS_MsgQPending(queue), 0u);
    // The earlier looks at the count must not have left an extra message or signal behind.
    EXPECT_FALSE(OS_MsgQReceive(queue, &code, nullptr, nullptr, kMsgQNoWait));
    OS_MsgQDelete(queue);
}

} // namespace
