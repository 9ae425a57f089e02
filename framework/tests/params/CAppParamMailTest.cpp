/*
 * Checks structures whose fields are described by a table of name, offset, type and count and are
 * read from and written to one block of bytes. The mailbox tests load a fixture of a 48-byte
 * header and a 1536-byte data area, compare the fields with a table of expected values, and write
 * them back into a zeroed mailbox. Other tests cover short blocks, values that do not fit, and a
 * small structure with text and signed fields. The last one checks the stored form of a field
 * description itself.
 */
#include "CAppParamMail.h"
#include "KelTestKinds.h"

#include <gtest/gtest.h>

namespace {

// A mailbox header with a distinct value in every field, written out byte
// by byte, least significant byte first, followed by a data area that
// counts 0, 1, 2, ...
QByteArray mailFixture()
{
    const unsigned char header[48] = {
        0x34, 0x12,             // codef 0x1234
        0xFE, 0xFF,             // status -2
        0x03, 0x00,             // ticuser_root 3
        0x78, 0x56, 0x34, 0x12, // piduser 0x12345678
        0x05, 0x00,             // mode 5
        0x06, 0x00,             // time 6
        0x07, 0x00,             // stop 7
        0x08, 0x00,             // nfonc 8
        0x09, 0x00,             // ncard 9
        0x0A, 0x00,             // nchan 10
        0x0B, 0x00,             // nes 11
        0x0C, 0x00,             // nb 12
        0x0D, 0x00,             // typvar 13
        0xEF, 0xBE, 0xAD, 0xDE, // adr 0xDEADBEEF
        0x0F, 0x00,             // ticuser_dispcyc 15
        0x10, 0x00,             // ticuser_protocol 16
        0x11, 0x00, 0x00, 0x80, // user_threadID 0x80000011
        0x12, 0x00,             // dispcyc_version 18
        0x13, 0x00, 0x01, 0x00, // DifUserParam 0x10013
        0xFF, 0xFF,             // filler 0xFFFF
    };
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    // The data area brings the block to 48 + 1536 = 1584 bytes. The mask makes the counter start
    // again at 0 after 255, so the pattern runs six times.
    for (int i = 0; i < 1536; ++i)
        bytes.append(static_cast<char>(i & 0xFF));
    return bytes;
}

struct FieldCase
{
    unsigned index;
    const char* name;
    quint16 offset;
    quint16 type;
    // Signed and 64 bits wide so that one column can hold both -2 and 0xDEADBEEF unchanged.
    qint64 value;
};

class KelMailFields : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(KelMailFields, ReadAndWrittenInPlace)
{
    const FieldCase& row = GetParam();
    CAppParamMail mail;
    const QByteArray fixture = mailFixture();
    mail.SetData(fixture);
    EXPECT_EQ(mail.GetFieldName(row.index).toStdString(), row.name);
    EXPECT_EQ(mail.GetFieldOffset(row.index), row.offset);
    EXPECT_EQ(mail.GetFieldType(row.index), row.type);
    EXPECT_EQ(mail.GetFieldSize(row.index), 1);
    const CAppVariant value = mail.GetField(row.index);
    EXPECT_EQ(value.GetType(), row.type);
    // The signed and unsigned raw readers are kept apart because status holds -2 from the bytes FE
    // FF, which as an unsigned 16-bit number would be 65534.
    if (row.type == CAppVariant::VT_I2)
        EXPECT_EQ(value.RawSigned(), row.value);
    else
        EXPECT_EQ(value.RawUnsigned(), static_cast<quint64>(row.value));

    // Written into a zeroed mailbox, the field gives back the fixture's
    // bytes at its place and nothing else.
    CAppParamMail written;
    ASSERT_TRUE(written.SetField(row.index, value));
    QByteArray bytes;
    written.GetData(bytes);
    // The table's types are 2 and 18, both two bytes wide, and 19, which takes four. A row of
    // another width would need a new case here.
    const int size = row.type == CAppVariant::VT_UI4 ? 4 : 2;
    QByteArray expected(1584, '\0');
    // For piduser this copies the four bytes 78 56 34 12 to offset 6 of an otherwise zero block,
    // so a write that spills into a neighbouring field fails the comparison.
    expected.replace(row.offset, size, fixture.mid(row.offset, size));
    EXPECT_EQ(bytes, expected);
}

// The offsets are packed without padding: piduser is four bytes wide and starts at 6, so mode
// follows at 10. Inserting or widening a field moves every later offset, and the data area with
// them.
INSTANTIATE_TEST_SUITE_P(
    Kel, KelMailFields,
    ::testing::Values(
        FieldCase{0, "codef", 0, 18, 0x1234}, FieldCase{1, "status", 2, 2, -2},
        FieldCase{2, "ticuser_root", 4, 18, 3}, FieldCase{3, "piduser", 6, 19, 0x12345678},
        FieldCase{4, "mode", 10, 18, 5}, FieldCase{5, "time", 12, 18, 6}, FieldCase{6, "stop", 14, 18, 7},
        FieldCase{7, "nfonc", 16, 18, 8}, FieldCase{8, "ncard", 18, 18, 9}, FieldCase{9, "nchan", 20, 18, 10},
        FieldCase{10, "nes", 22, 18, 11}, FieldCase{11, "nb", 24, 18, 12},
        FieldCase{12, "typvar", 26, 18, 13}, FieldCase{13, "adr", 28, 19, 0xDEADBEEF},
        FieldCase{14, "ticuser_dispcyc", 32, 18, 15}, FieldCase{15, "ticuser_protocol", 34, 18, 16},
        FieldCase{16, "user_threadID", 36, 19, 0x80000011}, FieldCase{17, "dispcyc_version", 40, 18, 18},
        FieldCase{18, "DifUserParam", 42, 19, 0x10013}, FieldCase{19, "filler", 46, 18, 0xFFFF}));

TEST(KelMail, NewMailboxIsZeroAndShowsItsCodef)
{
    CAppParamMail mail;
    EXPECT_EQ(mail.GetSize(), 1584u);
    EXPECT_EQ(mail.GetMaxSize(), 1584u);
    // Twenty header fields plus the data area, which is the last field, index 20.
    EXPECT_EQ(mail.GetFieldCount(), 21);
    QByteArray bytes;
    mail.GetData(bytes);
    EXPECT_EQ(bytes, QByteArray(1584, '\0'));
    EXPECT_EQ(mail.GetFmtValue().toStdString(), "Codef : 0");
    mail.SetData(mailFixture());
    // The codef is shown in decimal: 0x1234 is 4660.
    EXPECT_EQ(mail.GetFmtValue().toStdString(), "Codef : 4660");
}

TEST(KelMail, DataAreaAsBytes)
{
    CAppParamMail mail;
    mail.SetData(mailFixture());
    EXPECT_EQ(mail.GetFieldName(20).toStdString(), "data");
    EXPECT_EQ(mail.GetFieldOffset(20), 48);
    // 0x2011 is the array flag 0x2000 combined with 0x11, the unsigned byte type. GetFieldSize
    // counts elements, not bytes, which is why it gives 1 for the header fields and 1536 here.
    EXPECT_EQ(mail.GetFieldType(20), 0x2011);
    EXPECT_EQ(mail.GetFieldSize(20), 1536);
    // An array field has no single value, so the variant form returns empty and the contents come
    // through the byte array overload.
    EXPECT_TRUE(mail.GetField(20).IsEmpty());
    QByteArray data;
    mail.GetField(20, data);
    EXPECT_EQ(data, mailFixture().mid(48));
    QByteArray word;
    mail.GetField(3, word);
    // This overload copies the bytes as they lie in the block, so 0x12345678 comes out with its
    // lowest byte first.
    EXPECT_EQ(word, QByteArray("\x78\x56\x34\x12", 4));
}

TEST(KelMail, ShortBytesAndBadIndexesRaise)
{
    CAppParamMail mail;
    // SetData also shortens the block. With ten bytes, field 3 at 6 to 9 still fits exactly, while
    // field 4 starts at 10 and raises.
    mail.SetData(QByteArray(10, '\0'));
    EXPECT_NO_THROW(mail.GetField(3));
    EXPECT_THROW(mail.GetField(4), CAppException);
    QByteArray data;
    EXPECT_THROW(mail.GetField(20, data), CAppException);
    EXPECT_THROW(mail.GetFieldName(21), CAppException);
    // The value 1 suits the type of field 13, so the exception comes from its place at 28 to 31,
    // past the ten bytes.
    EXPECT_THROW(mail.SetField(13, CAppVariant(quint32(1))), CAppException);
}

TEST(KelMail, ValueThatDoesNotFitIsNotWritten)
{
    KelScopedSink sink;
    CAppParamMail mail;
    // 70000 is above 65535, the most an unsigned 16-bit field holds. Such a value is refused with
    // false and one message, not an exception, and the field keeps its old zero.
    EXPECT_FALSE(mail.SetField(0, CAppVariant(qint32(70000))));
    EXPECT_EQ(sink.sink.messages.size(), 1);
    EXPECT_EQ(mail.GetField(0).RawUnsigned(), 0u);
    // A single number cannot be stored into the array field either.
    EXPECT_FALSE(mail.SetField(20, CAppVariant(qint32(1))));
}

// A structure with a text field and signed fields.
const CAppParamStruct::ST_STRUCTDESC kTable[] = {
    {u"label", 0, 30, 8},
    {u"small", 16, 16, 1},
    {u"count", 17, 3, 1},
    {u"real", 21, 4, 1},
};

TEST(KelStruct, TextAndSignedFields)
{
    CAppParamStruct structure;
    EXPECT_EQ(structure.GetMaxSize(), 0u);
    // The label takes eight characters of two bytes, 0 to 15, small the byte at 16, count the four
    // bytes from 17 and real the four from 21, which gives 25 bytes in all.
    structure.DeclareStructure(kTable, 4, 25);
    EXPECT_EQ(structure.GetSize(), 25u);
    ASSERT_TRUE(structure.SetField(0, CAppVariant("Pump")));
    ASSERT_TRUE(structure.SetField(1, CAppVariant(qint32(-3))));
    ASSERT_TRUE(structure.SetField(2, CAppVariant(qint32(-100000))));
    QByteArray bytes;
    structure.GetData(bytes);
    EXPECT_EQ(bytes.left(10), QByteArray("P\0u\0m\0p\0\0\0", 10));
    // -3 is FD in one byte, and -100000 is 0xFFFE7960, stored as 60 79 FE FF.
    EXPECT_EQ(bytes.mid(16, 5), QByteArray("\xFD\x60\x79\xFE\xFF", 5));
    EXPECT_EQ(structure.GetField(0).ToString().toStdString(), "Pump");
    EXPECT_EQ(structure.GetField(1).GetType(), CAppVariant::VT_I1);
    EXPECT_EQ(structure.GetField(1).RawSigned(), -3);
    EXPECT_EQ(structure.GetField(2).RawSigned(), -100000);
    // A type the structure does not read gives an empty variant.
    EXPECT_TRUE(structure.GetField(3).IsEmpty());
}

TEST(KelStruct, TextStopsAtTheEndOfTheBytes)
{
    CAppParamStruct structure;
    // The label is declared with eight characters, or 16 bytes, but the block has just six.
    // Reading has to stop after three characters even though no ending zero was met.
    structure.DeclareStructure(kTable, 1, 6);
    structure.SetData(QByteArray("A\0B\0C\0", 6));
    EXPECT_EQ(structure.GetField(0).ToString().toStdString(), "ABC");
}

TEST(KelStruct, FieldDescriptionRecordIsLittleEndian)
{
    const CAppParamStruct::ST_STRUCTDESC& field = CAppParamMail::m_Header[16];
    QByteArray bytes;
    field.Write(bytes);
    // A record is 106 bytes: 50 name characters of two bytes each, then offset, type and count
    // with two bytes each.
    ASSERT_EQ(bytes.size(), CAppParamStruct::ST_STRUCTDESC::kRecordSize);
    QByteArray expected;
    for (char c : std::string("user_threadID")) {
        expected.append(c);
        expected.append('\0');
    }
    expected.append(QByteArray(100 - expected.size(), '\0'));
    // Offset 36 is 0x24, type 19 is 0x13 and the count is 1.
    expected.append(QByteArray("\x24\x00\x13\x00\x01\x00", 6));
    EXPECT_EQ(bytes, expected);

    CAppParamStruct::ST_STRUCTDESC read{};
    ASSERT_TRUE(CAppParamStruct::ST_STRUCTDESC::Read(bytes, 0, read));
    EXPECT_EQ(read.GetName().toStdString(), "user_threadID");
    EXPECT_EQ(read.offset, 36);
    EXPECT_EQ(read.type, 19);
    EXPECT_EQ(read.count, 1);
    // Starting at byte 1 leaves 105 bytes, one too few for a record, so Read returns false.
    EXPECT_FALSE(CAppParamStruct::ST_STRUCTDESC::Read(bytes, 1, read));

    // A name without its ending zero is ended on read.
    QByteArray unterminated(106, 'A');
    ASSERT_TRUE(CAppParamStruct::ST_STRUCTDESC::Read(unterminated, 0, read));
    // All 50 character places are filled, and the last one is given up for the ending zero.
    EXPECT_EQ(read.GetName().size(), 49);
}

} // namespace
