/*
 * Tests the variant type: conversion between its types, the accessors built on that, assignment
 * and comparison. ChangeTypeThrow raises on failure, while ChangeType returns false and writes to
 * the log; in both cases the tests expect the old value or type to survive. ToULong and ToByte
 * give 0, a cleared flag and a log message, whereas ToLong and ToString raise. The table of
 * conversions compares results as text, so those rows depend on ToString as well.
 */
#include "CAppException.h"
#include "CAppLog.h"
#include "CAppVariant.h"
#include "KelTestSink.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = CAppVariant;

// How a conversion ends: the target's value as text, or a failure.
struct ChangeCase
{
    const char* label;
    CAppVariant source;
    quint16 target;
    // With 1, an integer that does not fit is cut to the target's width; with 0 it raises.
    int align;
    bool fails;
    const char* expected; // ToString of the result
};

class KelVariantChangeType : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(KelVariantChangeType, ConvertsOrRaises)
{
    const ChangeCase& row = GetParam();
    // The conversion works in place, so the row is copied and its source stays available for
    // comparing the type after a failure.
    CAppVariant value = row.source;
    if (row.fails) {
        EXPECT_ANY_THROW(value.ChangeTypeThrow(row.target, nullptr, row.align)) << row.label;
        EXPECT_EQ(value.GetType(), row.source.GetType()) << row.label;
        return;
    }
    ASSERT_NO_THROW(value.ChangeTypeThrow(row.target, nullptr, row.align)) << row.label;
    EXPECT_EQ(value.GetType(), row.target) << row.label;
    EXPECT_EQ(value.ToString().toStdString(), row.expected) << row.label;
}

// Aligned rows keep the low bits: 256 as one byte is 0, and 0x18000 as a signed 16-bit number is
// 0x8000, or -32768. I4 to UI4 keeps the bits even unaligned. Halves go to the even neighbour, so
// 2.5 gives 2 and 3.5 gives 4. A true bool is -1, and so is a bool made from 5. Text to R4 reads a
// leading number and ignores the rest, while text to R8 and the integers must be a number as a
// whole. Aligning does not help an R8 that is too large for I1.
INSTANTIATE_TEST_SUITE_P(
    KelVariantCases, KelVariantChangeType,
    ::testing::Values(
        // texts that users type, into integer types
        ChangeCase{"hex to UI1 aligned", V("0xFF"), V::VT_UI1, 1, false, "255"},
        ChangeCase{"hex to I1 aligned", V("0xFF"), V::VT_I1, 1, false, "-1"},
        ChangeCase{"hex to I1 unaligned", V("0xFF"), V::VT_I1, 0, true, ""},
        ChangeCase{"decimal to I4", V(" 42 "), V::VT_I4, 0, false, "42"},
        ChangeCase{"hex to I4", V("0x1F"), V::VT_I4, 0, false, "31"},
        ChangeCase{"binary to UI2", V("b1010"), V::VT_UI2, 0, false, "10"},
        ChangeCase{"octal to UI4", V("0755"), V::VT_UI4, 0, false, "755"},
        ChangeCase{"negative to UI4", V("-1"), V::VT_UI4, 0, false, "4294967295"},
        ChangeCase{"negative to UI2 aligned", V("-1"), V::VT_UI2, 1, false, "65535"},
        ChangeCase{"too big for UI1", V("256"), V::VT_UI1, 0, true, ""},
        ChangeCase{"too big for UI1 aligned", V("256"), V::VT_UI1, 1, false, "0"},
        ChangeCase{"rounded half to even", V("2.5"), V::VT_I4, 0, false, "2"},
        ChangeCase{"rounded half to even up", V("3.5"), V::VT_I4, 0, false, "4"},
        ChangeCase{"not a number", V("abc"), V::VT_I4, 0, true, ""},
        ChangeCase{"no thousands separators", V("1,000"), V::VT_I4, 0, true, ""},
        ChangeCase{"decimal comma is no decimal point", V("1,5"), V::VT_R8, 0, true, ""},
        ChangeCase{"text to I8", V("-9223372036854775808"), V::VT_I8, 0, false, "-9223372036854775808"},
        ChangeCase{"text to UI8", V("18446744073709551615"), V::VT_UI8, 0, false, "18446744073709551615"},
        // between numbers
        ChangeCase{"I4 to UI1 in range", V(qint32(200)), V::VT_UI1, 0, false, "200"},
        ChangeCase{"I4 to UI1 out of range", V(qint32(-1)), V::VT_UI1, 0, true, ""},
        ChangeCase{"I4 to UI1 aligned", V(qint32(-1)), V::VT_UI1, 1, false, "255"},
        ChangeCase{"I4 to UI4 keeps the bits", V(qint32(-1)), V::VT_UI4, 0, false, "4294967295"},
        ChangeCase{"UI4 to I2 aligned", V(quint32(0x18000)), V::VT_I2, 1, false, "-32768"},
        ChangeCase{"I8 too big for I4", V(qint64(1) << 40), V::VT_I4, 0, true, ""},
        ChangeCase{"R8 to I2", V(-7.4), V::VT_I2, 0, false, "-7"},
        ChangeCase{"R8 too big for R4", V(1e300), V::VT_R4, 0, true, ""},
        ChangeCase{"UI2 to R8", V(quint16(65535)), V::VT_R8, 0, false, "65535"},
        ChangeCase{"bool to I4", V(true), V::VT_I4, 0, false, "-1"},
        ChangeCase{"I4 to bool", V(qint32(5)), V::VT_BOOL, 0, false, "-1"},
        ChangeCase{"text to bool", V("False"), V::VT_BOOL, 0, false, "0"},
        // into texts
        ChangeCase{"R8 to text", V(0.1), V::VT_BSTR, 0, false, "0.1"},
        ChangeCase{"large R8 to text", V(1e20), V::VT_BSTR, 0, false, "1E+20"},
        ChangeCase{"R4 to text", V(1.5f), V::VT_BSTR, 0, false, "1.5"},
        ChangeCase{"I1 to text", V(qint8(-3)), V::VT_BSTR, 0, false, "-3"},
        ChangeCase{"empty to text", V(), V::VT_BSTR, 0, false, ""},
        // single precision texts are scanned as a "%f" scan reads them
        ChangeCase{"text to R4", V("1.25"), V::VT_R4, 0, false, "1.25"},
        ChangeCase{"R4 scan of a leading number", V(" 2.5kg"), V::VT_R4, 0, false, "2.5"},
        ChangeCase{"R4 of no number", V("kg"), V::VT_R4, 0, true, ""},
        // empty and types without conversions
        ChangeCase{"empty to I4", V(), V::VT_I4, 0, false, "0"},
        ChangeCase{"to a date", V(qint32(1)), V::VT_DATE, 0, true, ""},
        ChangeCase{"R8 into I1 has no tolerant form", V(1000.0), V::VT_I1, 1, true, ""}));

TEST(KelVariant, ChangeTypeFromASource)
{
    const CAppVariant source("0x10");
    CAppVariant value(qint32(5));
    // With a source given, the result comes from it and the 5 held before is lost. The source
    // keeps its own type.
    ASSERT_TRUE(value.ChangeType(CAppVariant::VT_UI4, &source));
    EXPECT_EQ(value.RawUnsigned(), 16u);
    EXPECT_EQ(source.GetType(), CAppVariant::VT_BSTR);
}

// The caller gets false and the user one message. The value is still the original text, so it can
// be shown or converted again.
TEST(KelVariant, ChangeTypeReportsAndKeepsTheValue)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    CAppVariant value("nothing");
    EXPECT_FALSE(value.ChangeType(CAppVariant::VT_UI4));
    CAppLog::SetPtr(nullptr);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_BSTR);
    EXPECT_EQ(value.ToString().toStdString(), "nothing");
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).toStdString(), "Error: Error changing type of a variant.");
}

TEST(KelVariant, ToULongAndToByteGiveZeroOnFailure)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    bool ok = true;
    EXPECT_EQ(CAppVariant("junk").ToULong(&ok), 0u);
    EXPECT_FALSE(ok);
    // Set back to true so that the false seen next must come from ToByte and not from the call
    // before.
    ok = true;
    EXPECT_EQ(CAppVariant("junk").ToByte(&ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(CAppVariant("0x1FF").ToByte(&ok), 0xFFu); // aligned to the byte
    EXPECT_TRUE(ok);
    // A negative number is no failure here: its bits are taken as unsigned, so -2 becomes
    // 4294967294.
    EXPECT_EQ(CAppVariant(qint32(-2)).ToULong(&ok), 0xFFFFFFFEu);
    EXPECT_TRUE(ok);
    CAppLog::SetPtr(nullptr);
    // Just the two junk texts were reported; the successful calls added nothing.
    EXPECT_EQ(sink.messages.size(), 2);
}

TEST(KelVariant, PlainAccessorsRaiseOnFailure)
{
    EXPECT_EQ(CAppVariant("12").ToLong(), 12);
    EXPECT_DOUBLE_EQ(CAppVariant(qint32(3)).ToDouble(), 3.0);
    EXPECT_THROW(CAppVariant("twelve").ToLong(), CAppException);
    // Null differs from empty. An empty variant converts to an empty text, as the table above
    // shows, but a null one raises.
    CAppVariant null;
    null.ChangeTypeThrow(CAppVariant::VT_NULL);
    EXPECT_EQ(null.GetType(), CAppVariant::VT_NULL);
    EXPECT_THROW(null.ToString(), CAppException);
}

// Assigning replaces the type together with the value, so nothing of the previous content affects
// the next step.
TEST(KelVariant, Assignments)
{
    CAppVariant value("text");
    value.AssignULong(7);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_UI4);
    EXPECT_EQ(value.ToULong(), 7u);
    value.AssignLong(-7);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_I4);
    EXPECT_EQ(value.ToLong(), -7);
    value.AssignByte(9);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_UI1);
    EXPECT_EQ(value.ToByte(), 9u);
    // A null pointer still makes the variant a text, one whose string is null. It does not make it
    // empty; Clear does that.
    value.AssignWString(nullptr);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_BSTR);
    EXPECT_TRUE(value.RawText().isNull());
    value.AssignWString(u"w");
    EXPECT_EQ(value.ToString().toStdString(), "w");
    value.Clear();
    EXPECT_TRUE(value.IsEmpty());
}

// Comparing can change the object it is called on, so code that needs the original text must copy
// it first. As texts, "10" would sort before "9"; as numbers it does not.
TEST(KelVariant, IsLessThanConvertsTheTextOperand)
{
    CAppVariant text("10");
    EXPECT_FALSE(text.IsLessThan(CAppVariant(qint32(9))));
    EXPECT_EQ(text.GetType(), CAppVariant::VT_I4); // the text itself was converted
    // A text on the right is read as a number too: 0x10 is 16, and 3 is less.
    EXPECT_TRUE(CAppVariant(quint32(3)).IsLessThan(CAppVariant("0x10")));
    EXPECT_TRUE(CAppVariant(1.5).IsLessThan(CAppVariant(2.0)));
    EXPECT_FALSE(CAppVariant("a").IsLessThan(CAppVariant("b"))); // two texts: not comparable
    // Signed operands must be compared as signed, since the bits of -1 read as unsigned would be
    // the largest number.
    EXPECT_TRUE(CAppVariant(qint32(-1)).IsLessThan(CAppVariant(qint32(0))));
}

} // namespace
