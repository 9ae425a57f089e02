// The table of address forms and the format letters.

#include "IecSyntaxTable.h"

#include "wire/ByteWriter.h"

#include <array>

namespace iec {

namespace {

// Hands out the address forms and translates between format letters and their values, all from
// constant tables. Row order matters: the bare "%I*" stands before "%IX*" with the same kind code
// and number count, so a search for those two fields yields the bare form, and a browse cursor is
// a row index. Nothing here changes at run time, so spans and entry pointers stay valid for the
// life of the library.
constexpr uint32_t kInputAccess = 0x0101;
// The two masks share only bit 0x0001; 0x0100 belongs to inputs and 0x0202 to outputs, so a browse
// that asks for 0x0101 finds inputs alone.
constexpr uint32_t kOutputAccess = 0x0203;
constexpr uint32_t kInputRights = kRightRead;
constexpr uint32_t kOutputRights = kRightRead | kRightWrite;
// Bits 0 and 1: a kind mask of 1, 2 or 3 meets each row, 4 meets none.
constexpr uint32_t kEveryKind = 3;

constexpr IecSyntaxEntry Input(std::string_view pattern, uint16_t kind, uint16_t type, uint32_t numbers)
{
    return {pattern, kind, type, numbers, kInputRights, kInputAccess, kEveryKind};
}

constexpr IecSyntaxEntry Output(std::string_view pattern, uint16_t kind, uint16_t type, uint32_t numbers)
{
    return {pattern, kind, type, numbers, kOutputRights, kOutputAccess, kEveryKind};
}

// The bare forms share their kind code with the X forms; in the forms with
// ":*" the second number counts elements.
constexpr std::array<IecSyntaxEntry, 24> kTable = {{
    Input("%I*", 0x1004, kTypeBit, 1),
    Input("%IX*", 0x1004, kTypeBit, 1),
    Input("%IB*", 0x1068, kTypeByte, 1),
    Input("%IW*", 0x1006, kTypeWord, 1),
    Input("%ID*", 0x1130, kTypeDoubleWord, 1),
    Input("%IF*", 0x1132, kTypeFloat, 1),
    Input("%I*:*", 0x0008, kTypeBit, 2),
    Input("%IX*:*", 0x0008, kTypeBit, 2),
    Input("%IB*:*", 0x000A, kTypeByte, 2),
    Input("%IW*:*", 0x000C, kTypeWord, 2),
    Input("%ID*:*", 0x000E, kTypeDoubleWord, 2),
    Input("%IF*:*", 0x0010, kTypeFloat, 2),
    Output("%Q*", 0x105A, kTypeBit, 1),
    Output("%QX*", 0x105A, kTypeBit, 1),
    Output("%QB*", 0x106A, kTypeByte, 1),
    Output("%QW*", 0x1065, kTypeWord, 1),
    Output("%QD*", 0x1131, kTypeDoubleWord, 1),
    Output("%QF*", 0x1133, kTypeFloat, 1),
    Output("%Q*:*", 0x0009, kTypeBit, 2),
    Output("%QX*:*", 0x0009, kTypeBit, 2),
    Output("%QB*:*", 0x000B, kTypeByte, 2),
    Output("%QW*:*", 0x000D, kTypeWord, 2),
    Output("%QD*:*", 0x000F, kTypeDoubleWord, 2),
    Output("%QF*:*", 0x0011, kTypeFloat, 2),
}};

// Every search runs over this many entries of the table, set once for the
// life of the library.
constexpr size_t kActiveEntryCount = kTable.size();

constexpr std::array<IecFormatLetter, 6> kFormatLetters = {{
    {'U', 1},
    {'S', 2},
    {'B', 3},
    {'H', 4},
    {'%', 5},
    {'A', 6},
}};

} // namespace

std::span<const IecSyntaxEntry> ActiveEntries()
{
    return std::span<const IecSyntaxEntry>(kTable.data(), kActiveEntryCount);
}

std::vector<uint8_t> EntryBytes(const IecSyntaxEntry& entry)
{
    std::vector<uint8_t> bytes;
    korvo::wire::ByteWriter writer(bytes);
    writer.bytes(entry.pattern.data(), entry.pattern.size());
    // The pattern must not exceed 30 characters, or this unsigned subtraction wraps; "%IX*:*" has
    // 6 and gets 24 zeros.
    writer.zeros(kPatternBytes - entry.pattern.size());
    writer.u16le(entry.wKindCode);
    writer.u16le(entry.wDataType);
    writer.u32le(entry.dwNumberCount);
    writer.u32le(entry.dwRights);
    writer.u32le(entry.dwAccessMask);
    writer.u32le(entry.dwKindMask);
    return bytes;
}

std::span<const IecFormatLetter> FormatLetters()
{
    return kFormatLetters;
}

// The comparison is exact: 'H' gives 4, 'h' gives nothing.
std::optional<uint32_t> FormatValueOf(char letter)
{
    for (const IecFormatLetter& format : kFormatLetters)
        if (format.letter == letter)
            return format.value;
    return std::nullopt;
}

std::optional<char> FormatLetterOf(uint32_t value)
{
    for (const IecFormatLetter& format : kFormatLetters)
        if (format.value == value)
            return format.letter;
    return std::nullopt;
}

// Works by exclusion, so a letter outside the format table passes too; the caller has to look it
// up with FormatValueOf first.
bool IsFormatAllowed(char letter, uint16_t dataType)
{
    if (dataType == kTypeBit)
        return letter != 'S';
    if (dataType == kTypeFloat)
        return letter != 'U' && letter != 'B' && letter != 'H';
    return true;
}

} // namespace iec
