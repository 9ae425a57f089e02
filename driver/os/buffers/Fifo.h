#pragma once
// Bounded FIFO of fixed-size items, the storage of the stack's message
// queues: preallocated slots in a free and a used ring, sends that may wait
// for room and receives that may wait for an item, urgent items first.

#include <cstdint>
#include <string>

struct Fifo;

namespace ciplink {
class HandOffSpin;
}

// Wait values of FIFO_Put and FIFO_Get: 0 does not wait, a positive value
// waits that many milliseconds, -1 (or any value below) waits without limit.
constexpr int32_t kFifoNoWait = 0;
constexpr int32_t kFifoWaitForever = -1;

struct FifoInfo
{
    uint32_t usedCount = 0;
    uint32_t largestUsedCount = 0;
    uint32_t freeCount = 0;
    uint32_t itemSize = 0;
    std::string name;
    // The threads blocked in a send and in a receive, "%p" of their identity
    // (empty when none).
    std::string blockedSender;
    std::string blockedReceiver;
    // The threads inside a send or a receive that waits, spinning or
    // blocked.
    unsigned waitingThreads = 0;
};

// Null when the counts are zero or the storage cannot be allocated; the name
// keeps at most 31 characters.
Fifo* FIFO_Create(const char* name, uint32_t slotCount, uint32_t itemSize);
// Refuses a null item, a zero length, a length above the item size and an
// urgent flag other than 0 or 1.
bool FIFO_Put(Fifo* fifo, const void* item, uint32_t length, int32_t waitMs, int urgent);
// Takes the oldest item into a buffer that holds a whole item; returns the
// stored length, or -1.
int32_t FIFO_Get(Fifo* fifo, void* buffer, uint32_t size, int32_t waitMs);
// Drops every stored item, wakes blocked threads (their calls fail) and frees
// the FIFO once they have left.
void FIFO_Delete(Fifo* fifo);
bool FIFO_Info(Fifo* fifo, FifoInfo& info);
// The number of items stored, read without the lock (a spinning reader's
// glance; 0 for a null FIFO).
uint32_t FIFO_StoredCount(Fifo* fifo);
// A receive that would block spins first on this spin (null: never); the
// spin must outlive the FIFO.
void FIFO_SetHandOffSpin(Fifo* fifo, ciplink::HandOffSpin* spin);
