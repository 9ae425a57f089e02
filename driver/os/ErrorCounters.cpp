// Saturating byte counters bumped with compare-and-swap, so that several
// threads may count at once without losing or overflowing a count.

#include "ErrorCounters.h"

#include "wire/ByteOrder.h"

#include <atomic>

namespace {

// Keeps one process-wide array of byte counters that stop at 255. Counting, reading and resetting
// use relaxed atomics, so each counter is consistent by itself but implies no order with other
// memory.
constexpr uint8_t kCounterLimit = 255;
constexpr uint16_t kReportVersion = 2;

std::atomic<uint8_t> gabyErrorCounters[kErrorCounterCount];

} // namespace

void AS_CountError(uint32_t index)
{
    if (index >= kErrorCounterCount)
        index = 0;
    std::atomic<uint8_t>& counter = gabyErrorCounters[index];
    uint8_t value = counter.load(std::memory_order_relaxed);
    // A failed exchange reloads value, so the limit is tested again before each try and 255 never
    // wraps to 0.
    while (value != kCounterLimit && !counter.compare_exchange_weak(value, static_cast<uint8_t>(value + 1),
                                                                    std::memory_order_relaxed)) {
    }
}

// An index out of range reads as 0, not as counter 0, where AS_CountError would have counted it.
uint8_t AS_GetErrorCounter(uint32_t index)
{
    return index < kErrorCounterCount ? gabyErrorCounters[index].load(std::memory_order_relaxed) : 0;
}

bool AS_GetErrorCounters(uint8_t* buffer, uint32_t capacity, uint32_t* length)
{
    if (buffer == nullptr || length == nullptr || capacity < kErrorCounterReportSize)
        return false;
    korvo::wire::StoreU16Le(buffer, kReportVersion);
    korvo::wire::StoreU16Le(buffer + 2, static_cast<uint16_t>(kErrorCounterCount - 1));
    // Counter 343 lands at byte 347. Counters are loaded one by one, so counts made meanwhile may
    // show in part.
    for (uint32_t index = 0; index < kErrorCounterCount; ++index)
        buffer[4 + index] = gabyErrorCounters[index].load(std::memory_order_relaxed);
    *length = kErrorCounterReportSize;
    return true;
}

void AS_ResetErrorCounters()
{
    for (auto& counter : gabyErrorCounters)
        counter.store(0, std::memory_order_relaxed);
}

void AS_SetCipStatus(CipStatusPair* status, uint16_t generalStatus, uint16_t additionalStatus)
{
    if (status == nullptr)
        return;
    *status = CipStatusPair{};
    status->wGeneralStatus = generalStatus;
    status->wAdditionalStatus = additionalStatus;
}
