/*
 * Gives the English build's answers: no Japanese, and the unsuffixed configuration manager.
 */
#include "ConsoleLanguage.h"

int IsJapaneseConsole()
{
    return 0;
}

const char* ConsoleConfigManagerLibrary()
{
    return "KORVO_ConfigManager.dll";
}
