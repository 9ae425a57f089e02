#include "CAppParamStruct.h"

#include "CAppException.h"
#include "CAppParamProfiles.h"

#include <QtEndian>

#include <algorithm>

namespace {
constexpr unsigned kBadIndexText = 57833;
constexpr unsigned kSizeErrorText = 57870;
constexpr quint16 kArrayMark = 0x2000;
constexpr quint16 kTextType = 30;
// The longest text a text field gives.
constexpr qsizetype kMaxTextUnits = 100;

// The bytes that a scalar field of the type takes, 0 for other types.
unsigned scalarSize(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return 1;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        return 2;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_UI4:
        return 4;
    default:
        return 0;
    }
}

// The bytes of one element of a field as bytes: 2 for the 16-bit types, 4
// for the 32-bit types, 1 for any other (the array mark ignored).
unsigned elementSize(quint16 type)
{
    const unsigned size = scalarSize(type & ~kArrayMark);
    return size ? size : 1;
}

quint32 readLittleEndian(const QByteArray& bytes, unsigned offset, unsigned size)
{
    quint32 value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= quint32(static_cast<quint8>(bytes.at(offset + i))) << (8 * i);
    return value;
}

void writeLittleEndian(QByteArray& bytes, unsigned offset, unsigned size, quint32 value)
{
    for (unsigned i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
} // namespace

QString CAppParamStruct::ST_STRUCTDESC::GetName() const
{
    qsizetype length = 0;
    while (length < kNameLength && name[length])
        ++length;
    return QString::fromUtf16(name, length);
}

void CAppParamStruct::ST_STRUCTDESC::Write(QByteArray& bytes) const
{
    char word[2];
    for (char16_t unit : name) {
        qToLittleEndian<quint16>(unit, word);
        bytes.append(word, 2);
    }
    for (quint16 number : {offset, type, count}) {
        qToLittleEndian<quint16>(number, word);
        bytes.append(word, 2);
    }
}

bool CAppParamStruct::ST_STRUCTDESC::Read(const QByteArray& bytes, qsizetype position, ST_STRUCTDESC& field)
{
    if (position < 0 || bytes.size() - position < kRecordSize)
        return false;
    const char* data = bytes.constData() + position;
    for (int i = 0; i < kNameLength; ++i)
        field.name[i] = qFromLittleEndian<quint16>(data + 2 * i);
    // The name always ends, whatever the record held.
    field.name[kNameLength - 1] = 0;
    field.offset = qFromLittleEndian<quint16>(data + 2 * kNameLength);
    field.type = qFromLittleEndian<quint16>(data + 2 * kNameLength + 2);
    field.count = qFromLittleEndian<quint16>(data + 2 * kNameLength + 4);
    return true;
}

KEL_IMPLEMENT_DYNCREATE(CAppParamStruct, CAppParamArray)

CAppParamStruct::CAppParamStruct()
{
    SetMaxSize(0);
}

CAppParamStruct::~CAppParamStruct() = default;

void CAppParamStruct::DeclareStructure(const ST_STRUCTDESC* table, quint16 fieldCount, quint16 length)
{
    m_pStructDesc = table;
    m_wFieldCount = table ? fieldCount : 0;
    SetMaxSize(length);
}

const CAppParamStruct::ST_STRUCTDESC& CAppParamStruct::Field(unsigned index) const
{
    if (index >= m_wFieldCount)
        KEL_THROW(kBadIndexText);
    return m_pStructDesc[index];
}

void CAppParamStruct::RequireBytes(unsigned offset, unsigned length) const
{
    if (quint64(offset) + length > quint64(m_Value.size()))
        KEL_THROW(kSizeErrorText);
}

QString CAppParamStruct::GetFieldName(unsigned index) const
{
    return Field(index).GetName();
}

quint16 CAppParamStruct::GetFieldOffset(unsigned index) const
{
    return Field(index).offset;
}

quint16 CAppParamStruct::GetFieldType(unsigned index) const
{
    return Field(index).type;
}

quint16 CAppParamStruct::GetFieldSize(unsigned index) const
{
    return Field(index).count;
}

CAppVariant CAppParamStruct::GetField(unsigned index) const
{
    const ST_STRUCTDESC& field = Field(index);
    if (field.type == kTextType) {
        RequireBytes(field.offset, 0);
        QString text;
        for (unsigned at = field.offset; at + 1 < unsigned(m_Value.size()) && text.size() < kMaxTextUnits;
             at += 2) {
            const char16_t unit = static_cast<char16_t>(readLittleEndian(m_Value, at, 2));
            if (!unit)
                break;
            text.append(QChar(unit));
        }
        return CAppVariant(text);
    }
    const unsigned size = scalarSize(field.type);
    if (!size)
        return CAppVariant();
    RequireBytes(field.offset, size);
    const quint32 word = readLittleEndian(m_Value, field.offset, size);
    switch (field.type) {
    case CAppVariant::VT_I1:
        return CAppVariant(static_cast<qint8>(word));
    case CAppVariant::VT_UI1:
        return CAppVariant(static_cast<quint8>(word));
    case CAppVariant::VT_I2:
        return CAppVariant(static_cast<qint16>(word));
    case CAppVariant::VT_UI2:
        return CAppVariant(static_cast<quint16>(word));
    case CAppVariant::VT_I4:
        return CAppVariant(static_cast<qint32>(word));
    default:
        return CAppVariant(word);
    }
}

void CAppParamStruct::GetField(unsigned index, QByteArray& bytes) const
{
    const ST_STRUCTDESC& field = Field(index);
    const unsigned length = unsigned(field.count) * elementSize(field.type);
    RequireBytes(field.offset, length);
    bytes = m_Value.mid(field.offset, length);
}

bool CAppParamStruct::SetField(unsigned index, const CAppVariant& value)
{
    const ST_STRUCTDESC& field = Field(index);
    if (field.type == kTextType) {
        // The text stays inside its field: at most count units, the ending
        // 0 included when there is room for it.
        const unsigned units = std::min<unsigned>(field.count, kMaxTextUnits);
        RequireBytes(field.offset, units * 2);
        const QString text = value.ToString().left(units);
        for (unsigned i = 0; i < units && i <= unsigned(text.size()); ++i)
            writeLittleEndian(m_Value, field.offset + 2 * i, 2,
                              i < unsigned(text.size()) ? text.at(i).unicode() : 0);
        return true;
    }
    const unsigned size = scalarSize(field.type);
    if (!size)
        return false;
    RequireBytes(field.offset, size);
    CAppVariant converted;
    if (!converted.ChangeType(field.type, &value))
        return false;
    writeLittleEndian(m_Value, field.offset, size, static_cast<quint32>(converted.RawUnsigned()));
    return true;
}

void CAppParamStruct::Serialize(CAppRecord* record)
{
    // The table belongs to the class, not to the stored parameter.
    CAppParamArray::Serialize(record);
}

void CAppParamStruct::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamStruct"),
                                      QStringLiteral("Param Fields"), QString(), false,
                                      kel::detail::ProfileIcons::None);
}
