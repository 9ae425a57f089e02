/*
 * Reads and writes single fields inside a raw byte array, guided by a table of descriptors that
 * DeclareStructure must supply before a field can be used. Every access looks up its descriptor
 * through Field, which raises on a bad index, then passes RequireBytes before the little-endian
 * helpers touch the bytes. The table is only pointed to, so it has to outlive the parameter, and
 * it is not stored by Serialize. The descriptors themselves can be turned into fixed-size records
 * and back with Write and Read.
 */
#include "CAppParamStruct.h"

#include "CAppException.h"
#include "CAppParamProfiles.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <algorithm>
#include <vector>

namespace {
constexpr unsigned kBadIndexText = 57833;
constexpr unsigned kSizeErrorText = 57870;
// Added to an element type. Only elementSize masks it off; scalarSize gives 0 for a marked type,
// so array fields are reached as bytes and not as a single value.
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
    // For VT_UI2 with the mark added the mask leaves VT_UI2, giving 2; a field of that type with
    // count 8 then spans 16 bytes.
    const unsigned size = scalarSize(type & ~kArrayMark);
    return size ? size : 1;
}

// A scalar of 1, 2 or 4 bytes at the offset; 0 where the bytes do not hold it.
quint32 readLittleEndian(const QByteArray& bytes, unsigned offset, unsigned size)
{
    // The callers check the range first, so the 0 for missing bytes is a fallback and must not be
    // taken as a sign of failure.
    korvo::wire::ByteReader reader(bytes.constData(), static_cast<size_t>(bytes.size()));
    reader.seek(offset);
    switch (size) {
    case 1:
        return reader.u8();
    case 2:
        return reader.u16le();
    default:
        return reader.u32le();
    }
}

// Writes a scalar of 1, 2 or 4 bytes at the offset; nothing where the bytes
// do not hold it.
void writeLittleEndian(QByteArray& bytes, unsigned offset, unsigned size, quint32 value)
{
    // Keeps the pointer and the unsigned subtraction below in range. An offset equal to the size
    // passes and leaves a writer with no room.
    if (offset > static_cast<unsigned>(bytes.size()))
        return;
    korvo::wire::ByteWriter writer(bytes.data() + offset, static_cast<size_t>(bytes.size()) - offset);
    switch (size) {
    case 1:
        writer.u8(static_cast<quint8>(value));
        break;
    case 2:
        writer.u16le(static_cast<quint16>(value));
        break;
    default:
        writer.u32le(value);
        break;
    }
}
} // namespace

QString CAppParamStruct::ST_STRUCTDESC::GetName() const
{
    // The length limit ends the scan even when the table holds a name of 50 units without a 0.
    qsizetype length = 0;
    while (length < kNameLength && name[length])
        ++length;
    return QString::fromUtf16(name, length);
}

void CAppParamStruct::ST_STRUCTDESC::Write(QByteArray& bytes) const
{
    std::vector<uint8_t> record;
    record.reserve(kRecordSize);
    korvo::wire::ByteWriter writer(record);
    // All 50 units are written, including those after the ending 0, so that each record has the
    // same 106 bytes and the three words start at byte 100.
    for (char16_t unit : name)
        writer.u16le(unit);
    for (quint16 number : {offset, type, count})
        writer.u16le(number);
    bytes.append(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()));
}

bool CAppParamStruct::ST_STRUCTDESC::Read(const QByteArray& bytes, qsizetype position, ST_STRUCTDESC& field)
{
    // A position at the very end passes here and fails below at ok(), since no record can be read
    // from zero bytes.
    if (position < 0 || position > bytes.size())
        return false;
    korvo::wire::ByteReader reader(bytes.constData() + position,
                                   static_cast<size_t>(bytes.size() - position));
    // Filled apart from the caller's field, which stays untouched when the bytes run out; one ok()
    // check after the last word covers all the reads.
    ST_STRUCTDESC read{};
    for (char16_t& unit : read.name)
        unit = reader.u16le();
    read.offset = reader.u16le();
    read.type = reader.u16le();
    read.count = reader.u16le();
    if (!reader.ok())
        return false;
    // The name always ends, whatever the record held.
    read.name[kNameLength - 1] = 0;
    field = read;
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
    // A null table forces the field count to 0, so every later index raises instead of reaching
    // the null pointer. The bytes are still sized to the length.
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
    // The sum is made in 64 bits so that it cannot wrap around. Offset 10 with length 4 needs at
    // least 14 bytes; length 0 only asks that the offset is not past the end.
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
        // Only the start is checked, because the loop stops by itself at a 0, at 100 units, or
        // when fewer than two bytes remain. An offset equal to the size gives an empty text.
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
    // The word comes back zero-extended, so the cast to the field's own width restores the sign:
    // byte 0xFE gives -2 as VT_I1 and 254 as VT_UI1.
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
    // Both factors are small enough for 32 bits: the largest product is 65535 * 4 = 262140.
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
        // The whole field must fit before the first unit is written, so a field that is too long
        // raises with the bytes unchanged.
        RequireBytes(field.offset, units * 2);
        const QString text = value.ToString().left(units);
        // Running up to and including the text's size writes the ending 0. With count 10, "abc"
        // writes four units and leaves the other six as they were; a text of ten units or more
        // fills the field with no 0.
        for (unsigned i = 0; i < units && i <= unsigned(text.size()); ++i)
            writeLittleEndian(m_Value, field.offset + 2 * i, 2,
                              i < unsigned(text.size()) ? text.at(i).unicode() : 0);
        return true;
    }
    const unsigned size = scalarSize(field.type);
    if (!size)
        return false;
    RequireBytes(field.offset, size);
    // The conversion goes into a separate variant, so a value that does not convert leaves both
    // the field and the caller's value alone.
    CAppVariant converted;
    if (!converted.ChangeType(field.type, &value))
        return false;
    // Only the low bytes of the field's size are stored: -2 in a VT_I2 field becomes FE FF.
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
