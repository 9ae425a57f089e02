#pragma once
// The API layer's keyed message queues: fixed slots of a size rounded up to
// 16 bytes, each item stored with a 16-bit key, taken oldest first or by key.
// Every queue is found through one global ring, so a stale handle is refused
// instead of being used.

#include <cstdint>
#include <string>

namespace ciplink {

struct MsgQueue;
class HandOffSpin;

// Slot size of an item size: rounded up to a multiple of 16.
uint32_t MsgQueueSlotSize(uint32_t itemSize);

// Both counts positive; null otherwise or when the slots cannot be
// allocated.
MsgQueue* MsgQueueCreate(uint32_t count, uint32_t itemSize);
// Never waits; false for a zero length, a null item, a length above the
// slot size, a full queue or an unknown handle.
bool MsgQueueSend(MsgQueue* queue, uint16_t key, const void* item, uint32_t length);
// Takes the oldest item; waitMs 0 does not wait, any other value waits at
// most that long for an item (kWaitForever without limit). Returns the
// item's length, or 0 (nothing taken: empty, buffer too small, unknown
// handle, queue deleted while waiting).
// With a spin, a receive that would wait spins on it first.
uint32_t MsgQueueReceive(MsgQueue* queue, void* buffer, uint32_t size, uint32_t waitMs,
                         HandOffSpin* spin = nullptr);
// Removes the oldest item with this key; its length or 0 (none, buffer too
// small: the item stays).
uint32_t MsgQueueTakeByKey(MsgQueue* queue, uint16_t key, void* buffer, uint32_t size);
// Copies the oldest item with this key and leaves it stored; length or 0.
uint32_t MsgQueuePeekByKey(MsgQueue* queue, uint16_t key, void* buffer, uint32_t size);
// Stored items, 0 for an unknown queue.
uint32_t MsgQueueCount(MsgQueue* queue);
// "MSGQ[0x%0.8X]" of the queue's address; empty for an unknown queue.
std::string MsgQueueName(MsgQueue* queue);
// Removes the queue from the ring and frees it; a receive waiting on it
// fails.
void MsgQueueDelete(MsgQueue* queue);
void MsgQueueDeleteAll();
// Number of queues in the ring.
uint32_t MsgQueueTotal();

} // namespace ciplink
