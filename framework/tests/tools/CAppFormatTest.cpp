/*
 * Checks the printf-like formatter through a table of formats, arguments and expected texts,
 * followed by single tests for the cases where placeholders and arguments do not match. Besides
 * the text, Format() reports through a flag whether the arguments fitted the placeholders. The
 * tests start that flag at the opposite of the expected value, so a call that leaves it untouched
 * fails.
 */
#include "CAppFormat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char* format;
    QList<CAppFormatArg> arguments;
    const char* expected;
};

// Empty because it only ties the test body below to the rows of the table; each row runs as a test
// of its own.
class KelFormatTable : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(KelFormatTable, FormatsLikeTheMachineTheFilesComeFrom)
{
    const FormatCase& row = GetParam();
    bool complete = false;
    const QString text = CAppFormat::Format(QString::fromUtf8(row.format), row.arguments, &complete);
    EXPECT_EQ(text.toStdString(), row.expected);
    EXPECT_TRUE(complete);
}

// Integers are read at the width the conversion names, whatever type was passed: 0xFFFFFFFF as %d
// gives -1, -1 as %lu gives the 32-bit 4294967295, and 0x12345 as %hu keeps 0x2345, which is 9029.
// %*d takes two arguments, the width 5 and then the value 3. %s also accepts a number, and a
// single percent sign at the end of the format is copied.
INSTANTIATE_TEST_SUITE_P(
    KelFormatCases, KelFormatTable,
    ::testing::Values(FormatCase{"%s_%u", {QStringLiteral("SYS_LINK"), 0u}, "SYS_LINK_0"},
                      FormatCase{"%-6s|", {QStringLiteral("ab")}, "ab    |"},
                      FormatCase{"%6s|", {QStringLiteral("ab")}, "    ab|"},
                      FormatCase{"%.2s", {QStringLiteral("abcdef")}, "ab"}, FormatCase{"%04u", {7u}, "0007"},
                      FormatCase{"%4u|", {42u}, "  42|"},
                      FormatCase{"%-10I64u|", {quint64(123)}, "123       |"},
                      FormatCase{"%I64u", {quint64(18446744073709551615ull)}, "18446744073709551615"},
                      FormatCase{"%d", {-5}, "-5"}, FormatCase{"%d", {0xFFFFFFFFu}, "-1"},
                      FormatCase{"%u", {-1}, "4294967295"}, FormatCase{"%lu", {-1}, "4294967295"},
                      FormatCase{"%hu", {0x12345}, "9029"}, FormatCase{"%08lX", {0xBEEFu}, "0000BEEF"},
                      FormatCase{"0x%02X", {10u}, "0x0A"}, FormatCase{"%x", {255u}, "ff"},
                      FormatCase{"%#x", {255u}, "0xff"}, FormatCase{"%o", {8u}, "10"},
                      FormatCase{"%+d", {5}, "+5"}, FormatCase{"%05d", {-42}, "-0042"},
                      FormatCase{"%.3d", {7}, "007"}, FormatCase{"%*d", {5, 3}, "    3"},
                      FormatCase{"%c", {65}, "A"}, FormatCase{"%5.2f", {3.14159}, " 3.14"},
                      FormatCase{"%e", {1500.0}, "1.500000e+03"}, FormatCase{"100%%", {}, "100%"},
                      FormatCase{"%s", {42u}, "42"},
                      FormatCase{"Error in the file %s at line %u: %s.",
                                 {QStringLiteral("a.eds"), 12u, QStringLiteral("bad")},
                                 "Error in the file a.eds at line 12: bad."},
                      FormatCase{"%%%s%% of 50%", {QStringLiteral("x")}, "%x% of 50%"}));

TEST(KelFormat, TheExceptionSpaceIsNotAPlaceholder)
{
    // "%20" only stands for a space in exception formats; the formatter
    // itself reads it as a width of 20 applied to the next conversion.
    bool complete = false;
    // The width of 20 gives 19 spaces and the digit.
    EXPECT_EQ(CAppFormat::Format(QStringLiteral("a%20d"), {5}, &complete).toStdString(),
              "a                   5");
    EXPECT_TRUE(complete);
}

TEST(KelFormat, MissingArgumentsLeaveThePlaceholderAndAreReported)
{
    bool complete = true;
    // The placeholder left without an argument stays readable in the output instead of being
    // dropped.
    EXPECT_EQ(
        CAppFormat::Format(QStringLiteral("%s and %s"), {QStringLiteral("one")}, &complete).toStdString(),
        "one and %s");
    EXPECT_FALSE(complete);
}

TEST(KelFormat, ExtraArgumentsAreReported)
{
    bool complete = true;
    EXPECT_EQ(CAppFormat::Format(QStringLiteral("plain"), {1}, &complete).toStdString(), "plain");
    EXPECT_FALSE(complete);
}

TEST(KelFormat, UnknownConversionIsCopiedAndTakesNoArgument)
{
    bool complete = false;
    // The 3 must still be there for %d, so %b may not use it up.
    EXPECT_EQ(CAppFormat::Format(QStringLiteral("%b %d"), {3}, &complete).toStdString(), "%b 3");
    EXPECT_TRUE(complete);
}

TEST(KelFormat, CountsArgumentsOfEveryPlaceholder)
{
    // The shape of a log row: text, count and place make three.
    EXPECT_EQ(CAppFormat::CountArguments(QStringLiteral("%-75s ** count:%04u %s \r\n")), 3);
    // Each star takes an argument, so width, precision and value make three; %% and the unknown %b
    // add none.
    EXPECT_EQ(CAppFormat::CountArguments(QStringLiteral("%*.*f %% %b")), 3);
    EXPECT_EQ(CAppFormat::CountArguments(QStringLiteral("no placeholder")), 0);
}

} // namespace
