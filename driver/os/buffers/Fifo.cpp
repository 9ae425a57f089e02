// The FIFO over one lock and two condition variables that stand for the
// free-slot and used-slot semaphores.

#include "Fifo.h"

#include "../FutexCondition.h"
#include "../HandOffSpin.h"
#include "../OsWait.h"
#include "../StaticTls.h"
#include "SlotRings.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

using ciplink::SlotRings;

namespace {

// Moves items through preallocated slots: FIFO_Put copies into the first free slot and shifts it
// to the used ring, FIFO_Get copies out of the first used slot and shifts it back to the free
// ring. The rings change under the FIFO's lock, which each side leaves before waking the other. A
// receive that finds nothing may spin on atomic mirrors of the state before it blocks. Waiting
// threads are counted, and FIFO_Delete holds back the release of the FIFO until that count is
// zero.
constexpr size_t kMaxFifoName = 31;

// Only its address matters: each thread has its own copy, so the address tells running threads
// apart.
KORVO_STATIC_TLS thread_local const char gThreadIdentity = 0;

std::string FormatThread(const void* thread)
{
    if (thread == nullptr)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%p", thread);
    return text;
}

// Any negative wait becomes the endless one; 250 stays 250. Zero does not get here, since FIFO_Put
// and FIFO_Get return at once on kFifoNoWait.
uint32_t WaitToMs(int32_t waitMs)
{
    return waitMs < 0 ? ciplink::kWaitForever : static_cast<uint32_t>(waitMs);
}

} // namespace

struct Fifo
{
    Fifo(const char* fifoName, uint32_t slotCount, uint32_t size)
        : name(std::string(fifoName).substr(0, kMaxFifoName)), rings(slotCount), itemSize(size),
          storage(static_cast<size_t>(slotCount) * size), lengths(slotCount, 0)
    {
    }

    std::string name;
    std::mutex lock;
    ciplink::FutexCondition slotFreed;
    ciplink::FutexCondition itemStored;
    SlotRings rings;
    uint32_t itemSize;
    std::vector<uint8_t> storage;
    std::vector<uint32_t> lengths;
    uint32_t largestUsedCount = 0;
    const void* blockedSender = nullptr;
    const void* blockedReceiver = nullptr;
    unsigned waiters = 0;
    bool closing = false;
    std::condition_variable waitersLeft;
    // Mirrors the used count (and closing), so a spinning receiver need not
    // take the lock.
    std::atomic<uint32_t> storedCount{0};
    std::atomic<bool> closed{false};
    ciplink::HandOffSpin* spin = nullptr;
};

namespace {

// Call with the lock held after each change of the used ring, or a spinning receiver acts on an
// old count.
void NoteStored(Fifo* fifo)
{
    fifo->storedCount.store(fifo->rings.Count(SlotRings::Used), std::memory_order_release);
}

// Spins with the lock released while the receiver counts as a waiter, so the
// FIFO cannot be freed under it.
ciplink::HandOffSpin::Attempt SpinForItem(Fifo* fifo, std::unique_lock<std::mutex>& lock)
{
    ++fifo->waiters;
    lock.unlock();
    const auto attempt = fifo->spin->Spin([fifo] {
        return fifo->storedCount.load(std::memory_order_acquire) > 0 ||
               fifo->closed.load(std::memory_order_acquire);
    });
    lock.lock();
    // No notify here even at zero: FIFO_Get goes on to WaitForItem under the same hold of the
    // lock, which counts the thread again and wakes a waiting FIFO_Delete when it leaves.
    --fifo->waiters;
    return attempt;
}

// Returns on an item, on closing or on timeout without saying which, so the caller checks the
// state again.
void WaitForItem(Fifo* fifo, std::unique_lock<std::mutex>& lock, int32_t waitMs)
{
    fifo->blockedReceiver = &gThreadIdentity;
    ++fifo->waiters;
    ciplink::WaitFor(fifo->itemStored, lock, WaitToMs(waitMs),
                     [fifo] { return fifo->closing || fifo->rings.Count(SlotRings::Used) > 0; });
    fifo->blockedReceiver = nullptr;
    if (--fifo->waiters == 0)
        fifo->waitersLeft.notify_all();
}

} // namespace

Fifo* FIFO_Create(const char* name, uint32_t slotCount, uint32_t itemSize)
{
    if (name == nullptr || slotCount == 0 || itemSize == 0)
        return nullptr;
    try {
        return new Fifo(name, slotCount, itemSize);
    } catch (...) {
        return nullptr;
    }
}

bool FIFO_Put(Fifo* fifo, const void* item, uint32_t length, int32_t waitMs, int urgent)
{
    if (fifo == nullptr || item == nullptr || length == 0 || length > fifo->itemSize ||
        (urgent != 0 && urgent != 1))
        return false;
    std::unique_lock<std::mutex> lock(fifo->lock);
    if (fifo->rings.Count(SlotRings::Free) == 0) {
        if (waitMs == kFifoNoWait)
            return false;
        fifo->blockedSender = &gThreadIdentity;
        ++fifo->waiters;
        ciplink::WaitFor(fifo->slotFreed, lock, WaitToMs(waitMs),
                         [fifo] { return fifo->closing || fifo->rings.Count(SlotRings::Free) > 0; });
        fifo->blockedSender = nullptr;
        if (--fifo->waiters == 0)
            fifo->waitersLeft.notify_all();
        // A timeout leaves no free slot, and a closing FIFO may have free slots only because
        // FIFO_Delete emptied it; both fail the send.
        if (fifo->closing || fifo->rings.Count(SlotRings::Free) == 0)
            return false;
    }
    const uint32_t slot = fifo->rings.First(SlotRings::Free);
    // Slot 2 of 16-byte items starts at byte 32; the product is taken in size_t so that it does
    // not wrap at 32 bits.
    std::memcpy(&fifo->storage[static_cast<size_t>(slot) * fifo->itemSize], item, length);
    fifo->lengths[slot] = length;
    // With A and B stored, an urgent U is received first, then A and B; a second urgent item goes
    // ahead of U.
    if (urgent)
        fifo->rings.MoveToFront(slot, SlotRings::Used);
    else
        fifo->rings.MoveToBack(slot, SlotRings::Used);
    if (fifo->rings.Count(SlotRings::Used) > fifo->largestUsedCount)
        fifo->largestUsedCount = fifo->rings.Count(SlotRings::Used);
    NoteStored(fifo);
    // Woken after the lock is left: a receiver woken under it would only
    // block again on the lock this thread still holds.
    lock.unlock();
    fifo->itemStored.notify_one();
    return true;
}

int32_t FIFO_Get(Fifo* fifo, void* buffer, uint32_t size, int32_t waitMs)
{
    if (fifo == nullptr || buffer == nullptr || size < fifo->itemSize)
        return -1;
    std::unique_lock<std::mutex> lock(fifo->lock);
    if (fifo->rings.Count(SlotRings::Used) == 0) {
        if (waitMs == kFifoNoWait)
            return -1;
        if (fifo->spin != nullptr) {
            // The spin's outcome is only a hint: another receiver may take the item before the
            // lock is back, so WaitForItem tests the rings again.
            const auto attempt = SpinForItem(fifo, lock);
            WaitForItem(fifo, lock, waitMs);
            fifo->spin->Settle(attempt);
        } else {
            WaitForItem(fifo, lock, waitMs);
        }
        if (fifo->closing || fifo->rings.Count(SlotRings::Used) == 0)
            return -1;
    }
    const uint32_t slot = fifo->rings.First(SlotRings::Used);
    const uint32_t length = fifo->lengths[slot];
    std::memcpy(buffer, &fifo->storage[static_cast<size_t>(slot) * fifo->itemSize], length);
    fifo->rings.MoveToBack(slot, SlotRings::Free);
    NoteStored(fifo);
    lock.unlock();
    fifo->slotFreed.notify_one();
    return static_cast<int32_t>(length);
}

void FIFO_Delete(Fifo* fifo)
{
    if (fifo == nullptr)
        return;
    {
        std::unique_lock<std::mutex> lock(fifo->lock);
        // Set before the drain and under the lock, so that woken senders see closing and do not
        // take the emptied slots for room.
        fifo->closing = true;
        fifo->closed.store(true, std::memory_order_release);
        while (fifo->rings.Count(SlotRings::Used) > 0)
            fifo->rings.MoveToBack(fifo->rings.First(SlotRings::Used), SlotRings::Free);
        NoteStored(fifo);
        fifo->slotFreed.notify_all();
        fifo->itemStored.notify_all();
        // The wait releases the lock, which lets the woken threads run out; the last one to leave
        // signals waitersLeft.
        fifo->waitersLeft.wait(lock, [fifo] { return fifo->waiters == 0; });
    }
    delete fifo;
}

bool FIFO_Info(Fifo* fifo, FifoInfo& info)
{
    if (fifo == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(fifo->lock);
    info.usedCount = fifo->rings.Count(SlotRings::Used);
    info.largestUsedCount = fifo->largestUsedCount;
    info.freeCount = fifo->rings.Count(SlotRings::Free);
    info.itemSize = fifo->itemSize;
    info.name = fifo->name;
    info.blockedSender = FormatThread(fifo->blockedSender);
    info.blockedReceiver = FormatThread(fifo->blockedReceiver);
    info.waitingThreads = fifo->waiters;
    return true;
}

// The count may be out of date on return; FIFO_Get decides under the lock.
uint32_t FIFO_StoredCount(Fifo* fifo)
{
    return fifo == nullptr ? 0 : fifo->storedCount.load(std::memory_order_acquire);
}

void FIFO_SetHandOffSpin(Fifo* fifo, ciplink::HandOffSpin* spin)
{
    if (fifo == nullptr)
        return;
    std::lock_guard<std::mutex> guard(fifo->lock);
    fifo->spin = spin;
}
