#pragma once
// What differs between the English and the Japanese build of the protocol
// library: its string tables, the configuration manager it calls and the
// text dictionary it fills. Each build links its own definitions
// (KORVO_ProtocolLanguage, KORVO_ProtocolLanguage_JP); the rest of the
// library is compiled once for both.

#include <QString>

// The library's own table, as the framework chains it.
const char* korvoProtocolStringTable(unsigned id);

// The file of the configuration manager whose backup archive the download
// sends: "libKORVO_ConfigManager.so" or "libKORVO_ConfigManager_jp.so".
QString ConfigManagerLibraryFile();

// Fills the framework's text dictionary from the XML folder before the
// protocol description is read; the English build has none.
void LoadTextDictionary();
