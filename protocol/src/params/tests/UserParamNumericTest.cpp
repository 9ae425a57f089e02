/*
 * Checks the numeric and enumeration parameters of EDS entries: loading their fields, turning raw
 * values into scaled text and back, naming values and refusing bad numbers. The scaling tests
 * build a parameter with Load from a Scaled description, format a raw value with FormatScaledValue
 * and read text back with ParseScaledValue. The type must be set before an entry is loaded,
 * because LoadFromEds gets only the data type code and derives details such as the data size from
 * the type already present. One test has a Python script recompute a thousand texts independently.
 */
#include "UserEdsTestSupport.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamNumAndEnum.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fstream>

namespace {

using usereds::test::EntryFields;
using usereds::test::HostScope;

// A parameter loaded from a Param entry with the scaling fields given.
struct Scaled
{
    quint16 type;
    // Descriptor bit 0x0004 turns scaling on and 0x0040 makes the precision count. The pointers
    // here are not copies, so the strings behind them must live until Load returns.
    const char* descriptor;
    const char* scaling; // multiplier, divider, base, offset
    const char* precision;
};

// The entry always names code 0xC7, whatever type the parameter has; the type comes from SetType
// alone. Four empty fields separate the offset from the precision, which is the twenty-first
// value.
std::unique_ptr<CUserParamNumericEIP> Load(const Scaled& scaled, const char* limits = "0, 65535, 0")
{
    const std::string entry = std::string("Param1 = 0, , \"\", ") + scaled.descriptor +
                              ", 0xC7, 2, \"Speed\", \"rpm\", \"\", " + limits + ", " + scaled.scaling +
                              ", , , , , " + scaled.precision + ";";
    auto param = std::make_unique<CUserParamNumericEIP>(QStringLiteral("Speed"));
    param->SetKey(QStringLiteral("Param1"));
    param->SetType(scaled.type);
    // Starting at -1 shows that a good load really writes 0.
    int error = -1;
    // A fatal assertion cannot be used here, since it returns without a value and this function
    // returns one.
    EXPECT_EQ(param->LoadFromEds(EntryFields(entry), 0xC7, error), 1) << entry;
    EXPECT_EQ(error, 0);
    return param;
}

TEST(NumericEipScaling, FormatsTheScaledText)
{
    struct Case
    {
        Scaled scaled;
        quint32 raw;
        const char* text;
        int scaledFlag;
    };
    // The offset is added before the division: (1234 - 34) / 10 gives 120. Integer division drops
    // the rest, so 1234 / 10 shows 123, and with one decimal of precision that result is divided
    // by ten again and shows 12.3.
    const Case cases[] = {
        {{CAppVariant::VT_UI2, "0x0004", "1, 10, 1, 0", "0"}, 1234, "123", 1},
        {{CAppVariant::VT_UI2, "0x0044", "1, 10, 1, 0", "1"}, 1234, "12.3", 1},
        {{CAppVariant::VT_UI2, "0x0004", "1, 10, 1, -34", "0"}, 1234, "120", 1},
        // Divider 0 with the scaling bit, or scaling fields without it: unscaled.
        {{CAppVariant::VT_UI2, "0x0004", "1, 0, 1, 0", "0"}, 1234, "1234", 0},
        {{CAppVariant::VT_UI2, "0x0000", "1, 10, 1, 0", "0"}, 1234, "1234", 0},
        // Signed types scale the raw bits as signed, unsigned ones as unsigned.
        {{CAppVariant::VT_I4, "0x0004", "1, 1, 1, 0", "0"}, 0xFFFFFFFFu, "-1", 1},
        {{CAppVariant::VT_UI4, "0x0004", "1, 1, 1, 0", "0"}, 0xFFFFFFFFu, "4294967295", 1},
        // A precision above 9 becomes 9: nine divisions, nine decimals.
        {{CAppVariant::VT_UI4, "0x0044", "1, 1, 1, 0", "12"}, 1234567890, "1.234567890", 1},
    };
    for (const Case& c : cases) {
        auto param = Load(c.scaled);
        int scaled = -1;
        // The variant must carry the signed type itself; the same 32 bits read as unsigned would
        // give 4294967295 instead of -1.
        const CAppVariant raw =
            c.scaled.type == CAppVariant::VT_I4 ? CAppVariant(qint32(c.raw)) : CAppVariant(c.raw);
        EXPECT_EQ(param->FormatScaledValue(raw, scaled), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(scaled, c.scaledFlag) << c.text;
    }
    // Index 7 is the row with precision 12, so rows added before it shift this index. The
    // precision is read after one formatting call and must then be 9.
    auto clamped = Load(cases[7].scaled);
    int scaled = 0;
    clamped->FormatScaledValue(CAppVariant(quint32(1)), scaled);
    EXPECT_EQ(clamped->GetDecimalPrecision(), 9);
}

TEST(NumericEipScaling, AThousandTextsAsPythonWritesThem)
{
    // Parameters of every shape from a fixed pseudo-random sequence; the
    // judge recomputes each text on its own.
    quint64 state = 0x2545F4914F6CDD1DULL;
    // The lowest bits of such a generator repeat quickly, so the draw uses the bits from 33
    // upward. Each draw advances the state; adding or moving one changes all the cases that
    // follow.
    const auto next = [&state](quint32 bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<quint32>((state >> 33) % bound);
    };
    korvo::test::ScopedTempDir folder;
    std::ofstream cases(folder / "scaled.txt");
    for (int index = 0; index < 1000; ++index) {
        const quint16 type = next(2) ? CAppVariant::VT_I4 : CAppVariant::VT_UI4;
        // Multiplier, divider and base start at 1, because a zero would switch scaling off or make
        // the inverse undefined.
        const quint32 multiplier = 1 + next(1000);
        const quint32 divider = 1 + next(1000);
        const quint32 base = 1 + next(100);
        const qint32 offset = static_cast<qint32>(next(2001)) - 1000;
        // Draws from 0 to 11 include 10 and 11, so the limit of 9 is exercised too.
        const quint32 precision = next(12);
        const quint32 descriptor = next(2) ? 0x44 : 0x04;
        // Three draws in four stay below 100000; the others take 32 bits of the state, which
        // brings in negative numbers for the signed type.
        const quint32 raw = next(4) ? next(100000) : static_cast<quint32>(state >> 32);
        const std::string scaling = std::to_string(multiplier) + ", " + std::to_string(divider) + ", " +
                                    std::to_string(base) + ", " + std::to_string(offset);
        const std::string descriptorText = std::to_string(descriptor);
        const std::string precisionText = std::to_string(precision);
        auto param = Load({type, descriptorText.c_str(), scaling.c_str(), precisionText.c_str()});
        int scaled = 0;
        const CAppVariant value = type == CAppVariant::VT_I4 ? CAppVariant(qint32(raw)) : CAppVariant(raw);
        const QString text = param->FormatScaledValue(value, scaled);
        // One line per case: the inputs in a fixed order, a flag that is 1 for the signed type,
        // the raw bits as an unsigned number, and the text. The script reads this layout, so both
        // must change together.
        cases << multiplier << ' ' << divider << ' ' << base << ' ' << offset << ' ' << precision << ' '
              << descriptor << ' ' << (type == CAppVariant::VT_I4 ? 1 : 0) << ' ' << raw << ' '
              << text.toStdString() << '\n';
    }
    // Closing writes out buffered lines; without it the script could read a file cut short.
    cases.close();
    QProcess judge;
    // Error output is merged in, so a Python traceback shows up in the failure text below.
    judge.setProcessChannelMode(QProcess::MergedChannels);
    judge.start(
        QStringLiteral("python3"),
        {QString::fromStdString(
             (korvo::test::sourceDir() / "protocol/src/params/tests/judges/scaled_text_judge.py").string()),
         QString::fromStdString((folder / "scaled.txt").string())});
    // This also fails when python3 cannot be started, so the exit code is only looked at after a
    // real run.
    ASSERT_TRUE(judge.waitForFinished(60000));
    EXPECT_EQ(judge.exitCode(), 0) << judge.readAll().toStdString();
}

TEST(NumericEipScaling, OnlyDecimalWhenADividerIsGiven)
{
    // The scaling bit is off here, yet decimal is the only base allowed: the divider of 10
    // decides, not the descriptor.
    EXPECT_EQ(Load({CAppVariant::VT_UI2, "0x0000", "1, 10, 1, 0", "0"})->GetAllowedBases(nullptr),
              unsigned(CAppTools::BASE_DECIMAL));
    auto unscaled = Load({CAppVariant::VT_UI2, "0x0004", "1, 0, 1, 0", "0"});
    // The qualified call bypasses the override, so a divider of 0 must give just what the base
    // class allows.
    EXPECT_EQ(unscaled->GetAllowedBases(nullptr), unscaled->CAppParamNumeric::GetAllowedBases(nullptr));
}

TEST(NumericEipScaling, ParsesTypedScaledText)
{
    struct Case
    {
        Scaled scaled;
        quint16 type;
        const char* text;
        quint64 raw;
    };
    // Parsing inverts the formula: 12.3 becomes 123 by its one decimal and 1230 by the divider, so
    // the digit lost in formatting 1234 does not return, while 120 * 10 + 34 gives 1234. The
    // inverse divides by multiplier and base, and a zero in either gives 0. The signed -5 is
    // compared as 64 bits with its sign extended.
    const Case cases[] = {
        {{CAppVariant::VT_UI2, "0x0044", "1, 10, 1, 0", "1"}, CAppVariant::VT_UI2, "12.3", 1230},
        {{CAppVariant::VT_UI2, "0x0004", "1, 10, 1, -34", "0"}, CAppVariant::VT_UI2, "120", 1234},
        {{CAppVariant::VT_UI2, "0x0004", "0, 10, 1, 0", "0"}, CAppVariant::VT_UI2, "77", 0},
        {{CAppVariant::VT_UI2, "0x0004", "1, 10, 0, 0", "0"}, CAppVariant::VT_UI2, "77", 0},
        // A UDINT above the signed range reads whole.
        {{CAppVariant::VT_UI4, "0x0004", "1, 1, 1, 0", "0"}, CAppVariant::VT_UI4, "3000000000", 3000000000u},
        {{CAppVariant::VT_I2, "0x0004", "1, 1, 1, 0", "0"}, CAppVariant::VT_I2, "-5", quint64(-5)},
    };
    for (const Case& c : cases) {
        const CAppVariant value = Load(c.scaled)->ParseScaledValue(QString::fromLatin1(c.text));
        EXPECT_EQ(value.GetType(), c.type) << c.text;
        EXPECT_EQ(value.RawUnsigned(), c.raw) << c.text;
    }
}

TEST(NumericEipScaling, RealScaledValuesGoBackWithoutPowersOfTen)
{
    // The shown text of a REAL is never divided by 10^p, so the typed text is
    // not multiplied either: what is shown comes back.
    auto param = Load({CAppVariant::VT_R4, "0x0044", "1, 1, 1, 0", "2"}, "0, 100, 1.5");
    int scaled = 0;
    const QString shown = param->FormatScaledValue(CAppVariant(1.5f), scaled);
    // Precision 2 sets the decimals of the mantissa; the value itself stays 1.5.
    EXPECT_EQ(shown, QStringLiteral("1.50e+00"));
    EXPECT_EQ(param->ParseScaledValue(shown).RawReal(), 1.5);
}

TEST(NumericEipScaling, RealTextsInExponentNotation)
{
    auto param = std::make_unique<CUserParamNumericEIP>();
    param->SetType(CAppVariant::VT_R4);
    int error = 0;
    ASSERT_EQ(param->LoadFromEds(EntryFields("Param2 = 0, , \"\", 0, 0xCA, 4, \"T\", \"\", \"\", "
                                             "-1.5, 123.456, 1.0;"),
                                 0xCA, error),
              1);
    int scaled = 1;
    // The entry has no scaling, so the flag, set to 1 beforehand, must be reset to 0. The text has
    // six decimals, against ten for the parameter below, which never loads an entry.
    EXPECT_EQ(param->FormatScaledValue(CAppVariant(2.5f), scaled), QStringLiteral("2.500000e+00"));
    EXPECT_EQ(scaled, 0);
    // A parameter read back from a stored configuration has ten digits.
    CUserParamNumericEIP stored;
    stored.SetType(CAppVariant::VT_R4);
    EXPECT_EQ(stored.FormatFloatValue(CAppVariant(2.5f), scaled), QStringLiteral("2.5000000000e+00"));
}

TEST(NumericEipScaling, RoundTripsInAGermanLocale)
{
    // Qt gives the program the user's locale; the conversions keep ".".
    usereds::test::GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German locale (de_DE.UTF-8) and none could be built; skipping";
    for (const char* precision : {"1", "2", "3"}) {
        // Multiplier, divider and base of 1 lose no digits, so each raw value must return exactly:
        // 4567 at precision 2 shows 45.67 and reads back as 4567.
        auto param = Load({CAppVariant::VT_UI4, "0x0044", "1, 1, 1, 0", precision});
        for (quint32 raw : {0u, 1u, 7u, 123u, 4567u, 99999u, 1234567u}) {
            int scaled = 0;
            const QString text = param->FormatScaledValue(CAppVariant(raw), scaled);
            EXPECT_FALSE(text.contains(u',')) << text.toStdString();
            EXPECT_EQ(param->ParseScaledValue(text).RawUnsigned(), raw) << text.toStdString();
        }
    }
    auto real = Load({CAppVariant::VT_R4, "0x0044", "1, 1, 1, 0", "3"}, "0, 100, 1.5");
    int scaled = 0;
    const QString text = real->FormatScaledValue(CAppVariant(12.25f), scaled);
    EXPECT_EQ(text, QStringLiteral("1.225e+01"));
    // 12.25 needs four digits, which three decimals in 1.225e+01 provide, and it is exact in
    // binary, so equality holds.
    EXPECT_EQ(real->ParseScaledValue(text).RawReal(), 12.25);
}

TEST(NumericEipLoad, LimitsByDataTypeCode)
{
    struct Case
    {
        quint32 code;
        bool limited;
        quint32 maximum;
    };
    // The code argument decides, not the 0xD3 written in the entry. 0xD1, 0xD2 and 0xD3 replace
    // the maximum with the full range of 8, 16 or 32 bits; the other codes leave the 9 set before,
    // and their third column is not used.
    for (const Case c : {Case{0xD1, true, 255}, Case{0xD2, true, 65535}, Case{0xD3, true, 0xFFFFFFFFu},
                         Case{24, false, 0}, Case{1, false, 0}, Case{25, false, 0}}) {
        CUserParamNumericEIP param;
        param.SetType(CAppVariant::VT_UI4);
        param.SetMaxValue(CAppVariant(quint32(9)));
        int error = 0;
        ASSERT_EQ(
            param.LoadFromEds(EntryFields("Param1 = 0, , \"\", 0, 0xD3, 4, \"B\", \"\", \"\", 0, 9, 0;"),
                              c.code, error),
            1);
        EXPECT_EQ(param.GetMaxValue().RawUnsigned(), c.limited ? c.maximum : 9u) << c.code;
        EXPECT_EQ(param.GetEdsType(), c.code);
    }
}

TEST(NumericEipLoad, ReadsTheEntryFields)
{
    CUserParamNumericEIP param;
    param.SetType(CAppVariant::VT_I2);
    int error = 0;
    ASSERT_EQ(
        param.LoadFromEds(EntryFields("Param3 = 0, 6, \" 20 0F 24 03 30 01 \", 0x0004, 0xC3, 0, \"T\", \"\", "
                                      "\"\", -10, 10, 0, 3, 4, 5, -6;"),
                          0xC3, error),
        1);
    // The path is stored without its outer blanks, and its size is the 6 given in the entry.
    EXPECT_EQ(param.GetPathSize(), 6);
    EXPECT_EQ(param.GetCIPPath(), QStringLiteral("20 0F 24 03 30 01"));
    EXPECT_EQ(param.GetDataSize(), 2); // 0 becomes the type's size
    EXPECT_EQ(param.GetScalingMultiplier(), 3);
    EXPECT_EQ(param.GetScalingDivider(), 4);
    EXPECT_EQ(param.GetScalingBase(), 5);
    EXPECT_EQ(param.GetScalingOffset(), -6);
}

TEST(NumericEipLoad, RefusedNumbersStopTheLoad)
{
    struct Case
    {
        const char* entry;
        int error;
    };
    // 11065 is returned when an announced field is absent, 11066 when a number holds a foreign
    // character and 11067 when it does not fit, as 99999999999 exceeds 32 bits. Bit 0x0040 alone
    // already requires the later fields.
    const Case cases[] = {
        // Scaling announced but the entry ends before its fields.
        {"Param1 = 0, , \"\", 0x0004, 0xC7, 2, \"S\", \"\", \"\", 0, 9, 0;", 11065},
        {"Param1 = 0, , \"\", 0x0040, 0xC7, 2, \"S\", \"\", \"\", 0, 9, 0;", 11065},
        {"Param1 = 0, , \"\", 0x12x, 0xC7, 2, \"S\", \"\", \"\", 0, 9, 0;", 11066},
        {"Param1 = 0, , \"\", 0, 0xC7, 99999999999, \"S\", \"\", \"\", 0, 9, 0;", 11067},
    };
    for (const Case& c : cases) {
        CUserParamNumericEIP param;
        param.SetType(CAppVariant::VT_UI2);
        int error = 0;
        EXPECT_EQ(param.LoadFromEds(EntryFields(c.entry), 0xC7, error), 0) << c.entry;
        EXPECT_EQ(error, c.error) << c.entry;
    }
}

TEST(NumericEipLoad, ReportsUnsupportedDescriptorBits)
{
    HostScope host;
    usereds::test::DeviceParams device;
    auto* param = static_cast<CUserParamNumericEIP*>(
        device.params->SetAt(QStringLiteral("Param4"), new CUserParamNumericEIP));
    // All sixteen bits are set, yet only bits 3 and 10 are reported, each at level 1 and under the
    // key the parameter has in its group.
    ReportUnsupportedDescriptorBits(0xFFFF, param);
    EXPECT_EQ(
        host.sink.messages,
        (QStringList{"File drive.eds. Drive. The field \"supports scaling links\" bit 3 of the descriptor of "
                     "the Param4 is not supported.",
                     "File drive.eds. Drive. The field \"indirect parameter reference\" bit 10 of the "
                     "descriptor of the Param4 is not supported."}));
    EXPECT_EQ(host.sink.levels, (QList<int>{1, 1}));
}

TEST(NumericEipText, DecimalTexts)
{
    // Empty text passes as decimal; an exponent, a trailing blank and a hex prefix do not.
    for (const auto& [text, expected] : {std::pair{"", 1}, {"-12.5", 1}, {"1e3", 0}, {"12 ", 0}, {"0x1", 0}})
        EXPECT_EQ(CUserParamNumericEIP::IsDecimalText(QString::fromLatin1(text)), expected) << text;
}

TEST(NumAndEnum, NamesValues)
{
    CUserParamNumAndEnum param;
    param.SetType(CAppVariant::VT_UI2);
    // Value 1 and the name On are both entered twice. The first entry wins in either direction: 1
    // reads Off, and On gives 2 rather than 3.
    param.AddEntry(CAppVariant(quint32(1)), QStringLiteral("Off"));
    param.AddEntry(CAppVariant(quint32(2)), QStringLiteral("On"));
    param.AddEntry(CAppVariant(quint32(1)), QStringLiteral("Stopped"));
    param.AddEntry(CAppVariant(quint32(3)), QStringLiteral("On"));
    QString name;
    EXPECT_EQ(param.ValueToText(CAppVariant(quint32(1)), name), 1);
    EXPECT_EQ(name, QStringLiteral("Off"));
    EXPECT_EQ(param.ValueToText(CAppVariant(quint32(9)), name), 0);
    CAppVariant value;
    EXPECT_EQ(param.TextToValue(QStringLiteral("On"), value), 1);
    EXPECT_EQ(value.RawUnsigned(), 2u);
    // Names are matched with their case, so "off" does not find Off.
    EXPECT_EQ(param.TextToValue(QStringLiteral("off"), value), 0);
    param.SetVariant(CAppVariant(quint32(2)));
    EXPECT_EQ(param.GetFmtValue(), QStringLiteral("On"));
    param.SetVariant(CAppVariant(quint32(7)));
    // A value without a name is shown as its number.
    EXPECT_EQ(param.GetFmtValue(), QStringLiteral("7"));
}

TEST(NumAndEnum, RealNamesCompareExactly)
{
    CUserParamNumAndEnum param;
    param.SetType(CAppVariant::VT_R4);
    // The value is given as text and becomes a 32-bit float like the parameter. No tolerance
    // applies: 1.50001 has no name.
    param.AddEntry(CAppVariant(QStringLiteral("1.5")), QStringLiteral("Half"));
    QString name;
    EXPECT_EQ(param.ValueToText(CAppVariant(1.5f), name), 1);
    EXPECT_EQ(param.ValueToText(CAppVariant(1.50001f), name), 0);
    CAppVariant value;
    ASSERT_EQ(param.TextToValue(QStringLiteral("Half"), value), 1);
    EXPECT_EQ(value.GetType(), CAppVariant::VT_R4);
    EXPECT_EQ(value.RawReal(), 1.5);
}

TEST(NumAndEnum, ParsesTypedText)
{
    CUserParamNumAndEnum real;
    real.SetType(CAppVariant::VT_R4);
    int error = 0;
    // Trailing letters make the whole text invalid and give an empty value, while blanks around a
    // number are ignored. A later good text must set the error back to 0.
    EXPECT_TRUE(real.ParseValueText(QStringLiteral("12abc"), error).IsEmpty());
    EXPECT_EQ(error, 1);
    EXPECT_EQ(real.ParseValueText(QStringLiteral("  2.5 "), error).RawReal(), 2.5);
    EXPECT_EQ(error, 0);
    CUserParamNumAndEnum byte;
    byte.SetType(CAppVariant::VT_UI1);
    // 300 does not fit the 8-bit type, whose maximum is 255; only the error flag is checked here.
    byte.ParseValueText(QStringLiteral("300"), error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(byte.ParseValueText(QStringLiteral("30"), error).RawUnsigned(), 30u);
    EXPECT_EQ(error, 0);
}

TEST(EnumSingleEip, RawNumbersAndAttributes)
{
    CUserParamEnumSingleEIP enumeration;
    EXPECT_EQ(enumeration.GetMaxValue(), 0xFFFFFFFFu);
    EXPECT_EQ(enumeration.GetKelType(), 19u);
    enumeration.SetEdsAttributes(0, 1, QStringLiteral(" 20 01 "), 0x10, CAppVariant::VT_UI2, 0xD2);
    // The data size was given as 0 and is taken from the 16-bit type, as in the numeric class.
    EXPECT_EQ(enumeration.GetDataSize(), 2);
    EXPECT_EQ(enumeration.GetCIPPath(), QStringLiteral("20 01"));
    enumeration.AddEntry(5, QStringLiteral("five"));
    // The default is a raw number and need not be one of the entries: only 5 was added, and 77 is
    // kept.
    enumeration.SetDefaultValue(77);
    EXPECT_EQ(enumeration.GetDefaultValue(), 77u);
    // The base's default entry is another thing, untouched.
    EXPECT_EQ(enumeration.CAppParamEnumSingle::GetDefaultValue(), 0u);
}

} // namespace
