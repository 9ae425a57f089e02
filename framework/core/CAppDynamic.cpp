#include "CAppDynamic.h"

int CAppDynamic::IsDerivedFrom(const CAppRuntimeClass* runtimeClass, const CAppRuntimeClass* base)
{
    if (!runtimeClass || !base)
        return 0;
    return runtimeClass->IsDerivedFrom(base) ? 1 : 0;
}

QString CAppDynamic::GetClassByAlias(const QString& alias, const QString& prefix)
{
    // No alias is registered yet, so every alias stands for itself.
    (void)prefix;
    return alias.toUpper();
}

void* CAppDynamic::_GetRegisterClass(const QString& className, const CAppRuntimeClass* base)
{
    // No class is registered yet, so no name can be created.
    (void)className;
    (void)base;
    return nullptr;
}
