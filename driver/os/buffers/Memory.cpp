// Allocation accounting and the byte helpers.

#include "Memory.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../ErrorCounters.h"
#include "../Trace.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>

namespace {

// Wraps the C heap with two running totals and builds the copy and swap helpers on a few
// primitives. AS_AllocateMemory raises both totals and AS_FreeMemory lowers only the block count,
// as the size of a freed block is not kept. The totals are separate atomics, so a reading taken
// while other threads allocate may pair values of different moments.
std::atomic<int32_t> gAllocatedBlocks{0};
std::atomic<uint64_t> gAllocatedBytes{0};

// Copies count values of T, each read little-endian and written big-endian:
// the bytes of every value reversed. The whole value is read before it is
// written, so the copy may be made in place.
template <typename T> void CopyReversed(void* destination, const void* source, uint32_t count)
{
    const size_t size = static_cast<size_t>(count) * sizeof(T);
    korvo::wire::ByteReader in(source, size, korvo::wire::Order::Little);
    korvo::wire::ByteWriter out(destination, size, korvo::wire::Order::Big);
    for (uint32_t i = 0; i < count; ++i) {
        // Stored bytes 34 12 are read as 0x1234 and written as 12 34, whatever the host's byte
        // order.
        if constexpr (sizeof(T) == 2)
            out.u16(in.u16());
        else
            out.u32(in.u32());
    }
}

} // namespace

void* AS_AllocateMemory(uint32_t size)
{
    if (size == 0 && TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail(" AS_AllocateMemory, zero length memory allocation request");
    // One byte is requested for size 0, so that null means failure only; the block counts, but
    // adds no bytes to the total.
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (block == nullptr) {
        if (TRACE_Enabled(kTraceLevelError))
            TRACE_Error("    -> AS_AllocateMemory, plus de ressource pour l'allocation memoire (%u bytes)",
                        size);
        return nullptr;
    }
    // Takes the result of the increment itself; a later read could include another thread's
    // allocation.
    const int32_t blocks = ++gAllocatedBlocks;
    const uint64_t total = gAllocatedBytes += size;
    if (TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail("    -> AS_AllocateMemory,  %u bytes - @ 0x%lx Allocated Blocks %d Total size %d", size,
                     static_cast<unsigned long>(reinterpret_cast<uintptr_t>(block)), blocks,
                     static_cast<int>(total));
    return block;
}

void AS_FreeMemory(void* block)
{
    if (block == nullptr) {
        AS_CountError(kErrorFreeNullPointer);
        return;
    }
    // Pass only blocks from AS_AllocateMemory, or the count goes off.
    --gAllocatedBlocks;
    std::free(block);
}

MemoryAccounting AS_GetMemoryAccounting()
{
    return MemoryAccounting{gAllocatedBlocks.load(), gAllocatedBytes.load()};
}

void AS_CopyBytes(void* destination, const void* source, uint32_t count)
{
    // With count 0 the pointers are not touched and may be null; otherwise the two areas may
    // overlap.
    if (count != 0)
        std::memmove(destination, source, count);
}

void AS_CopyWords(uint16_t* destination, const uint16_t* source, uint32_t count)
{
    AS_CopyBytes(destination, source, count * 2u);
}

void AS_CopyDwords(uint32_t* destination, const uint32_t* source, uint32_t count)
{
    AS_CopyBytes(destination, source, count * 4u);
}

void AS_FillBytes(void* destination, uint8_t value, uint32_t count)
{
    if (count != 0)
        std::memset(destination, value, count);
}

int AS_CompareBytes(const void* first, const void* second, uint32_t count)
{
    // The reverse of memcmp: 1 for equal. Zero bytes count as equal.
    return count == 0 || std::memcmp(first, second, count) == 0 ? 1 : 0;
}

uint16_t AS_Swap16(uint16_t value)
{
    uint16_t swapped = 0;
    CopyReversed<uint16_t>(&swapped, &value, 1);
    return swapped;
}

void AS_CopySwap16(void* destination, const void* source, uint32_t count)
{
    CopyReversed<uint16_t>(destination, source, count);
}

void AS_CopySwap32(void* destination, const void* source, uint32_t count)
{
    CopyReversed<uint32_t>(destination, source, count);
}

namespace ciplink {

uint32_t HostToNetwork32(uint32_t value)
{
    // Swaps the bytes on a little-endian host and changes nothing on a big-endian one.
    return htonl(value);
}

uint32_t NetworkToHost32(uint32_t value)
{
    return ntohl(value);
}

} // namespace ciplink
