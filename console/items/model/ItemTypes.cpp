// Item data types, type codes, properties and descriptor bytes.

#include "ItemTypes.h"

#include "ConsoleStrings.h"
#include "ItemRecords.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <bit>
#include <cfloat>
#include <limits>

namespace {

// One row holds the four codes of a data type, and its index in kTypeCodes is the data type
// itself. GetAppType indexes the rows while MapTypeCode searches them and stops at the first
// match, so a code may stand in the table only once.
struct TypeCodes
{
    quint16 singleInput;
    quint16 singleOutput;
    quint16 arrayInput;
    quint16 arrayOutput;
};

// By data type: bit, byte, word, dword, real.
constexpr TypeCodes kTypeCodes[kItemTypeCount] = {
    {4100, 4186, 8, 9},   {4200, 4202, 10, 11}, {4102, 4197, 12, 13},
    {4400, 4401, 14, 15}, {4402, 4403, 16, 17},
};
constexpr quint32 kTypeBits[kItemTypeCount] = {1, 8, 16, 32, 32};
// By data type. The real entry is a filler: NormalizeItemProps gives reals FLT_MAX before it would
// look here.
constexpr quint32 kUpperDefaults[kItemTypeCount] = {1, 255, 65535, 4294967295u, 0};

// Base ids: the format or data type is added to them, so Hexadecimal (4) is text 6034 and word (2)
// is text 6052.
constexpr unsigned kFormatNameText = 6030;
constexpr unsigned kTypeNameText = 6050;
constexpr unsigned kInputText = 7022;
constexpr unsigned kOutputText = 7023;

} // namespace

// Searches the table that GetAppType indexes and so undoes it: 4197 is found as the single output
// of row 2 and gives word, direction 1. The kind is not returned; 13 gives the same answer.
ItemTypeOfCode MapTypeCode(quint16 code)
{
    for (quint32 type = 0; type < kItemTypeCount; ++type) {
        const TypeCodes& codes = kTypeCodes[type];
        // Bit arrays too: the bit pages define them, and a stored one read
        // as unknown would be dropped when the channel opens again.
        if (code == codes.singleInput || code == codes.arrayInput)
            return {type, 0};
        if (code == codes.singleOutput || code == codes.arrayOutput)
            return {type, 1};
    }
    return {};
}

// A direction other than 0 counts as output, and a kind other than single as array. Word, 1 and
// single give 4197; kBadTypeCode is in no row, so MapTypeCode turns it back into an unknown type.
quint16 GetAppType(quint32 dataType, quint32 direction, quint32 kind)
{
    if (dataType >= kItemTypeCount)
        return kBadTypeCode;
    const TypeCodes& codes = kTypeCodes[dataType];
    if (kind == kItemKindSingle)
        return direction == 0 ? codes.singleInput : codes.singleOutput;
    return direction == 0 ? codes.arrayInput : codes.arrayOutput;
}

quint32 DataTypeBits(quint32 dataType)
{
    return dataType < kItemTypeCount ? kTypeBits[dataType] : 0;
}

// Widened to 64 bits before the multiplication, so a high byte place cannot wrap. A bit item at
// place 12 starts at bit 12, a word at place 12 at bit 96.
qint64 ItemFirstBit(const st_tag& item)
{
    return item.dwDataType == kItemBit ? qint64(item.desc.dwPlace) : qint64(item.desc.dwPlace) * 8;
}

// Exclusive end: three words at place 12 run from bit 96 up to, not including, 96 + 16 * 3 = 144.
// An item of unknown type has no width and ends where it starts.
qint64 ItemEndBit(const st_tag& item)
{
    return ItemFirstBit(item) + qint64(DataTypeBits(item.dwDataType)) * item.desc.Count();
}

void NormalizeItemProps(ST_ITEM_DESC& description)
{
    // The type comes from the descriptor's own code, so wType must be set before the call; it
    // decides whether defaults are written as floats or as integers.
    const quint32 dataType = MapTypeCode(description.wType).dataType;
    const bool real = dataType == kItemReal;
    ST_ITEM_PROPS& props = description.Props();
    if (!(props.dwFlags & kItemDeadbandSet))
        props.fDeadband = 0;
    if (!(props.dwFlags & kItemConstantSet))
        props.constant.dwValue = 0;
    if (!(props.dwFlags & kItemScalingSet)) {
        if (real)
            props.scaling.fValue = 1.0f;
        else
            props.scaling.dwValue = 1;
    }
    if (!(props.dwFlags & kItemLowerSet)) {
        if (real)
            props.lower.fValue = -FLT_MAX;
        else
            props.lower.dwValue = 0;
    }
    // An unknown type (6) would index past the five entries of kUpperDefaults. Its upper limit and
    // format stay as they came; the values above have their defaults by now.
    if (dataType == kUnknownItemType)
        return;
    if (!(props.dwFlags & kItemUpperSet)) {
        if (real)
            props.upper.fValue = FLT_MAX;
        else
            props.upper.dwValue = kUpperDefaults[dataType];
    }
    if (!(props.dwFlags & kItemFormatSet))
        props.dwFormat = real ? kFormatSigned : kFormatUnsigned;
}

bool IsSignedFormat(quint32 format)
{
    return format == kFormatSigned || format == kFormatPercent;
}

// A signed byte gets -128 to 127, an unsigned word 0 to 65535, a signed dword -2147483647 to
// 2147483647. The shifts are done in 64 bits because 1 << 32 for an unsigned dword does not fit in
// 32.
ItemIntegerRange IntegerRangeOf(quint32 format, quint32 dataType)
{
    if (dataType < kItemByte || dataType > kItemDword || format == kFormatDefault ||
        format >= kItemFormatCount)
        return {};
    const int bits = int(DataTypeBits(dataType));
    if (IsSignedFormat(format)) {
        // The dword range stops short of its lowest value.
        const qint64 highest = (qint64(1) << (bits - 1)) - 1;
        return {dataType == kItemDword ? -highest : -highest - 1, highest};
    }
    return {0, (qint64(1) << bits) - 1};
}

QString ItemLetterSuffix(int counter)
{
    QString suffix;
    if (counter / 676 != 0)
        suffix += QChar(char16_t(counter / 676 + 64));
    // The leading letters count from 1, hence the base 64, one before 'A'; the last letter counts
    // from 0. So 51 gives 1 and 25, "AZ", and 52 gives 2 and 0, "BA".
    if ((counter / 26) % 26 != 0)
        suffix += QChar(char16_t((counter / 26) % 26 + 64));
    suffix += QChar(char16_t(counter % 26 + u'A'));
    return suffix;
}

QString DataTypeName(quint32 dataType)
{
    return dataType < kItemTypeCount ? ConsoleString(kTypeNameText + dataType) : QString();
}

QString FormatName(quint32 format)
{
    return format < kItemFormatCount ? ConsoleString(kFormatNameText + format) : QString();
}

QString ItemDataTypeText(const st_tag& item)
{
    const bool input = item.dwDirection == 0;
    if (item.desc.dwKind == kItemKindSingle)
        return ConsoleString(input ? kInputText : kOutputText) + DataTypeName(item.dwDataType);
    const quint32 count = item.desc.array.dwCount;
    // Direction and type name go in through one arg call, which fills both places in a single
    // pass. The plural is added only above a count of 1.
    return QStringLiteral("Array of %1 %2 %3")
               .arg(count)
               .arg(input ? "input" : "output", DataTypeName(item.dwDataType)) +
           (count > 1 ? QStringLiteral("s") : QString());
}

// The field order here must stay the one DecodeItemDesc reads. The kind goes first because it
// tells the reader whether a count follows the place.
std::array<uint8_t, kItemDescSize> EncodeItemDesc(const ST_ITEM_DESC& description)
{
    std::array<uint8_t, kItemDescSize> bytes{};
    korvo::wire::ByteWriter writer(bytes.data(), bytes.size());
    writer.u32le(description.dwKind);
    writer.u16le(description.wType);
    writer.u32le(description.dwReadOnly);
    writer.u32le(description.dwPlace);
    // Only arrays store a count, so the properties start at byte 18 for them and at byte 14 for
    // single items. A single item thus fills 46 bytes, and the last 4 keep the zeros of the
    // initialisation.
    if (description.dwKind != kItemKindSingle)
        writer.u32le(description.array.dwCount);
    const ST_ITEM_PROPS& props = description.Props();
    // A copy: the packed member is never bound to a reference.
    const float deadband = props.fDeadband;
    for (quint32 word :
         {props.dwFlags, props.dwFormat, std::bit_cast<quint32>(deadband), props.dwReal, props.lower.dwValue,
          props.upper.dwValue, props.scaling.dwValue, props.constant.dwValue})
        writer.u32le(word);
    return bytes;
}

// Mirrors EncodeItemDesc field by field. The length must be 50 for single items too, although
// their last 4 bytes are not read.
std::optional<ST_ITEM_DESC> DecodeItemDesc(const uint8_t* bytes, size_t size)
{
    if (size != kItemDescSize)
        return std::nullopt;
    korvo::wire::ByteReader reader(bytes, size);
    ST_ITEM_DESC description{};
    description.dwKind = reader.u32le();
    description.wType = reader.u16le();
    description.dwReadOnly = reader.u32le();
    description.dwPlace = reader.u32le();
    if (description.dwKind != kItemKindSingle)
        description.array.dwCount = reader.u32le();
    ST_ITEM_PROPS& props = description.Props();
    props.dwFlags = reader.u32le();
    props.dwFormat = reader.u32le();
    props.fDeadband = std::bit_cast<float>(reader.u32le());
    props.dwReal = reader.u32le();
    props.lower.dwValue = reader.u32le();
    props.upper.dwValue = reader.u32le();
    props.scaling.dwValue = reader.u32le();
    props.constant.dwValue = reader.u32le();
    // The reads are not checked one by one; a failure in any of them discards the whole descriptor
    // here.
    if (reader.failed())
        return std::nullopt;
    return description;
}
