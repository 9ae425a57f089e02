#pragma once
// Small helpers shared by the exports: the fixed failure lines on standard
// output, the identifier ranges and the success and failure endings.

#include "CipProbe.h"

#include <cstdint>

namespace cipprobe {

// Prints one of the library's fixed failure lines.
void printLine(const char* line);

inline bool validConnectionId(uint16_t id)
{
    return id != 0 && id <= CIPPROBE_MAX_CONNECTION_ID;
}

inline bool validLocalSlaveId(uint16_t id)
{
    return id != 0 && id <= CIPPROBE_MAX_LOCAL_SLAVE_ID;
}

inline uint32_t fail(uint32_t* status, uint32_t code)
{
    *status = code;
    return 0;
}

inline uint32_t succeed(uint32_t* status)
{
    *status = CIPPROBE_STATUS_OK;
    return 1;
}

} // namespace cipprobe
