// Checking and decoding an item text.

#include "IecValidate.h"

#include "IecItemRecord.h"
#include "IecNumbers.h"
#include "IecSyntaxTable.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace iec {

namespace {

// Turns an item text into a record in stages that share one IecItemFields. SplitItem cuts the text
// at underscores, BuildAddressPattern reduces the address to a table pattern, and FindEntry picks
// the form; only then can ItemCheck read the numbers and options, because the form's data type and
// number count decide how they are read. The first result other than kItemValid ends the check,
// and ValidateItem encodes whatever the fields hold by then.
bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexadecimal(char c)
{
    return IsDecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The item text cut into its parts: part 0, the address, and the options.
struct ItemParts
{
    // Views into the caller's text, which must outlive them.
    std::array<std::string_view, kMaxParts> parts;
    size_t count = 0;
};

// An underscore splits only after a digit and before a non-digit while the
// text is one part; once there are two parts, every underscore splits. A
// leading underscore never splits. False for more parts than the storage
// holds.
bool SplitItem(std::string_view text, ItemParts& out)
{
    size_t start = 0;
    out.count = 0;
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] != '_')
            continue;
        const bool after = at + 1 < text.size() && IsDecimal(text[at + 1]);
        // "%IW4_H" splits, since 4 stands before the underscore and H after it. "%IW1F_H" stays
        // whole because F is no decimal digit, and its pattern "%IW*_H" then matches no form.
        if (out.count == 0 && !(IsDecimal(text[at - 1]) && !after))
            continue;
        // The last slot is kept for the tail stored after the loop, so at most 29 cuts are made.
        if (out.count + 1 == kMaxParts)
            return false;
        out.parts[out.count++] = text.substr(start, at - start);
        start = at + 1;
    }
    out.parts[out.count++] = text.substr(start);
    return true;
}

// The pattern of an address: each run of a decimal digit and the
// hexadecimal digits after it becomes one '*'; the first two runs are
// remembered.
struct AddressPattern
{
    std::string pattern;
    size_t firstStart = std::string_view::npos;
    size_t secondStart = std::string_view::npos;
};

// "%IW10:4" becomes "%IW*:*" with firstStart 3 and secondStart 6. A run has to begin with a
// decimal digit, which keeps the B of "%IB4" and the D of "%ID4" as letters of the pattern.
AddressPattern BuildAddressPattern(std::string_view address)
{
    AddressPattern built;
    for (size_t at = 0; at < address.size();) {
        if (!IsDecimal(address[at])) {
            built.pattern += address[at++];
            continue;
        }
        built.pattern += '*';
        if (built.firstStart == std::string_view::npos)
            built.firstStart = at;
        else if (built.secondStart == std::string_view::npos)
            built.secondStart = at;
        ++at;
        while (at < address.size() && IsHexadecimal(address[at]))
            ++at;
    }
    return built;
}

// A value a 32-bit float holds: infinities stay, finite values beyond its
// range are refused.
std::optional<float> AsFloat(double value)
{
    // Converting a finite double beyond the float range is undefined in C++, so the test comes
    // before the cast; 1e39 is refused.
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(value);
}

// The pattern must match exactly, including case, and a kind mask of 0 finds nothing.
const IecSyntaxEntry* FindEntry(const std::string& pattern, uint32_t kindMask)
{
    for (const IecSyntaxEntry& entry : ActiveEntries())
        if (entry.pattern == pattern && (entry.dwKindMask & kindMask) != 0)
            return &entry;
    return nullptr;
}

// Reads numbers and options by the rules of one table entry and writes them into the caller's
// fields. Check must have copied the entry's rights into the fields beforehand, because Format
// narrows them.
class ItemCheck
{
public:
    ItemCheck(const IecSyntaxEntry& entry, IecItemFields& fields) : m_entry(entry), m_fields(fields) {}

    int Numbers(std::string_view address, const AddressPattern& built);
    int Option(std::string_view part);

private:
    bool IsFloat() const { return m_entry.wDataType == kTypeFloat; }
    bool IsTwoNumbers() const { return m_entry.dwNumberCount == 2; }
    int Format(std::string_view part);
    int Value(std::string_view text, uint32_t flag, uint32_t& target);
    int Deadband(std::string_view text);

    const IecSyntaxEntry& m_entry;
    IecItemFields& m_fields;
};

int ItemCheck::Numbers(std::string_view address, const AddressPattern& built)
{
    if (built.firstStart == std::string_view::npos)
        return kItemFirstNumber;
    // The view runs on to the end of the address, so the parse has to stop at the first non-digit:
    // "10:4" gives 10.
    const auto first = ParseLeadingUnsigned(address.substr(built.firstStart));
    if (!first)
        return kItemFirstNumber;
    m_fields.dwFirstNumber = *first;
    if (!IsTwoNumbers())
        return kItemValid;
    if (built.secondStart == std::string_view::npos)
        return kItemSecondNumber;
    // Here the digits must reach the end of the address. The number counts elements, so "%IW10:0"
    // fails while "%IW10:4" stores 4.
    const auto second = ParseWholeUnsigned(address.substr(built.secondStart));
    if (!second || *second < 1)
        return kItemSecondNumber;
    m_fields.dwSecondNumber = *second;
    return kItemValid;
}

int ItemCheck::Format(std::string_view part)
{
    const char letter = part.front();
    // A second format letter fails even when it repeats the first.
    if (m_fields.dwOptions & kOptionFormat)
        return kItemInvalid;
    if (!IsFormatAllowed(letter, m_entry.wDataType))
        return kItemFormatRefused;
    // On a one-number form "B12" passes this test and "B123" does not.
    if (!IsTwoNumbers() && letter == 'B' && part.size() > 3)
        return kItemInvalid;
    // The dereference relies on Option, which calls Format only after FormatValueOf has found the
    // letter.
    m_fields.dwFormat = *FormatValueOf(letter);
    m_fields.dwOptions |= kOptionFormat;
    // A hexadecimal view of a written item, and an ASCII view of any, are
    // read only; so is a percentage of a counted item.
    const bool writable = (m_fields.dwRights & kRightWrite) != 0;
    // The mask keeps bit 0 alone: an output's rights go from 3 to 1.
    if ((letter == 'H' && writable) || letter == 'A' || (IsTwoNumbers() && letter == '%'))
        m_fields.dwRights &= kRightRead;
    return kItemValid;
}

// Stores one value in the field the caller passes as target. For "MIN10" a word item stores 10, a
// floating-point item the bits of 10.0f, 0x41200000. The flag is set last, so a refused value
// leaves its option unmarked.
int ItemCheck::Value(std::string_view text, uint32_t flag, uint32_t& target)
{
    if (m_fields.dwOptions & flag)
        return kItemInvalid;
    if (IsFloat()) {
        const auto value = ParseWholeFloat(text);
        const auto single = value ? AsFloat(*value) : std::nullopt;
        if (!single)
            return kItemBadValue;
        target = FloatBits(*single);
    } else {
        const auto value = ParseWholeUnsigned(text);
        if (!value)
            return kItemBadValue;
        target = *value;
    }
    m_fields.dwOptions |= flag;
    return kItemValid;
}

int ItemCheck::Deadband(std::string_view text)
{
    if (m_fields.dwOptions & kOptionDeadband)
        return kItemInvalid;
    const auto value = ParseWholeFloat(text);
    if (!value)
        return kItemBadValue;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (!(*value >= 0.0 && *value <= 100.0))
        return kItemMissingOrDeadband;
    m_fields.fDeadband = float(*value);
    m_fields.dwOptions |= kOptionDeadband;
    return kItemValid;
}

int ItemCheck::Option(std::string_view part)
{
    const char first = part.empty() ? '\0' : part.front();
    // Format letters are tried first; none of them is M, P, C or D, so no option is hidden. An
    // empty part, as in "%IW4_", becomes '\0' and ends in the default case.
    if (FormatValueOf(first) && first != '\0')
        return Format(part);
    switch (first) {
    case 'M':
        if (part.size() < 3)
            return kItemInvalid;
        if (part.substr(0, 3) == "MIN")
            return Value(part.substr(3), kOptionMin, m_fields.dwMin);
        if (part.substr(0, 3) == "MAX")
            return Value(part.substr(3), kOptionMax, m_fields.dwMax);
        return kItemInvalid;
    case 'P':
        // The part has at least its first character here, so substr(1) stays in range and may be
        // empty.
        return Value(part.substr(1), kOptionP, m_fields.dwP);
    case 'C':
        return Value(part.substr(1), kOptionC, m_fields.dwC);
    case 'D':
        return Deadband(part.substr(1));
    default:
        return kItemInvalid;
    }
}

int Check(uint32_t kindMask, std::string_view text, IecItemFields& fields)
{
    ItemParts split;
    if (text.size() > kMaxItemChars || !SplitItem(text, split))
        return kItemInvalid;
    const std::string_view address = split.parts[0];
    if (address.size() > kMaxAddressChars)
        return kItemInvalid;
    const AddressPattern built = BuildAddressPattern(address);
    if (built.pattern.size() < 2)
        return kItemInvalid;
    const IecSyntaxEntry* entry = FindEntry(built.pattern, kindMask);
    if (!entry)
        return kItemInvalid;
    // Copied before the numbers are parsed, so a record that fails later still names its form and
    // has the right layout.
    fields.dwNumberCount = entry->dwNumberCount;
    fields.wKindCode = entry->wKindCode;
    fields.dwRights = entry->dwRights;
    fields.dwFloat = entry->wDataType == kTypeFloat ? 1 : 0;
    ItemCheck check(*entry, fields);
    if (const int numbers = check.Numbers(address, built); numbers != kItemValid)
        return numbers;
    // Options may come in any order; those read before a failing one stay in the fields.
    for (size_t part = 1; part < split.count; ++part)
        if (const int option = check.Option(split.parts[part]); option != kItemValid)
            return option;
    return kItemValid;
}

} // namespace

// With a null item or record it returns before touching the record.
int ValidateItem(uint32_t kindMask, const char* item, IecItemRecord* record)
{
    if (!item || !record)
        return kItemMissingOrDeadband;
    IecItemFields fields;
    // A text longer than the working storage is refused before it is read
    // further.
    const size_t length = strnlen(item, kMaxItemChars + 1);
    const int result = Check(kindMask, std::string_view(item, length), fields);
    // Runs after a failure too: a text refused before its form is found gives 50 zero bytes,
    // replacing what the caller had there.
    EncodeItemRecord(fields, *record);
    return result;
}

} // namespace iec
