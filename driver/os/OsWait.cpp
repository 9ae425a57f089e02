// Sleeping, the monotonic clock and the process ID.

#include "OsWait.h"

#include <thread>

#include <unistd.h>

namespace ciplink {

void OsSleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t OsTickCountMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

uint32_t OsProcessId()
{
    return static_cast<uint32_t>(getpid());
}

} // namespace ciplink
