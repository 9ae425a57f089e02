// Interval statistics of the I/O data.

#include "IoStatistics.h"

#include "wire/ByteWriter.h"

#include <atomic>

namespace {

// Judges how evenly productions or accepted frames are spaced. Starting clears the record and
// stores the expected interval, counting measures each event against the one before it, and the
// block writer lays the results out for reading. The on/off switch is only stored and returned
// here; counting does not test it, so that choice lies with the caller.
constexpr uint32_t kToleranceMs = 1;
constexpr uint32_t kMicrosecondsPerMs = 1000;

std::atomic<bool> gStatisticsOn{false};

} // namespace

void IO_SetStatisticsOn(bool on)
{
    gStatisticsOn.store(on);
}

bool IO_StatisticsOn()
{
    return gStatisticsOn.load();
}

void IO_StartStatistics(IoStatistics& statistics, uint32_t expectedUs)
{
    statistics = IoStatistics{};
    statistics.expected = expectedUs;
}

// The expected interval is kept in microseconds, the intervals in
// milliseconds: they are compared in milliseconds, rounded.
void IO_CountInterval(IoStatistics& statistics, uint32_t nowMs)
{
    if (!statistics.started) {
        statistics.started = true;
        statistics.lastTick = nowMs;
        return;
    }
    // Unsigned subtraction survives the wrap of the clock: from 0xFFFFFFFE to 3 gives 5.
    const uint32_t interval = nowMs - statistics.lastTick;
    statistics.lastTick = nowMs;
    statistics.lastInterval = interval;
    if (interval > statistics.maxInterval)
        statistics.maxInterval = interval;
    // Zero means no minimum yet, so a measured 0 ms is replaced by the next interval.
    if (statistics.minInterval == 0 || interval < statistics.minInterval)
        statistics.minInterval = interval;
    // 2500 us rounds to 3 ms, so intervals of 2 to 4 ms count as neither late nor early.
    const uint32_t expectedMs = (statistics.expected + kMicrosecondsPerMs / 2) / kMicrosecondsPerMs;
    if (interval > expectedMs + kToleranceMs) {
        if (statistics.late != 0xFFFF)
            ++statistics.late;
    } else if (interval + kToleranceMs < expectedMs) {
        if (statistics.early != 0xFFFF)
            ++statistics.early;
    }
}

void IO_WriteStatisticsBlock(uint8_t* out38, bool inUse, uint32_t countdownUs, uint32_t reloadUs,
                             uint32_t sequence, const IoStatistics& statistics)
{
    korvo::wire::ByteWriter block(out38, kIoStatisticsBlockSize);
    block.u16(inUse ? 1 : 0);
    block.u32(countdownUs / kMicrosecondsPerMs);
    block.u32(reloadUs / kMicrosecondsPerMs);
    block.u32(sequence);
    block.u32(statistics.lastInterval);
    block.u32(statistics.maxInterval);
    block.u32(statistics.minInterval);
    block.u32(statistics.expected);
    block.u16(statistics.late);
    block.u16(statistics.early);
    block.u32(statistics.lastTick);
}
