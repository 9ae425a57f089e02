#pragma once
// Pools of fixed-size elements taken and returned without allocating; the
// stack's mail buffers are one such pool.

#include <cstdint>

struct Pool;

constexpr uint32_t kMailBufferCount = 256;
constexpr uint32_t kMailBufferSize = 1608;

struct PoolInfo
{
    uint32_t usedCount;
    uint32_t freeCount;
    uint32_t largestUsedCount;
    uint32_t elementCount;
};

// One storage block for count elements of dataSize bytes, all free; null
// when an allocation fails or a count is zero.
Pool* POOL_Create(uint32_t count, uint32_t dataSize);
// The data of the first free element, or null when none is free.
void* POOL_Get(Pool* pool);
// Gives an element back by its data pointer; false (and nothing changed) for
// a pointer that is not a taken element of this pool.
bool POOL_Put(Pool* pool, void* data);
void POOL_Delete(Pool* pool);
bool POOL_Info(Pool* pool, PoolInfo& info);
// True when the pointer is the data of an element of this pool.
bool POOL_Owns(Pool* pool, const void* data);

// The mail buffer pool of the running stack (256 x 1608 bytes).
bool MAIL_PoolCreate();
void MAIL_PoolDelete();
Pool* MAIL_Pool();
// A mail buffer, or null (counted) when none is free or no pool exists.
void* MAIL_BufferAlloc();
// Gives a mail buffer back; one that is not taken (a second free, a foreign
// pointer) is refused and counted (error 343), never put back twice.
void MAIL_BufferFree(void* mail);
