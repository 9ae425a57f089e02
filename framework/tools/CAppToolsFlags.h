#pragma once
// The 32-bit flag word of every parameter.

#include "CAppTools.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppTools::Flags
{
public:
    Flags() = default;
    Flags(quint32 value) : m_dwFlags(value) {}
    Flags(const Flags&) = default;
    Flags& operator=(const Flags&) = default;
    virtual ~Flags() = default;

    operator quint32() const { return m_dwFlags; }

    // Clears, then sets: the added bits win.
    void ModifyFlags(quint32 remove, quint32 add) { m_dwFlags = (m_dwFlags & ~remove) | add; }
    // True when every given bit is set (no bits: always true).
    bool IsFlagsEnable(quint32 bits) const { return (m_dwFlags & bits) == bits; }

private:
    quint32 m_dwFlags = 0;
};
