// The heap's growth before a large build: the free heap is at least what
// was asked for and stays while the scope lasts, the huge-page advice covers
// only whole pages inside it, and blocks taken inside and after the scope
// are ordinary heap memory.

#include "HeapGrowth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

using korvo::platform::HeapGrowthScope;

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::size_t HeapFreeBytes()
{
    return mallinfo2().fordblks;
}

TEST(HeapGrowth, FreeHeapHoldsWhatWasAskedForWhileTheScopeLasts)
{
    if (!HeapGrowthScope::Available())
        GTEST_SKIP() << "the heap is not the C library's own here (a sanitizer build)";
    for (const std::size_t asked : {kMiB, 24 * kMiB, 70 * kMiB}) {
        SCOPED_TRACE(asked);
        const HeapGrowthScope scope(asked);
        EXPECT_GE(scope.ReadyBytes(), asked);
        EXPECT_LE(scope.HugeBytes(), scope.ReadyBytes());
        EXPECT_EQ(scope.HugeBytes() % (2 * kMiB), 0u);
        // Blocks taken and freed in between do not give the free heap back.
        std::vector<void*> blocks;
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(std::malloc(i % 2 == 0 ? 64 : 200 * 1024));
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
            std::free(*block);
        EXPECT_GE(HeapFreeBytes() + 64 * 1024, asked);
    }
}

TEST(HeapGrowth, BlocksOfTheGrownHeapAreUsable)
{
    std::vector<char*> blocks;
    {
        const HeapGrowthScope scope(16 * kMiB);
        for (int i = 0; i < 2000; ++i) {
            auto* block = static_cast<char*>(std::malloc(4096));
            ASSERT_NE(block, nullptr);
            std::memset(block, i & 0xFF, 4096);
            blocks.push_back(block);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(blocks[i][4095]), i & 0xFF);
        std::free(blocks[i]);
    }
}

TEST(HeapGrowth, NothingAskedOrAnotherThreadDoesNothing)
{
    const HeapGrowthScope none(0);
    EXPECT_EQ(none.ReadyBytes(), 0u);
    EXPECT_EQ(none.HugeBytes(), 0u);
    std::thread other([] {
        EXPECT_FALSE(HeapGrowthScope::Available());
        const HeapGrowthScope scope(8 * kMiB);
        EXPECT_EQ(scope.ReadyBytes(), 0u);
    });
    other.join();
}

TEST(HeapGrowth, AVeryLargeRequestIsCut)
{
    if (!HeapGrowthScope::Available())
        GTEST_SKIP() << "the heap is not the C library's own here (a sanitizer build)";
    const HeapGrowthScope scope(std::size_t{64} << 30);
    EXPECT_LT(scope.ReadyBytes(), std::size_t{1} << 30);
}

} // namespace
