/*
 * Names the _jp configuration manager and loads the framework's dictionary when one exists.
 */
#include "BaseLanguage.h"
#include "CDictionary.h"

QString ConfigManagerLibraryFile()
{
    return QStringLiteral("libKORVO_ConfigManager_jp.so");
}

void LoadTextDictionary()
{
    if (CDictionary::m_pDictionary)
        CDictionary::m_pDictionary->Load();
}
