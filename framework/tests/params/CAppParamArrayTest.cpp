/*
 * Checks a parameter that holds raw bytes, and an address parameter that shows its bytes as
 * numbered parts. The usual path is to fix the sizes, put bytes in, and compare the stored size,
 * the text or the bytes handed out. Load records feed stored members in, and listing records note
 * the members written. Bad input shows up either as a message caught by the sink or as a
 * CAppException.
 */
#include "CAppDataRecord.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppTools.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

namespace {

// QByteArray stores char, so values above 127 such as 0xFC go through a cast that keeps their bit
// pattern. Appending one value at a time also lets zero bytes in, where a C string would end.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

TEST(KelArray, BitSizeFixesTheByteCount)
{
    KelScopedSink sink;
    CAppParamArray array;
    array.SetKey(QStringLiteral("PATH"));
    EXPECT_EQ(array.GetSize(), 0u);
    EXPECT_EQ(array.GetMaxSize(), 1024u);
    // 12 bits round up to 2 bytes, and that count then wins over the 100 asked for below.
    array.SetBitSize(12);
    EXPECT_EQ(array.GetMaxSize(), 2u);
    array.SetMaxSize(100);
    EXPECT_EQ(array.GetSize(), 2u);
    EXPECT_EQ(array.GetBitSize(), 12u);

    // One byte does not match the two that 12 bits need. The mismatch is logged once and the bit
    // size drops to 0; nothing is thrown.
    array.SetData(bytesOf({1}));
    EXPECT_EQ(array.GetBitSize(), 0u);
    ASSERT_EQ(sink.sink.messages.size(), 1);
    EXPECT_EQ(sink.sink.messages.at(0).toStdString(), "Error: Bit size error in param PATH.");
}

struct DumpCase
{
    int count;
    const char* text;
};

class KelArrayText : public ::testing::TestWithParam<DumpCase>
{
};

TEST_P(KelArrayText, ShowsAtMostTenBytes)
{
    CAppParamArray array;
    QByteArray bytes;
    for (int i = 0; i < GetParam().count; ++i)
        bytes.append(static_cast<char>(0xA0 + i));
    array.SetData(bytes);
    EXPECT_EQ(array.GetFmtValue().toStdString(), GetParam().text);
}

// The dots appear once the count reaches ten, not when it passes it: nine bytes give a plain list
// with a trailing space, while ten and twelve both give A0 to A9 followed by the dots.
INSTANTIATE_TEST_SUITE_P(Kel, KelArrayText,
                         ::testing::Values(DumpCase{0, ""}, DumpCase{2, "A0 A1 "},
                                           DumpCase{9, "A0 A1 A2 A3 A4 A5 A6 A7 A8 "},
                                           DumpCase{10, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 ..."},
                                           DumpCase{12, "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 ..."}));

TEST(KelArray, TextReadsBackIntoTheSameBytes)
{
    CAppParamArray array;
    array.SetData(bytesOf({0x20, 0x04, 0x24, 0x01, 0x2C, 0x65}));
    const QString text = array.GetFmtValue();
    EXPECT_EQ(text.toStdString(), "20 04 24 01 2C 65 ");
    QByteArray read;
    CAppTools::GetData(read, text, CAppTools::BASE_HEXADECIMAL);
    CAppParamArray edited;
    edited.SetData(read);
    EXPECT_EQ(edited.GetFmtValue(), text);
    QByteArray bytes;
    edited.GetData(bytes);
    EXPECT_EQ(bytes, bytesOf({0x20, 0x04, 0x24, 0x01, 0x2C, 0x65}));
}

TEST(KelAddress, PlainFormatTextReadsBack)
{
    CAppParamAddress address;
    KelLoadRecord record;
    record.texts.insert(QStringLiteral("Format"), QStringLiteral("%d"));
    record.integers.insert(QStringLiteral("PartNumber"), 4);
    address.Serialize(&record);
    address.SetData(bytesOf({192, 168, 1, 20}));
    const QString text = address.GetFmtValue();
    EXPECT_EQ(text.toStdString(), "192.168.1.20");
    quint32 word = 0;
    CAppTools::IPStringToDword(text, word);
    // The first part lands in the lowest byte: 192 is 0xC0, 168 is 0xA8, 1 is 0x01 and 20 is 0x14,
    // which read from the top gives 0x1401A8C0.
    EXPECT_EQ(word, 0x1401A8C0u);
}

TEST(KelArray, CopiesInAndOut)
{
    CAppParamArray array;
    const char raw[] = {0x20, 0x04, 0x24, 0x01};
    array.SetData(raw, 4);
    EXPECT_EQ(array.GetSize(), 4u);
    EXPECT_EQ(array.GetData()[2], 0x24);
    QByteArray out;
    array.GetData(out);
    EXPECT_EQ(out, bytesOf({0x20, 0x04, 0x24, 0x01}));
    array.SetData(nullptr, 3);
    EXPECT_EQ(array.GetSize(), 0u);
}

TEST(KelArray, RawDataMovesTheBits)
{
    CAppParamArray array;
    array.SetBitSize(12);
    array.SetMaxSize(0);
    array.SetData(bytesOf({0xAB, 0xFC}));
    CAppDataRecord save(0);
    array.DataSerialize(&save);
    QByteArray bytes;
    save.GetData(bytes);
    // 8 of the 12 bits take the whole first byte and the other 4 the low half of the second, so
    // 0xFC is saved as 0x0C.
    EXPECT_EQ(bytes, bytesOf({0xAB, 0x0C}));

    CAppParamArray skipped;
    skipped.SetBitSize(8);
    skipped.SetMaxSize(0);
    skipped.ModifyFlags(0, 0x100);
    CAppDataRecord nothing(0);
    skipped.DataSerialize(&nothing);
    EXPECT_EQ(nothing.GetSize(), 0u);
}

TEST(KelArray, StoredMembersInOrder)
{
    CAppParamArray array;
    array.SetData(bytesOf({1, 2}));
    KelListingRecord record;
    array.Serialize(&record);
    const QStringList expected = {QStringLiteral("MaxSize:13"),     QStringLiteral("Format:800=%d"),
                                  QStringLiteral("Value:2011"),     QStringLiteral("Value:2011"),
                                  QStringLiteral("DumpOptions:13"), QStringLiteral("BitSize:13")};
    // Skips the five entries stored ahead of the array's own. The two bytes held give two Value
    // entries.
    EXPECT_EQ(record.seen.mid(5), expected);
}

TEST(KelAddress, NewAddressIsFourZeroBytes)
{
    CAppParamAddress address;
    EXPECT_EQ(address.GetSize(), 4u);
    EXPECT_EQ(address.GetMaxSize(), 4u);
    EXPECT_EQ(address.IsNull(), 1);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "  0.  0.  0.  0");
    QString format;
    address.GetFormat(format);
    EXPECT_EQ(format.toStdString(), "%3d");
    EXPECT_EQ(address.GetMax(), 255);
}

TEST(KelAddress, TextOfTheParts)
{
    CAppParamAddress address;
    address.SetData(bytesOf({192, 168, 1, 20}));
    EXPECT_EQ(address.IsNull(), 0);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "192.168.  1. 20");
    address.SetSeparator(QStringLiteral(":"));
    // Fewer parts than bytes is allowed: the first two are shown, with the separator between them
    // and none at the end.
    address.SetPartNumber(2);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "192:168");
    address.SetPartNumber(0);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "");
}

TEST(KelAddress, ReadOnlyTextOnlyWithTheFlag)
{
    CAppParamAddress address;
    address.SetData(bytesOf({10, 0, 0, 1}));
    address.SetReadOnlyValue(QStringLiteral("Set by DHCP"));
    EXPECT_EQ(address.GetFmtValue().toStdString(), " 10.  0.  0.  1");
    // The text needs both flag 2 and a non-empty value. Clearing the value below brings the parts
    // back with the flag still set.
    address.ModifyFlags(0, 2);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "Set by DHCP");
    address.SetReadOnlyValue(QString());
    EXPECT_EQ(address.GetFmtValue().toStdString(), " 10.  0.  0.  1");
}

TEST(KelAddress, ValueShorterThanThePartsRaises)
{
    CAppParamAddress address;
    // Two bytes against the four parts of a new address. SetData accepts them, and it is the
    // formatting that raises.
    address.SetData(bytesOf({1, 2}));
    EXPECT_THROW(address.GetFmtValue(), CAppException);
    EXPECT_THROW(address.IsSameAddress(bytesOf({1})), CAppException);
    // The comparison covers the two bytes held: a shorter argument raises, and a third byte is
    // ignored.
    EXPECT_EQ(address.IsSameAddress(bytesOf({1, 2, 3})), 1);
    EXPECT_EQ(address.IsSameAddress(bytesOf({1, 3})), 0);
}

TEST(KelAddress, LoadedPartNumberResizesTheValue)
{
    CAppParamAddress address;
    KelLoadRecord record;
    record.integers.insert(QStringLiteral("PartNumber"), 6);
    address.Serialize(&record);
    EXPECT_EQ(address.GetPartNumber(), 6);
    EXPECT_EQ(address.GetMaxSize(), 6u);
    EXPECT_EQ(address.GetSize(), 6u);
    EXPECT_EQ(address.GetFmtValue().toStdString(), "  0.  0.  0.  0.  0.  0");
}

TEST(KelAddress, DamagedPartNumberIsRefused)
{
    for (qint32 parts : {-1, 1 << 30}) {
        CAppParamAddress address;
        KelLoadRecord record;
        record.integers.insert(QStringLiteral("PartNumber"), parts);
        EXPECT_THROW(address.Serialize(&record), CAppException) << parts;
        // The size shows that a count such as 1073741824 did not reach the value before the load
        // was refused.
        EXPECT_LE(address.GetSize(), 4u);
    }
}

TEST(KelAddress, LoadDefaultRestoresTheBytes)
{
    CAppParamAddress address;
    address.SetData(bytesOf({172, 16, 0, 1}));
    // 1 stores the current bytes as the default and 0 copies the default back, so the zeros set in
    // between are overwritten.
    address.LoadDefault(1);
    address.SetData(bytesOf({0, 0, 0, 0}));
    address.LoadDefault(0);
    QByteArray bytes;
    address.GetData(bytes);
    EXPECT_EQ(bytes, bytesOf({172, 16, 0, 1}));
    address.GetDefaultValue(bytes);
    EXPECT_EQ(bytes, bytesOf({172, 16, 0, 1}));
}

TEST(KelAddress, StoredMembersAfterThoseOfTheArray)
{
    CAppParamAddress address;
    KelListingRecord record;
    address.Serialize(&record);
    // Five entries are taken and the first is dropped before the comparison, which leaves the four
    // members stored last.
    const QStringList tail = record.seen.mid(record.seen.size() - 5);
    const QStringList expected = {QStringLiteral("PartNumber:3"), QStringLiteral("MaxPartValue:3"),
                                  QStringLiteral("Separator:800=."), QStringLiteral("ReadOnlyValue:800=")};
    // The empty default hands over no element.
    EXPECT_EQ(tail.mid(1), expected);
}

} // namespace
