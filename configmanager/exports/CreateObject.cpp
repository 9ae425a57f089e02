// The export that makes automation objects from the registered factories.

#include "ConfigManagerAutomation.h"

#include "ClassObjectTable.h"

#include <QString>

extern "C" IMultiConfigMgr* ConfigManagerCreateObject(const char16_t* progIdOrClassId)
{
    try {
        if (!progIdOrClassId)
            return nullptr;
        CAppClassFactory* factory = FindClassObject(QString::fromUtf16(progIdOrClassId));
        return factory ? factory->CreateInstance() : nullptr;
    } catch (...) {
        return nullptr;
    }
}
