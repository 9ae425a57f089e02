#pragma once
// What differs between the English and the Japanese build of the console:
// the Japanese console (KORVO_Console_JP, over KORVO_Kel_JP) binds the
// Japanese protocol library that the description names in "dll_name_jp" and
// calls the Japanese configuration manager. Each build links its own
// definition; the rest of the console is compiled once for both.

// 1 in the Japanese build, else 0.
int IsJapaneseConsole();

// The configuration manager the console calls, by its description name:
// "KORVO_ConfigManager.dll" or "KORVO_ConfigManager_jp.dll".
const char* ConsoleConfigManagerLibrary();
