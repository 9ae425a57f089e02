// Connections, sends and receives of explicit requests over a stand-in
// stack: handles, transactions, pending limits, replies and their copies,
// bounded waits.

#include "CipLinkApi.h"
#include "CipLinkApiTestSupport.h"
#include "CipLinkUpcalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using ciplink::CipLinkApi;
using ciplink::CounterKind;
using ciplink::CounterOperation;
using ciplink::test::DriverFixture;
using ciplink::test::Exchange;
using ciplink::test::FakeStack;
using ciplink::test::Request;
using ciplink::test::SendReceive;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPeer = 0x0A000105;

// Reads a driver counter without changing it. The tests use it to show that each way out of an
// exchange, whether reply, error, time-out or failed post, gives its pending place back.
uint16_t Pending(CounterKind kind)
{
    uint16_t value = 0;
    ciplink::CipLinkCounter(kind, CounterOperation::Read, &value);
    return value;
}

// Tests set the answer behaviour of m_stack, usually before StartDriver, and with Answer::Never
// they play the stack themselves by calling USER_EM_ReceiveRes with a transaction that Send
// returned.
class CipLinkMessaging : public DriverFixture
{
protected:
    // Posts a request to kPeer without waiting for the reply. The transaction comes back even when
    // a failure status was expected, and a wrong status is recorded without ending the test, so
    // callers may loop over it.
    uint16_t Send(const Bytes& request, uint32_t expectedStatus = CIPLINK_STATUS_OK)
    {
        uint16_t transaction = 0;
        // Preset to a value no test expects, so a call that leaves the status unwritten is
        // noticed.
        uint32_t status = 99;
        CipLink_SendEmReq_UnConnected(kPeer, 0, static_cast<uint16_t>(request.size()), request.data(),
                                      &transaction, &status);
        EXPECT_EQ(status, expectedStatus);
        return transaction;
    }

    CipLinkConnectionParams m_params{};
};

TEST_F(CipLinkMessaging, SendAndReceiveHandsBackTheReply)
{
    StartDriver();
    const Bytes request = Request(0x0E);
    const Exchange exchange = SendReceive(kPeer, request);
    ASSERT_EQ(exchange.returned, 1u);
    EXPECT_EQ(exchange.status, CIPLINK_STATUS_OK);
    EXPECT_EQ(exchange.extStatus, 0u);
    Bytes expected{0x8E, 0, 0, 0};
    expected.insert(expected.end(), request.begin(), request.end());
    EXPECT_EQ(exchange.reply, expected);
    const auto posts = m_stack.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].request.ipAddress, kPeer);
    EXPECT_EQ(posts[0].request.deviceSlot, 0);
    EXPECT_EQ(posts[0].request.transaction, 1);
    EXPECT_EQ(posts[0].bytes, request);
    // A finished exchange must leave neither a counted request nor a table entry, or the pending
    // limit would be used up over time.
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().pendingTable), 0u);
}

TEST_F(CipLinkMessaging, ConcurrentCallersEachGetTheirOwnReply)
{
    StartDriver();
    constexpr int kThreads = 8;
    constexpr int kExchanges = 40;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back([t, &mismatches] {
            for (int i = 0; i < kExchanges; ++i) {
                // The last two request bytes carry the thread and the round. The echo puts them
                // behind the four header bytes, so bytes 6 and 7 return as 10 and 11 of a 12-byte
                // reply, and a reply handed to the wrong caller shows up.
                Bytes request = Request(0x0E, 8);
                request[6] = static_cast<uint8_t>(t);
                request[7] = static_cast<uint8_t>(i);
                const Exchange exchange = SendReceive(kPeer, request);
                if (exchange.returned != 1 || exchange.reply.size() != 12 || exchange.reply[10] != t ||
                    exchange.reply[11] != i)
                    ++mismatches;
            }
        });
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Each of the 8 * 40 = 320 exchanges was posted exactly once, and afterwards no reply is left
    // in the store and no receive is still counted.
    EXPECT_EQ(m_stack.Posts().size(), static_cast<size_t>(kThreads * kExchanges));
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
    EXPECT_EQ(Pending(CounterKind::Receive), 0);
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().responseStore), 0u);
}

TEST_F(CipLinkMessaging, TransactionsCountFromOneAfterEachStart)
{
    StartDriver();
    EXPECT_EQ(Send(Request(0x01)), 1);
    EXPECT_EQ(Send(Request(0x01)), 2);
    // Stopping and starting again resets the numbering, so a transaction identifies a request only
    // within one run of the driver.
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Exit(&status), 1u);
    StartDriver();
    EXPECT_EQ(Send(Request(0x01)), 1);
}

TEST_F(CipLinkMessaging, ReplyWithErrorGivesTheStacksStatus)
{
    m_stack.answer = FakeStack::Answer::Fixed;
    m_stack.fixedStatus = CIPLINK_STATUS_NETWORK_ERROR;
    // The extended status must reach the caller unchanged beside the status, and an error reply
    // ends the pending state just as a good one does.
    m_stack.fixedExtStatus = 0x00FC0001;
    StartDriver();
    const Exchange exchange = SendReceive(kPeer, Request(0x0E));
    EXPECT_EQ(exchange.returned, 0u);
    EXPECT_EQ(exchange.status, CIPLINK_STATUS_NETWORK_ERROR);
    EXPECT_EQ(exchange.extStatus, 0x00FC0001u);
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
}

TEST_F(CipLinkMessaging, LongReplyIntoShortBufferIsCutAndNoLongerPending)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver();
    const uint16_t transaction = Send(Request(0x0E));
    Bytes longReply(600);
    for (size_t i = 0; i < longReply.size(); ++i)
        longReply[i] = static_cast<uint8_t>(i);
    // The stack stays silent here, so the test delivers the reply itself. It is stored for the
    // transaction until the receive below fetches it.
    USER_EM_ReceiveRes(transaction, longReply.data(), 600, 0, 0);
    uint8_t reply[600] = {};
    // The length goes in as the room offered and comes out as the full length of the reply. Here
    // 512 goes in and 600 comes out, though only 512 bytes are copied, so a caller must not read
    // replyLen bytes after this status.
    uint16_t replyLen = 512;
    uint16_t wanted = transaction;
    uint32_t status = 0;
    uint32_t extStatus = 99;
    EXPECT_EQ(CipLink_ReceiveEmRes(&wanted, CIPLINK_INFINITE, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(replyLen, 600);
    EXPECT_EQ(extStatus, 0u);
    EXPECT_EQ(Bytes(reply, reply + 512), Bytes(longReply.begin(), longReply.begin() + 512));
    EXPECT_EQ(reply[512], 0);
    replyLen = sizeof reply;
    // The cut reply used up its transaction: a second call with enough room finds nothing, and the
    // remaining 88 bytes cannot be fetched later.
    EXPECT_EQ(CipLink_ReceiveEmRes(&wanted, 0, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_UNKNOWN_TRANSACTION);
}

TEST_F(CipLinkMessaging, ReceiveChecksModeAndTimeout)
{
    StartDriver();
    uint8_t reply[16];
    uint16_t replyLen = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 99;
    // Transaction 0 asks for whichever reply is there, which only shared mode allows.
    uint16_t transaction = 0;
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, 0, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_WRONG_RECEIVE_MODE);
    transaction = 7;
    // A wait must be either 0 or CIPLINK_INFINITE. The time-out is checked before the transaction:
    // 7 is unknown as well, yet the status is BAD_ARGUMENT, and only the next call, with a valid
    // time-out, gets as far as the lookup.
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, 100, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, 0, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_UNKNOWN_TRANSACTION);
    EXPECT_EQ(extStatus, 0u);
    EXPECT_EQ(Pending(CounterKind::Receive), 0);
}

TEST_F(CipLinkMessaging, PollBeforeTheReplyLeavesTheRequestPending)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver();
    uint16_t transaction = Send(Request(0x0E));
    uint8_t reply[64];
    uint16_t replyLen = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    // A poll for a known transaction without a reply gives SYSTEM_FAILURE, unlike
    // UNKNOWN_TRANSACTION, and the caller may ask again.
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, 0, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 1);
    const uint8_t answer[] = {0x8E, 0x00, 0x00, 0x00, 0x42};
    USER_EM_ReceiveRes(transaction, answer, sizeof answer, 0, 0);
    // replyLen is not set again after the failed poll, so this also relies on the poll leaving
    // enough room in it for the five bytes.
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &replyLen, reply, &status, &extStatus),
              1u);
    EXPECT_EQ(Bytes(reply, reply + replyLen), Bytes(answer, answer + sizeof answer));
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
}

TEST_F(CipLinkMessaging, UnansweredSendAndReceiveTimesOutAndALateReplyIsDropped)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver();
    const auto start = std::chrono::steady_clock::now();
    const Exchange exchange = SendReceive(kPeer, Request(0x0E));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(exchange.returned, 0u);
    EXPECT_EQ(exchange.status, CIPLINK_STATUS_TIMEOUT);
    EXPECT_EQ(exchange.extStatus, 0u);
    // The wait is the general time-out plus the reply margin; 20 ms are taken off to tolerate
    // small timer differences.
    EXPECT_GE(elapsed, std::chrono::milliseconds(kGeneralTimeoutMs + kReplyMarginMs - 20));
    EXPECT_LT(elapsed, std::chrono::milliseconds(3000));
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().pendingTable), 0u);

    const uint8_t late[] = {0x8E, 0x00, 0x00, 0x00};
    // The transaction is read from the recorded post, and by now its table entry is gone, so the
    // reply matches no request.
    USER_EM_ReceiveRes(m_stack.Posts().at(0).request.transaction, late, sizeof late, 0, 0);
    // The upcall only queues the reply and the receive thread counts the drop later, so this polls
    // for up to 200 * 5 ms = 1 s and stops as soon as the count moves.
    for (int i = 0; i < 200 && ciplink::CipLinkGetDropCounts().repliesWithoutRequest == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ciplink::CipLinkGetDropCounts().repliesWithoutRequest, 1u);
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
    // A late reply must not be stored, since nobody would ever fetch it and it would keep its
    // place.
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().responseStore), 0u);
}

TEST_F(CipLinkMessaging, ReplyWaitFollowsTheRequestsOwnTimeout)
{
    StartDriver();
    // A request with its own time-out of 1 s waits 1 s plus the margin; one
    // without waits the general time-out plus the margin; none waits forever.
    EXPECT_EQ(ciplink::CipLinkReplyWaitMs(1), 1000u + kReplyMarginMs);
    EXPECT_EQ(ciplink::CipLinkReplyWaitMs(0), kGeneralTimeoutMs + kReplyMarginMs);
    // The largest time-out in seconds, times 1000, is far beyond 32 bits. The result has to be
    // limited below CIPLINK_INFINITE, because a wrapped value could give a much too short wait or
    // an endless one.
    EXPECT_LT(ciplink::CipLinkReplyWaitMs(0xFFFFFFFFu), CIPLINK_INFINITE);
}

TEST_F(CipLinkMessaging, AtMost128UnconnectedRequestsAwaitTheirReply)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver();
    for (int i = 0; i < 128; ++i)
        Send(Request(0x0E));
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 128);
    // Request 129 is refused before it reaches the stack, which is why the number of posts stays
    // at 128.
    Send(Request(0x0E), CIPLINK_STATUS_TOO_MANY_PENDING);
    EXPECT_EQ(m_stack.Posts().size(), 128u);
}

TEST_F(CipLinkMessaging, PostFailureStatusIsReturnedAsItIs)
{
    StartDriver();
    // The stack's own status for a refused post goes to the caller untranslated. These two failed
    // sends use up transactions 1 and 2, so the send to address 0 below gets 3.
    m_stack.postStatus = CIPLINK_STATUS_BAD_STACK_STATE;
    Send(Request(0x0E), CIPLINK_STATUS_BAD_STACK_STATE);
    m_stack.postStatus = CIPLINK_STATUS_NO_RESOURCE;
    Send(Request(0x0E), CIPLINK_STATUS_NO_RESOURCE);
    m_stack.postStatus = 0;
    uint16_t transaction = 0;
    uint32_t status = 0;
    const Bytes request = Request(0x0E);
    EXPECT_EQ(CipLink_SendEmReq_UnConnected(0, 0, 6, request.data(), &transaction, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(transaction, 3); // taken even though the send failed
    // All three failed sends must have taken back their pending count, as no reply will ever do it
    // for them.
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
}

TEST_F(CipLinkMessaging, SharedReceiveModeHandsBackTheOldestReply)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver(CIPLINK_RECEIVE_MODE_SHARED);
    const uint16_t first = Send(Request(0x01));
    const uint16_t second = Send(Request(0x02));
    const uint8_t answerSecond[] = {0x82, 0, 0, 0, 2};
    const uint8_t answerFirst[] = {0x81, 0, 0, 0, 1};
    // The replies arrive in the reverse order of the sends. Oldest means first to arrive, so the
    // second request's reply is handed out first.
    USER_EM_ReceiveRes(second, answerSecond, sizeof answerSecond, 0, 0);
    USER_EM_ReceiveRes(first, answerFirst, sizeof answerFirst, 0, 0);
    uint8_t reply[16];
    uint16_t replyLen = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    // In shared mode a caller cannot pick a transaction. The refusal takes no reply from the
    // store, as both are still received below.
    uint16_t transaction = 5;
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &replyLen, reply, &status, &extStatus),
              0u);
    EXPECT_EQ(status, CIPLINK_STATUS_WRONG_RECEIVE_MODE);
    transaction = 0;
    ASSERT_EQ(CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &replyLen, reply, &status, &extStatus),
              1u);
    EXPECT_EQ(transaction, second);
    EXPECT_EQ(reply[4], 2);
    // The call wrote the transaction it served into this variable. It has to be 0 again, since any
    // other value is refused in shared mode.
    transaction = 0;
    replyLen = sizeof reply;
    ASSERT_EQ(CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &replyLen, reply, &status, &extStatus),
              1u);
    EXPECT_EQ(transaction, first);
    EXPECT_EQ(Pending(CounterKind::PendingUnconnected), 0);
    transaction = 0;
    EXPECT_EQ(CipLink_ReceiveEmRes(&transaction, 0, &replyLen, reply, &status, &extStatus), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE);
}

TEST_F(CipLinkMessaging, SendAndReceiveNeedsPerRequestMode)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver(CIPLINK_RECEIVE_MODE_SHARED);
    // The combined call waits for the reply to its own transaction, which is just what shared mode
    // does not offer.
    const Exchange exchange = SendReceive(kPeer, Request(0x0E));
    EXPECT_EQ(exchange.returned, 0u);
    EXPECT_EQ(exchange.status, CIPLINK_STATUS_WRONG_RECEIVE_MODE);
}

TEST_F(CipLinkMessaging, HandlesAreAllocatedRoundRobin)
{
    StartDriver();
    uint32_t status = 0;
    uint16_t handle = 0;
    // Handles run from 1 to 128, and 0 is never handed out: it is what a failed create writes, as
    // checked after the loop.
    for (uint16_t expected = 1; expected <= 128; ++expected) {
        ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
        ASSERT_EQ(handle, expected);
    }
    EXPECT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_FREE_HANDLE);
    EXPECT_EQ(handle, 0);
    ASSERT_EQ(CipLink_DeleteConnection(5, &status), 1u);
    EXPECT_EQ(CipLink_DeleteConnection(5, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_HANDLE_NOT_ALLOCATED);
    ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
    // With all others in use, the search goes round past 128 and takes the one freed handle, 5.
    EXPECT_EQ(handle, 5);
}

TEST_F(CipLinkMessaging, ConnectedSendsGoToTheConnectionsPeerAndSlot)
{
    StartDriver();
    uint32_t status = 0;
    uint16_t handle = 0;
    ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
    const Bytes request = Request(0x4C);
    // The address passed is 0, so the peer and slot seen in the post can only come from the
    // connection behind the handle.
    ASSERT_EQ(SendReceive(0, request, handle).returned, 1u);
    const auto posts = m_stack.Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].request.ipAddress, kPeer);
    EXPECT_EQ(posts[0].request.deviceSlot, 2);
    EXPECT_EQ(Pending(CounterKind::PendingConnected), 0);
    // An unallocated handle has no peer: the stack refuses IP 0.
    uint16_t transaction = 0;
    EXPECT_EQ(CipLink_SendEmReq_Connected(77, 0, 6, request.data(), &transaction, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
}

TEST_F(CipLinkMessaging, FailedSlotGivesTheHandleBack)
{
    StartDriver();
    uint32_t status = 0;
    // Preset to a non-zero value, so that the 0 written on failure is visible.
    uint16_t handle = 9;
    m_stack.slotResult = false;
    EXPECT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_RESOURCE);
    EXPECT_EQ(handle, 0);
    // Without this release, each refused slot would cost one of the 128 handles until the driver
    // stops.
    EXPECT_FALSE(CipLinkApi().connections.IsAllocated(1));
    m_stack.slotResult = true;
    ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
    EXPECT_EQ(handle, 2); // the position had moved past 1 all the same
    ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
    EXPECT_EQ(handle, 3);
}

TEST_F(CipLinkMessaging, DeleteReportsARefusedRemovalButFreesTheHandle)
{
    StartDriver();
    uint32_t status = 0;
    uint16_t handle = 0;
    ASSERT_EQ(CipLink_CreateConnection(kPeer, &m_params, &handle, &status), 1u);
    m_stack.removeResult = false;
    // The return value reports that the stack refused the removal, but the handle is free all the
    // same. A caller must not retry: the second delete fails with HANDLE_NOT_ALLOCATED.
    EXPECT_EQ(CipLink_DeleteConnection(handle, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_HANDED_ON);
    ASSERT_EQ(m_stack.removedSlots.size(), 1u);
    EXPECT_EQ(m_stack.removedSlots[0], 2);
    EXPECT_EQ(CipLink_DeleteConnection(handle, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_HANDLE_NOT_ALLOCATED);
}

TEST_F(CipLinkMessaging, TimeOutOfAnAddressAbortsOnlyItsRequests)
{
    m_stack.answer = FakeStack::Answer::Never;
    StartDriver();
    const uint16_t first = Send(Request(0x0E));
    uint16_t other = 0;
    uint32_t status = 0;
    const Bytes request = Request(0x0E);
    // This request goes to a different address and sits between two to kPeer, so aborting by
    // position or aborting everything would be noticed.
    ASSERT_EQ(CipLink_SendEmReq_UnConnected(0x0A000199, 0, 6, request.data(), &other, &status), 1u);
    const uint16_t third = Send(Request(0x0E));
    ASSERT_EQ(CipLink_SetIpInTimeOut(kPeer, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    EXPECT_EQ(m_stack.Aborted(), (std::vector<uint16_t>{first, third}));
    // The time-out only asks the stack to abort. The table entries of the aborted requests stay,
    // so all three are still there.
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().pendingTable), 3u);
}

} // namespace
