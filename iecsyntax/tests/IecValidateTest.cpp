// Checking item texts: codes, decoded fields and the text rebuilt from them,
// one table of texts; the byte layouts of both record forms; the limits of
// the working storage.

#include "IecItemRecord.h"
#include "IecReturnate.h"
#include "IecValidate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace {

using iec::DecodeItemRecord;
using iec::IecItemFields;

// Rows fill the members by position, so their order matters. Members a row leaves out are 0 and
// are still compared: {"%iw12", 1} demands a record whose decoded fields are all zero.
struct ValidateCase
{
    const char* text;
    int code;
    uint16_t kind = 0;
    uint32_t rights = 0;
    uint32_t numberCount = 0;
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t options = 0;
    const char* rebuilt = nullptr; // for valid texts
};

// The placeholder cannot equal an expected item text, so a failed rebuild shows up as a mismatch
// in the calling test.
std::string Rebuilt(const IecItemRecord& record)
{
    std::array<char, kIecReturnateTextBytes> text{};
    if (iec::ReturnateItem(text.data(), &record) != iec::kReturnateDone)
        return "(not rebuilt)";
    return text.data();
}

TEST(IecValidate, ItemTextsGiveTheirCodeFieldsAndCanonicalText)
{
    // In this table code 1 stands for a malformed text or an unknown or repeated option, 2 for a
    // deadband out of range, 3 for an address number beyond 32 bits, 4 for a bad second number, 5
    // for an option the data type does not take and 6 for an option value that cannot be read.
    // Option bits add up: _D5_C4_P3_H gives 0x08 for D, 0x30 for P and C together and 0x01 for the
    // format letter, so 0x39.
    const ValidateCase cases[] = {
        {"%IW12", 0, 0x1006, 1, 1, 12, 0, 0, "%IW12"},
        {"%QX3", 0, 0x105A, 3, 1, 3, 0, 0, "%Q3"},
        {"%IX5", 0, 0x1004, 1, 1, 5, 0, 0, "%I5"},
        {"%IW10:4", 0, 0x000C, 1, 2, 10, 4, 0, "%IW10:4"},
        {"%IW10:0", 4, 0x000C, 1, 2, 10},
        {"%IW10:4A", 4, 0x000C, 1, 2, 10},
        {"%iw12", 1},
        {"%IW1A", 0, 0x1006, 1, 1, 1, 0, 0, "%IW1"},
        {"%QW5_H", 0, 0x1065, 1, 1, 5, 0, 0x01, "%QW5_H"},
        {"%IW5_H", 0, 0x1006, 1, 1, 5, 0, 0x01, "%IW5_H"},
        {"%QW5_A", 0, 0x1065, 1, 1, 5, 0, 0x01, "%QW5_A"},
        {"%QW5:2_%", 0, 0x000D, 1, 2, 5, 2, 0x01, "%QW5:2_%"},
        {"%QW5_%", 0, 0x1065, 3, 1, 5, 0, 0x01, "%QW5_%"},
        {"%QW5:2_H", 0, 0x000D, 1, 2, 5, 2, 0x01, "%QW5:2_H"},
        {"%QW5_U", 0, 0x1065, 3, 1, 5, 0, 0x01, "%QW5_U"},
        {"%IX1_S", 5, 0x1004, 1, 1, 1},
        {"%IF1_H", 5, 0x1132, 1, 1, 1},
        {"%IF1_U", 5, 0x1132, 1, 1, 1},
        {"%IF1_S", 0, 0x1132, 1, 1, 1, 0, 0x01, "%IF1_S"},
        {"%IF2_D150", 2, 0x1132, 1, 1, 2},
        {"%IF2_D12.5", 0, 0x1132, 1, 1, 2, 0, 0x08, "%IF2_D12.5"},
        {"%IW2_D100", 0, 0x1006, 1, 1, 2, 0, 0x08, "%IW2_D100"},
        {"%IW2_D-1", 2, 0x1006, 1, 1, 2},
        {"%IW2_D12.5x", 6, 0x1006, 1, 1, 2},
        {"%IW2_D", 6, 0x1006, 1, 1, 2},
        {"%IW3_MIN10_MAX20", 0, 0x1006, 1, 1, 3, 0, 0x06, "%IW3_MIN10_MAX20"},
        {"%IW3_MAX20_MIN10", 0, 0x1006, 1, 1, 3, 0, 0x06, "%IW3_MIN10_MAX20"},
        {"%IW3_D5_C4_P3_H", 0, 0x1006, 1, 1, 3, 0, 0x39, "%IW3_H_P3_C4_D5"},
        {"%IF1_MIN-1.5_MAX2.25", 0, 0x1132, 1, 1, 1, 0, 0x06, "%IF1_MIN-1.5_MAX2.25"},
        {"%IF1_MIN1e39", 6, 0x1132, 1, 1, 1},
        {"%IW3_MIN-1", 6, 0x1006, 1, 1, 3},
        {"%IW3_MIN4294967296", 6, 0x1006, 1, 1, 3},
        {"%IW3_MIN", 6, 0x1006, 1, 1, 3},
        {"%IW3_MI", 1, 0x1006, 1, 1, 3},
        {"%IW3_MINX", 6, 0x1006, 1, 1, 3},
        {"%IW3_MIN1_MIN2", 1, 0x1006, 1, 1, 3, 0, 0x02},
        {"%IW3_H_H", 1, 0x1006, 1, 1, 3, 0, 0x01},
        {"%IW3_H_U", 1, 0x1006, 1, 1, 3, 0, 0x01},
        {"%IW3_L", 1, 0x1006, 1, 1, 3},
        {"%IW3_", 1, 0x1006, 1, 1, 3},
        {"%IW3__H", 1, 0x1006, 1, 1, 3},
        {"%IW3_BCD", 0, 0x1006, 1, 1, 3, 0, 0x01, "%IW3_B"},
        {"%IW3_BCDE", 1, 0x1006, 1, 1, 3},
        {"%IW3:2_BCDE", 0, 0x000C, 1, 2, 3, 2, 0x01, "%IW3:2_B"},
        {"%IW_3", 1},
        {"%IW12_3", 1},
        {"_%IW3", 1},
        {"", 1},
        {"%", 1},
        {"%I", 1},
        {"%IW4294967295", 0, 0x1006, 1, 1, 4294967295u, 0, 0, "%IW-1"},
        {"%IW4294967296", 3, 0x1006, 1, 1},
    };
    for (const ValidateCase& c : cases) {
        SCOPED_TRACE(c.text);
        IecItemRecord record;
        // Filled with a pattern so that a field the check neither clears nor sets shows up as
        // 0xABABABAB instead of passing as zero.
        std::memset(&record, 0xAB, sizeof record);
        EXPECT_EQ(iec::ValidateItem(3, c.text, &record), c.code);
        // Fields are compared for refused texts too: %IW10:4A gives code 4 but still leaves the
        // count 2 and the first number 10.
        const IecItemFields fields = DecodeItemRecord(record);
        EXPECT_EQ(fields.wKindCode, c.kind);
        // Rights depend on the option as well as on the address: %QW5_U has 3, but %QW5_H has 1.
        EXPECT_EQ(fields.dwRights, c.rights);
        EXPECT_EQ(fields.dwNumberCount, c.numberCount);
        EXPECT_EQ(fields.dwFirstNumber, c.first);
        EXPECT_EQ(fields.dwSecondNumber, c.second);
        // An option's bit is set only once its value has been read: %IW3_MINX leaves 0, while
        // %IW3_MIN1_MIN2 keeps 0x02 from the first MIN.
        EXPECT_EQ(fields.dwOptions, c.options);
        if (c.rebuilt) {
            // The rebuilt text has a fixed order, format letter, MIN, MAX, P, C and D, whatever
            // order the options came in. The first number is written as signed, so 4294967295
            // comes back as -1.
            EXPECT_EQ(Rebuilt(record), c.rebuilt);
        }
    }
}

TEST(IecValidate, OptionValuesAreStoredAsTheDataTypeHoldsThem)
{
    IecItemRecord record{};
    ASSERT_EQ(iec::ValidateItem(3, "%IW3_MIN10_MAX20_P7_C9_D12.5", &record), 0);
    IecItemFields fields = DecodeItemRecord(record);
    // A word item keeps MIN, MAX, P and C as integers. Only the deadband is a float here, which is
    // why 12.5 survives.
    EXPECT_EQ(fields.dwFloat, 0u);
    EXPECT_EQ(fields.dwMin, 10u);
    EXPECT_EQ(fields.dwMax, 20u);
    EXPECT_EQ(fields.dwP, 7u);
    EXPECT_EQ(fields.dwC, 9u);
    EXPECT_EQ(fields.fDeadband, 12.5f);

    // For a float item the same four fields hold the bits of floats and must be read through
    // FloatOfBits. Even the whole number in C3 is stored as 3.0f.
    ASSERT_EQ(iec::ValidateItem(3, "%QF4:2_MIN-1.5_MAX2.25_P0.5_C3", &record), 0);
    fields = DecodeItemRecord(record);
    EXPECT_EQ(fields.dwFloat, 1u);
    EXPECT_EQ(iec::FloatOfBits(fields.dwMin), -1.5f);
    EXPECT_EQ(iec::FloatOfBits(fields.dwMax), 2.25f);
    EXPECT_EQ(iec::FloatOfBits(fields.dwP), 0.5f);
    EXPECT_EQ(iec::FloatOfBits(fields.dwC), 3.0f);
    EXPECT_EQ(Rebuilt(record), "%QF4:2_MIN-1.5_MAX2.25_P0.5_C3");
}

// Writes the bytes in memory order, high digit first, so a little-endian value shows its low byte
// first: kind 0x1006 reads 0610. Taking each byte as unsigned keeps both digit indexes within 0 to
// 15.
std::string Hex(const IecItemRecord& record)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : record.abyData) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

TEST(IecValidate, RecordsOfBothFormsAreLaidOutByteForByte)
{
    IecItemRecord record{};
    // Uses all six options, so the option field is 0x3F. The deadband 5.0f has the bits 0x40A00000
    // and therefore reads 0000A040. This form has no second number and ends in four zero bytes
    // instead, which keeps it at 50 bytes.
    ASSERT_EQ(iec::ValidateItem(3, "%IW7_H_MIN1_MAX2_P3_C4_D5", &record), 0);
    // count, kind, rights, first, options, format, D, float flag, MIN, MAX,
    // P, C, zero.
    EXPECT_EQ(Hex(record), "01000000"
                           "0610"
                           "01000000"
                           "07000000"
                           "3F000000"
                           "04000000"
                           "0000A040"
                           "00000000"
                           "01000000"
                           "02000000"
                           "03000000"
                           "04000000"
                           "00000000");
    // The second number sits after the first and moves every later field on by four bytes. Options
    // 0x0B are format, MIN and D. MIN1 on a float item is stored as 1.0f, bits 0x3F800000, not as
    // the integer 1.
    ASSERT_EQ(iec::ValidateItem(3, "%QF7:2_%_D5_MIN1", &record), 0);
    // count, kind, rights, first, second, options, format, D, float flag,
    // MIN, MAX, P, C.
    EXPECT_EQ(Hex(record), "02000000"
                           "1100"
                           "01000000"
                           "07000000"
                           "02000000"
                           "0B000000"
                           "05000000"
                           "0000A040"
                           "01000000"
                           "0000803F"
                           "00000000"
                           "00000000"
                           "00000000");
}

TEST(IecValidate, MissingArgumentsAndKindMasksWithoutTheFormAreRefused)
{
    IecItemRecord record{};
    EXPECT_EQ(iec::ValidateItem(3, nullptr, &record), 2);
    EXPECT_EQ(iec::ValidateItem(3, "%IW12", nullptr), 2);
    // Masks 2 and 3 admit this one-number text, 0 and 4 do not. A mask that rules the form out
    // gives 1, the code of a malformed text, and not the 2 of a missing argument.
    EXPECT_EQ(iec::ValidateItem(0, "%IW12", &record), 1);
    EXPECT_EQ(iec::ValidateItem(4, "%IW12", &record), 1);
    EXPECT_EQ(iec::ValidateItem(2, "%IW12", &record), 0);
}

TEST(IecValidate, AFailedCheckLeavesWhatWasDecodedBeforeIt)
{
    IecItemRecord record;
    // With every byte set beforehand, the zero expected in dwMin proves that the record is cleared
    // even when the check fails later.
    std::memset(&record, 0xFF, sizeof record);
    // The address and _A are decoded before MIN turns out to have no value. So the rights, option
    // bit 0x01 and format 6 stay in the record, and MIN adds no bit.
    EXPECT_EQ(iec::ValidateItem(3, "%QW9_A_MIN", &record), 6);
    const IecItemFields fields = DecodeItemRecord(record);
    EXPECT_EQ(fields.dwNumberCount, 1u);
    EXPECT_EQ(fields.wKindCode, 0x1065);
    EXPECT_EQ(fields.dwRights, 1u);
    EXPECT_EQ(fields.dwFirstNumber, 9u);
    EXPECT_EQ(fields.dwOptions, 0x01u);
    EXPECT_EQ(fields.dwFormat, 6u);
    EXPECT_EQ(fields.dwMin, 0u);
}

TEST(IecValidate, TextsBeyondTheWorkingStorageAreInvalid)
{
    IecItemRecord record{};
    // 99 characters are checked, 100 are not.
    const std::string option = "%IW1_P";
    // The option text has 6 characters, so 92 zeros and the 7 make 99. Leading zeros lengthen the
    // text without changing its value, and reading 7 back shows that the last character was
    // reached.
    const std::string item99 = option + std::string(99 - option.size() - 1, '0') + "7";
    ASSERT_EQ(item99.size(), 99u);
    EXPECT_EQ(iec::ValidateItem(3, item99.c_str(), &record), 0);
    EXPECT_EQ(DecodeItemRecord(record).dwP, 7u);
    const std::string item100 = option + std::string(100 - option.size() - 1, '0') + "7";
    EXPECT_EQ(iec::ValidateItem(3, item100.c_str(), &record), 1);
    // A count of 0 shows that the text was refused before its address was decoded.
    EXPECT_EQ(DecodeItemRecord(record).dwNumberCount, 0u);

    // An address of 83 characters is checked, one of 84 is not.
    const std::string address83 = "%IW" + std::string(79, '0') + "5";
    // 3 characters, 79 zeros and the 5 make 83. Both address texts stay well below 99 characters,
    // so the limit they meet is that of the address alone.
    ASSERT_EQ(address83.size(), 83u);
    EXPECT_EQ(iec::ValidateItem(3, address83.c_str(), &record), 0);
    EXPECT_EQ(DecodeItemRecord(record).dwFirstNumber, 5u);
    const std::string address84 = "%IW" + std::string(80, '0') + "5";
    EXPECT_EQ(iec::ValidateItem(3, address84.c_str(), &record), 1);
    EXPECT_EQ(DecodeItemRecord(record).dwNumberCount, 0u);

    // 30 parts reach the options (the repeated one refuses the text), 31
    // are refused before the address is read.
    std::string parts30 = "%IW3";
    // The address is the first part, so 29 rounds make 30 parts. At 62 characters the text is far
    // from the length limit.
    for (int part = 1; part < 30; ++part)
        parts30 += "_H";
    EXPECT_EQ(iec::ValidateItem(3, parts30.c_str(), &record), 1);
    // Both texts give code 1, so only the count tells the two refusals apart: 1 when the address
    // was decoded first, 0 when it was not.
    EXPECT_EQ(DecodeItemRecord(record).dwNumberCount, 1u);
    const std::string parts31 = parts30 + "_H";
    EXPECT_EQ(iec::ValidateItem(3, parts31.c_str(), &record), 1);
    EXPECT_EQ(DecodeItemRecord(record).dwNumberCount, 0u);
}

} // namespace
