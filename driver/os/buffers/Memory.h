#pragma once
// The stack's allocation wrapper with its accounting, and its copy, compare
// and byte-order helpers.

#include <cstddef>
#include <cstdint>

// Blocks allocated and not freed, and bytes ever allocated (only grows).
struct MemoryAccounting
{
    int32_t blockCount;
    uint64_t totalBytes;
};

// A zero-filled block, or null when the host has no memory left.
void* AS_AllocateMemory(uint32_t size);
// A null block counts an error and is otherwise ignored.
void AS_FreeMemory(void* block);
MemoryAccounting AS_GetMemoryAccounting();

void AS_CopyBytes(void* destination, const void* source, uint32_t count);
void AS_CopyWords(uint16_t* destination, const uint16_t* source, uint32_t count);
void AS_CopyDwords(uint32_t* destination, const uint32_t* source, uint32_t count);
void AS_FillBytes(void* destination, uint8_t value, uint32_t count);
// 1 when the first count bytes are equal, else 0.
int AS_CompareBytes(const void* first, const void* second, uint32_t count);

uint16_t AS_Swap16(uint16_t value);
// Copy count 16-bit (or 32-bit) values, reversing the bytes of each: a value
// stored little-endian comes out as its big-endian byte sequence and back.
void AS_CopySwap16(void* destination, const void* source, uint32_t count);
void AS_CopySwap32(void* destination, const void* source, uint32_t count);

namespace ciplink {

// Host-order IPv4 address (first octet most significant) to the value whose
// in-memory bytes are the address in network order, and back.
uint32_t HostToNetwork32(uint32_t value);
uint32_t NetworkToHost32(uint32_t value);

} // namespace ciplink
