// The target side's session pool: handles, eviction of the longest idle
// session, refusal, and closing around CIP connections and requests.

#include "../../network/EpicTargetPool.h"
#include "../../os/ErrorCounters.h"

#include <gtest/gtest.h>

#include <vector>

namespace ciplink::test {
namespace {

// Drives the session pool directly, without sockets: handles are plain numbers and the time is
// passed in as milliseconds. Its hooks note which handles the pool closes and which sessions it
// reports as closing. The tests make sessions with New, mark them busy with CipAdd or
// RequestStarted, and check that a slot is given up only after the matching CipDel and CipAck or
// RequestDone. Calls that do not fit the session's state are seen in the error counters.
std::vector<int32_t> gClosed;
std::vector<EpicSession*> gReportedClosing;

class CipLinkTargetPool : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lists are globals and outlive the fixture, so entries of the test before would
        // otherwise be compared here.
        gClosed.clear();
        gReportedClosing.clear();
        AS_ResetErrorCounters();
        m_pool.Clear();
    }
    // Takes every slot at the same time. Slot i gets handle 100 + i and session id i + 1, so
    // handle 107 is slot 7 with id 8.
    void Fill(uint32_t nowMs)
    {
        for (uint32_t i = 0; i < kEpicTargetSlots; ++i)
            ASSERT_NE(m_pool.New(static_cast<int32_t>(100 + i), nowMs), nullptr);
    }

    EpicTargetPool m_pool{EpicTargetPoolHooks{[](int32_t handle) { gClosed.push_back(handle); }, nullptr,
                                              [](EpicSession* session) {
                                                  gReportedClosing.push_back(session);
                                                  return true;
                                              }}};
};

// The session id is the slot number plus one, so a new session in a freed slot gets the old id
// again: closing id 1 and calling New gives 1, not 3.
TEST_F(CipLinkTargetPool, SlotGivesTheSessionHandle)
{
    EpicSession* first = m_pool.New(10, 0);
    EpicSession* second = m_pool.New(11, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->dwSessionId, 1u);
    EXPECT_EQ(second->dwSessionId, 2u);
    EXPECT_EQ(first->wType, kEpicTypeTarget);
    EXPECT_EQ(first->wState, kEpicStateNone);
    m_pool.Close(first);
    EXPECT_EQ(gClosed, std::vector<int32_t>{10});
    EpicSession* again = m_pool.New(12, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->dwSessionId, 1u);
    EXPECT_EQ(m_pool.FindBySessionId(2), second);
    EXPECT_EQ(m_pool.FindBySessionId(53), nullptr);
    EXPECT_EQ(m_pool.FindByHandle(11), second);
}

TEST_F(CipLinkTargetPool, FullPoolEvictsTheSessionIdleLongest)
{
    Fill(1000);
    // Slot 7 was active last at 400: the longest idle one.
    EpicSession* busy = m_pool.FindByHandle(107);
    busy->dwLastActivityMs = 400;
    // At 1500 the other sessions have been idle for 500 ms and slot 7 for 1100 ms, so slot 7 is
    // closed and reused.
    EpicSession* fresh = m_pool.New(500, 1500);
    ASSERT_EQ(fresh, busy);
    EXPECT_EQ(fresh->dwSessionId, 8u);
    EXPECT_EQ(gClosed, std::vector<int32_t>{107});
    EXPECT_EQ(m_pool.Counters().evicted, 1u);
}

TEST_F(CipLinkTargetPool, SessionIdleForNoTimeIsNeverEvicted)
{
    Fill(1000);
    EXPECT_EQ(m_pool.New(500, 1000), nullptr);
    // New takes over the handle even when it returns null: the pool closes 500 itself, and the
    // caller must not close it again.
    EXPECT_EQ(gClosed, std::vector<int32_t>{500});
    EXPECT_EQ(m_pool.Counters().refused, 1u);
    EXPECT_EQ(AS_GetErrorCounter(330), 1);
}

TEST_F(CipLinkTargetPool, BusySessionsAreNotEvicted)
{
    Fill(0);
    for (uint32_t i = 0; i < kEpicTargetSlots; ++i) {
        EpicSession* session = m_pool.FindBySessionId(i + 1);
        // Even slots hold a CIP connection and odd ones a pending request. Either is enough to
        // keep a session, even after 60 seconds without activity.
        if (i % 2 == 0)
            m_pool.CipAdd(session);
        else
            ASSERT_TRUE(m_pool.RequestStarted(session, 0));
    }
    EXPECT_EQ(m_pool.New(500, 60000), nullptr);
    EXPECT_EQ(gClosed, std::vector<int32_t>{500});
}

TEST_F(CipLinkTargetPool, ClosingWithConnectionsWaitsForTheStack)
{
    EpicSession* session = m_pool.New(20, 0);
    m_pool.CipAdd(session);
    m_pool.Close(session);
    EXPECT_EQ(session->wState, kEpicStateClosing);
    ASSERT_EQ(gReportedClosing.size(), 1u);
    EXPECT_EQ(gReportedClosing[0], session);
    EXPECT_FALSE(m_pool.RequestStarted(session, 5));
    EXPECT_EQ(m_pool.FindByHandle(20), nullptr) << "a closing session reads nothing more";
    // Too early, as the connection is still there: the call is counted and the session stays. Only
    // CipDel followed by a second CipAck frees the slot and closes handle 20.
    m_pool.CipAck(session);
    EXPECT_EQ(AS_GetErrorCounter(165), 1) << "acknowledged while a connection is left";
    m_pool.CipDel(session);
    m_pool.CipAck(session);
    EXPECT_EQ(session->dwInUse, 0u);
    EXPECT_EQ(gClosed, std::vector<int32_t>{20});
}

TEST_F(CipLinkTargetPool, ClosingWithPendingRequestEndsWithTheLastAnswer)
{
    EpicSession* session = m_pool.New(21, 0);
    ASSERT_TRUE(m_pool.RequestStarted(session, 1));
    ASSERT_TRUE(m_pool.RequestStarted(session, 2));
    // The true keeps the socket open, so the slot is freed without the close hook being called.
    m_pool.Release(session, true);
    EXPECT_EQ(session->wState, kEpicStateClosing);
    // Two requests are pending, so the first answer leaves the session in use and the second frees
    // it.
    EXPECT_FALSE(m_pool.RequestDone(session)) << "no answer on a closing session";
    EXPECT_EQ(session->dwInUse, 1u);
    EXPECT_FALSE(m_pool.RequestDone(session));
    EXPECT_EQ(session->dwInUse, 0u);
    EXPECT_TRUE(gClosed.empty()) << "the socket was to be kept";
}

TEST_F(CipLinkTargetPool, CountsTheImpossible)
{
    EpicSession* session = m_pool.New(22, 0);
    m_pool.CipDel(session);
    EXPECT_EQ(AS_GetErrorCounter(167), 1);
    // There is no request to finish, so the call is counted, yet it returns true because the
    // session is not closing.
    EXPECT_TRUE(m_pool.RequestDone(session));
    EXPECT_EQ(AS_GetErrorCounter(166), 1);
    int notASession = 0;
    EXPECT_EQ(m_pool.Validate(&notASession), nullptr);
    // A pointer that is not one of the pool's slots is ignored, so no handle is closed.
    m_pool.Close(reinterpret_cast<EpicSession*>(&notASession));
    EXPECT_TRUE(gClosed.empty());
}

} // namespace
} // namespace ciplink::test
