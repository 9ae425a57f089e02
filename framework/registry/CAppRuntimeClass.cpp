/*
 * Tests derivation by following base records upward from a class's own, matched by address, and
 * holds the single top record, size 0 and without a factory, where chains end.
 */
#include "CAppRuntimeClass.h"

bool CAppRuntimeClass::IsDerivedFrom(const CAppRuntimeClass* base) const
{
    if (!base)
        return false;
    // A derived class is never smaller than its base.
    if (m_nObjectSize < base->m_nObjectSize)
        return false;
    for (const CAppRuntimeClass* record = this; record; record = record->GetBaseClass()) {
        if (record == base)
            return true;
    }
    return false;
}

const CAppRuntimeClass* CAppRuntimeClass::TopClass()
{
    static const CAppRuntimeClass record{"CObject", 0, nullptr, nullptr};
    return &record;
}
