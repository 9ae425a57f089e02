#pragma once
// The vocabulary of items: the data types and their sizes, the type codes
// of item descriptors (data type and direction), the default properties of
// an item, the integer range of each format, and the 50 bytes of a
// descriptor as the item store keeps them.

#include "KorvoProtocol.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct st_tag;

enum ItemDataType : quint32 { kItemBit = 0, kItemByte = 1, kItemWord = 2, kItemDword = 3, kItemReal = 4 };
inline constexpr quint32 kItemTypeCount = 5;
inline constexpr quint32 kUnknownItemType = 6;
// GetAppType's answer for a data type it does not know.
inline constexpr quint16 kBadTypeCode = 9999;

enum ItemFormat : quint32 {
    kFormatDefault = 0,
    kFormatUnsigned = 1,
    kFormatSigned = 2,
    kFormatBcd = 3,
    kFormatHexadecimal = 4,
    kFormatPercent = 5,
};
inline constexpr quint32 kItemFormatCount = 6;

struct ItemTypeOfCode
{
    quint32 dataType = kUnknownItemType;
    quint32 direction = 0;
};

// The data type and direction of a type code; kUnknownItemType for a code
// without one (the bit arrays 8 and 9 included).
ItemTypeOfCode MapTypeCode(quint16 code);
// The type code of a data type, direction and kind (1 single, else array);
// kBadTypeCode for a data type above real.
quint16 GetAppType(quint32 dataType, quint32 direction, quint32 kind);
// Bits of one value: 1, 8, 16, 32, 32; 0 for an unknown type.
quint32 DataTypeBits(quint32 dataType);

// The first bit and the bit after the last of an item, in its module's area.
qint64 ItemFirstBit(const st_tag& item);
qint64 ItemEndBit(const st_tag& item);

// Gives every value whose flag is clear its default.
void NormalizeItemProps(ST_ITEM_DESC& description);

// Whether a format compares its values signed (Signed, In % of scale).
bool IsSignedFormat(quint32 format);
// The integer values a format allows for a data type; 0 to 0 for Default,
// bit and real items.
struct ItemIntegerRange
{
    qint64 lowest = 0;
    qint64 highest = 0;
};
ItemIntegerRange IntegerRangeOf(quint32 format, quint32 dataType);

// Letters after a generated root or name: A to Z for 0 to 25, then AA,
// AB ... as the counter grows.
QString ItemLetterSuffix(int counter);

// The names of the data types and formats, and the data type text of an
// item ("Input byte", "Array of 4 output bytes").
QString DataTypeName(quint32 dataType);
QString FormatName(quint32 format);
QString ItemDataTypeText(const st_tag& item);

// The descriptor's 50 bytes, little-endian, and back; nothing from bytes
// of another length.
std::array<uint8_t, kItemDescSize> EncodeItemDesc(const ST_ITEM_DESC& description);
std::optional<ST_ITEM_DESC> DecodeItemDesc(const uint8_t* bytes, size_t size);
