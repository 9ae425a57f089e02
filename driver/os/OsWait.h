#pragma once
// What every synchronisation object of the driver shares: waits bounded by
// a time-out in milliseconds and their results; plus sleeping, the monotonic
// clock and the process ID. Only this layer touches threads and clocks.

#include <cstdint>

namespace ciplink {

// Wait value that waits without a limit (only for waits whose end is
// guaranteed by another path, such as a queue being closed).
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

enum class WaitResult { Obtained, TimedOut, Failed };

// Base of every object a thread can wait on.
class OsWaitable
{
public:
    virtual ~OsWaitable() = default;
    virtual WaitResult Wait(uint32_t timeoutMs) = 0;
};

void OsSleepMs(uint32_t milliseconds);
// Milliseconds of a monotonic clock (wraps after about 49 days).
uint32_t OsTickCountMs();
uint32_t OsProcessId();

} // namespace ciplink
