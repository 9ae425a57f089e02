#pragma once
// The application task's bookkeeping: the device slots that hold the
// parameters of the API's connections, and the cache of 128 stack devices
// (numbers 129..256) that requests are routed through, reused per peer and
// connection kind and evicted least recently used.

#include "CipLinkTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

constexpr uint16_t kSlotFirst = 2;
constexpr uint16_t kSlotLast = 128;
constexpr uint16_t kCacheEntries = 128;
constexpr uint16_t kCacheDeviceBase = 128;
constexpr uint16_t kMaxPendingRequests = 16;
constexpr uint16_t kStackTransactionLast = 32000;
constexpr uint32_t kCacheReportMinimum = 1794;
constexpr uint32_t kCacheReportSize = 1780;

// Connection parameters kept for one API connection, with their own copy
// of the path record {u16 byte count; bytes}.
class AppDeviceSlots
{
public:
    // The first free slot 2..128 takes a copy; false when none is free.
    bool Alloc(const CipLinkConnectionParams& parameters, uint16_t& slot);
    // A copy of the slot's parameters whose path points into pathRecord.
    bool Get(uint16_t slot, CipLinkConnectionParams& parameters, std::vector<uint8_t>& pathRecord) const;
    bool Free(uint16_t slot);
    bool InUse(uint16_t slot) const;
    // Releases the first slot in use (a new start after an old one).
    void ReleaseFirstInUse();
    void Clear();

private:
    struct Slot
    {
        bool inUse = false;
        CipLinkConnectionParams parameters{};
        std::vector<uint8_t> pathRecord;
    };
    Slot m_slots[kSlotLast + 1];
};

struct AppCacheEntry
{
    uint32_t ipAddress; // host order; 0 = free
    uint16_t connectionType;
    uint32_t pending;
    uint16_t apiTransaction;
    uint16_t stackTransaction;
    uint32_t stamp;
    uint16_t deviceNumber;
};

// Where a request goes: the entry and its device, and the numbers written
// into the request.
struct AppRouting
{
    uint16_t entry;
    uint16_t deviceNumber;
    uint16_t explicitType; // 0 unconnected, 1 class 3
    uint16_t stackTransaction;
};

class AppDeviceCache
{
public:
    // Configures stack device (number, IP, device slot 0 or 2..128).
    std::function<bool(uint16_t deviceNumber, uint32_t ipAddress, uint16_t slot)> configureDevice;
    std::function<bool(uint16_t deviceNumber)> removeDevice;

    // Steps of a new request up to the stamp: 0 and the routing, or the
    // failure status (52, 66).
    uint32_t Route(uint32_t ipAddress, uint16_t slot, uint16_t apiTransaction, AppRouting& routing);
    // The request went to the stack.
    void MarkPending(uint16_t entry);
    // A reply of the stack: the API transaction of its request; false when
    // no pending entry has it.
    bool Complete(uint16_t deviceNumber, uint16_t stackTransaction, uint16_t& apiTransaction);
    // The entry bound to the slot is cleared and its device removed.
    bool ClearSlot(uint16_t slot, bool& removed);
    // The entry holding this API transaction while pending; 0 when none.
    uint16_t FindPendingByApiTransaction(uint16_t apiTransaction) const;
    bool Report(uint8_t* buffer, uint32_t capacity, uint32_t& length) const;
    void Clear();

    const AppCacheEntry& Entry(uint16_t entry) const { return m_entries[entry]; }
    uint16_t UsedCount() const { return m_usedCount; }
    uint16_t PendingCount() const { return m_pendingCount; }
    uint32_t UseClock() const { return m_clock; }
    void SetUseClock(uint32_t clock) { m_clock = clock; }
    uint16_t NextStackTransaction();

private:
    AppCacheEntry m_entries[kCacheEntries + 1]{};
    uint16_t m_usedCount = 0;
    uint16_t m_pendingCount = 0;
    uint32_t m_clock = 0;
    uint16_t m_stackTransaction = 0;
};
