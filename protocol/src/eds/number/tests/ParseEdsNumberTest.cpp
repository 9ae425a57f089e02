/*
 * Checks ParseEdsNumber and RadixToFormatCode in three ways: a table of hand-picked texts, tests
 * for the read index and for outputs that must be left alone, and random texts judged by
 * std::from_chars. The table runs through one parameterized test that compares value, error and
 * display base. The random test works out the accepted range on its own, so the limits are also
 * checked at values nobody picked by hand.
 */
#include "ParseEdsNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>

namespace {

// The parser writes 11065 to 11067 and has no success code, so this value still standing in
// errorId means the text was accepted.
constexpr int kUntouched = -7;

struct NumberCase
{
    const char* text;
    int signedMode;
    qint64 value; // as the unsigned or signed 32-bit result
    int errorId;  // kUntouched: no error
    // 0 skips the comparison, as no radix has the code 0. An empty text never reaches the base,
    // while an octal text that overflows has already set 2 when it is refused.
    int displayBase;
};

class ParseEdsNumberCases : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(ParseEdsNumberCases, GivesValueErrorAndBase)
{
    const NumberCase& c = GetParam();
    int errorId = kUntouched;
    int displayBase = 0;
    const qint32 value =
        ParseEdsNumber(QString::fromLatin1(c.text), errorId, c.signedMode, nullptr, &displayBase);
    // The cast turns the table's unsigned values into the returned bit pattern: 0xFFFFFFFF becomes
    // -1.
    EXPECT_EQ(value, static_cast<qint32>(c.value)) << c.text;
    EXPECT_EQ(errorId, c.errorId) << c.text;
    if (c.displayBase) {
        EXPECT_EQ(displayBase, c.displayBase) << c.text;
    }
}

// The refused texts show where reading stops. "08" turns octal at its zero, so the 8 is no digit
// and 0 comes back with base 2. "-0x10" stays decimal because no prefix is read after a sign: it
// takes the 0 and stops at the x. "012 3" returns 10, the octal 12. A tab is not skipped as a
// blank is. The last literal is split so that its 1 does not join the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Notations, ParseEdsNumberCases,
    ::testing::Values(
        NumberCase{"", 0, 0, 11065, 0}, NumberCase{"   ", 0, 0, 11065, 0}, NumberCase{"0x", 0, 0, 11065, 0},
        NumberCase{"+", 1, 0, 11065, 0}, NumberCase{"-", 1, 0, 11065, 0}, NumberCase{"B", 0, 0, 11065, 0},
        NumberCase{"0", 0, 0, kUntouched, 2}, NumberCase{"010", 0, 8, kUntouched, 2},
        NumberCase{"08", 0, 0, 11066, 2}, NumberCase{"0x1f", 0, 31, kUntouched, 8},
        NumberCase{"0X1F", 0, 31, kUntouched, 8}, NumberCase{"0b101", 0, 5, kUntouched, 1},
        NumberCase{"B101", 0, 5, kUntouched, 1}, NumberCase{"b101", 0, 5, kUntouched, 1},
        NumberCase{"-12", 1, -12, kUntouched, 4}, NumberCase{"+7", 1, 7, kUntouched, 4},
        NumberCase{"  42", 0, 42, kUntouched, 4}, NumberCase{"4294967295", 0, 0xFFFFFFFF, kUntouched, 4},
        NumberCase{"4294967296", 0, 0, 11067, 0}, NumberCase{"99999999999999999999", 0, 0, 11067, 0},
        NumberCase{"2147483647", 1, 2147483647, kUntouched, 4}, NumberCase{"2147483648", 1, 0, 11067, 0},
        NumberCase{"2147483648", 0, 0x80000000, kUntouched, 4},
        NumberCase{"-2147483648", 1, -2147483647LL - 1, kUntouched, 4},
        NumberCase{"-2147483649", 1, 0, 11067, 0}, NumberCase{"0xFFFFFFFF", 1, -1, kUntouched, 8},
        NumberCase{"0x100000000", 0, 0, 11067, 0}, NumberCase{"037777777777", 0, 0xFFFFFFFF, kUntouched, 2},
        NumberCase{"040000000000", 0, 0, 11067, 0},
        NumberCase{"0b11111111111111111111111111111111", 0, 0xFFFFFFFF, kUntouched, 1},
        NumberCase{"12 34", 0, 12, 11066, 4}, NumberCase{"012 3", 0, 10, 11066, 2},
        NumberCase{"0x12 34", 0, 0x1234, kUntouched, 8}, NumberCase{"0b1010 0101", 0, 0xA5, kUntouched, 1},
        NumberCase{"12;", 0, 12, 11066, 4}, NumberCase{"-12;", 1, -12, 11066, 4},
        NumberCase{"-0x10", 1, 0, 11066, 4}, NumberCase{"\t5", 0, 0, 11066, 4},
        NumberCase{"0x1G", 0, 1, 11066, 8}, NumberCase{"abc", 0, 0, 11066, 4},
        // Letters of any case; letters outside ASCII are no digits.
        NumberCase{"0xabcdef", 0, 0xABCDEF, kUntouched, 8}, NumberCase{"0x1\xe9", 0, 1, 11066, 8},
        NumberCase{"0xa\xff", 0, 10, 11066, 8},
        NumberCase{"\xdf"
                   "1",
                   0, 0, 11066, 4}));

// On a refused character the index stays on it, so "  12;" gives 4, the place of the semicolon.
// 4294967296 passes the limit at its tenth digit, whose index is 9. A text without digits goes
// back to 0, even after the prefix of "0x" was read.
TEST(ParseEdsNumber, ReadIndexEndsPastTheLastCharacterRead)
{
    struct IndexCase
    {
        const char* text;
        int index;
    };
    for (const IndexCase& c :
         {IndexCase{"  12;", 4}, IndexCase{"0x1f", 4}, IndexCase{"", 0}, IndexCase{"   ", 0},
          IndexCase{"0x", 0}, IndexCase{"12 34", 2}, IndexCase{"4294967296", 9}}) {
        int errorId = 0;
        int index = 99;
        ParseEdsNumber(QString::fromLatin1(c.text), errorId, 0, &index);
        EXPECT_EQ(index, c.index) << c.text;
    }
}

// An accepted number must not clear an error left by an earlier call, and an empty text must not
// write a display base.
TEST(ParseEdsNumber, LeavesOutputsAloneThatAreNotAsked)
{
    int errorId = 11067;
    EXPECT_EQ(ParseEdsNumber(QStringLiteral("17"), errorId, 0), 17);
    EXPECT_EQ(errorId, 11067);
    int displayBase = 99;
    errorId = 0;
    ParseEdsNumber(QStringLiteral(""), errorId, 0, nullptr, &displayBase);
    EXPECT_EQ(displayBase, 99);
}

TEST(RadixToFormatCode, MapsRadixToDisplayCode)
{
    EXPECT_EQ(RadixToFormatCode(2), 1);
    EXPECT_EQ(RadixToFormatCode(8), 2);
    EXPECT_EQ(RadixToFormatCode(16), 8);
    EXPECT_EQ(RadixToFormatCode(10), 4);
    EXPECT_EQ(RadixToFormatCode(3), 4);
}

// Random texts of every radix against the standard library's reading.
TEST(ParseEdsNumber, AgreesWithFromCharsOnRandomTexts)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(20261217);
    struct Notation
    {
        int radix;
        const char* prefix;
    };
    for (const Notation notation : {Notation{10, ""}, Notation{16, "0x"}, Notation{8, "0"}}) {
        for (int round = 0; round < 20000; ++round) {
            // Twelve digits can pass the 32-bit limit in all three radices (8^12 is 2^36), yet the
            // longest hexadecimal body stays below 2^48, so from_chars cannot overflow its 64
            // bits.
            const int digits = 1 + static_cast<int>(random() % 12);
            std::string body;
            for (int i = 0; i < digits; ++i) {
                unsigned digit = static_cast<unsigned>(random() % static_cast<unsigned>(notation.radix));
                // A leading zero would make a decimal text octal.
                if (notation.radix == 10 && i == 0 && digit == 0)
                    digit = 1;
                body += "0123456789abcdef"[digit];
            }
            const bool negative = notation.radix == 10 && random() % 2 == 0;
            const int signedMode = notation.radix == 10 ? static_cast<int>(random() % 2) : 0;
            std::int64_t expected = 0;
            const auto parsed =
                std::from_chars(body.data(), body.data() + body.size(), expected, notation.radix);
            ASSERT_EQ(parsed.ec, std::errc());
            if (negative)
                expected = -expected;
            // Without signedMode the limit applies to the magnitude, so -4294967295 is accepted
            // and comes back as 1, its low 32 bits.
            const std::int64_t low = signedMode ? -2147483648LL : (negative ? -4294967295LL : 0);
            const std::int64_t high = signedMode ? 2147483647LL : 4294967295LL;
            const std::string text = (negative ? "-" : "") + std::string(notation.prefix) + body;
            int errorId = 0;
            const qint32 value = ParseEdsNumber(QString::fromStdString(text), errorId, signedMode);
            if (expected < low || expected > high) {
                EXPECT_EQ(errorId, 11067) << text;
                EXPECT_EQ(value, 0) << text;
            } else {
                EXPECT_EQ(errorId, 0) << text;
                EXPECT_EQ(value, static_cast<qint32>(static_cast<std::uint32_t>(expected))) << text;
            }
        }
    }
}

} // namespace
