// The online parameter page's byte work as tables: request paths from path
// texts (the three segment formats, the refused ones, missing value
// bytes), the bytes written for each value type (a text shorter than its
// size padded, one too long refused), the values read from replies (short
// replies zero-extended, strings up to their zero, within their length and
// the reply) and the comparison rule.

#include "CPageParamOnline.h"

#include "UserEdsClassScope.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

TEST(ParamRequestPath, TextsBecomeRequestPaths)
{
    struct Case
    {
        const char* text;
        const char* path;
        int words;
    };
    const Case cases[] = {
        {"20 0F 24 01 30 01", "20 0f 24 01 30 01", 3},
        {"20 0F 25 01 00 30 01", "20 0f 25 00 01 00 30 01", 4},
        {"20 64 25 0A 01 30 03", "20 64 25 00 0a 01 30 03", 4},
        // Already padded: the attribute check fails at the pad, the bytes
        // go as they stand.
        {"20 0F 25 00 01 00 30 01", "20 0f 25 00 01 00 30 01", 4},
        {"20 0F 26 01 00 00 00 30 01", "20 0f 26 00 01 00 00 00 30 01", 5},
        // Format 3 and a segment of another type: the bytes unchanged (an
        // odd count padded to a whole word).
        {"20 0F 27 01 30 01", "20 0f 27 01 30 01", 3},
        {"20 0F 2C 01 30 01", "20 0f 2c 01 30 01", 3},
        {"34 01 20 0F", "34 01 20 0f", 2},
        {"91 03 41 42 43", "91 03 41 42 43 00", 3},
        // Bytes after the attribute are left out; absent segments are.
        {"20 0F 24 01 30 01 99", "20 0f 24 01 30 01", 3},
        {"20 0F", "20 0f", 1},
        {"200F2401", "20 0f 24 01", 2},
        // No byte, or a segment without its value bytes: no path.
        {"", "", 0},
        {"   ", "", 0},
        {"20 0F 25 01", "", 0},
        {"20", "", 0},
        {"20 0F 24 01 31 01", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray path;
        EXPECT_EQ(CPageParamOnline::ParseCipPathText(QByteArray(c.text), path), c.words);
        EXPECT_EQ(hexOf(path), c.path);
    }
    // A path of more than 255 words has no request.
    QByteArray path;
    EXPECT_EQ(CPageParamOnline::ParseCipPathText(QByteArray("34 ") + QByteArray(1200, 'A'), path), 0);
    EXPECT_TRUE(path.isEmpty());
}

class ParamRequestBytes : public ::testing::Test
{
protected:
    // A numeric parameter of the EDS type and size as the analyser makes
    // it (its type from the EDS code).
    std::unique_ptr<CUserParamNumericEIP> numeric(quint32 edsType, quint16 size, unsigned kelType)
    {
        auto param = std::make_unique<CUserParamNumericEIP>(QStringLiteral("Value"));
        // Element n + 2 holds EDS field n (the first is the reserved one).
        const QStringList fields = {"Param1",
                                    "=",
                                    "",
                                    "0",
                                    "6",
                                    "20 0F 24 01 30 01",
                                    "0",
                                    QString::number(edsType),
                                    QString::number(size),
                                    "Value",
                                    "",
                                    "",
                                    "",
                                    "",
                                    ""};
        param->SetType(kelType);
        int error = 0;
        param->LoadFromEds(fields, edsType, error);
        return param;
    }
    usereds::test::ClassScope classes;
};

TEST_F(ParamRequestBytes, ValuesBecomeTheBytesSetAttributeSingleSends)
{
    struct Case
    {
        const char* name;
        quint32 edsType;
        quint16 size;
        unsigned kelType;
        CAppVariant value;
        const char* bytes;
    };
    const Case cases[] = {
        {"USINT", 0xC6, 1, CAppVariant::VT_UI1, CAppVariant(quint8(0xAB)), "ab"},
        {"UINT", 0xC7, 2, CAppVariant::VT_UI2, CAppVariant(quint16(0x1234)), "34 12"},
        {"UDINT", 0xC8, 4, CAppVariant::VT_UI4, CAppVariant(quint32(0x89ABCDEF)), "ef cd ab 89"},
        {"INT", 0xC3, 2, CAppVariant::VT_I2, CAppVariant(qint16(-5)), "fb ff"},
        {"SINT", 0xC2, 1, CAppVariant::VT_I1, CAppVariant(qint8(-2)), "fe"},
        {"DINT", 0xC4, 4, CAppVariant::VT_I4, CAppVariant(qint32(-1)), "ff ff ff ff"},
        {"REAL", 0xCA, 4, CAppVariant::VT_R4, CAppVariant(1.5f), "00 00 c0 3f"},
        // A size wider than the type: the type's own bytes.
        {"USINT of 2", 0xC6, 2, CAppVariant::VT_UI1, CAppVariant(quint8(7)), "07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto param = numeric(c.edsType, c.size, c.kelType);
        ASSERT_EQ(param->GetDataSize(), c.size);
        QByteArray data;
        ASSERT_TRUE(CPageParamOnline::EncodeParamValue(param.get(), c.value, data));
        EXPECT_EQ(hexOf(data), c.bytes);
    }
}

TEST_F(ParamRequestBytes, TextsAreWrittenAsTheirSizeAndNoLongerThanTheRequest)
{
    CUserParamString text(QStringLiteral("Label"));
    text.SetVariant(CAppVariant(QStringLiteral("AB")));
    QByteArray data;
    ASSERT_TRUE(CPageParamOnline::EncodeParamValue(&text, text.GetVariant(), data));
    EXPECT_EQ(hexOf(data), "02 00 41 42");
    // A character outside the 8-bit set takes two units and gives one byte:
    // the size's missing byte is a zero, nothing past the text is read.
    text.SetVariant(CAppVariant(QStringLiteral("A") + QString::fromUtf8("\xF0\x9F\x98\x80")));
    ASSERT_TRUE(CPageParamOnline::EncodeParamValue(&text, text.GetVariant(), data));
    EXPECT_EQ(data.size(), 2 + 3);
    EXPECT_EQ(hexOf(data.left(3)), "03 00 41");
    EXPECT_EQ(data.at(4), '\0');
    // 498 bytes fit the 500-byte request with their length; 499 do not.
    text.SetVariant(CAppVariant(QString(498, u'x')));
    EXPECT_TRUE(CPageParamOnline::EncodeParamValue(&text, text.GetVariant(), data));
    EXPECT_EQ(data.size(), 500);
    text.SetVariant(CAppVariant(QString(499, u'x')));
    EXPECT_FALSE(CPageParamOnline::EncodeParamValue(&text, text.GetVariant(), data));
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(ParamRequestBytes, RepliesBecomeDeviceValues)
{
    struct Case
    {
        const char* name;
        CAppVariant tool;
        QByteArray reply;
        CAppVariant expected;
    };
    const Case cases[] = {
        {"UINT", CAppVariant(quint16(0)), QByteArray::fromHex("3412"), CAppVariant(quint16(0x1234))},
        {"short UDINT zero-extended", CAppVariant(quint32(0)), QByteArray::fromHex("01"),
         CAppVariant(quint32(1))},
        {"INT of 0xFFFB", CAppVariant(qint16(0)), QByteArray::fromHex("fbff"), CAppVariant(qint16(-5))},
        {"SINT", CAppVariant(qint8(0)), QByteArray::fromHex("80"), CAppVariant(qint8(-128))},
        {"USINT keeps its low byte", CAppVariant(quint8(0)), QByteArray::fromHex("ff01"),
         CAppVariant(quint8(0xFF))},
        {"REAL", CAppVariant(0.0f), QByteArray::fromHex("0000c03f"), CAppVariant(1.5f)},
        {"text of a text value", CAppVariant(QStringLiteral("x")), QByteArray("abc\0def", 7),
         CAppVariant(QStringLiteral("abc"))},
    };
    CUserParamNumericEIP owner(QStringLiteral("Value"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<quint8, CPageParamOnline::kReplyRoom> reply{};
        std::copy(c.reply.begin(), c.reply.end(), reply.begin());
        CAppVariant value;
        QByteArray bytes;
        ASSERT_TRUE(CPageParamOnline::DecodeDeviceValue(&owner, c.tool, reply.data(), quint16(c.reply.size()),
                                                        value, bytes));
        EXPECT_EQ(value.GetType(), c.expected.GetType());
        EXPECT_FALSE(CPageParamOnline::IsValueDifferent(value, c.expected));
    }
    // A type without a reading here.
    std::array<quint8, CPageParamOnline::kReplyRoom> reply{};
    CAppVariant value;
    QByteArray bytes;
    EXPECT_FALSE(
        CPageParamOnline::DecodeDeviceValue(&owner, CAppVariant(2.0), reply.data(), 8, value, bytes));
}

TEST_F(ParamRequestBytes, StringRepliesStayWithinTheirLengthAndTheReply)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        quint32 maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"up to the zero",
         QByteArray("\x05\x00"
                    "ab\0cd",
                    7),
         20, "ab"},
        {"no zero: at most its length",
         QByteArray("\x03\x00"
                    "abcdef",
                    8),
         20, "abc"},
        {"no zero: within the reply",
         QByteArray("\x09\x00"
                    "abcd",
                    6),
         20, "abcd"},
        {"a length of 600",
         QByteArray("\x58\x02"
                    "abcd",
                    6),
         1000, ""},
        {"longer than the parameter allows",
         QByteArray("\x04\x00"
                    "abcd",
                    6),
         3, ""},
        {"only part of the length field", QByteArray("\x04", 1), 20, ""},
    };
    CUserParamString text(QStringLiteral("Label"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes past the reply are not zero, so a read past it shows.
        std::array<quint8, CPageParamOnline::kReplyRoom> reply{};
        reply.fill('Z');
        std::copy(c.reply.begin(), c.reply.end(), reply.begin());
        CAppVariant value;
        QByteArray bytes;
        CUserParamString bounded(QStringLiteral("Label"));
        QStringList entry = {"Param1", "=",     "", "0", "6", "20 0F 24 01 30 01",          "0", "0xD0",
                             "1",      "Label", "", "",  "0", QString::number(c.maxLength), ""};
        QString message;
        bounded.LoadFromEds(entry, message);
        ASSERT_TRUE(CPageParamOnline::DecodeDeviceValue(&bounded, CAppVariant(QString()), reply.data(),
                                                        quint16(c.reply.size()), value, bytes));
        EXPECT_EQ(value.RawText().toStdString(), c.expected);
    }
}

TEST(ParamCompare, TheComparisonRule)
{
    struct Case
    {
        const char* name;
        CAppVariant device;
        CAppVariant tool;
        bool different;
    };
    const Case cases[] = {
        {"INT -5 against 0xFFFB read", CAppVariant(qint16(-5)), CAppVariant(qint16(-5)), false},
        {"signed", CAppVariant(qint32(-1)), CAppVariant(qint32(1)), true},
        {"unsigned", CAppVariant(quint16(7)), CAppVariant(quint16(7)), false},
        {"unsigned differ", CAppVariant(quint32(7)), CAppVariant(quint32(8)), true},
        {"real", CAppVariant(1.5f), CAppVariant(1.5f), false},
        {"real differ", CAppVariant(1.5f), CAppVariant(2.5f), true},
        {"a text against a number", CAppVariant(QStringLiteral("12")), CAppVariant(quint16(12)), false},
        {"a number against a text", CAppVariant(quint16(13)), CAppVariant(QStringLiteral("12")), true},
        {"two texts are never different", CAppVariant(QStringLiteral("a")), CAppVariant(QStringLiteral("b")),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPageParamOnline::IsValueDifferent(c.device, c.tool), c.different);
    }
}

} // namespace
