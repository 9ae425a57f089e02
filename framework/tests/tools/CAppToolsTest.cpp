/*
 * Tests the static helpers of CAppTools and its small classes: number and byte parsing, text
 * formatting, key paths, string tables, library versions, flags, variant type numbers and string
 * maps. Larger sets of inputs are kept as tables of rows that a parameterised test runs one by
 * one. Failures come in three forms that callers must tell apart: an int is raised, a
 * CAppException is raised, or a message goes to the log and a neutral value is returned. Tests of
 * the last form install a local sink and must remove it again, because the log's pointer is
 * static.
 */
#include "CAppException.h"
#include "CAppLog.h"
#include "CAppTools.h"
#include "CAppToolsFlags.h"
#include "CAppToolsMapStringToIndex.h"
#include "CAppToolsMapStringToRef.h"
#include "CAppToolsType.h"
#include "KelTestSink.h"

#include <gtest/gtest.h>

namespace {

// The bases are bit flags, so a row can join several with | to say which notations the parser may
// accept.
constexpr unsigned BIN = CAppTools::BASE_BINARY;
constexpr unsigned OCT = CAppTools::BASE_OCTAL;
constexpr unsigned DEC = CAppTools::BASE_DECIMAL;
constexpr unsigned HEX = CAppTools::BASE_HEXADECIMAL;
constexpr unsigned ALL = CAppTools::BASE_ALL_INTEGER;

// One parser call and its outcome. A row that fails carries 0 as its expected value, which is not
// compared.
struct DwordCase
{
    const char* text;
    // Chooses the range: up to 2147483647 when set, up to 4294967295 when 0. A minus sign is
    // accepted for decimal text in both cases.
    int isSigned;
    unsigned bases;
    bool fails;
    // The raw 32 bits of the result, so -5 is written as 0xFFFFFFFB.
    quint32 expected;
};

class KelStringToDword : public ::testing::TestWithParam<DwordCase>
{
};

TEST_P(KelStringToDword, ParsesOrRaises)
{
    const DwordCase& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    if (row.fails) {
        // This form raises a plain int, so a handler for CAppException would not catch it.
        EXPECT_THROW(CAppTools::StringToDwordThrow(text, row.isSigned, row.bases), int) << row.text;
    } else {
        EXPECT_EQ(CAppTools::StringToDwordThrow(text, row.isSigned, row.bases), row.expected) << row.text;
    }
}

// A single allowed base is used without a prefix: "1f" is 31 when only HEX is given. With several
// bases the prefix decides: "0755" under OCT | DEC is octal, 7*64 + 5*8 + 5 = 493, but 755 under
// DEC alone. A leading zero commits to octal, so "0789" raises instead of falling back to decimal.
// "5" under HEX | OCT raises, as it has no prefix and decimal is not allowed. Blanks between
// digits are accepted in binary and hexadecimal text but not in decimal.
INSTANTIATE_TEST_SUITE_P(
    KelDwordCases, KelStringToDword,
    ::testing::Values(
        // prefixes and default bases
        DwordCase{"  0x1f", 0, HEX, false, 31}, DwordCase{"1f", 0, HEX, false, 31},
        DwordCase{"1f", 0, DEC | HEX, true, 0}, DwordCase{"0X1F", 0, DEC | HEX, false, 31},
        DwordCase{"0755", 0, OCT, false, 493}, DwordCase{"0755", 0, OCT | DEC, false, 493},
        DwordCase{"0755", 0, DEC, false, 755}, DwordCase{"0", 0, OCT, false, 0},
        DwordCase{"0789", 0, OCT | DEC, true, 0}, DwordCase{"b101", 0, BIN | DEC, false, 5},
        DwordCase{"1010 1010", 0, BIN, false, 170}, DwordCase{"12", 0, OCT, false, 10},
        DwordCase{"FF FF", 0, HEX, false, 0xFFFF}, DwordCase{"0x", 0, HEX, true, 0},
        DwordCase{"-5", 1, DEC, false, 0xFFFFFFFB}, DwordCase{"-5", 0, DEC, false, 0xFFFFFFFB},
        DwordCase{"+7", 1, DEC, false, 7}, DwordCase{"-5", 0, HEX, true, 0},
        DwordCase{"5", 0, HEX | OCT, true, 0}, DwordCase{"5", 0, CAppTools::BASE_FLOAT, true, 0},
        // limits
        DwordCase{"4294967295", 0, DEC, false, 0xFFFFFFFF}, DwordCase{"4294967296", 0, DEC, true, 0},
        DwordCase{"2147483647", 1, DEC, false, 0x7FFFFFFF}, DwordCase{"2147483648", 1, DEC, true, 0},
        DwordCase{"-2147483648", 1, DEC, false, 0x80000000}, DwordCase{"-2147483649", 1, DEC, true, 0},
        DwordCase{"0xFFFFFFFF", 0, HEX, false, 0xFFFFFFFF}, DwordCase{"0x100000000", 0, HEX, true, 0},
        DwordCase{"0xFFFFFFFF", 1, HEX, true, 0},
        DwordCase{"11111111111111111111111111111111", 0, BIN, false, 0xFFFFFFFF},
        DwordCase{"111111111111111111111111111111111", 0, BIN, true, 0},
        // bad text
        DwordCase{"", 0, DEC, true, 0}, DwordCase{"   ", 0, DEC, true, 0},
        DwordCase{"12 34", 0, DEC, true, 0}, DwordCase{"12a", 0, DEC, true, 0},
        DwordCase{"1.5", 0, DEC, true, 0}, DwordCase{"-", 1, DEC, true, 0}, DwordCase{"2", 0, BIN, true, 0}));

// Returns 0 instead of raising, so the result alone can't tell bad text from a real zero; the
// message is the only sign. The single message also shows that the good text reported nothing.
TEST(KelStringToDword, ReportingFormGivesZeroAndTellsTheUser)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    EXPECT_EQ(CAppTools::StringToDword(QStringLiteral("zz"), 0, DEC), 0u);
    EXPECT_EQ(CAppTools::StringToDword(QStringLiteral("12"), 0, DEC), 12u);
    // The sink is a local variable, so the static pointer has to be cleared before the test
    // returns.
    CAppLog::SetPtr(nullptr);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).toStdString(), "Error: Trying to convert empty string in a dword.");
}

// The largest value is 2^64 - 1, and one more raises an int as the 32-bit form does. 4294967296,
// which that form refuses, is accepted here as 2^32.
TEST(KelStringToInt64, SixtyFourBitLimits)
{
    EXPECT_EQ(CAppTools::StringToInt64(QStringLiteral("18446744073709551615"), 0, DEC), ~quint64(0));
    EXPECT_THROW(CAppTools::StringToInt64(QStringLiteral("18446744073709551616"), 0, DEC), int);
    EXPECT_EQ(CAppTools::StringToInt64(QStringLiteral("0xFFFFFFFFFFFFFFFF"), 0, HEX), ~quint64(0));
    EXPECT_EQ(CAppTools::StringToInt64(QStringLiteral("-1"), 1, DEC), ~quint64(0));
    EXPECT_EQ(CAppTools::StringToInt64(QStringLiteral("4294967296"), 0, DEC), quint64(1) << 32);
    EXPECT_THROW(CAppTools::StringToInt64(QStringLiteral("x"), 0, DEC), int);
}

// Leading zeros are dropped and each group of four digits, counted from the right, is followed by
// a blank, including the last one: 16 gives "1 0000 ". Zero is special and has no blank.
TEST(KelBinaryToString, GroupsOnNibbles)
{
    EXPECT_EQ(CAppTools::BinaryToString(0).toStdString(), "0");
    EXPECT_EQ(CAppTools::BinaryToString(5).toStdString(), "101 ");
    EXPECT_EQ(CAppTools::BinaryToString(16).toStdString(), "1 0000 ");
    EXPECT_EQ(CAppTools::BinaryToString(255).toStdString(), "1111 1111 ");
    EXPECT_EQ(CAppTools::BinaryToString(0x80000000u).toStdString(),
              "1000 0000 0000 0000 0000 0000 0000 0000 ");
    // With the top bit set there are 64 digits and one blank for each of the 16 groups, 80
    // characters in all.
    EXPECT_EQ(CAppTools::Binary64ToString(quint64(1) << 63).size(), 64 + 16);
}

TEST(KelNumberText, PrintersAndDumps)
{
    EXPECT_EQ(CAppTools::DwordToString(7, QStringLiteral("%03u")).toStdString(), "007");
    EXPECT_EQ(CAppTools::DwordToString(0xAB, QStringLiteral("0x%04X")).toStdString(), "0x00AB");
    // The length is given because the last byte is zero and would otherwise be taken for the end
    // of the text.
    const QByteArray bytes("\x0A\xFF\x00", 3);
    EXPECT_EQ(CAppTools::Dump(bytes, QStringLiteral("%02X ")).toStdString(), "0A FF 00 ");
    EXPECT_EQ(CAppTools::Dump(QByteArray(), QStringLiteral("%02X ")).toStdString(), "");
}

TEST(KelGetData, ReadsBytesInDecimalAndHexadecimal)
{
    // The array starts with one byte to show that GetData appends to what is there and does not
    // replace it.
    QByteArray bytes("\x01", 1);
    CAppTools::GetData(bytes, QStringLiteral("0A,1b ff"), HEX);
    EXPECT_EQ(bytes, QByteArray("\x01\x0A\x1B\xFF", 4));
    QByteArray decimal;
    // Commas and blanks both separate, and a run of them counts as one separator, so no zero bytes
    // appear between 1 and 255.
    CAppTools::GetData(decimal, QStringLiteral(" 1,,  255 "), DEC);
    EXPECT_EQ(decimal, QByteArray("\x01\xFF", 2));
}

// The first number in "1 256" is valid, yet the array stays empty: nothing is appended unless the
// whole text can be read. The limit is one byte, and a minus sign is neither a digit nor a
// separator.
TEST(KelGetData, BadTextRaisesAndAppendsNothing)
{
    QByteArray bytes;
    EXPECT_THROW(CAppTools::GetData(bytes, QStringLiteral("1 256"), DEC), CAppException);
    EXPECT_THROW(CAppTools::GetData(bytes, QStringLiteral("1 A"), DEC), CAppException);
    EXPECT_THROW(CAppTools::GetData(bytes, QStringLiteral("1G"), HEX), CAppException);
    EXPECT_THROW(CAppTools::GetData(bytes, QStringLiteral("1-2"), HEX), CAppException);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(KelGetData, BadBaseIsReported)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    QByteArray bytes;
    // Octal is not supported here. That is reported to the log rather than raised, unlike bad
    // text, and the array is left as it was.
    CAppTools::GetData(bytes, QStringLiteral("1"), OCT);
    CAppLog::SetPtr(nullptr);
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).toStdString(), "Error: Bad base 2 entered in CAppTools::GetData.");
}

struct FormatBaseCase
{
    const char* format;
    CAppTools::EN_BASE expected;
};

class KelGetFormatBase : public ::testing::TestWithParam<FormatBaseCase>
{
};

TEST_P(KelGetFormatBase, ConversionDecides)
{
    EXPECT_EQ(CAppTools::GetFormatBase(QString::fromUtf8(GetParam().format)), GetParam().expected)
        << GetParam().format;
}

// The conversion letter decides, with zero padding, width, precision and size marks such as l or
// I64 passed over: "%08lX" is hexadecimal. A text without a conversion gives decimal, as do a lone
// percent sign at the end and "%-8X", which has a minus flag.
INSTANTIATE_TEST_SUITE_P(KelFormatBaseCases, KelGetFormatBase,
                         ::testing::Values(FormatBaseCase{"%08lX", CAppTools::BASE_HEXADECIMAL},
                                           FormatBaseCase{"0x%x", CAppTools::BASE_HEXADECIMAL},
                                           FormatBaseCase{"%5.2f", CAppTools::BASE_FLOAT},
                                           FormatBaseCase{"%G", CAppTools::BASE_FLOAT},
                                           FormatBaseCase{"%d", CAppTools::BASE_DECIMAL},
                                           FormatBaseCase{"%b", CAppTools::BASE_BINARY},
                                           FormatBaseCase{"%B", CAppTools::BASE_BINARY},
                                           FormatBaseCase{"%o", CAppTools::BASE_OCTAL},
                                           FormatBaseCase{"%I64u", CAppTools::BASE_DECIMAL},
                                           FormatBaseCase{"plain", CAppTools::BASE_DECIMAL},
                                           FormatBaseCase{"100%", CAppTools::BASE_DECIMAL},
                                           FormatBaseCase{"%-8X", CAppTools::BASE_DECIMAL}));

// Keeps the low bits of the given width and, for a signed type, copies the top one upwards. 0x17F
// cut to 8 bits is 0x7F, whose bit 7 is clear, so it stays; 0xFF has it set and becomes
// 0xFFFFFFFF. Widths of 32 and more return the value unchanged.
TEST(KelAllignType, CutsAndSignExtends)
{
    EXPECT_EQ(CAppTools::AllignType(0xFF, 1, 8), 0xFFFFFFFFu);
    EXPECT_EQ(CAppTools::AllignType(0xFF, 0, 8), 0xFFu);
    EXPECT_EQ(CAppTools::AllignType(0x17F, 1, 8), 0x7Fu);
    EXPECT_EQ(CAppTools::AllignType(0x8000, 1, 16), 0xFFFF8000u);
    EXPECT_EQ(CAppTools::AllignType(0x12345678, 1, 32), 0x12345678u);
    EXPECT_EQ(CAppTools::AllignType(0x12345678, 0, 40), 0x12345678u);
}

TEST(KelCompare, SignedAndUnsigned)
{
    // The same bits stand for -1 when the last argument is 1 and for the largest 64-bit number
    // when it is 0, so the order against 1 turns round.
    const quint64 minusOne = ~quint64(0);
    EXPECT_TRUE(CAppTools::IsInferiorTo(minusOne, 1, 1));
    EXPECT_FALSE(CAppTools::IsInferiorTo(minusOne, 1, 0));
    EXPECT_TRUE(CAppTools::IsSuperiorTo(minusOne, 1, 0));
    EXPECT_FALSE(CAppTools::IsInferiorTo(5, 5, 0));
    EXPECT_FALSE(CAppTools::IsSuperiorTo(5, 5, 1));
}

TEST(KelTextTools, FormatReturnAndAddresses)
{
    // A lone carriage return is removed and a lone line feed gets one. A correct pair is kept, so
    // text that was already formatted does not change again.
    EXPECT_EQ(CAppTools::FormatReturn(QStringLiteral("a\rb")).toStdString(), "ab");
    EXPECT_EQ(CAppTools::FormatReturn(QStringLiteral("a\nb")).toStdString(), "a\r\nb");
    EXPECT_EQ(CAppTools::FormatReturn(QStringLiteral("a\r\nb")).toStdString(), "a\r\nb");
    quint32 address = 0;
    CAppTools::IPStringToDword(QStringLiteral("192.168.1.20"), address);
    // The first part goes into the lowest byte: 192 is C0, 168 is A8, 1 is 01 and 20 is 14, read
    // from right to left.
    EXPECT_EQ(address, 0x1401A8C0u);
    // Missing parts count as zero, and the earlier address is replaced, not merged: 10 + 1*256 =
    // 0x010A.
    CAppTools::IPStringToDword(QStringLiteral("10.1"), address);
    EXPECT_EQ(address, 0x010Au);
}

struct KeyCase
{
    const char* key;
    QStringList tokens;
    const char* finalKey;
};

class KelKeyToPaths : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KelKeyToPaths, CutsTokensAndLeavesFinalKey)
{
    QStringList tokens;
    QString key = QString::fromUtf8(GetParam().key);
    // The key is both input and output. It goes in as a whole path and comes back as the part
    // behind the last backslash, while the parts before it are put in the list.
    CAppTools::KeyToPaths(tokens, key);
    EXPECT_EQ(tokens, GetParam().tokens) << GetParam().key;
    EXPECT_EQ(key.toStdString(), GetParam().finalKey);
}

// Separators between path parts become tokens of their own, but the one before the final key is
// dropped. A leading backslash is a token only when a path part follows it, and a doubled one
// stays a single token. A dot splits names in the path, as in A.B, but not in the final key X.Y,
// and runs such as ".." or "..." stay whole.
INSTANTIATE_TEST_SUITE_P(
    KelKeyCases, KelKeyToPaths,
    ::testing::Values(KeyCase{"X", {}, "X"}, KeyCase{"\\X", {}, "X"}, KeyCase{"\\", {}, ""},
                      KeyCase{"A\\", {"A"}, ""}, KeyCase{"..\\A\\B\\C", {"..", "\\", "A", "\\", "B"}, "C"},
                      KeyCase{"\\A\\X", {"\\", "A"}, "X"}, KeyCase{"A.B\\X.Y", {"A", ".", "B"}, "X.Y"},
                      KeyCase{"A\\\\B\\X", {"A", "\\\\", "B"}, "X"}, KeyCase{"...\\X", {"..."}, "X"}));

// Only the last underscore and the digits behind it are cut, so SYS_LINK_0 keeps its inner
// underscore. A name without an underscore, or with nothing before it, is returned as it is.
TEST(KelGetRootKey, DropsTheAutomaticNumber)
{
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("KEY_12")).toStdString(), "KEY");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("KEY_")).toStdString(), "KEY");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("SYS_LINK_0")).toStdString(), "SYS_LINK");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("_12")).toStdString(), "_12");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("KEY")).toStdString(), "KEY");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("12")).toStdString(), "12");
    EXPECT_EQ(CAppTools::GetRootKey(QStringLiteral("")).toStdString(), "");
}

TEST(KelStringTables, FrameworkTextsAndChainedClients)
{
    EXPECT_EQ(CAppTools::LoadStringW(57811).toStdString(), "Bad pointer");
    EXPECT_EQ(CAppTools::LoadStringW(13690).toStdString(), "Error: ");
    // Has to run before the client table is chained below, which gives id 1 a text.
    EXPECT_TRUE(CAppTools::LoadStringW(1).isEmpty());
    CAppTools::ChainModuleResources(
        [](unsigned id) -> const char* {
            // A null pointer tells the lookup that this client has no text for the id.
            return id == 1 ? "client one" : (id == 57811 ? "client shadow" : nullptr);
        },
        QString());
    EXPECT_EQ(CAppTools::LoadStringW(1).toStdString(), "client one");
    // The framework's texts are found first.
    EXPECT_EQ(CAppTools::LoadStringW(57811).toStdString(), "Bad pointer");
    QString text = QStringLiteral("unchanged");
    // An unknown id leaves the caller's string alone, so a default can be put there beforehand.
    CAppTools::LoadXML(99999, text);
    EXPECT_EQ(text.toStdString(), "unchanged");
}

// Neither a missing library nor a missing query raises; callers see 0 in both cases. The last
// value, 0x60000, is 6 * 65536, or major 6 with minor 0.
TEST(KelDllVersion, MissingLibraryOrQueryGivesZero)
{
    EXPECT_EQ(CAppTools::GetDllVersion(QStringLiteral("korvo-no-such-library")), 0u);
    // A library without the query.
    EXPECT_EQ(CAppTools::GetDllVersion(QStringLiteral(KORVO_BIN_DIR "/libKORVO_Kel.so")), 0u);
    EXPECT_EQ(CAppTools::GetCtrlDllVersion(), 0x60000u);
}

// 0x50082 is 5 * 65536 + 130. The test library must already be in the binary directory.
TEST(KelDllVersion, MajorTimes65536PlusLowMinor)
{
    EXPECT_EQ(CAppTools::GetDllVersion(QStringLiteral(KORVO_BIN_DIR "/libKelTestVersionLibrary.so")),
              0x50082u);
}

TEST(KelFlags, ModifyAndTest)
{
    CAppTools::Flags flags;
    EXPECT_EQ(quint32(flags), 0u);
    EXPECT_TRUE(flags.IsFlagsEnable(0));
    // The first argument lists bits to clear, the second bits to set, and setting comes last:
    // naming 2 in both leaves it on. From 6, clearing 2 leaves 4.
    flags.ModifyFlags(2, 2);
    EXPECT_EQ(quint32(flags), 2u);
    flags.ModifyFlags(0, 4);
    EXPECT_TRUE(flags.IsFlagsEnable(6));
    flags.ModifyFlags(2, 0);
    // The test needs all bits of the mask, so 4 alone does not satisfy 6, and a mask of 0 is met
    // by empty flags.
    EXPECT_FALSE(flags.IsFlagsEnable(6));
}

// What a variant type number must report. The 32-bit mask can't go beyond 0xFFFFFFFF, so 64-bit
// types need mask64 for their full range.
struct TypeCase
{
    quint32 type;
    unsigned bits;
    quint32 mask;
    quint64 mask64;
    bool isSigned;
};

class KelType : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(KelType, SizesMasksAndSign)
{
    const CAppTools::Type type(GetParam().type);
    EXPECT_EQ(type.GetBitSize(), GetParam().bits) << GetParam().type;
    EXPECT_EQ(type.GetMask(), GetParam().mask) << GetParam().type;
    EXPECT_EQ(type.GetMask64(), GetParam().mask64) << GetParam().type;
    EXPECT_EQ(type.IsSigned(), GetParam().isSigned) << GetParam().type;
}

// Types without a numeric size, such as 0 and 8, report 0 bits, a 32-bit mask that is full and a
// 64-bit mask of 0, so the two masks must not be swapped. 0x2011 is 0x2000 + 17 and answers like
// type 17: 8 bits, unsigned.
INSTANTIATE_TEST_SUITE_P(
    KelTypeCases, KelType,
    ::testing::Values(
        TypeCase{16, 8, 0xFF, 0xFF, true}, TypeCase{17, 8, 0xFF, 0xFF, false},
        TypeCase{2, 16, 0xFFFF, 0xFFFF, true}, TypeCase{18, 16, 0xFFFF, 0xFFFF, false},
        TypeCase{3, 32, 0xFFFFFFFF, 0xFFFFFFFF, true}, TypeCase{4, 32, 0xFFFFFFFF, 0xFFFFFFFF, true},
        TypeCase{19, 32, 0xFFFFFFFF, 0xFFFFFFFF, false}, TypeCase{22, 32, 0xFFFFFFFF, 0xFFFFFFFF, true},
        TypeCase{23, 32, 0xFFFFFFFF, 0xFFFFFFFF, false}, TypeCase{0x801, 32, 0xFFFFFFFF, 0xFFFFFFFF, false},
        TypeCase{0x804, 32, 0xFFFFFFFF, 0xFFFFFFFF, false}, TypeCase{5, 64, 0xFFFFFFFF, ~0ull, true},
        TypeCase{20, 64, 0xFFFFFFFF, ~0ull, true}, TypeCase{21, 64, 0xFFFFFFFF, ~0ull, false},
        TypeCase{0x2011, 8, 0xFF, 0xFF, false}, TypeCase{8, 0, 0xFFFFFFFF, 0, false},
        TypeCase{0, 0, 0xFFFFFFFF, 0, false}));

TEST(KelType, NamesBothWays)
{
    EXPECT_EQ(quint32(CAppTools::Type(QStringLiteral("ui4"))), 19u);
    EXPECT_EQ(quint32(CAppTools::Type(QStringLiteral("R8"))), 5u);
    EXPECT_THROW(CAppTools::Type(QStringLiteral("Q4")), CAppException);
    EXPECT_EQ(CAppTools::VtToString(16).toStdString(), "I1");
    EXPECT_EQ(CAppTools::VtToString(21).toStdString(), "UI8");
    EXPECT_THROW(CAppTools::VtToString(8), CAppException);
    // A signed 16-bit number is sign-extended and an unsigned one is filled with zeros. Converting
    // back to 16 bits keeps the low half.
    EXPECT_EQ(quint32(CAppTools::Type(qint16(-1))), 0xFFFFFFFFu);
    EXPECT_EQ(quint32(CAppTools::Type(quint16(0xFFFF))), 0xFFFFu);
    EXPECT_EQ(quint16(CAppTools::Type(0x12345u)), 0x2345u);
}

TEST(KelStringMaps, IndexAndRef)
{
    CAppTools::MapStringToIndex index;
    // The second argument says whether a missing string is added. With 0 it is only looked up and
    // 0xFFFFFFFF means not found; with 1 it gets the next index, counting from 0.
    EXPECT_EQ(index.GetIndex(QStringLiteral("Key"), 0), 0xFFFFFFFFu);
    EXPECT_EQ(index.GetIndex(QStringLiteral("Key"), 1), 0u);
    EXPECT_EQ(index.GetIndex(QStringLiteral("Name"), 1), 1u);
    EXPECT_EQ(index.GetIndex(QStringLiteral("KEY"), 0), 0xFFFFFFFFu); // exact match
    EXPECT_EQ(index.GetString(1).toStdString(), "Name");
    EXPECT_THROW(index.GetString(2), int);
    EXPECT_EQ(index.GetCount(), 2u);
    index.RemoveAll();
    EXPECT_EQ(index.GetCount(), 0u);

    CAppTools::MapStringToRef refs;
    refs.SetRef(QStringLiteral("CAppParam"), 1);
    // Unlike the index map, this one ignores case, so the two spellings are the same key and the
    // second is refused. The first number stays in force.
    EXPECT_THROW(refs.SetRef(QStringLiteral("cappparam"), 2), CAppException);
    quint32 number = 0;
    EXPECT_TRUE(refs.GetRef(QStringLiteral("CAPPPARAM"), number));
    EXPECT_EQ(number, 1u);
    EXPECT_FALSE(refs.GetRef(QStringLiteral("other"), number));
}

} // namespace
