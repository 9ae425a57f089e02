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

// Shows the configuration manager's dialog modally (developer: 1 when the
// console runs with "/DEV"): 1 when the user chose or made a configuration,
// which is then the active one (ConfigPath); 0 when the dialog was left.
KORVO_CONFIGMANAGER_API int DisplaySelectDlgBoxDLL(int developer);

} // extern "C"
