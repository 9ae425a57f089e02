/*
 * Checks how the analysis joins Enum entries to the Param entries of the same number and turns bit
 * strings, numbers and booleans into enumeration objects. Param builds the text of an entry,
 * EnumMerging runs it through a full analysis, and the tests look up the resulting objects by path
 * and read their entries. Enum groups left behind and the messages at levels 0 and 1 show whether
 * a merge happened, was skipped or was cut short.
 */
#include "EdsModelTestSupport.h"

#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamString.h"
#include "UserParamNumAndEnum.h"

#include <gtest/gtest.h>

namespace {

using namespace eds::test;

// A Param entry of the data type, descriptor, limits and default given.
std::string Param(int number, const std::string& type, const std::string& name, const std::string& minimum,
                  const std::string& maximum, const std::string& defaultValue,
                  const std::string& descriptor = "0x0000")
{
    // Values go in as given, so a string default must bring its own quotes. The field after the
    // type is 4 whatever the type.
    return "  Param" + std::to_string(number) + " = 0, ,, " + descriptor + ", " + type + ", 4, \"" + name +
           "\", \"\", \"\",\n      " + minimum + ", " + maximum + ", " + defaultValue + ", ,,,, ,,,, ;\n";
}

class EnumMerging : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(analysis.initialised, 1); }
    // Adds the section header, so the entries must come without one.
    int AnalyseParams(const std::string& entries) { return analysis.Analyse("[Params]\n" + entries); }

    FullAnalysis analysis;
};

// The maximum 0x0F needs four bits, so entries 0 to 3 are made. Bit 1 takes its text from Enum1,
// the others get a generic one, and bit 5 is dropped with a warning while the analysis still
// returns 1. The merged enumeration is removed from the group.
TEST_F(EnumMerging, BitStringGetsOneEntryPerBitOfItsRange)
{
    ASSERT_EQ(AnalyseParams(Param(1, "0xD2", "Status", "0", "0x0F", "0") +
                            "  Enum1 = 1, \"Ready\", 5, \"Spare\";\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    auto* status = analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param1"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(EntriesOf(status),
              (QStringList{QStringLiteral("0=Status-bit 0"), QStringLiteral("1=Status-1-Ready"),
                           QStringLiteral("2=Status-bit 2"), QStringLiteral("3=Status-bit 3")}));
    EXPECT_EQ(analysis.host.MessagesAt(1),
              QStringList{QStringLiteral(
                  "EDS fixture.eds, Parameter Param1 Status: the bit 5 Spare is outside the bit "
                  "range 0-3.")});
    EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("Params\\Enum1")), nullptr);
}

// A bit number far outside the 32 bits of a DWORD is checked against the
// range before it could name a bit text.
TEST_F(EnumMerging, BitNumbersAreCheckedBeforeTheyNameAText)
{
    // A maximum of 0xFFFFFFFF uses all 32 bits, which makes 31 the last valid bit. 4000000000 does
    // not fit a signed 32-bit number, so the message checked below also shows that the bit number
    // was kept unsigned.
    ASSERT_EQ(AnalyseParams(Param(1, "0xD3", "Flags", "0", "0xFFFFFFFF", "0") +
                            "  Enum1 = 4000000000, \"Huge\", 31, \"Top\";\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    const QStringList flags =
        EntriesOf(analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param1")));
    // Stops the test on a wrong size, because first and last need a list that is not empty.
    ASSERT_EQ(flags.size(), 32);
    EXPECT_EQ(flags.first(), QStringLiteral("0=Flags-bit 0"));
    EXPECT_EQ(flags.last(), QStringLiteral("31=Flags-31-Top"));
    EXPECT_EQ(
        analysis.MessagesWith(1, QStringLiteral("the bit 4000000000 Huge is outside the bit range 0-31"))
            .size(),
        1);
}

TEST_F(EnumMerging, NumbersBecomeEnumerationsOrNumbersWithNamedValues)
{
    // Param1 has a plain descriptor, so the two named entries replace the number and Enum1
    // disappears.
    ASSERT_EQ(AnalyseParams(Param(1, "0xC6", "Fault code", "0", "255", "0") +
                            "  Enum1 = 0, \"None\", 1, \"Overcurrent\";\n" +
                            Param(2, "0xC7", "Speed", "0", "3000", "0", "0x0100") +
                            "  Enum2 = 0, \"Stopped\", 3000, \"Full\";\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    auto* fault = analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param1"));
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->GetName(), QStringLiteral("Fault code"));
    EXPECT_EQ(EntriesOf(fault), (QStringList{QStringLiteral("0=None"), QStringLiteral("1=Overcurrent")}));
    EXPECT_EQ(analysis.At<CAppParam>(QStringLiteral("Params\\Enum1")), nullptr);
    // Descriptor bit 0x0100: a number with named values; its enumeration
    // group stays beside it.
    EXPECT_NE(analysis.At<CUserParamNumAndEnum>(QStringLiteral("Params\\Param2")), nullptr);
    EXPECT_NE(analysis.At<CAppParamGroup>(QStringLiteral("Params\\Enum2")), nullptr);
    EXPECT_TRUE(analysis.host.MessagesAt(0).isEmpty())
        << analysis.host.MessagesAt(0).join('\n').toStdString();
}

TEST_F(EnumMerging, LongEnumerationsMergeWhole)
{
    // Pairs far past the first thousand, in two enumerations of one file.
    std::string pairs;
    QStringList expected;
    for (int value = 0; value < 1500; ++value) {
        pairs += (value ? ", " : "") + std::to_string(value) + ", \"v" + std::to_string(value) + "\"";
        // arg fills both places of %1, so 7 gives "7=v7".
        expected.append(QStringLiteral("%1=v%1").arg(value));
    }
    // The short second enumeration shows that the long one before it neither swallows nor shifts
    // what follows.
    ASSERT_EQ(AnalyseParams(Param(3, "0xC7", "Step", "0", "65535", "0") + "  Enum3 = " + pairs + ";\n" +
                            Param(4, "0xC7", "Stage", "0", "65535", "0") + "  Enum4 = 0, \"a\", 1, \"b\";\n"),
              1)
        << analysis.host.messages.join('\n').toStdString();
    auto* step = analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param3"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(EntriesOf(step), expected);
    auto* stage = analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param4"));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(EntriesOf(stage), (QStringList{QStringLiteral("0=a"), QStringLiteral("1=b")}));
}

// Enum7 has no Param7 and is reported. Enum5 belongs to a string parameter and stays without a
// warning, since the level 1 list holds the Enum7 text alone.
TEST_F(EnumMerging, EnumerationWithoutItsParameterOrOfAStringStays)
{
    ASSERT_EQ(AnalyseParams(Param(5, "0xD0", "Label", "0", "8", "\"abc\"") + "  Enum5 = 0, \"A\";\n" +
                            "  Enum7 = 0, \"Off\", 1, \"On\";\n"),
              1);
    EXPECT_EQ(
        analysis.host.MessagesAt(1),
        QStringList{QStringLiteral("No Param associated to Enum7 could be found in the EDS fixture.eds.")});
    EXPECT_NE(analysis.At<CAppParamGroup>(QStringLiteral("Params\\Enum7")), nullptr);
    EXPECT_NE(analysis.At<CAppParamGroup>(QStringLiteral("Params\\Enum5")), nullptr);
    EXPECT_NE(analysis.At<CUserParamString>(QStringLiteral("Params\\Param5")), nullptr);
}

// No Enum entry is given: the two texts come from the conversion of type 0xC1 itself.
TEST_F(EnumMerging, BoolsBecomeFalseAndTrue)
{
    ASSERT_EQ(AnalyseParams(Param(2, "0xC1", "Run", "0", "1", "0")), 1);
    EXPECT_EQ(EntriesOf(analysis.At<CUserParamEnumSingleEIP>(QStringLiteral("Params\\Param2"))),
              (QStringList{QStringLiteral("0=FALSE"), QStringLiteral("1=TRUE")}));
}

// A bit range that cannot be had stops the merging (later enumerations and
// the conversions stay undone) but not the analysis.
TEST_F(EnumMerging, UncomputableBitRangeStopsTheMergingOnly)
{
    // The default 0x10 (16) lies above the maximum 0x0F (15), which leaves Param1 without a usable
    // bit range. Param2 with its enumeration and the boolean Param3 would be converted in a normal
    // run, as the tests above show, so finding them unchanged proves that the work stopped.
    ASSERT_EQ(AnalyseParams(Param(1, "0xD1", "Outputs", "0", "0x0F", "0x10") + "  Enum1 = 0, \"First\";\n" +
                            Param(2, "0xC6", "Level", "0", "9", "0") + "  Enum2 = 0, \"Low\";\n" +
                            Param(3, "0xC1", "Run", "0", "1", "0")),
              1);
    // One error beside a result of 1: the failure is reported once and not again for the later
    // entries.
    ASSERT_EQ(analysis.host.MessagesAt(0).size(), 1) << analysis.host.messages.join('\n').toStdString();
    EXPECT_TRUE(analysis.host.MessagesAt(0).first().contains(QStringLiteral("Param1")));
    EXPECT_TRUE(HasClass(analysis.At<CAppParam>(QStringLiteral("Params\\Param1")), "CUserParamNumericEIP"));
    EXPECT_TRUE(HasClass(analysis.At<CAppParam>(QStringLiteral("Params\\Param2")), "CUserParamNumericEIP"));
    EXPECT_TRUE(HasClass(analysis.At<CAppParam>(QStringLiteral("Params\\Param3")), "CUserParamNumericEIP"));
    EXPECT_NE(analysis.At<CAppParamGroup>(QStringLiteral("Params\\Enum2")), nullptr);
}

} // namespace
