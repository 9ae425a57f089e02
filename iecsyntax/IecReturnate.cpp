// Rebuilding an item text from its record.

#include "IecReturnate.h"

#include "IecItemRecord.h"
#include "IecNumbers.h"
#include "IecSyntaxTable.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace iec {

namespace {

// The text is built in a buffer of this size; a '*' is looked for within
// it.
constexpr size_t kTextBuffer = kIecReturnateTextBytes;

// The first '*' of the text gives way to the value.
void ReplaceStar(std::string& text, const std::string& value)
{
    const size_t star = text.find('*');
    if (star != std::string::npos && star < kTextBuffer)
        text.replace(star, 1, value);
}

std::string Suffix(const char* suffix, const std::string& value)
{
    std::string text = suffix;
    ReplaceStar(text, value);
    return text;
}

const IecSyntaxEntry* FindForm(const IecItemFields& fields)
{
    for (const IecSyntaxEntry& entry : ActiveEntries())
        if (entry.wKindCode == fields.wKindCode && entry.dwNumberCount == fields.dwNumberCount)
            return &entry;
    return nullptr;
}

std::string OptionValue(const IecItemFields& fields, uint32_t value)
{
    return fields.dwFloat == 1 ? FormatFloat(FloatOfBits(value)) : FormatUnsigned(value);
}

// The options in their fixed order; false for a format value that is no
// letter.
bool AppendOptions(const IecItemFields& fields, std::string& text)
{
    if (fields.dwOptions & kOptionFormat) {
        const auto letter = FormatLetterOf(fields.dwFormat);
        if (!letter)
            return false;
        text += '_';
        text += *letter;
    }
    if (fields.dwOptions & kOptionMin)
        text += Suffix("_MIN*", OptionValue(fields, fields.dwMin));
    if (fields.dwOptions & kOptionMax)
        text += Suffix("_MAX*", OptionValue(fields, fields.dwMax));
    if (fields.dwOptions & kOptionP)
        text += Suffix("_P*", OptionValue(fields, fields.dwP));
    if (fields.dwOptions & kOptionC)
        text += Suffix("_C*", OptionValue(fields, fields.dwC));
    if (fields.dwOptions & kOptionDeadband)
        text += Suffix("_D*", FormatFloat(fields.fDeadband));
    return true;
}

} // namespace

int ReturnateItem(char* text, const IecItemRecord* record)
{
    if (!text || !record)
        return kReturnateMissing;
    const IecItemFields fields = DecodeItemRecord(*record);
    const IecSyntaxEntry* entry = FindForm(fields);
    if (!entry)
        return kReturnateMissing;
    // A bit address comes back in its bare form, without the letter X.
    std::string built(entry->pattern);
    if (fields.dwNumberCount == 1) {
        ReplaceStar(built, FormatSigned(int32_t(fields.dwFirstNumber)));
    } else if (fields.dwNumberCount == 2) {
        ReplaceStar(built, FormatSigned(int32_t(fields.dwFirstNumber)));
        ReplaceStar(built, FormatSigned(int32_t(fields.dwSecondNumber)));
    } else {
        return kReturnateBadRecord;
    }
    if (!AppendOptions(fields, built))
        return kReturnateBadRecord;
    built.resize(std::min(built.size(), kTextBuffer - 1));
    std::memcpy(text, built.c_str(), built.size() + 1);
    return kReturnateDone;
}

} // namespace iec
