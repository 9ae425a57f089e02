/*
 * Exercises the value parameter, which holds a variant, and the packing of such values into raw
 * data. A load record hands out fields by name, a listing record notes the stored members, and a
 * data record made with 0 takes bits while one made with 1 gives them back. A group passes the
 * data record to its children in order, so the place of a value depends on the widths before it.
 */
#include "CAppDataRecord.h"
#include "CAppParamValue.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

namespace {

TEST(KelValue, HoldsAnyTypeAsGiven)
{
    CAppParamValue value(QStringLiteral("Device name"));
    EXPECT_EQ(value.GetName().toStdString(), "Device name");
    EXPECT_TRUE(value.GetKey().isEmpty());
    EXPECT_TRUE(value.GetVariant().IsEmpty());
    EXPECT_EQ(value.GetFmtValue().toStdString(), "");
    value.SetVariant(CAppVariant("Pump 1"));
    EXPECT_EQ(value.GetFmtValue().toStdString(), "Pump 1");
    value.SetVariant(CAppVariant(qint16(-4)));
    EXPECT_EQ(value.GetVariant().GetType(), CAppVariant::VT_I2);
    EXPECT_EQ(value.GetFmtValue().toStdString(), "-4");
}

TEST(KelValue, TextLimit)
{
    CAppParamValue value;
    EXPECT_EQ(value.GetTextLimit(), 255u);
    KelLoadRecord record;
    record.words.insert(QStringLiteral("MaxSize"), 16);
    value.Serialize(&record);
    EXPECT_EQ(value.GetTextLimit(), 16u);
}

TEST(KelValue, LoadedVariantWithoutElementIsEmpty)
{
    CAppParamValue value;
    value.SetVariant(CAppVariant(qint32(5)));
    KelLoadRecord record;
    // An empty variant in the record clears the 5 held before; the later quint8 also sets the
    // type, since the value has no fixed one.
    record.variants.insert(QStringLiteral("Value"), CAppVariant());
    value.Serialize(&record);
    EXPECT_TRUE(value.GetVariant().IsEmpty());
    record.variants.insert(QStringLiteral("Value"), CAppVariant(quint8(9)));
    value.Serialize(&record);
    EXPECT_EQ(value.GetVariant().GetType(), CAppVariant::VT_UI1);
}

TEST(KelValue, RawDataOnlyWithABitSize)
{
    CAppParamValue value;
    value.SetVariant(CAppVariant(quint32(0xABCD)));
    CAppDataRecord none(0);
    value.DataSerialize(&none);
    EXPECT_EQ(none.GetSize(), 0u);
    // Without a bit size nothing is written; with 16 bits 0xABCD goes out low byte first, as CD
    // AB.
    value.SetBitSize(16);
    EXPECT_EQ(value.GetBitSize(), 16u);
    CAppDataRecord plain(0);
    value.DataSerialize(&plain);
    QByteArray bytes;
    plain.GetData(bytes);
    EXPECT_EQ(bytes, QByteArray("\xCD\xAB", 2));
}

TEST(KelValue, StoredMembersInOrder)
{
    CAppParamValue value;
    KelListingRecord record;
    value.Serialize(&record);
    // Skips the five members that a plain parameter stores first, Key to Alias.
    EXPECT_EQ(record.seen.mid(5), QStringList({QStringLiteral("Value:c"), QStringLiteral("MaxSize:13"),
                                               QStringLiteral("BitSize:13")}));
}

TEST(KelValue, CheckRefusesNothingOfItsOwn)
{
    CAppParamValue value;
    value.SetVariant(CAppVariant("anything"));
    EXPECT_EQ(kelCheckFailure(value), "");
}

} // namespace

namespace {

// Three values of 4, 4 and 12 bits in a group: the first two share a byte,
// the third starts in the middle of the next.
struct KelPackedValues
{
    explicit KelPackedValues(std::initializer_list<quint32> values)
    {
        // Three widths, so the list may hold at most three values; one more would read past the
        // array.
        const unsigned bits[] = {4, 4, 12};
        unsigned index = 0;
        for (quint32 value : values) {
            auto* param = new CAppParamValue;
            param->SetBitSize(bits[index]);
            param->SetVariant(CAppVariant(value));
            group.SetAt(QStringLiteral("V%1").arg(index++), param);
        }
    }
    quint32 ValueAt(int index)
    {
        quint32 value = 0;
        group.GetValue(QStringLiteral("V%1").arg(index), value);
        return value;
    }
    CAppParamGroup group;
};

TEST(KelRawData, ValuesShareBytesBitByBit)
{
    KelPackedValues packed({0xA, 0x5, 0xBCD});
    CAppDataRecord save(0);
    packed.group.DataSerialize(&save);
    QByteArray bytes;
    save.GetData(bytes);
    // 0xA takes the low nibble and 0x5 the high one, giving 5A. 0xBCD begins at bit 8: its low
    // byte CD fills the second byte and the B the low nibble of the third.
    EXPECT_EQ(bytes, QByteArray("\x5A\xCD\x0B", 3));

    KelPackedValues loaded({0, 0, 0});
    CAppDataRecord load(1);
    // The F lies beyond the 20 bits in use and must not reach the third value, which stays 0xBCD.
    load.SetData(QByteArray("\x5A\xCD\xFB", 3));
    loaded.group.DataSerialize(&load);
    EXPECT_EQ(loaded.ValueAt(0), 0xAu);
    EXPECT_EQ(loaded.ValueAt(1), 0x5u);
    EXPECT_EQ(loaded.ValueAt(2), 0xBCDu);

    // A block too short for the values raises.
    CAppDataRecord shortBlock(1);
    // Gives 16 bits where 20 are asked for.
    shortBlock.SetData(QByteArray("\x5A\xCD", 2));
    EXPECT_THROW(loaded.group.DataSerialize(&shortBlock), CAppException);
}

TEST(KelRawData, SkippedBitsAndTooWideValues)
{
    KelPackedValues packed({0xF, 0x1, 0x123});
    CAppParam* first = nullptr;
    packed.group.GetAt(QStringLiteral("V0"), first);
    first->ModifyFlags(0, 0x100);
    CAppDataRecord save(0);
    packed.group.DataSerialize(&save);
    QByteArray bytes;
    save.GetData(bytes);
    // The skipped nibble stays 0; the others keep their places.
    EXPECT_EQ(bytes, QByteArray("\x10\x23\x01", 3));

    // A width of 40 bits is refused when the data is moved, not when SetBitSize sets it.
    CAppParamValue wide;
    wide.SetBitSize(40);
    wide.SetVariant(CAppVariant(quint32(1)));
    CAppDataRecord record(0);
    EXPECT_THROW(wide.DataSerialize(&record), CAppException);
}

TEST(KelRawData, SwappedWidths)
{
    EXPECT_EQ(CAppDataRecord::SwabData(0x123456, 24), 0x563412u);
    EXPECT_EQ(CAppDataRecord::SwabData(0x12345678, 32), 0x78563412u);
    // One byte has nothing to swap, and the bits above the width come back as they went in.
    EXPECT_EQ(CAppDataRecord::SwabData(0x1234, 8), 0x1234u);
}

} // namespace
