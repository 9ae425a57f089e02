#pragma once
// The functions the configuration manager library exports by name, declared
// once for the library and for the programs that import them (the console,
// the protocol library's download).

#if defined(KORVO_CONFIGMANAGER_JP_BUILDING)
#include "KORVO_ConfigManager_jp_export.h"
#define KORVO_CONFIGMANAGER_API KORVO_CONFIGMANAGER_JP_EXPORT
#else
#include "KORVO_ConfigManager_export.h"
#define KORVO_CONFIGMANAGER_API KORVO_CONFIGMANAGER_EXPORT
#endif

extern "C" {

// Stamps today's date as "Modif" in DescCnf.ini of the active configuration;
// 1 when done, 0 when the active configuration cannot be read or its
// description file cannot be written.
KORVO_CONFIGMANAGER_API int UpdateConfigDLL();

// Shows the configuration manager's dialog modally (developer: 1 when the
// console runs with "/DEV"; kept, not used): 1 when the dialog changed
// something (the active configuration, ConfigPath, is then the one chosen),
// 0 when it was left without a change or no application is running.
KORVO_CONFIGMANAGER_API int DisplaySelectDlgBoxDLL(int developer);

// Writes the backup archive of the configuration configName (a folder below
// the configuration root) into archivePath: 1 with *error 0 when written;
// 0 with *error 10078 when the path (260 characters or more, or the
// long-path form "\\?\") or a name is refused, 0 with *error 10057 when a
// file cannot be read or the archive cannot be made. Shows its own messages;
// a failed backup leaves no archive and an existing one as it was.
KORVO_CONFIGMANAGER_API int BackupConfigChoice(const char16_t* archivePath, const char16_t* configName,
                                               int* error);

// Runs the dialog that creates a configuration: 1 with its name in nameOut
// (room for at least 129 units), 0 when the user cancelled.
KORVO_CONFIGMANAGER_API int NewConfig(char16_t* nameOut);

// Runs the properties dialog of the configuration name: 1 with *error 0
// when the user confirmed, 0 with *error 10059 otherwise.
KORVO_CONFIGMANAGER_API int ConfigurationProperties(const char16_t* name, int* error);

} // extern "C"
