/*
 * Supplies a fixed configuration manager name and an empty dictionary load.
 */
#include "BaseLanguage.h"

QString ConfigManagerLibraryFile()
{
    return QStringLiteral("libKORVO_ConfigManager.so");
}

void LoadTextDictionary() {}
