// Allocation accounting and the byte helpers.

#include "Memory.h"

#include "wire/ByteOrder.h"
#include "../ErrorCounters.h"
#include "../Trace.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>

namespace {

std::atomic<int32_t> gAllocatedBlocks{0};
std::atomic<uint64_t> gAllocatedBytes{0};

} // namespace

void* AS_AllocateMemory(uint32_t size)
{
    if (size == 0 && TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail(" AS_AllocateMemory, zero length memory allocation request");
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (block == nullptr) {
        if (TRACE_Enabled(kTraceLevelError))
            TRACE_Error("    -> AS_AllocateMemory, plus de ressource pour l'allocation memoire (%u bytes)",
                        size);
        return nullptr;
    }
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
    --gAllocatedBlocks;
    std::free(block);
}

MemoryAccounting AS_GetMemoryAccounting()
{
    return MemoryAccounting{gAllocatedBlocks.load(), gAllocatedBytes.load()};
}

void AS_CopyBytes(void* destination, const void* source, uint32_t count)
{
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
    return count == 0 || std::memcmp(first, second, count) == 0 ? 1 : 0;
}

uint16_t AS_Swap16(uint16_t value)
{
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

void AS_CopySwap16(void* destination, const void* source, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t low = in[2 * i];
        out[2 * i] = in[2 * i + 1];
        out[2 * i + 1] = low;
    }
}

void AS_CopySwap32(void* destination, const void* source, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = korvo::wire::LoadU32Le(in + 4 * i);
        korvo::wire::StoreU32Be(out + 4 * i, value);
    }
}

namespace ciplink {

uint32_t HostToNetwork32(uint32_t value)
{
    return htonl(value);
}

uint32_t NetworkToHost32(uint32_t value)
{
    return ntohl(value);
}

} // namespace ciplink
