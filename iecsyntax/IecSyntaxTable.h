#pragma once
// The address forms the IEC syntax library knows, one entry each, and the
// format letters an item text may carry. An entry keeps the 50-byte layout
// of the library's table: pattern (30 bytes, NUL-terminated, '*' standing
// for a number), kind code, data type, number count, rights, access mask
// and kind mask.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace iec {

// Data types of the entries.
inline constexpr uint16_t kTypeBit = 0x1003;
inline constexpr uint16_t kTypeByte = 0x105E;
inline constexpr uint16_t kTypeWord = 0x1005;
inline constexpr uint16_t kTypeDoubleWord = 0x1007;
inline constexpr uint16_t kTypeFloat = 0x1008;

// Rights: bit 0 read, bit 1 write.
inline constexpr uint32_t kRightRead = 0x1;
inline constexpr uint32_t kRightWrite = 0x2;

inline constexpr size_t kPatternBytes = 30;
inline constexpr size_t kEntryBytes = 50;

struct IecSyntaxEntry
{
    std::string_view pattern;
    uint16_t wKindCode;
    uint16_t wDataType;
    uint32_t dwNumberCount;
    uint32_t dwRights;
    uint32_t dwAccessMask;
    uint32_t dwKindMask;
};

struct IecFormatLetter
{
    char letter;
    uint32_t value;
};

// The active entries, in table order (all 24 of the table).
std::span<const IecSyntaxEntry> ActiveEntries();
// The 50 bytes of an entry.
std::vector<uint8_t> EntryBytes(const IecSyntaxEntry& entry);

// The six format letters, in search order.
std::span<const IecFormatLetter> FormatLetters();
std::optional<uint32_t> FormatValueOf(char letter);
std::optional<char> FormatLetterOf(uint32_t value);
// Whether the letter may stand on an item of the data type: 'S' not on bits,
// 'U', 'B' and 'H' not on floating-point items.
bool IsFormatAllowed(char letter, uint16_t dataType);

} // namespace iec
