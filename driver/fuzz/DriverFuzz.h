#pragma once
// Set-up shared by the driver's fuzz targets: traces on (so that every trace
// line a decoder writes is formatted), nothing sent anywhere.

#include "FuzzInput.h"

#include "../os/Trace.h"

#include <cstdint>

inline void DriverFuzzStart()
{
    static const bool started = [] {
        TRACE_SetFlags(0xFFFFFFFFu);
        return true;
    }();
    (void)started;
}
