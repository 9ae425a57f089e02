// Heap growth over the C library's malloc, without setting any of its
// thresholds by hand (that would stop the library from adjusting them to
// the program for the rest of the run). A large block of a mapping of its
// own, freed, raises the threshold for such blocks as the library does by
// itself; blocks of that size then come from the heap and grow it. The
// highest of them shrinks in place to a small block, kept until the scope
// ends; the others are freed at once and join into one free block below
// it, which the heap cannot give back in between and from which the build
// takes its blocks. Only the blocks' headers are written, so the pages
// between them are still untouched when the huge-page advice is given.

#include "HeapGrowth.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvo::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Half the largest threshold the library sets by itself for a block of a
// mapping of its own.
constexpr std::size_t kGrowthBlock = std::size_t{16} << 20;
constexpr std::size_t kKeptBlock = 64;
// What the library adds to a block for its own bookkeeping, at most.
constexpr std::size_t kChunkSlack = 64;
// Larger requests are cut to this: no build needs more at once.
constexpr std::size_t kMostBytes = std::size_t{256} << 20;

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

bool OnMainThread()
{
    return gettid() == getpid();
}

std::uintptr_t Address(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}

// The whole huge pages between the two addresses.
std::size_t AdviseHugePages(std::uintptr_t begin, std::uintptr_t end)
{
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = end & ~(kHugePage - 1);
    if (last <= first)
        return 0;
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) != 0)
        return 0;
    return last - first;
}

// A block of the growth size with a mapping of its own, freed: the library
// then takes such blocks from the heap. Through a volatile place, so that
// the compiler does not drop the pair.
void RaiseMappedThreshold()
{
    void* volatile block = std::malloc(kGrowthBlock);
    std::free(block);
}

// Blocks of the growth size until they make up the bytes; none when such a
// block does not come from the heap (the library's thresholds were set by
// hand).
std::vector<void*> TakeHeapBlocks(std::size_t bytes)
{
    std::vector<void*> blocks;
    blocks.reserve(bytes / kGrowthBlock + 1);
    const std::size_t mapped = mallinfo2().hblkhd;
    for (std::size_t taken = 0; taken < bytes; taken += kGrowthBlock) {
        void* grown = std::malloc(kGrowthBlock);
        if (grown == nullptr)
            break;
        blocks.push_back(grown);
        if (mallinfo2().hblkhd > mapped) {
            for (void* block : blocks)
                std::free(block);
            return {};
        }
    }
    return blocks;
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
    RaiseMappedThreshold();
    // One block more than asked for: the highest is the one kept.
    std::vector<void*> blocks = TakeHeapBlocks(std::min(bytes, kMostBytes) + kGrowthBlock);
    if (blocks.empty())
        return;
    std::sort(blocks.begin(), blocks.end(), [](void* a, void* b) { return Address(a) < Address(b); });
    // The highest block shrinks in place to the kept one; the run of
    // neighbours below it is what the advice covers.
    std::size_t run = blocks.size() - 1;
    while (run > 0 && Address(blocks[run]) - Address(blocks[run - 1]) <= kGrowthBlock + kChunkSlack)
        --run;
    const std::uintptr_t runStart = Address(blocks[run]);
    void* const kept = std::realloc(blocks.back(), kKeptBlock);
    m_pKept = kept != nullptr ? kept : blocks.back();
    blocks.pop_back();
    for (void* block : blocks)
        std::free(block);
    m_readyBytes = blocks.size() * kGrowthBlock;
    if (blocks.size() > run)
        m_hugeBytes = AdviseHugePages(runStart, Address(m_pKept));
}

HeapGrowthScope::~HeapGrowthScope()
{
    std::free(m_pKept);
}

} // namespace korvo::platform
