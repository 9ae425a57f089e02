// Allocation accounting and the copy and byte-order helpers.

#include "../../../os/ErrorCounters.h"
#include "../../../os/buffers/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the allocator's accounting by comparing snapshots taken around an allocation and its
// free, then the error counter and the helpers that swap, fill, copy and compare bytes.
// Differences are used because other allocations may already have been counted.
TEST(CipLinkMemory, AllocationIsZeroedAndCounted)
{
    const MemoryAccounting before = AS_GetMemoryAccounting();
    auto* block = static_cast<uint8_t*>(AS_AllocateMemory(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0);
    const MemoryAccounting during = AS_GetMemoryAccounting();
    EXPECT_EQ(during.blockCount, before.blockCount + 1);
    EXPECT_EQ(during.totalBytes, before.totalBytes + 64);
    AS_FreeMemory(block);
    const MemoryAccounting after = AS_GetMemoryAccounting();
    EXPECT_EQ(after.blockCount, before.blockCount);
    // Freeing lowers the block count but not the byte total, which therefore keeps growing over
    // the life of the process.
    EXPECT_EQ(after.totalBytes, before.totalBytes + 64);
    void* empty = AS_AllocateMemory(0);
    EXPECT_NE(empty, nullptr);
    AS_FreeMemory(empty);
}

TEST(CipLinkMemory, FreeingNullCountsAnError)
{
    // Starting from zero makes the exact count of 1 below meaningful.
    AS_ResetErrorCounters();
    AS_FreeMemory(nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorFreeNullPointer), 1);
}

TEST(CipLinkMemory, TwoDwordsWithByteReversalBecomeBigEndian)
{
    const uint8_t littleEndian[8] = {0x44, 0x33, 0x22, 0x11, 0xDD, 0xCC, 0xBB, 0xAA};
    uint8_t out[8] = {};
    // The count is in dwords: 2 covers all 8 bytes, and each group of four is reversed on its own.
    AS_CopySwap32(out, littleEndian, 2);
    const uint8_t expected[8] = {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(std::memcmp(out, expected, 8), 0);
}

TEST(CipLinkMemory, WordsSwapAndCompare)
{
    EXPECT_EQ(AS_Swap16(0x1234), 0x3412);
    const uint8_t words[4] = {0x01, 0x02, 0x03, 0x04};
    uint8_t out[4] = {};
    AS_CopySwap16(out, words, 2);
    const uint8_t expected[4] = {0x02, 0x01, 0x04, 0x03};
    // Equal bytes give 1 and different bytes 0, the reverse of the memcmp convention.
    EXPECT_EQ(AS_CompareBytes(out, expected, 4), 1);
    out[3] = 0;
    EXPECT_EQ(AS_CompareBytes(out, expected, 4), 0);
    uint8_t filled[5];
    AS_FillBytes(filled, 0x7E, 5);
    EXPECT_EQ(filled[4], 0x7E);
    AS_CopyBytes(filled, words, 4);
    EXPECT_EQ(std::memcmp(filled, words, 4), 0);
}

} // namespace
