// The saturating error counters and their report.

#include "../../os/ErrorCounters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Checks error counters that stop at 255, send out-of-range numbers to counter 0 and can be copied
// out as one block of bytes. The counters are shared state behind free functions and outlive a
// test. SetUp therefore clears them first, or the exact counts expected here would depend on
// earlier tests.
class CipLinkErrorCounters : public testing::Test
{
protected:
    void SetUp() override { AS_ResetErrorCounters(); }
};

TEST_F(CipLinkErrorCounters, SaturateAt255AndOutOfRangeCountsIntoZero)
{
    for (int i = 0; i < 300; ++i)
        AS_CountError(kErrorQueueFull);
    EXPECT_EQ(AS_GetErrorCounter(kErrorQueueFull), 255);
    // The last valid index is 371, so 500 and 372 both land in counter 0 and make it 2.
    AS_CountError(500);
    AS_CountError(372);
    EXPECT_EQ(AS_GetErrorCounter(0), 2);
    AS_CountError(371);
    EXPECT_EQ(AS_GetErrorCounter(371), 1);
}

TEST_F(CipLinkErrorCounters, ConcurrentBumpsAreNotLost)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            // 8 threads times 30 bumps give 240, which stays below the ceiling of 255 so that a
            // lost bump shows.
            for (int i = 0; i < 30; ++i)
                AS_CountError(100);
            for (int i = 0; i < 5000; ++i)
                AS_CountError(101);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(AS_GetErrorCounter(100), 240);
    EXPECT_EQ(AS_GetErrorCounter(101), 255);
}

TEST_F(CipLinkErrorCounters, ReportIsVersionLastIndexAndTheCounters)
{
    AS_CountError(0);
    AS_CountError(371);
    AS_CountError(371);
    uint8_t buffer[kErrorCounterReportSize];
    uint32_t length = 0;
    EXPECT_FALSE(AS_GetErrorCounters(buffer, kErrorCounterReportSize - 1, &length));
    ASSERT_TRUE(AS_GetErrorCounters(buffer, sizeof buffer, &length));
    // A head of 4 bytes plus 372 counters make 376; the last index, 371 or 0x0173, is stored low
    // byte first.
    EXPECT_EQ(length, 376u);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 0x73);
    EXPECT_EQ(buffer[3], 0x01);
    EXPECT_EQ(buffer[4], 1);
    EXPECT_EQ(buffer[4 + 371], 2);
}

TEST_F(CipLinkErrorCounters, CipStatusIsClearedAndFilled)
{
    CipStatusPair status{0xFFFF, 0xFFFF};
    AS_SetCipStatus(&status, 0x05, 0);
    EXPECT_EQ(status.wGeneralStatus, 0x05);
    EXPECT_EQ(status.wAdditionalStatus, 0);
}

} // namespace
