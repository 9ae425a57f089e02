// Handle allocation and transaction numbering.

#include "CipLinkConnections.h"

#include <gtest/gtest.h>

namespace {

using ciplink::CipLinkConnections;

// Pins how connection handles and transaction numbers are given out. Handles run from 1 to 128 and
// are searched upwards from a moving position, with 0 meaning that none is free; transaction
// numbers simply count and wrap. The table of device entries is separate from the allocation
// marks, so clearing one leaves the other.
TEST(CipLinkConnections, HandlesWrapRoundRobinFromThePosition)
{
    CipLinkConnections connections;
    for (uint16_t expected = 1; expected <= 128; ++expected)
        ASSERT_EQ(connections.AllocateHandle(), expected);
    EXPECT_EQ(connections.Position(), 1);
    EXPECT_EQ(connections.AllocateHandle(), 0);
    EXPECT_TRUE(connections.FreeHandle(5));
    EXPECT_EQ(connections.AllocateHandle(), 5);
    EXPECT_EQ(connections.Position(), 6);
    EXPECT_TRUE(connections.FreeHandle(2));
    EXPECT_TRUE(connections.FreeHandle(100));
    // The search starts at the position (6) and goes up before wrapping.
    EXPECT_EQ(connections.AllocateHandle(), 100);
    EXPECT_EQ(connections.AllocateHandle(), 2);
}

// A freed handle waits until the search comes round again, so 2 follows although 1 is free.
// Freeing it twice, or freeing a number outside 1 to 128, is refused.
TEST(CipLinkConnections, FreedHandlesAreNotReusedBeforeTheRoundEnds)
{
    CipLinkConnections connections;
    EXPECT_EQ(connections.AllocateHandle(), 1);
    EXPECT_TRUE(connections.FreeHandle(1));
    EXPECT_EQ(connections.AllocateHandle(), 2);
    EXPECT_FALSE(connections.FreeHandle(1));
    EXPECT_FALSE(connections.FreeHandle(0));
    EXPECT_FALSE(connections.FreeHandle(129));
}

TEST(CipLinkConnections, TransactionsRunFromOneTo32000AndWrapToOne)
{
    CipLinkConnections connections;
    EXPECT_EQ(connections.NextTransaction(), 1);
    // Uses up 2 to 31999, so the next number is the last before the wrap.
    for (int i = 2; i < 32000; ++i)
        connections.NextTransaction();
    EXPECT_EQ(connections.NextTransaction(), 32000);
    EXPECT_EQ(connections.NextTransaction(), 1);
    // Without the reset the next number would be 2.
    connections.ResetTransactions();
    EXPECT_EQ(connections.NextTransaction(), 1);
}

TEST(CipLinkConnections, ClearingTheTableKeepsTheHandles)
{
    CipLinkConnections connections;
    const uint16_t handle = connections.AllocateHandle();
    connections.At(handle) = CipLinkConnections::Entry{0x0A000001, 7};
    connections.ClearTable();
    EXPECT_EQ(connections.At(handle).ipAddress, 0u);
    EXPECT_EQ(connections.At(handle).deviceSlot, 0);
    EXPECT_TRUE(connections.IsAllocated(handle));
}

} // namespace
