#pragma once
// The stack's table of saturating error counters: every module bumps one
// when something unexpected happens; the module diagnostic object reads them.

#include <cstdint>

constexpr uint32_t kErrorCounterCount = 372;
// Bytes AS_GetErrorCounters writes: u16 2, u16 371, then one byte a counter.
constexpr uint32_t kErrorCounterReportSize = 4 + kErrorCounterCount;

// Indices named by the stack's modules.
constexpr uint32_t kErrorFreeNullPointer = 24;
constexpr uint32_t kErrorNoMailBuffer = 338;
// A mail given back that is not a taken mail buffer (freed twice, or foreign).
constexpr uint32_t kErrorMailNotTaken = 343;
constexpr uint32_t kErrorQueueFull = 340;
constexpr uint32_t kErrorTraceSend = 341;
constexpr uint32_t kErrorTraceShortSend = 342;

// Adds one unless the counter reads 255; an index of 372 or more counts into
// counter 0. Safe from any thread.
void AS_CountError(uint32_t index);
uint8_t AS_GetErrorCounter(uint32_t index);
// Writes the report into a buffer of at least kErrorCounterReportSize bytes;
// false (nothing written) for a smaller one.
bool AS_GetErrorCounters(uint8_t* buffer, uint32_t capacity, uint32_t* length);
void AS_ResetErrorCounters();

// A CIP status pair as the stack's layers hand it back.
struct CipStatusPair
{
    uint16_t wGeneralStatus;
    uint16_t wAdditionalStatus;
};

void AS_SetCipStatus(CipStatusPair* status, uint16_t generalStatus, uint16_t additionalStatus);
