// The reset of the scanner module after a download: one Identity Reset
// (type 0, the device's own power cycle) sent through the diagnostics
// client over the driver the loading process runs.

#include "KorvoRebooter.h"

#include "CipProbe.h"

#include <cstdio>

namespace {

// A text given with its length must be there when its length says so.
bool textPresent(const char* text, uint32_t length)
{
    return length == 0 || text != nullptr;
}

} // namespace

extern "C" KORVO_REBOOTER_EXPORT int32_t RebootTarget(uint32_t moduleIp, const char* ftpDirectory,
                                                      uint32_t ftpDirectoryLength, const char* fileName,
                                                      uint32_t fileNameLength)
{
    if (moduleIp == 0 || !textPresent(ftpDirectory, ftpDirectoryLength) ||
        !textPresent(fileName, fileNameLength) || fileNameLength == 0) {
        std::printf("RebootTarget: bad parameter\n");
        return 0;
    }
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    if (CipProbe_Reset(moduleIp, &cipStatus, &status) != 1) {
        std::printf("RebootTarget: the reset failed, status = %u, CIP status = 0x%02X\n", status,
                    static_cast<unsigned>(cipStatus));
        return 0;
    }
    return 1;
}

static_assert(sizeof(PFN_RebootTarget) == sizeof(&RebootTarget));
