// Device slots and the explicit-message device cache of the application
// task.

#include "AppDeviceCache.h"

#include "CipLinkTypes.h"

#include "wire/ByteOrder.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

} // namespace

// Holds two tables: slots with copies of connection parameters, and cache entries that tie a peer
// address and slot to a stack device. A request goes through Route, which picks or sets up an
// entry, then MarkPending once it is sent, and Complete when the reply brings back its stack
// transaction. Route neither reuses nor evicts an entry with a pending request. Cache index 0
// stands for no entry, and m_usedCount and m_pendingCount have to follow each change of the
// entries.
bool AppDeviceSlots::Alloc(const CipLinkConnectionParams& parameters, uint16_t& slot)
{
    for (uint16_t index = kSlotFirst; index <= kSlotLast; ++index) {
        Slot& entry = m_slots[index];
        if (entry.inUse)
            continue;
        entry.inUse = true;
        entry.parameters = parameters;
        entry.parameters.dwReserved = 0;
        // Two bytes are set aside for the count, which is filled in once the path is copied;
        // without a path the record stays {0, 0}. A path of 6 bytes gives a record of 8.
        entry.pathRecord.assign(2, 0);
        if (parameters.lpConnectionPath != nullptr) {
            const uint16_t count = korvo::wire::LoadU16Le(parameters.lpConnectionPath);
            entry.pathRecord.insert(entry.pathRecord.end(), parameters.lpConnectionPath + 2,
                                    parameters.lpConnectionPath + 2 + count);
            korvo::wire::StoreU16Le(entry.pathRecord.data(), count);
        }
        entry.parameters.lpConnectionPath = nullptr;
        slot = index;
        return true;
    }
    return false;
}

// The returned lpConnectionPath points into the caller's pathRecord, so it holds only while that
// vector lives and is not resized.
bool AppDeviceSlots::Get(uint16_t slot, CipLinkConnectionParams& parameters,
                         std::vector<uint8_t>& pathRecord) const
{
    if (!InUse(slot))
        return false;
    parameters = m_slots[slot].parameters;
    pathRecord = m_slots[slot].pathRecord;
    parameters.lpConnectionPath = pathRecord.data();
    return true;
}

bool AppDeviceSlots::Free(uint16_t slot)
{
    if (!InUse(slot))
        return false;
    m_slots[slot] = Slot{};
    return true;
}

bool AppDeviceSlots::InUse(uint16_t slot) const
{
    return slot >= kSlotFirst && slot <= kSlotLast && m_slots[slot].inUse;
}

void AppDeviceSlots::ReleaseFirstInUse()
{
    for (uint16_t index = kSlotFirst; index <= kSlotLast; ++index)
        if (m_slots[index].inUse) {
            m_slots[index] = Slot{};
            return;
        }
}

void AppDeviceSlots::Clear()
{
    for (Slot& slot : m_slots)
        slot = Slot{};
}

// Runs from 1 to 32000 and then starts again at 1, so 0 is never issued.
uint16_t AppDeviceCache::NextStackTransaction()
{
    m_stackTransaction =
        m_stackTransaction >= kStackTransactionLast ? 1 : static_cast<uint16_t>(m_stackTransaction + 1);
    return m_stackTransaction;
}

// Looks for an idle entry with the same address and slot; failing that it takes a free entry or,
// with all 128 used, the idle one with the oldest stamp. A peer whose entry still waits for a
// reply gets another entry and device. The request does not count as pending until MarkPending.
uint32_t AppDeviceCache::Route(uint32_t ipAddress, uint16_t slot, uint16_t apiTransaction,
                               AppRouting& routing)
{
    if (m_pendingCount >= kMaxPendingRequests)
        return CIPLINK_STATUS_NO_RESOURCE;
    ++m_clock;
    const bool full = m_usedCount >= kCacheEntries;
    uint16_t hit = 0;
    uint16_t candidate = 0;
    uint16_t freeEntry = 0;
    for (uint16_t index = 1; index <= kCacheEntries && hit == 0; ++index) {
        const AppCacheEntry& entry = m_entries[index];
        if (full) {
            // The signed difference orders stamps across a wrap of the clock: 0xFFFFFFFE against 3
            // gives -5 and so counts as older.
            if (entry.pending == 0 &&
                (candidate == 0 || static_cast<int32_t>(entry.stamp - m_entries[candidate].stamp) < 0))
                candidate = index;
        } else if (freeEntry == 0 && entry.ipAddress == 0) {
            freeEntry = index;
        }
        if (entry.ipAddress == ipAddress && entry.ipAddress != 0 && entry.connectionType == slot &&
            entry.pending == 0)
            hit = index;
    }
    uint16_t chosen = hit;
    if (chosen == 0) {
        if (full) {
            // At most 15 requests are pending at this point, so 128 used entries must include idle
            // ones; finding no candidate means counts and entries disagree.
            if (candidate == 0) {
                TRACE_Error(" BUG in research oldest device");
                return CIPLINK_STATUS_SYSTEM_FAILURE;
            }
            // The old device has to be gone before its number is configured anew; if removal
            // fails, the entry stays as it was. m_usedCount does not change, since one entry
            // replaces another.
            if (!removeDevice || !removeDevice(static_cast<uint16_t>(candidate + kCacheDeviceBase))) {
                TRACE_Error("EIP_RemoveDevice ERROR  %d", candidate + kCacheDeviceBase);
                return CIPLINK_STATUS_SYSTEM_FAILURE;
            }
            m_entries[candidate].ipAddress = 0;
            chosen = candidate;
        } else {
            if (freeEntry == 0) {
                TRACE_Error(" BUG in research Free device");
                return CIPLINK_STATUS_SYSTEM_FAILURE;
            }
            chosen = freeEntry;
            ++m_usedCount;
        }
        AppCacheEntry& entry = m_entries[chosen];
        entry = {};
        entry.ipAddress = ipAddress;
        entry.connectionType = slot;
        entry.deviceNumber = static_cast<uint16_t>(chosen + kCacheDeviceBase);
        if (!configureDevice || !configureDevice(entry.deviceNumber, ipAddress, slot)) {
            char text[16];
            TRACE_IpText(ipAddress, text, sizeof text);
            TRACE_Error("SCN_SetDeviceConfiguration FAILED @IP %s, Device %d", text, entry.deviceNumber);
            // The entry keeps no device: free it again.
            entry = {};
            // Right for both ways in: a free entry was counted just above, and an evicted one has
            // lost its old device, so 128 drops to 127.
            --m_usedCount;
            return CIPLINK_STATUS_SYSTEM_FAILURE;
        }
    }
    AppCacheEntry& entry = m_entries[chosen];
    entry.stamp = m_clock;
    entry.apiTransaction = apiTransaction;
    entry.stackTransaction = NextStackTransaction();
    routing = {chosen, entry.deviceNumber, static_cast<uint16_t>(entry.connectionType != 0 ? 1 : 0),
               entry.stackTransaction};
    return 0;
}

void AppDeviceCache::MarkPending(uint16_t entry)
{
    if (entry == 0 || entry > kCacheEntries || m_entries[entry].pending != 0)
        return;
    m_entries[entry].pending = 1;
    ++m_pendingCount;
    TRACE_Detail("gwCptEMPending ++ = %d", m_pendingCount);
}

// Both numbers must match: a reused entry keeps its device number but gets a new stack
// transaction, which keeps a late reply from being taken for the current one.
bool AppDeviceCache::Complete(uint16_t deviceNumber, uint16_t stackTransaction, uint16_t& apiTransaction)
{
    for (uint16_t index = 1; index <= kCacheEntries; ++index) {
        AppCacheEntry& entry = m_entries[index];
        if (entry.pending != 0 && entry.stackTransaction == stackTransaction &&
            entry.deviceNumber == deviceNumber) {
            entry.pending = 0;
            if (m_pendingCount > 0)
                --m_pendingCount;
            apiTransaction = entry.apiTransaction;
            return true;
        }
    }
    return false;
}

// The return value tells whether an entry was found, and removed whether its device went too; the
// entry is cleared even when the removal fails.
bool AppDeviceCache::ClearSlot(uint16_t slot, bool& removed)
{
    removed = false;
    for (uint16_t index = 1; index <= kCacheEntries; ++index) {
        AppCacheEntry& entry = m_entries[index];
        if (entry.ipAddress == 0 || entry.connectionType != slot)
            continue;
        if (entry.pending != 0 && m_pendingCount > 0)
            --m_pendingCount;
        const uint16_t deviceNumber = entry.deviceNumber;
        entry = {};
        if (m_usedCount > 0)
            --m_usedCount;
        removed = removeDevice && removeDevice(deviceNumber);
        if (!removed)
            TRACE_Error("EM_ClearConnection, EIP_RemoveDevice ERROR  %d", deviceNumber);
        return true;
    }
    return false;
}

uint16_t AppDeviceCache::FindPendingByApiTransaction(uint16_t apiTransaction) const
{
    for (uint16_t index = 1; index <= kCacheEntries; ++index)
        if (m_entries[index].pending != 0 && m_entries[index].apiTransaction == apiTransaction)
            return index;
    return 0;
}

bool AppDeviceCache::Report(uint8_t* buffer, uint32_t capacity, uint32_t& length) const
{
    if (buffer == nullptr || capacity < kCacheReportMinimum)
        return false;
    korvo::wire::StoreU16Le(buffer, 127);
    uint8_t* at = buffer + 2;
    // Each record takes 14 bytes, so with the leading count the report is 2 + 127 * 14 = 1780
    // bytes long.
    for (uint16_t index = 1; index <= 127; ++index, at += 14) {
        const AppCacheEntry& entry = m_entries[index];
        korvo::wire::StoreU32Le(at, entry.ipAddress);
        korvo::wire::StoreU16Le(at + 4, entry.connectionType);
        korvo::wire::StoreU16Le(at + 6, static_cast<uint16_t>(entry.pending));
        korvo::wire::StoreU16Le(at + 8, entry.apiTransaction);
        korvo::wire::StoreU32Le(at + 10, entry.stamp);
    }
    length = kCacheReportSize;
    return true;
}

// Forgets the entries without calling removeDevice, so devices already configured are left to the
// caller.
void AppDeviceCache::Clear()
{
    std::memset(m_entries, 0, sizeof m_entries);
    m_usedCount = 0;
    m_pendingCount = 0;
    m_clock = 0;
    m_stackTransaction = 0;
}
