// Fixed-element pools and the mail buffers.

#include "../../../os/ErrorCounters.h"
#include "../../../os/buffers/Pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// Checks pools that hand out elements of one size from a fixed number, then the mail buffers built
// on such a pool. Exhaustion gives null, and a put that does not fit a taken element is refused
// without changing the counts. The plain pool tests own their pool, while the mail tests share one
// global pool and must create it first and delete it last. Mail errors show up in the error
// counters, which those tests reset before counting.
TEST(CipLinkPool, TwoElementsThirdGetFailsLargestStaysTwo)
{
    Pool* pool = POOL_Create(2, 10);
    ASSERT_NE(pool, nullptr);
    void* first = POOL_Get(pool);
    void* second = POOL_Get(pool);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(POOL_Get(pool), nullptr);
    EXPECT_TRUE(POOL_Put(pool, first));
    void* again = POOL_Get(pool);
    // The returned element is the only free one, so the next get must deliver it again.
    EXPECT_EQ(again, first);
    PoolInfo info{};
    ASSERT_TRUE(POOL_Info(pool, info));
    EXPECT_EQ(info.usedCount, 2u);
    EXPECT_EQ(info.freeCount, 0u);
    EXPECT_EQ(info.largestUsedCount, 2u);
    EXPECT_EQ(info.elementCount, 2u);
    POOL_Delete(pool);
}

TEST(CipLinkPool, ForeignAndDoublePutsChangeNothing)
{
    Pool* pool = POOL_Create(2, 16);
    void* element = POOL_Get(pool);
    int outside = 0;
    EXPECT_FALSE(POOL_Put(pool, &outside));
    // An address inside an element is refused too; only its start is accepted.
    EXPECT_FALSE(POOL_Put(pool, static_cast<uint8_t*>(element) + 1));
    EXPECT_TRUE(POOL_Put(pool, element));
    // The element is already free. Accepting it twice would let two later gets share it.
    EXPECT_FALSE(POOL_Put(pool, element));
    PoolInfo info{};
    POOL_Info(pool, info);
    EXPECT_EQ(info.freeCount, 2u);
    EXPECT_EQ(POOL_Create(0, 4), nullptr);
    POOL_Delete(pool);
}

TEST(CipLinkPool, ElementsDoNotOverlap)
{
    Pool* pool = POOL_Create(8, 13);
    std::set<uintptr_t> starts;
    for (int i = 0; i < 8; ++i) {
        auto* data = static_cast<uint8_t*>(POOL_Get(pool));
        // Filling all 13 bytes, a size that is no multiple of a usual alignment, touches the full
        // length of each element.
        for (int b = 0; b < 13; ++b)
            data[b] = static_cast<uint8_t>(i);
        starts.insert(reinterpret_cast<uintptr_t>(data));
    }
    uintptr_t previous = 0;
    // The set is sorted, so each start is compared with its nearest neighbour below; a gap under
    // 13 would mean an overlap.
    for (uintptr_t start : starts) {
        if (previous != 0) {
            EXPECT_GE(start - previous, 13u);
        }
        previous = start;
    }
    POOL_Delete(pool);
}

TEST(CipLinkMailPool, AllocatesUpToTheCountAndCountsTheShortage)
{
    ASSERT_TRUE(MAIL_PoolCreate());
    AS_ResetErrorCounters();
    void* mails[kMailBufferCount];
    for (auto& mail : mails) {
        mail = MAIL_BufferAlloc();
        ASSERT_NE(mail, nullptr);
    }
    // One request beyond the count gives null and raises the shortage counter by exactly one.
    EXPECT_EQ(MAIL_BufferAlloc(), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorNoMailBuffer), 1);
    for (auto* mail : mails)
        MAIL_BufferFree(mail);
    PoolInfo info{};
    POOL_Info(MAIL_Pool(), info);
    EXPECT_EQ(info.freeCount, kMailBufferCount);
    MAIL_PoolDelete();
    // With the pool gone an allocation answers null.
    EXPECT_EQ(MAIL_BufferAlloc(), nullptr);
}

TEST(CipLinkMailPool, ASecondFreeOfOneMailIsCountedNotDone)
{
    ASSERT_TRUE(MAIL_PoolCreate());
    AS_ResetErrorCounters();
    void* mail = MAIL_BufferAlloc();
    void* other = MAIL_BufferAlloc();
    ASSERT_NE(mail, nullptr);
    ASSERT_NE(other, nullptr);
    MAIL_BufferFree(mail);
    EXPECT_EQ(AS_GetErrorCounter(kErrorMailNotTaken), 0);
    MAIL_BufferFree(mail);
    int foreign = 0;
    MAIL_BufferFree(&foreign);
    MAIL_BufferFree(nullptr);
    // The second free and the foreign address make 2; freeing null is not counted.
    EXPECT_EQ(AS_GetErrorCounter(kErrorMailNotTaken), 2);
    PoolInfo info{};
    POOL_Info(MAIL_Pool(), info);
    EXPECT_EQ(info.usedCount, 1u);
    EXPECT_EQ(info.freeCount, kMailBufferCount - 1);
    // Had the second free gone through, two takers would now share a buffer.
    std::set<void*> taken{other};
    // One buffer is still held as other, so the loop starts at 1 and takes the rest. An insert
    // reports false if a buffer is handed out twice.
    for (uint32_t i = 1; i < kMailBufferCount; ++i)
        EXPECT_TRUE(taken.insert(MAIL_BufferAlloc()).second);
    EXPECT_EQ(MAIL_BufferAlloc(), nullptr);
    for (void* buffer : taken)
        MAIL_BufferFree(buffer);
    MAIL_PoolDelete();
}

} // namespace
