// Fixed-element pools over one block, with the free and used rings kept as
// index links beside it.

#include "Pool.h"

#include "../ErrorCounters.h"
#include "Memory.h"
#include "SlotRings.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

using ciplink::SlotRings;

namespace {

// Elements keep the alignment of any scalar so that mails may hold
// pointers and 64-bit values on this platform.
constexpr uint32_t kElementAlignment = alignof(std::max_align_t);

// Integer division drops the remainder, so adding multiple - 1 first lifts a value to the next
// multiple and leaves exact multiples alone. With an alignment of 16, a mail's 1608 bytes become
// (1608 + 15) / 16 * 16 = 1616.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Null until MAIL_PoolCreate succeeds and again after MAIL_PoolDelete; the mail functions load it
// on every call and cope with null.
std::atomic<Pool*> gMailPool{nullptr};

} // namespace

struct Pool
{
    Pool(uint32_t count, uint32_t size) : rings(count), elementSize(size) {}

    std::mutex lock;
    SlotRings rings;
    uint32_t elementSize;
    uint32_t largestUsedCount = 0;
    // Owned raw block of SlotCount() * elementSize bytes, where slot n begins at n * elementSize.
    // No destructor frees it, so POOL_Delete has to.
    uint8_t* storage = nullptr;
};

Pool* POOL_Create(uint32_t count, uint32_t dataSize)
{
    if (count == 0 || dataSize == 0)
        return nullptr;
    Pool* pool = nullptr;
    try {
        pool = new Pool(count, RoundUp(dataSize, kElementAlignment));
    } catch (...) {
        return nullptr;
    }
    // The size_t product keeps a large count from wrapping at 32 bits. The nothrow form reports
    // failure as null, so the Pool object made just before must be deleted by hand.
    pool->storage = static_cast<uint8_t*>(::operator new(static_cast<size_t>(count) * pool->elementSize,
                                                         std::align_val_t(kElementAlignment), std::nothrow));
    if (pool->storage == nullptr) {
        delete pool;
        return nullptr;
    }
    return pool;
}

// Takes the front of the free ring while POOL_Put returns elements to its back, so the element
// freed longest ago is reused first. The bytes are handed out as the last user left them.
void* POOL_Get(Pool* pool)
{
    if (pool == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(pool->lock);
    const uint32_t slot = pool->rings.First(SlotRings::Free);
    if (slot == SlotRings::kNone)
        return nullptr;
    pool->rings.MoveToBack(slot, SlotRings::Used);
    if (pool->rings.Count(SlotRings::Used) > pool->largestUsedCount)
        pool->largestUsedCount = pool->rings.Count(SlotRings::Used);
    return pool->storage + static_cast<size_t>(slot) * pool->elementSize;
}

namespace {

// The element index of a data pointer, or kNone when it is not one.
uint32_t SlotOf(const Pool* pool, const void* data)
{
    const auto* byte = static_cast<const uint8_t*>(data);
    const size_t total = static_cast<size_t>(pool->rings.SlotCount()) * pool->elementSize;
    if (byte < pool->storage || byte >= pool->storage + total)
        return SlotRings::kNone;
    const size_t offset = static_cast<size_t>(byte - pool->storage);
    // A pointer into the middle of an element is refused: with 1616-byte elements, offset 3232 is
    // slot 2, while 3240 is no element.
    if (offset % pool->elementSize != 0)
        return SlotRings::kNone;
    return static_cast<uint32_t>(offset / pool->elementSize);
}

} // namespace

bool POOL_Put(Pool* pool, void* data)
{
    if (pool == nullptr || data == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(pool->lock);
    const uint32_t slot = SlotOf(pool, data);
    // An address can be valid and its element already free; the ring test turns such a second put
    // into false.
    if (slot == SlotRings::kNone || !pool->rings.IsIn(slot, SlotRings::Used))
        return false;
    pool->rings.MoveToBack(slot, SlotRings::Free);
    return true;
}

bool POOL_Owns(Pool* pool, const void* data)
{
    return pool != nullptr && data != nullptr && SlotOf(pool, data) != SlotRings::kNone;
}

void POOL_Delete(Pool* pool)
{
    if (pool == nullptr)
        return;
    ::operator delete(pool->storage, std::align_val_t(kElementAlignment));
    delete pool;
}

bool POOL_Info(Pool* pool, PoolInfo& info)
{
    if (pool == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(pool->lock);
    info.usedCount = pool->rings.Count(SlotRings::Used);
    info.freeCount = pool->rings.Count(SlotRings::Free);
    info.largestUsedCount = pool->largestUsedCount;
    info.elementCount = pool->rings.SlotCount();
    return true;
}

bool MAIL_PoolCreate()
{
    if (gMailPool.load() != nullptr)
        return true;
    Pool* pool = POOL_Create(kMailBufferCount, kMailBufferSize);
    if (pool == nullptr)
        return false;
    gMailPool.store(pool);
    return true;
}

// The exchange clears the global pointer first, so later calls find no pool. Buffers still held
// elsewhere lose their storage here.
void MAIL_PoolDelete()
{
    POOL_Delete(gMailPool.exchange(nullptr));
}

Pool* MAIL_Pool()
{
    return gMailPool.load();
}

void* MAIL_BufferAlloc()
{
    void* mail = POOL_Get(gMailPool.load());
    if (mail == nullptr)
        AS_CountError(kErrorNoMailBuffer);
    else
        std::memset(mail, 0, kMailBufferSize);
    return mail;
}

void MAIL_BufferFree(void* mail)
{
    Pool* pool = gMailPool.load();
    if (mail == nullptr || pool == nullptr)
        return;
    if (!POOL_Put(pool, mail))
        AS_CountError(kErrorMailNotTaken);
}
