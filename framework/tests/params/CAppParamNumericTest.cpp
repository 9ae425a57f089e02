/*
 * Checks a numeric parameter: its limits and default, its conversion to a type, the bases it is
 * shown in, and its stored and raw forms. The range tests build a numeric from a table row, run
 * the check, and compare either the failure text or the values the check leaves behind. The format
 * tests put a format list into a resource profile, and the numeric picks its base from that list.
 * The remaining tests pass the numeric through records that load, list or carry raw bytes. The
 * type is set before the value throughout, since SetVariant converts to the type held at that
 * moment.
 */
#include "CAppDataRecord.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Marks a column whose setter is not called at all, so that the numeric keeps its initial state
// for it.
std::optional<CAppVariant> none()
{
    return std::nullopt;
}

// One range check: the numeric's type, limits, default, value and flags,
// and what the check must make of them.
struct RangeCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and free of
    // spaces and punctuation.
    const char* name;
    quint32 type;
    std::optional<CAppVariant> min;
    std::optional<CAppVariant> max;
    std::optional<CAppVariant> defaultValue;
    std::optional<CAppVariant> value;
    // Bits added to the numeric's flags; 0x800 is the one the rows use to leave out the range
    // comparison.
    quint32 flags;
    // Empty: the check passes.
    const char* failure;
    // After the check (when it passes): the texts of min, max, default and
    // value ("" for an empty variant).
    const char* minText;
    const char* maxText;
    const char* defaultText;
    const char* valueText;
};

// GoogleTest finds this overload by its name and uses it to print a row, which would otherwise
// appear as a dump of bytes.
void PrintTo(const RangeCase& row, std::ostream* out)
{
    *out << row.name;
}

class KelNumericRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(KelNumericRange, ChecksAndNormalises)
{
    const RangeCase& row = GetParam();
    // Collects the conversion error SetVariant reports for rows whose value does not fit the type.
    KelScopedSink sink;
    CAppParamNumeric numeric;
    numeric.SetKey(QStringLiteral("KEY"));
    // Must come before SetVariant. A value that fits is then converted at once, and one that does
    // not, such as -129 for type 16, stays as it was and makes the check fail.
    numeric.SetType(row.type);
    if (row.min)
        numeric.SetMinValue(*row.min);
    if (row.max)
        numeric.SetMaxValue(*row.max);
    if (row.defaultValue)
        numeric.SetDefaultValue(*row.defaultValue);
    if (row.value)
        numeric.SetVariant(*row.value);
    // The second argument holds the bits to set; nothing is cleared.
    numeric.ModifyFlags(0, row.flags);

    EXPECT_EQ(kelCheckFailure(numeric), row.failure);
    // Rows that expect a failure leave the four texts blank, so they are compared just after a
    // passing check.
    if (std::string(row.failure).empty()) {
        EXPECT_EQ(numeric.GetMinValue().ToString().toStdString(), row.minText);
        EXPECT_EQ(numeric.GetMaxValue().ToString().toStdString(), row.maxText);
        EXPECT_EQ(numeric.GetDefaultValue().ToString().toStdString(), row.defaultText);
        EXPECT_EQ(numeric.GetVariant().ToString().toStdString(), row.valueText);
        // Limits and default are held in the type.
        if (!numeric.GetMinValue().IsEmpty()) {
            // The rows mostly give limits as 32-bit or text variants, so this shows that the check
            // itself stored them back in the numeric's type.
            EXPECT_EQ(numeric.GetMinValue().GetType(), row.type);
            EXPECT_EQ(numeric.GetMaxValue().GetType(), row.type);
        }
    }
}

// Gives the rows a signed 32-bit variant whatever the numeric's type, which leaves the conversion
// to the code under test.
CAppVariant I4(qint32 value)
{
    return CAppVariant(value);
}

// Empty entries are filled in a chain: limits from the type, the default from the minimum, the
// value from the default. A signed 32-bit numeric with nothing set thus ends at -2147483648. The
// top-bit rows catch a signed comparison, in which 0x80000000 would count as negative. Text limits
// are parsed by prefix, so "0x10" is 16 and "B11111111" is 255, and 8 falls below the minimum.
// With 0x800, 300 passes a maximum of 255, and an empty value stays empty although the default is
// filled.
INSTANTIATE_TEST_SUITE_P(
    Kel, KelNumericRange,
    ::testing::Values(
        RangeCase{"NewSigned32TakesTheLowestValue", 3, none(), none(), none(), none(), 0, "", "-2147483648",
                  "2147483647", "-2147483648", "-2147483648"},
        RangeCase{"Signed8Limits", 16, none(), none(), none(), I4(-128), 0, "", "-128", "127", "-128",
                  "-128"},
        RangeCase{"Unsigned8Limits", 17, none(), none(), none(), I4(255), 0, "", "0", "255", "255", "255"},
        RangeCase{"Signed16Limits", 2, none(), none(), none(), I4(32767), 0, "", "-32768", "32767", "32767",
                  "32767"},
        RangeCase{"Unsigned16Limits", 18, none(), none(), I4(7), none(), 0, "", "0", "65535", "7", "7"},
        RangeCase{"Unsigned32ComparesUnsigned", 19, none(), none(), none(), CAppVariant(quint32(0xFFFFFFFFu)),
                  0, "", "0", "4294967295", "4294967295", "4294967295"},
        RangeCase{"Unsigned32AboveMax", 19, none(), CAppVariant(quint32(0x80000000u)), none(),
                  CAppVariant(quint32(0x80000001u)), 0, "Check Error : KEY=2147483649 > Max(2147483648)", "",
                  "", "", ""},
        RangeCase{"Unsigned16AboveMax", 18, I4(0), I4(255), none(), I4(300), 0,
                  "Check Error : KEY=300 > Max(255)", "", "", "", ""},
        RangeCase{"Signed16BelowMin", 2, I4(-10), I4(10), none(), I4(-11), 0,
                  "Check Error : KEY=-11 < Min(-10)", "", "", "", ""},
        RangeCase{"Unsigned8AtBothLimits", 17, I4(3), I4(200), I4(3), I4(200), 0, "", "3", "200", "3", "200"},
        RangeCase{"Unsigned8OneAboveMax", 17, I4(3), I4(200), none(), I4(201), 0,
                  "Check Error : KEY=201 > Max(200)", "", "", "", ""},
        RangeCase{"Signed8OneBelowMin", 16, I4(-100), I4(100), none(), I4(-101), 0,
                  "Check Error : KEY=-101 < Min(-100)", "", "", "", ""},
        RangeCase{"Unsigned32TopBitCompareUnsigned", 19, CAppVariant(quint32(0x80000000u)),
                  CAppVariant(quint32(0xFFFFFFFFu)), none(), CAppVariant(quint32(0x7FFFFFFFu)), 0,
                  "Check Error : KEY=2147483647 < Min(2147483648)", "", "", "", ""},
        RangeCase{"Signed32LowestPasses", 3, I4(-2147483647 - 1), I4(-1), none(), I4(-2147483647 - 1), 0, "",
                  "-2147483648", "-1", "-2147483648", "-2147483648"},
        RangeCase{"NoRangeCheckStopsAfterTheLimits", 18, I4(0), I4(255), none(), I4(300), 0x800, "", "0",
                  "255", "300", "300"},
        RangeCase{"NoRangeCheckStoresNothingBack", 17, none(), none(), none(), none(), 0x800, "", "0", "255",
                  "0", ""},
        RangeCase{"MinAboveMax", 3, I4(10), I4(5), none(), I4(7), 0,
                  "Check Error : CAppParamNumeric(Key=KEY) Min <= Max  Not TRUE", "", "", "", ""},
        RangeCase{"DefaultBelowMin", 3, I4(0), I4(10), I4(-1), I4(5), 0,
                  "Check Error : CAppParamNumeric(Key=KEY) Min <= Defaut Not TRUE", "", "", "", ""},
        RangeCase{"DefaultAboveMax", 3, I4(0), I4(10), I4(11), I4(5), 0,
                  "Check Error : CAppParamNumeric(Key=KEY) Defaut <= Max Not TRUE", "", "", "", ""},
        RangeCase{"ValueOutsideTheTypeCannotConvert", 16, none(), none(), none(), I4(-129), 0,
                  "Check Error : CAppParamNumeric(Key=KEY) Can not convert Min,Max,Value or defaut to Type",
                  "", "", "", ""},
        RangeCase{"LimitOutsideTheTypeCannotConvert", 17, none(), I4(256), none(), I4(1), 0,
                  "Check Error : CAppParamNumeric(Key=KEY) Can not convert Min,Max,Value or defaut to Type",
                  "", "", "", ""},
        RangeCase{"TextLimitsInEveryBase", 18, CAppVariant("0x10"), CAppVariant("B11111111"), none(), I4(8),
                  0, "Check Error : KEY=8 < Min(16)", "", "", "", ""},
        RangeCase{"HexadecimalTextValue", 17, none(), none(), none(), CAppVariant("0xFF"), 0, "", "0", "255",
                  "255", "255"},
        RangeCase{"EmptyValueTakesTheDefault", 3, I4(-5), I4(5), I4(2), none(), 0, "", "-5", "5", "2", "2"},
        RangeCase{"FloatLimits", 4, none(), none(), none(), none(), 0, "", "-3.402823E+38", "3.402823E+38",
                  "-3.402823E+38", "-3.402823E+38"}),
    [](const ::testing::TestParamInfo<RangeCase>& row) { return std::string(row.param.name); });

TEST(KelNumeric, FloatLimitsAreTheTypeLimits)
{
    // The lowest float is the negative of the highest one, not the smallest positive number. It is
    // compared as a double, hence the long digits.
    EXPECT_EQ(CAppParamNumeric::LowestOfType(4).RawReal(), -3.4028234663852886e38);
    EXPECT_EQ(CAppParamNumeric::HighestOfType(5).RawReal(), 1.7976931348623157e308);
    EXPECT_EQ(CAppParamNumeric::LowestOfType(5).GetType(), 5);
    // Types without limits keep them empty.
    EXPECT_TRUE(CAppParamNumeric::LowestOfType(20).IsEmpty());
    EXPECT_TRUE(CAppParamNumeric::HighestOfType(8).IsEmpty());
}

TEST(KelNumeric, SetVariantConvertsToTheTypeAndKeepsAFailure)
{
    KelScopedSink sink;
    CAppParamNumeric numeric;
    numeric.SetType(18);
    numeric.SetVariant(CAppVariant("0x1234"));
    EXPECT_EQ(numeric.GetVariant().GetType(), 18);
    EXPECT_EQ(numeric.GetVariant().RawUnsigned(), 0x1234u);
    EXPECT_TRUE(sink.sink.messages.isEmpty());

    numeric.SetVariant(CAppVariant("not a number"));
    ASSERT_EQ(sink.sink.messages.size(), 1);
    EXPECT_EQ(sink.sink.messages.at(0).toStdString(), "Error: Error changing type of a variant.");
    // A failed conversion does not clear or replace the value: the text variant stays in the
    // numeric, and the one message is the sole sign of the failure.
    EXPECT_EQ(numeric.GetVariant().GetType(), CAppVariant::VT_BSTR);
}

TEST(KelNumeric, LoadDefaultBothWays)
{
    CAppParamNumeric numeric;
    numeric.SetVariant(CAppVariant(qint32(42)));
    // The argument gives the direction: 1 copies the value into the default, 0 copies the default
    // into the value. The value is changed to 7 in between, so reading 42 afterwards proves that
    // the second call really copied.
    numeric.LoadDefault(1);
    EXPECT_EQ(numeric.GetDefaultValue().RawSigned(), 42);
    numeric.SetVariant(CAppVariant(qint32(7)));
    numeric.LoadDefault(0);
    EXPECT_EQ(numeric.GetVariant().RawSigned(), 42);
}

TEST(KelNumeric, UnitAndTextLimit)
{
    CAppParamNumeric numeric;
    numeric.SetUnit(QStringLiteral("ms"));
    EXPECT_EQ(numeric.GetUnit().toStdString(), "ms");
    // A new numeric allows 255 characters, and the stored MaxSize replaces that on loading.
    EXPECT_EQ(numeric.GetTextLimit(), 255u);
    KelLoadRecord record;
    record.words.insert(QStringLiteral("MaxSize"), 16);
    numeric.Serialize(&record);
    EXPECT_EQ(numeric.GetTextLimit(), 16u);
}

// Resources whose numeric profile lists the given formats.
class KelNumericFormats : public ::testing::Test
{
protected:
    // Places the list under the profile and key in which the numeric looks up its formats. The
    // order of the formats matters, because the numeric stores its base as an index into this
    // list.
    void SetFormats(std::initializer_list<const char*> formats)
    {
        CAppParamGroup* profile = resources.CreateProfile(QStringLiteral("CAppParamNumeric"));
        list = new CAppParamListKey;
        for (const char* format : formats)
            list->InsertAfter(QString::fromUtf8(format), nullptr);
        profile->SetAt(QStringLiteral("SYS_FORMAT_VALUE"), list);
    }
    // Sets up the shared numeric and returns its text. SetBase comes last and needs the resources,
    // since it searches their format list for an entry of the wanted base.
    std::string Shown(quint32 type, const CAppVariant& value, CAppTools::EN_BASE base)
    {
        numeric.SetType(type);
        numeric.SetVariant(value);
        numeric.SetBase(base, &resources);
        return numeric.GetFmtValue(&resources).toStdString();
    }
    CAppResources resources;
    CAppParamListKey* list = nullptr;
    CAppParamNumeric numeric;
};

TEST_F(KelNumericFormats, BasesOfTheFormatList)
{
    SetFormats({"%d", "0x%X", "%b", "%o"});
    EXPECT_EQ(Shown(2, CAppVariant(qint16(-1)), CAppTools::BASE_HEXADECIMAL), "0xFFFF");
    // Binary digits come in groups of four, each followed by a space, so the text ends with one.
    EXPECT_EQ(Shown(2, CAppVariant(qint16(-1)), CAppTools::BASE_BINARY), "1111 1111 1111 1111 ");
    EXPECT_EQ(Shown(2, CAppVariant(qint16(-1)), CAppTools::BASE_DECIMAL), "-1");
    EXPECT_EQ(Shown(2, CAppVariant(qint16(8)), CAppTools::BASE_OCTAL), "10");
    // The hexadecimal width follows the type, whatever the listed format.
    EXPECT_EQ(Shown(17, CAppVariant(quint8(10)), CAppTools::BASE_HEXADECIMAL), "0x0A");
    EXPECT_EQ(Shown(3, CAppVariant(qint32(-2)), CAppTools::BASE_HEXADECIMAL), "0xFFFFFFFE");
    EXPECT_EQ(Shown(16, CAppVariant(qint8(-1)), CAppTools::BASE_BINARY), "1111 1111 ");
    // An unsigned value above the signed range keeps its bits and its sign.
    EXPECT_EQ(Shown(19, CAppVariant(quint32(0xFFFFFFFFu)), CAppTools::BASE_HEXADECIMAL), "0xFFFFFFFF");
    EXPECT_EQ(Shown(19, CAppVariant(quint32(0xFFFFFFFFu)), CAppTools::BASE_DECIMAL), "4294967295");
    // The bases are separate bits, and the four listed formats together give 15.
    EXPECT_EQ(numeric.GetAllowedBases(&resources), 1u | 2u | 4u | 8u);
}

TEST_F(KelNumericFormats, FloatingPointIgnoresTheListAndResetsTheBase)
{
    SetFormats({"%d", "0x%X"});
    numeric.SetType(2);
    // A hexadecimal base is chosen first so that the change to a floating type has something to
    // reset.
    numeric.SetBase(CAppTools::BASE_HEXADECIMAL, &resources);
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_HEXADECIMAL);
    numeric.SetType(4);
    numeric.SetVariant(CAppVariant(1.5f));
    EXPECT_EQ(numeric.GetFmtValue(&resources).toStdString(), "1.5");
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_DECIMAL);
    // GetAllowedBases answers float for a floating type although GetBase reads decimal, so the two
    // results cannot be compared with each other here.
    EXPECT_EQ(numeric.GetAllowedBases(&resources), unsigned(CAppTools::BASE_FLOAT));
}

TEST_F(KelNumericFormats, FloatingFormatOfAnIntegerIsUnknown)
{
    SetFormats({"%d", "%5.2f"});
    // The float format can be selected for an integer, but the text becomes question marks instead
    // of a converted number.
    EXPECT_EQ(Shown(3, CAppVariant(qint32(3)), CAppTools::BASE_FLOAT), "???");
}

TEST_F(KelNumericFormats, WithoutResourcesTheBaseResetsToTheFirstFormat)
{
    SetFormats({"%d", "0x%X"});
    numeric.SetType(18);
    numeric.SetVariant(CAppVariant(quint16(255)));
    numeric.SetBase(CAppTools::BASE_HEXADECIMAL, &resources);
    // Asking for the text is not a pure read. Without resources there is no list to look in, so
    // the stored index goes back to 0, and the next GetBase gives decimal even with the resources
    // at hand.
    EXPECT_EQ(numeric.GetFmtValue().toStdString(), "255");
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_DECIMAL);
}

TEST_F(KelNumericFormats, SetBaseWithoutSuchFormatKeepsTheBase)
{
    SetFormats({"%d", "0x%X"});
    numeric.SetBase(CAppTools::BASE_HEXADECIMAL, &resources);
    numeric.SetBase(CAppTools::BASE_BINARY, &resources);
    // The list has no binary format, so the second SetBase leaves the hexadecimal entry selected.
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_HEXADECIMAL);
    // No list at all: the base goes back to 0.
    numeric.SetBase(CAppTools::BASE_HEXADECIMAL, nullptr);
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_DECIMAL);
}

TEST_F(KelNumericFormats, StoredBaseBeyondTheListRaisesInGetBaseAndResetsInTheText)
{
    SetFormats({"%d", "0x%X"});
    KelLoadRecord record;
    // Loading accepts any index. The list has entries 0 and 1, so 5 points past its end.
    record.words.insert(QStringLiteral("Base"), 5);
    numeric.Serialize(&record);
    // Has to be tried before GetFmtValue, which repairs the index by setting it to 0 and would
    // leave nothing to raise.
    EXPECT_THROW(numeric.GetBase(&resources), CAppException);
    numeric.GetFmtValue(&resources);
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_DECIMAL);
}

TEST(KelNumeric, NoProfileListMeansDecimal)
{
    CAppResources resources;
    // The profile exists but has no format list. That case and missing resources both fall back to
    // decimal.
    resources.CreateProfile(QStringLiteral("CAppParamNumeric"));
    CAppParamNumeric numeric;
    EXPECT_EQ(numeric.GetBase(&resources), CAppTools::BASE_DECIMAL);
    EXPECT_EQ(numeric.GetAllowedBases(&resources), unsigned(CAppTools::BASE_DECIMAL));
    EXPECT_EQ(numeric.GetAllowedBases(nullptr), unsigned(CAppTools::BASE_DECIMAL));
}

TEST(KelNumeric, StoredMembersInOrder)
{
    CAppParamNumeric numeric;
    KelListingRecord record;
    numeric.Serialize(&record);
    // The names, their codes and their order are all compared, so moving a member in Serialize
    // fails here even if nothing else changes. The first five entries come before the value, and
    // Type is written last, after the limits and the default that depend on it.
    const QStringList expected = {
        QStringLiteral("Key:800="),   QStringLiteral("Name:800="),  QStringLiteral("Help:800="),
        QStringLiteral("Flags:801"),  QStringLiteral("Alias:800="), QStringLiteral("Value:c"),
        QStringLiteral("MaxSize:13"), QStringLiteral("BitSize:13"), QStringLiteral("Base:13"),
        QStringLiteral("Unit:800="),  QStringLiteral("Max:c"),      QStringLiteral("Min:c"),
        QStringLiteral("Default:c"),  QStringLiteral("Type:804")};
    EXPECT_EQ(record.seen, expected);
}

TEST(KelNumeric, RawDataTakesTheBitSizeAndTheSwapFlag)
{
    CAppParamNumeric numeric;
    numeric.SetType(18);
    numeric.SetVariant(CAppVariant(quint16(0x1234)));
    // A record made with 0 takes data from the numeric, one made with 1 supplies it. As no bit
    // size is set yet, nothing is written.
    CAppDataRecord nothing(0);
    numeric.DataSerialize(&nothing);
    EXPECT_EQ(nothing.GetSize(), 0u);

    numeric.SetBitSize(16);
    // 0x400 swaps the bytes. 0x1234 is normally stored as 34 12, and with the flag it comes out as
    // 12 34.
    numeric.ModifyFlags(0, 0x400);
    CAppDataRecord swapped(0);
    numeric.DataSerialize(&swapped);
    QByteArray bytes;
    swapped.GetData(bytes);
    EXPECT_EQ(bytes, QByteArray("\x12\x34", 2));

    // Read back into a numeric: the value takes the type again.
    CAppParamNumeric loaded;
    // Type and bit size are not part of the raw data, so they must be set before reading: the size
    // tells how much to take, and the type what to make of it. The swap flag is off here, so 34 12
    // reads as 0x1234.
    loaded.SetType(18);
    loaded.SetBitSize(16);
    CAppDataRecord source(1);
    source.SetData(QByteArray("\x34\x12", 2));
    loaded.DataSerialize(&source);
    EXPECT_EQ(loaded.GetVariant().GetType(), 18);
    EXPECT_EQ(loaded.GetVariant().RawUnsigned(), 0x1234u);
}

} // namespace
