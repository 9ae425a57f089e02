/*
 * Gives the Japanese build's answers: 1, and the "_jp" configuration manager.
 */
#include "ConsoleLanguage.h"

int IsJapaneseConsole()
{
    return 1;
}

const char* ConsoleConfigManagerLibrary()
{
    return "KORVO_ConfigManager_jp.dll";
}
