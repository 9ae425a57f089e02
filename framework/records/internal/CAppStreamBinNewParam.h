#pragma once
// Making parameters of a class found once: the loader and the copy both
// make many objects of a few classes, and ask the registry for each class
// only the first time.

#include "CAppParam.h"
#include "CAppRuntimeClass.h"

#include <new>

namespace kel::detail {

// A new object of the class, or null for a null class, one without a
// creator, or no memory.
inline CAppParam* NewParamOfClass(const CAppRuntimeClass* runtimeClass)
{
    if (!runtimeClass || !runtimeClass->m_pfnCreateObject)
        return nullptr;
    try {
        return static_cast<CAppParam*>(static_cast<CAppParam::RootClass*>(runtimeClass->m_pfnCreateObject()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace kel::detail
