#pragma once
// The reboot module's one export, declared once for the module and for the
// protocol library that loads it after a download: the scanner module at
// the address is reset through its CIP Identity object, so that it starts
// again on the configuration file just sent to it by FTP.
//
// The driver must have been started by the loading process (the module
// uses the process's running CipLink through the diagnostics client). The
// FTP directory and the file name say where the new configuration lies on
// the module; the texts are 8-bit, their lengths in bytes, and neither
// needs a terminating zero. The answer is 1 when the module accepted the
// reset, else 0.

#include <stdint.h>

#include "KORVO_Rebooter_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* moduleIp: host byte order (first octet in the most significant byte). */
KORVO_REBOOTER_EXPORT int32_t RebootTarget(uint32_t moduleIp, const char* ftpDirectory,
                                           uint32_t ftpDirectoryLength, const char* fileName,
                                           uint32_t fileNameLength);

#ifdef __cplusplus
}
#endif

/* The export's type, for the loader. */
typedef int32_t (*PFN_RebootTarget)(uint32_t, const char*, uint32_t, const char*, uint32_t);
