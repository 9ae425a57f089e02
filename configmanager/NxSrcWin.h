#pragma once
// The parameter access module: every program reads its installation settings
// by parameter id (program, help and stored-data folders, language, versions,
// splash switch, active configuration) from the registry's system key and from
// configpath.ini in the stored-data folder's Config folder.
//
// Each operation exists for UTF-16 buffers (char16_t: the console, the
// configuration manager, the protocol library) and for 8-bit buffers in the
// ANSI code page (char: the item browser, which reads below the versioned
// system key and has French error texts). Every operation returns 1 on success
// and 0 on failure, with the reason in errorText when one is given. Value
// buffers hold NxSrcWinValueUnits units, error buffers NxSrcWinErrorUnits.
//
// On this system folder values (ids 2, 3, 4, 5) are file-system paths with
// '/' and keep their case; the other values are upper-cased as they always were.

#include <QString>

inline constexpr int NxSrcWinValueUnits = 512;
inline constexpr int NxSrcWinErrorUnits = 256;
inline constexpr int NxSrcWinParamCount = 17;

inline constexpr int NxSrcWinLanguageFrench = 0;
inline constexpr int NxSrcWinLanguageEnglish = 4;

template <typename Char> int NxSrcWin_GetParam(int id, Char* value, Char* errorText);
template <typename Char> int NxSrcWin_GetParamInt(int id, int* result, Char* errorText);
template <typename Char> int NxSrcWin_SetParam(int id, const Char* value, Char* errorText);
template <typename Char>
int NxSrcWin_WriteIniParam(const Char* valueName, const Char* value, Char* errorText);
template <typename Char> int NxSrcWin_OpenHelpFile(const Char* fileName, Char* errorText);

// Sets the module's language value from id 6 ("FRA" French, else English);
// the value stays as it is when id 6 cannot be read.
template <typename Char = char16_t> void NxSrcWin_InitLanguage();
template <typename Char = char16_t> int NxSrcWin_Language();

// Inner steps, callable for their own sake.
template <typename Char> int NxSrcWin_ReadIniParam(int id, Char* value, Char* errorText);
template <typename Char> int NxSrcWin_ReadRegParam(int id, Char* value, Char* errorText);
// 0 with the value, 7 when the key cannot be opened, 6 when the value cannot
// be read (a text of 250 bytes or more included).
template <typename Char> int NxSrcWin_RegQueryValue(const Char* keyText, const Char* valueName, Char* value);
template <typename Char> void NxSrcWin_BuildRootKey(Char* keyText);
template <typename Char> void NxSrcWin_ErrorText(int code, const Char* name, Char* errorText);

// The stored-data folder's configuration folder, spelt "Config"; an existing
// folder of that name in another case is used when there is no "Config".
QString NxSrcWin_ConfigFolder(const QString& storedDataDirectory);
// A folder below parent: name as given, or an existing one spelt otherwise.
QString NxSrcWin_ChildFolder(const QString& parent, const QString& name);
