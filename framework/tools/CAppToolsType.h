#pragma once
// A value type as a variant type number, with its bit size.

#include "CAppTools.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppTools::Type
{
public:
    // One value of any type a type number names (read by the XML loader).
    union ST_DATA {
        qint8 i1;
        quint8 ui1;
        qint16 i2;
        quint16 ui2;
        qint32 i4;
        quint32 ui4;
        qint64 i8;
        quint64 ui8;
        float r4;
        double r8;
    };

    Type() = default;
    Type(const Type&) = default;
    Type& operator=(const Type&) = default;
    virtual ~Type() = default;

    Type(quint32 type) : m_nType(type) {}
    Type(qint32 type) : m_nType(static_cast<quint32>(type)) {}
    Type(qint16 type) : m_nType(static_cast<quint32>(static_cast<qint32>(type))) {}
    Type(quint16 type) : m_nType(type) {}
    // Parses a type name ("I1", "UI4", ...); an unknown name raises "Bad Type".
    explicit Type(const QString& name) : m_nType(StringToVT(name)) {}
    Type& operator=(const QString& name)
    {
        m_nType = StringToVT(name);
        return *this;
    }

    operator quint32() const { return m_nType; }
    explicit operator qint32() const { return static_cast<qint32>(m_nType); }
    explicit operator quint16() const { return static_cast<quint16>(m_nType); }
    explicit operator qint16() const { return static_cast<qint16>(m_nType); }

    // From the low 12 bits of the number: 8, 16, 32, 64, or 0.
    unsigned GetBitSize() const;
    // All ones over the bit size; all 32 bits for sizes 0, 32 and 64.
    quint32 GetMask() const;
    // All ones over the bit size; 0 for size 0.
    quint64 GetMask64() const;
    bool IsSigned() const;

private:
    static quint32 StringToVT(const QString& name);

    quint32 m_nType = 0;
};
