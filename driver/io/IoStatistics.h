#pragma once
// The interval statistics of a production or a consumption, measured on
// the millisecond clock while the diagnostics switch them on, and the
// 38-byte statistics block the diagnostics read.

#include <cstdint>

struct IoStatistics
{
    uint32_t lastInterval; // ms
    uint32_t maxInterval;
    uint32_t minInterval;
    uint32_t expected; // microseconds: the interval the data should keep
    uint16_t late;
    uint16_t early;
    uint32_t lastTick; // ms clock of the last event
    bool started;      // lastTick holds an event
};

constexpr uint32_t kIoStatisticsBlockSize = 38;

// Switched on and off by the diagnostics (off at start).
void IO_SetStatisticsOn(bool on);
bool IO_StatisticsOn();

// Starts the statistics with their expected interval.
void IO_StartStatistics(IoStatistics& statistics, uint32_t expectedUs);
// One production or accepted frame at nowMs: the interval since the last
// one is kept; more than 1 ms above the expected interval counts as late,
// more than 1 ms below it as early.
void IO_CountInterval(IoStatistics& statistics, uint32_t nowMs);

// The block: u16 in use, u32 countdown (ms), u32 reload (ms), u32 last
// sequence number, then the statistics (little-endian).
void IO_WriteStatisticsBlock(uint8_t* out38, bool inUse, uint32_t countdownUs, uint32_t reloadUs,
                             uint32_t sequence, const IoStatistics& statistics);
