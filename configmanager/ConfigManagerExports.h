#pragma once
// The functions the configuration manager library exports by name, declared
// once for the library and for the programs that import them.

#if defined(KORVO_CONFIGMANAGER_JP_BUILDING)
#include "KORVO_ConfigManager_jp_export.h"
#define KORVO_CONFIGMANAGER_API KORVO_CONFIGMANAGER_JP_EXPORT
#else
#include "KORVO_ConfigManager_export.h"
#define KORVO_CONFIGMANAGER_API KORVO_CONFIGMANAGER_EXPORT
#endif

extern "C" {

// Stamps today's date as "Modif" in DescCnf.ini of the active configuration;
// 1 when done, 0 when the active configuration cannot be read.
KORVO_CONFIGMANAGER_API int UpdateConfigDLL();

} // extern "C"
