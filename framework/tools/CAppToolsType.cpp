/*
 * Answers questions about a variant type number: its width, the bit masks over that width, its
 * signedness and its name in description files. One row table feeds both name lookups, so a row
 * added there works in both directions. Each lookup is built on first use and then kept. Both
 * masks start from GetBitSize, so a change to its switch changes them too.
 */
#include "CAppToolsType.h"

#include "CAppException.h"
#include "CAppToolsMapStringToRef.h"

#include <QHash>

namespace {

struct TypeName
{
    const char* name;
    quint32 type;
};

// Names that description files use for value types, with their variant type
// numbers (the numbers are stored in files).
constexpr TypeName kTypeNames[] = {
    {"I1", 16},  {"UI1", 17}, {"I2", 2},   {"UI2", 18}, {"I4", 3},
    {"UI4", 19}, {"I8", 20},  {"UI8", 21}, {"R4", 4},   {"R8", 5},
};

// Record type codes of the framework that carry 32-bit words.
constexpr quint32 kFlagsRecordType = 0x801;
constexpr quint32 kTypeRecordType = 0x804;
constexpr quint32 kTypeNumberMask = 0xFFF;

const CAppTools::MapStringToRef& typeNumbers()
{
    static const CAppTools::MapStringToRef table = [] {
        CAppTools::MapStringToRef built;
        for (const TypeName& row : kTypeNames)
            built.SetRef(QString::fromLatin1(row.name), row.type);
        return built;
    }();
    return table;
}

const QHash<quint32, QString>& typeNames()
{
    static const QHash<quint32, QString> table = [] {
        QHash<quint32, QString> built;
        for (const TypeName& row : kTypeNames)
            built.insert(row.type, QString::fromLatin1(row.name));
        return built;
    }();
    return table;
}

} // namespace

unsigned CAppTools::Type::GetBitSize() const
{
    // Bits above the low 12 are dropped first, so 0x2013 counts as 0x013, which is 19, and gives
    // 32.
    switch (m_nType & kTypeNumberMask) {
    case 16:
    case 17:
        return 8;
    case 2:
    case 18:
        return 16;
    case 3:
    case 4:
    case 19:
    case 22:
    case 23:
    case kFlagsRecordType:
    case kTypeRecordType:
        return 32;
    case 5:
    case 20:
    case 21:
        return 64;
    default:
        return 0;
    }
}

quint32 CAppTools::Type::GetMask() const
{
    const unsigned bits = GetBitSize();
    // Shifting a 32-bit value by 32 or more is undefined, so those sizes leave before the shift.
    // Size 16 gives 0x10000 - 1 = 0xFFFF.
    if (bits == 0 || bits >= 32)
        return 0xFFFFFFFFu;
    return (quint32(1) << bits) - 1;
}

quint64 CAppTools::Type::GetMask64() const
{
    const unsigned bits = GetBitSize();
    // An unknown size selects no bits here, whereas GetMask keeps all 32 for it.
    if (bits == 0)
        return 0;
    if (bits >= 64)
        return ~quint64(0);
    return (quint64(1) << bits) - 1;
}

bool CAppTools::Type::IsSigned() const
{
    switch (m_nType) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 16:
    case 20:
    case 22:
        return true;
    default:
        return false;
    }
}

quint32 CAppTools::Type::StringToVT(const QString& name)
{
    quint32 type = 0;
    if (!typeNumbers().GetRef(name, type))
        KEL_THROW(57810, name);
    return type;
}

QString CAppTools::VtToString(quint32 type)
{
    auto found = typeNames().constFind(type);
    if (found == typeNames().constEnd())
        KEL_THROW(13604);
    return found.value();
}
