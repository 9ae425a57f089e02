#pragma once
// The keys and values an installer of the system writes: where the programs,
// the help and the stored data are, and the version of the software.

#include "RegistryFile.h"

#include <QString>

namespace korvo::registry {

// The system key of the installation settings.
inline constexpr char16_t kSystemKey[] = u"SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27";
// The machine-wide switch of the console's trace log.
inline constexpr char16_t kTraceKey[] = u"SOFTWARE\\KORVO-STACK\\1.0\\SYSTEM";

// The installed programs' folder (that of the running program), the help
// folder below it, and the stored-data folder in the user's data folder
// ($XDG_DATA_HOME/korvo, by default ~/.local/share/korvo).
QString installedProgramFolder();
QString defaultStoredDataFolder();

// The store an installer writes: the SYSTEM values under the system key, the
// same below its versioned key (named by LastInstalledVersion) for the 8-bit
// readers, and the trace switch off.
RegistryFile installerDefaults();

} // namespace korvo::registry
