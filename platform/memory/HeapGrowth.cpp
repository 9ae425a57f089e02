// Heap growth over the C library's malloc: the free block at the top of the
// heap is grown to the size asked for, kept there while the scope lasts, and
// given to the kernel's transparent huge pages.

#include "HeapGrowth.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvo::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// The C library's defaults for the thresholds this changes for a while.
constexpr int kDefaultTrimThreshold = 128 << 10;
constexpr int kDefaultMappedThreshold = 128 << 10;
// Blocks that grow the heap: each under the largest threshold for a block
// of its own mapping, so that it comes from the heap.
constexpr std::size_t kGrowthBlock = std::size_t{16} << 20;
constexpr int kGrowthThreshold = 32 << 20;
// Larger requests are cut to this: no build needs more at once.
constexpr std::size_t kMostBytes = std::size_t{256} << 20;
constexpr int kNeverTrim = 1 << 30;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnHeap = false;
#else
constexpr bool kOwnHeap = true;
#endif
#else
constexpr bool kOwnHeap = true;
#endif

std::size_t FreeTop()
{
    return mallinfo2().keepcost;
}

// Takes blocks until the free top is large enough (new blocks come from
// the top, and once it is spent the heap grows by them), then frees them:
// they join the top again, which no longer shrinks while the scope lasts.
void GrowTop(std::size_t bytes)
{
    constexpr std::size_t kMostBlocks = kMostBytes / kGrowthBlock + 2;
    std::array<void*, kMostBlocks> blocks{};
    mallopt(M_MMAP_THRESHOLD, kGrowthThreshold);
    std::size_t taken = 0;
    while (taken < kMostBlocks && taken * kGrowthBlock + FreeTop() < bytes) {
        blocks[taken] = std::malloc(kGrowthBlock);
        if (blocks[taken] == nullptr)
            break;
        ++taken;
    }
    while (taken > 0)
        std::free(blocks[--taken]);
    mallopt(M_MMAP_THRESHOLD, kDefaultMappedThreshold);
}

// The whole huge pages between the top block's start and the heap's end.
std::size_t AdviseHugePages(std::size_t top)
{
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (end == static_cast<std::uintptr_t>(-1) || top == 0 || top > end)
        return 0;
    const std::uintptr_t first = (end - top + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (last <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0)
        return 0;
    return last - first;
}

bool OnMainThread()
{
    return gettid() == getpid();
}

} // namespace

bool HeapGrowthScope::Available()
{
    return kOwnHeap && OnMainThread();
}

HeapGrowthScope::HeapGrowthScope(std::size_t bytes)
{
    if (!Available() || bytes == 0)
        return;
    m_active = true;
    mallopt(M_TRIM_THRESHOLD, kNeverTrim);
    GrowTop(bytes < kMostBytes ? bytes : kMostBytes);
    m_topBytes = FreeTop();
    m_hugeBytes = AdviseHugePages(m_topBytes);
}

HeapGrowthScope::~HeapGrowthScope()
{
    if (m_active)
        mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}

} // namespace korvo::platform
