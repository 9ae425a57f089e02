// Keyed queues over preallocated slots. One global lock guards the ring and
// every queue: each operation holds it for its whole duration, except while
// a receive waits for an item.

#include "MsgQueue.h"

#include "../os/HandOffSpin.h"
#include "../os/OsMonitor.h"
#include "../os/buffers/SlotRings.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ciplink {

namespace {

constexpr uint32_t kSlotGranularity = 16;

} // namespace

struct MsgQueue
{
    MsgQueue(uint32_t count, uint32_t slot)
        : rings(count), slotSize(slot), storage(static_cast<size_t>(count) * slot), lengths(count, 0),
          keys(count, 0)
    {
        char text[32];
        std::snprintf(text, sizeof text, "MSGQ[0x%.8lX]",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
        name = text;
    }

    uint8_t* Slot(uint32_t slot) { return &storage[static_cast<size_t>(slot) * slotSize]; }

    std::string name;
    SlotRings rings;
    uint32_t slotSize;
    std::vector<uint8_t> storage;
    std::vector<uint32_t> lengths;
    std::vector<uint16_t> keys;
    OsCondition itemStored;
    bool deleted = false;
    // Mirrors "an item is stored or the queue is deleted" for a spinning
    // receiver, which reads it without the lock.
    std::atomic<bool> ready{false};
    void NoteReady() { ready.store(deleted || rings.Count(SlotRings::Used) > 0, std::memory_order_release); }
};

namespace {

struct QueueRing
{
    OsMonitor lock;
    std::vector<std::shared_ptr<MsgQueue>> queues;
};

QueueRing*& RingSlot()
{
    static QueueRing* ring = new QueueRing;
    return ring;
}

QueueRing& Ring()
{
    QueueRing*& ring = RingSlot();
    if (ring == nullptr) // a call after the library's teardown
        ring = new QueueRing;
    return *ring;
}

// A ring that still holds queues is kept when the library is unloaded or the
// process ends: threads may still use them. An empty ring goes with the
// library, so loading and unloading the driver leaves nothing behind.
struct RingAtUnload
{
    RingAtUnload() { Ring(); }
    ~RingAtUnload()
    {
        QueueRing*& ring = RingSlot();
        if (ring == nullptr)
            return;
        {
            OsMonitorLock lock(ring->lock);
            if (!ring->queues.empty())
                return;
        }
        delete ring;
        ring = nullptr;
    }
};

const RingAtUnload gRingAtUnload;

std::shared_ptr<MsgQueue> Find(QueueRing& ring, const MsgQueue* queue)
{
    for (const auto& candidate : ring.queues)
        if (candidate.get() == queue)
            return candidate;
    return nullptr;
}

// The oldest used slot with this key, or kNone.
uint32_t FindKey(MsgQueue& queue, uint16_t key)
{
    for (uint32_t slot = queue.rings.First(SlotRings::Used); slot != SlotRings::kNone;
         slot = queue.rings.Next(slot))
        if (queue.keys[slot] == key)
            return slot;
    return SlotRings::kNone;
}

uint32_t CopyOut(MsgQueue& queue, uint32_t slot, void* buffer, uint32_t size, bool remove)
{
    const uint32_t length = queue.lengths[slot];
    if (buffer == nullptr || size < length)
        return 0;
    std::memcpy(buffer, queue.Slot(slot), length);
    if (remove) {
        queue.rings.MoveToBack(slot, SlotRings::Free);
        queue.NoteReady();
    }
    return length;
}

} // namespace

uint32_t MsgQueueSlotSize(uint32_t itemSize)
{
    return (itemSize + kSlotGranularity - 1) / kSlotGranularity * kSlotGranularity;
}

MsgQueue* MsgQueueCreate(uint32_t count, uint32_t itemSize)
{
    if (count == 0 || itemSize == 0)
        return nullptr;
    std::shared_ptr<MsgQueue> queue;
    try {
        queue = std::make_shared<MsgQueue>(count, MsgQueueSlotSize(itemSize));
        QueueRing& ring = Ring();
        OsMonitorLock lock(ring.lock);
        ring.queues.push_back(queue);
    } catch (...) {
        return nullptr;
    }
    return queue.get();
}

bool MsgQueueSend(MsgQueue* queue, uint16_t key, const void* item, uint32_t length)
{
    std::shared_ptr<MsgQueue> found;
    {
        QueueRing& ring = Ring();
        OsMonitorLock lock(ring.lock);
        found = Find(ring, queue);
        if (!found || length == 0 || item == nullptr || length > found->slotSize)
            return false;
        const uint32_t slot = found->rings.First(SlotRings::Free);
        if (slot == SlotRings::kNone)
            return false;
        std::memcpy(found->Slot(slot), item, length);
        found->lengths[slot] = length;
        found->keys[slot] = key;
        found->rings.MoveToBack(slot, SlotRings::Used);
        found->NoteReady();
    }
    // Outside the lock (the reference keeps the queue): a woken receiver
    // does not block again on the lock this thread would still hold.
    found->itemStored.NotifyAll();
    return true;
}

namespace {

uint32_t ReceiveWaiting(MsgQueue* queue, void* buffer, uint32_t size, uint32_t waitMs)
{
    QueueRing& ring = Ring();
    OsMonitorLock lock(ring.lock);
    const std::shared_ptr<MsgQueue> found = Find(ring, queue);
    if (!found)
        return 0;
    if (found->rings.Count(SlotRings::Used) == 0 && waitMs != 0)
        found->itemStored.WaitFor(
            lock, waitMs, [&found] { return found->deleted || found->rings.Count(SlotRings::Used) > 0; });
    if (found->deleted || found->rings.Count(SlotRings::Used) == 0)
        return 0;
    return CopyOut(*found, found->rings.First(SlotRings::Used), buffer, size, true);
}

} // namespace

uint32_t MsgQueueReceive(MsgQueue* queue, void* buffer, uint32_t size, uint32_t waitMs, HandOffSpin* spin)
{
    if (spin == nullptr || waitMs == 0)
        return ReceiveWaiting(queue, buffer, size, waitMs);
    std::shared_ptr<MsgQueue> found;
    {
        QueueRing& ring = Ring();
        OsMonitorLock lock(ring.lock);
        found = Find(ring, queue);
    }
    if (!found)
        return 0;
    // The reference keeps the queue while the spin reads it without the lock.
    const auto attempt = spin->Spin([&found] { return found->ready.load(std::memory_order_acquire); });
    const uint32_t length = ReceiveWaiting(queue, buffer, size, waitMs);
    spin->Settle(attempt);
    return length;
}

namespace {

uint32_t CopyByKey(MsgQueue* queue, uint16_t key, void* buffer, uint32_t size, bool remove)
{
    QueueRing& ring = Ring();
    OsMonitorLock lock(ring.lock);
    const std::shared_ptr<MsgQueue> found = Find(ring, queue);
    if (!found)
        return 0;
    const uint32_t slot = FindKey(*found, key);
    return slot == SlotRings::kNone ? 0 : CopyOut(*found, slot, buffer, size, remove);
}

} // namespace

uint32_t MsgQueueTakeByKey(MsgQueue* queue, uint16_t key, void* buffer, uint32_t size)
{
    return CopyByKey(queue, key, buffer, size, true);
}

uint32_t MsgQueuePeekByKey(MsgQueue* queue, uint16_t key, void* buffer, uint32_t size)
{
    return CopyByKey(queue, key, buffer, size, false);
}

uint32_t MsgQueueCount(MsgQueue* queue)
{
    QueueRing& ring = Ring();
    OsMonitorLock lock(ring.lock);
    const std::shared_ptr<MsgQueue> found = Find(ring, queue);
    return found ? found->rings.Count(SlotRings::Used) : 0;
}

std::string MsgQueueName(MsgQueue* queue)
{
    QueueRing& ring = Ring();
    OsMonitorLock lock(ring.lock);
    const std::shared_ptr<MsgQueue> found = Find(ring, queue);
    return found ? found->name : std::string();
}

void MsgQueueDelete(MsgQueue* queue)
{
    std::shared_ptr<MsgQueue> found;
    {
        QueueRing& ring = Ring();
        OsMonitorLock lock(ring.lock);
        found = Find(ring, queue);
        if (!found)
            return;
        ring.queues.erase(std::find(ring.queues.begin(), ring.queues.end(), found));
        found->deleted = true;
        found->NoteReady();
        found->itemStored.NotifyAll();
    }
    // The storage goes with the last reference, which a waiting receive may
    // still hold for a moment.
}

void MsgQueueDeleteAll()
{
    for (;;) {
        MsgQueue* queue = nullptr;
        {
            QueueRing& ring = Ring();
            OsMonitorLock lock(ring.lock);
            if (ring.queues.empty())
                return;
            queue = ring.queues.front().get();
        }
        MsgQueueDelete(queue);
    }
}

uint32_t MsgQueueTotal()
{
    QueueRing& ring = Ring();
    OsMonitorLock lock(ring.lock);
    return static_cast<uint32_t>(ring.queues.size());
}

} // namespace ciplink
