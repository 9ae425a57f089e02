/*
 * Checks how the fields of one EDS Param entry become a parameter object, and how parameter values
 * are spread into single bits and packed again. FromEdsEntry builds the entry text, Create splits
 * it with EntryFields and passes the fields to CreateParamFromEds, and the tests compare the
 * result code, message, warning number and descriptor with the object stored in the device's
 * group. Some texts come back through the message argument, others go to the host, where a
 * HostScope collects them. Each entry uses the key Param7, so a test that needs another successful
 * creation takes a fresh DeviceParams.
 */
#include "CAppParamArray.h"
#include "UserEdsTestSupport.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "UserParamFromEds.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::DeviceParams;
using usereds::test::EntryFields;
using usereds::test::HostScope;

// Gathers everything one creation call hands back. The pointer is the object the device's group
// holds under the key, not a copy, so it is read while the DeviceParams is still in scope.
struct Created
{
    int result = 0;
    int warning = 0;
    quint16 descriptor = 0;
    QString message;
    CAppParam* param = nullptr;
};

Created Create(DeviceParams& device, const std::string& entry)
{
    Created created;
    QStringList fields = EntryFields(entry);
    created.result = CreateParamFromEds(fields, device.params, created.message, created.param,
                                        created.descriptor, created.warning);
    return created;
}

// Values in an entry are positional. limits carries three of them at once, minimum, maximum and
// default, so "0, 5, 1" fills values 10 to 12 and closes the entry. path is pasted in unchanged
// and must bring its own quotes, hence the quoted empty default.
std::string FromEdsEntry(const std::string& type, const std::string& limits,
                         const std::string& descriptor = "0", const std::string& path = "\"\"",
                         const std::string& pathSize = "")
{
    return "Param7 = 0, " + pathSize + ", " + path + ", " + descriptor + ", " + type +
           ", 0, \"Speed\", \"rpm\", \"Set speed\", " + limits + ";";
}

// A limit or default outside the range of the data type still creates the parameter with result 1;
// only the message and the warning number tell that a value was not accepted.
TEST(CreateParamFromEds, IntegerEntries)
{
    struct Case
    {
        std::string entry;
        const char* message;
        int warning;
        // The default taken, or the one refused (which must not be).
        qint64 defaultValue;
        bool taken;
        // 0 means that the row does not compare the maximum.
        quint64 maximum;
    };
    // The ranges come from the type: 70000 is above 65535 for 0xC7, -129 is below -128 for 0xC2,
    // 300 is above 255 for 0xC6 and -40000 is below -32768 for 0xC3. An empty maximum is filled
    // in, as 1 for 0xC1 and 4, while a given 5 is kept. The missing default is called field 12
    // because counting starts at the first value after the equals sign.
    const Case cases[] = {
        {FromEdsEntry("0xC1", " , , 1"), "", 0, 1, true, 1},
        {FromEdsEntry("0xC1", "0, 5, 1"), "", 0, 1, true, 5},
        {FromEdsEntry("4", "0, , 0"), "", 0, 0, true, 1},
        {FromEdsEntry("0xC7", "0, 65535, 70000"),
         "Parameter Param7. The default value is superior to the maximum value calculated from the parameter "
         "type.",
         1, 70000, false, 65535},
        {FromEdsEntry("0xC2", "0, 100, -129"),
         "Parameter Param7. The default value is inferior to the minimum value calculated from the parameter "
         "type.",
         1, -129, false, 100},
        {FromEdsEntry("0xC6", "0, 100, \"\""), "Field 12 is missing.\n", 1, 0, true, 100},
        {FromEdsEntry("0xC6", "0, 300, 1"),
         "Parameter Param7. The maximum value is superior to the maximum value calculated from the parameter "
         "type.",
         1, 1, true, 0},
        {FromEdsEntry("0xC3", "-40000, 300, 1"),
         "Parameter Param7. The minimum value is inferior to the minimum value calculated from the parameter "
         "type.",
         1, 1, true, 300},
        // The last message wins: the default's, then the scaling reader's.
        {FromEdsEntry("0xC7", "0, 65535, 70000", "0x0004"), "Empty value.", 1, 70000, false, 65535},
    };
    for (const Case& c : cases) {
        DeviceParams device;
        const Created created = Create(device, c.entry);
        ASSERT_EQ(created.result, 1) << c.entry;
        EXPECT_EQ(created.message, QString::fromUtf8(c.message)) << c.entry;
        EXPECT_EQ(created.warning, c.warning) << c.entry;
        auto* numeric = device.At<CUserParamNumericEIP>(QStringLiteral("Param7"));
        // The object handed back must be the one stored in the group, otherwise the checks below
        // would look at another parameter than the caller gets.
        ASSERT_EQ(numeric, created.param);
        EXPECT_EQ(numeric->GetAlias(), QStringLiteral("ALIAS__NUMERIC"));
        // The comparison itself is compared with the flag: for the row with 70000 the stored
        // default must differ from 70000, whatever value replaced it.
        EXPECT_EQ(numeric->GetDefaultValue().RawSigned() == c.defaultValue, c.taken) << c.entry;
        if (c.maximum) {
            EXPECT_EQ(numeric->GetMaxValue().RawUnsigned(), c.maximum) << c.entry;
        }
        EXPECT_EQ(numeric->GetName(), QStringLiteral("Speed"));
        EXPECT_EQ(numeric->GetBase(nullptr), CAppTools::BASE_DECIMAL);
    }
}

TEST(CreateParamFromEds, HelpTextLineBreaks)
{
    // The analyser drops its own escapes; a backslash and "n" that reach the
    // creation are a line break.
    DeviceParams device;
    QStringList fields = EntryFields(FromEdsEntry("0xC7", "0, 9, 1"));
    // The keyword, its number and the equals sign take indexes 0 to 2, so the help text, the ninth
    // value, is at index 11. The doubled backslash puts two characters, a backslash and an n, into
    // the field.
    fields[11] = QStringLiteral("Set\\nthe\\nspeed");
    CAppParam* param = nullptr;
    quint16 descriptor = 0;
    int warning = 0;
    QString message;
    ASSERT_EQ(CreateParamFromEds(fields, device.params, message, param, descriptor, warning), 1);
    EXPECT_EQ(param->GetHelp(), QStringLiteral("Set\nthe\nspeed"));
}

// Negative limits must pass through the 16-bit signed type without turning into large unsigned
// numbers. The current value is also expected to start at the default, here -5.
TEST(CreateParamFromEds, SignedLimitsKeepTheirSign)
{
    DeviceParams device;
    const Created created = Create(device, FromEdsEntry("0xC3", "-100, 100, -5"));
    ASSERT_EQ(created.result, 1);
    auto* numeric = device.At<CUserParamNumericEIP>(QStringLiteral("Param7"));
    EXPECT_EQ(numeric->GetMinValue().ToLong(), -100);
    EXPECT_EQ(numeric->GetDefaultValue().ToLong(), -5);
    EXPECT_EQ(numeric->GetVariant().ToLong(), -5);
    EXPECT_EQ(numeric->GetType(), CAppTools::Type(quint32(CAppVariant::VT_I2)));
}

TEST(CreateParamFromEds, RealEntries)
{
    DeviceParams device;
    // 1e39 does not fit a 32-bit float, whose largest value is about 3.4e38. The empty default
    // leaves the maximum's message in place, unlike the integer entry above, where a missing
    // default has its own text.
    Created created = Create(device, FromEdsEntry("0xCA", "-1.5, 1e39, \"\""));
    ASSERT_EQ(created.result, 1);
    EXPECT_EQ(created.message,
              QStringLiteral("Parameter Param7. The maximum value is superior to the maximum value "
                             "calculated from the parameter type."));
    auto* real = device.At<CUserParamNumericEIP>(QStringLiteral("Param7"));
    EXPECT_EQ(real->GetType(), CAppTools::Type(quint32(CAppVariant::VT_R4)));
    EXPECT_EQ(real->GetMinValue().RawReal(), -1.5);
    // The stored maximum only has to be below the refused 1e39; its exact value is left open.
    EXPECT_LT(real->GetMaxValue().RawReal(), 1e39);
    EXPECT_TRUE(real->GetAlias() != QStringLiteral("ALIAS__NUMERIC"));
    DeviceParams second;
    created = Create(second, FromEdsEntry("0xCA", "0, 10, 2.5"));
    EXPECT_EQ(created.message, QString());
    EXPECT_EQ(created.warning, 0);
    EXPECT_EQ(second.At<CUserParamNumericEIP>(QStringLiteral("Param7"))->GetVariant().RawReal(), 2.5);
}

TEST(CreateParamFromEds, ClassesByDataType)
{
    HostScope host;
    struct Case
    {
        std::string type;
        const char* className;
        const char* alias;
        int warning;
    };
    // Codes 0xC5 and 0xD4 end in the same class as 0xDC, but with warning 1 and a message, because
    // their own format is not supported. Aliases are compared in upper case, so their spelling in
    // the classes may differ in case.
    const Case cases[] = {
        {"0xD0", "CUserParamString", "ALIAS_PARAMSTRING", 0},
        {"20", "CUserParamString", "ALIAS_PARAMSTRING", 0},
        {"0xDC", "CUserParamPath", "ARRAYPARAMPATH", 0},
        {"0xC5", "CUserParamPath", "ARRAYPARAMPATH", 1},
        {"0xD4", "CUserParamPath", "ARRAYPARAMPATH", 1},
        {"0xD3", "CUserParamNumericEIP", "ALIAS__NUMERIC", 0},
    };
    for (const Case& c : cases) {
        DeviceParams device;
        const Created created = Create(device, FromEdsEntry(c.type, "0, 8, 1"));
        ASSERT_EQ(created.result, 1) << c.type;
        EXPECT_EQ(created.param->GetClassName(), QString::fromLatin1(c.className)) << c.type;
        EXPECT_EQ(created.param->GetAlias().toUpper(), QString::fromLatin1(c.alias)) << c.type;
        EXPECT_EQ(created.warning, c.warning) << c.type;
        if (c.warning) {
            EXPECT_EQ(created.message,
                      QStringLiteral("The format of the parameter Param7 is not supported by this "
                                     "KORVO. This parameter will be converted in a parameter of the "
                                     "byte array type."));
        }
    }
    // The conversion warning must travel only through the message argument; nothing may have
    // reached the host for any row.
    EXPECT_TRUE(host.sink.messages.isEmpty()) << host.sink.messages.join('\n').toStdString();
}

TEST(CreateParamFromEds, DataTypeThatIsNoNumber)
{
    HostScope host;
    DeviceParams device;
    // A type field that is no number does not stop the creation. The parameter falls back to a
    // 32-bit unsigned type, and the notice goes to the host at level 1 instead of into the
    // returned message.
    const Created created = Create(device, FromEdsEntry("DWORD", "0, 8, 1"));
    ASSERT_EQ(created.result, 1);
    auto* numeric = device.At<CUserParamNumericEIP>(QStringLiteral("Param7"));
    ASSERT_NE(numeric, nullptr);
    EXPECT_EQ(numeric->GetType(), CAppTools::Type(quint32(CAppVariant::VT_UI4)));
    EXPECT_EQ(host.MessagesAt(1),
              QStringList{"File drive.eds. Drive. The required data type of the param Param7 "
                          "\"Speed\" is not a numeric value. The default data type used will be "
                          "a DWORD.\n"});
}

TEST(CreateParamFromEds, RefusedEntries)
{
    DeviceParams device;
    // The entry stops after its maximum 9, one value short of the default, and this is refused
    // before anything is stored: the next creation under the same key in the same device succeeds.
    Created created = Create(device, "Param7 = 0, , \"\", 0, 0xC7, 2, \"N\", \"\", \"\", 0, 9;");
    EXPECT_EQ(created.result, 0);
    EXPECT_EQ(created.message,
              QStringLiteral("Error. The number of fields of Param7 does not contain default value. "));
    ASSERT_EQ(Create(device, FromEdsEntry("0xC7", "0, 9, 1")).result, 1);
    // The same key again: the group refuses it, nothing is created.
    created = Create(device, FromEdsEntry("0xC7", "0, 9, 1"));
    EXPECT_EQ(created.result, 0);
    EXPECT_EQ(created.message, QStringLiteral("Param: Speed. Variable format not supported."));
    // One parameter remains from three attempts: neither the short entry nor the duplicate left
    // anything behind.
    EXPECT_EQ(device.params->GetCount(), 1u);
    // The framework's check refuses a minimum above the maximum; the
    // parameter stays in the group.
    DeviceParams checked;
    created = Create(checked, FromEdsEntry("0xC7", "10, 5, 7"));
    EXPECT_EQ(created.result, 0);
    EXPECT_EQ(created.message,
              QStringLiteral("The check of the parameter Speed returns an error. Please correct this "
                             "parameter in the EDS and retry your action."));
    EXPECT_NE(checked.At<CUserParamNumericEIP>(QStringLiteral("Param7")), nullptr);
}

TEST(CreateParamFromEds, FlagsFromTheDescriptor)
{
    struct Case
    {
        std::string type;
        std::string descriptor;
        quint32 flags;
    };
    // Comparing the rows, descriptor bit 0x0010 goes with flag 0x0002 and bit 0x0200 with flag
    // 0x0001, so 0x0210 ends in 3. The row with type 0xD2 also carries 0x3000 in the top digit.
    const Case cases[] = {
        {"0xC7", "0x0210", 0x8003},
        {"0xC7", "0", 0x8000},
        {"0xD2", "0x0010", 0xB002},
    };
    for (const Case& c : cases) {
        DeviceParams device;
        const Created created = Create(device, FromEdsEntry(c.type, "0, 9, 1", c.descriptor));
        ASSERT_EQ(created.result, 1);
        // The mask keeps the highest and the lowest hex digit; the eight bits between them are not
        // part of this check.
        EXPECT_EQ(created.param->GetFlags() & 0xF00Fu, c.flags) << c.descriptor;
        // Base 0 lets stoul accept both "0" and the 0x form, so "0x0210" is compared as 528.
        EXPECT_EQ(created.descriptor, static_cast<quint16>(std::stoul(c.descriptor, nullptr, 0)));
    }
}

TEST(CreateParamFromEds, LinkPathSize)
{
    struct Case
    {
        std::string path;
        std::string size;
        bool warned;
    };
    // The size is compared with the number of words in the path: "20 04 24 01" has four, so 3
    // warns and 4 does not. In the last row no space follows the 20, which leaves two words
    // against a size of 3.
    const Case cases[] = {
        {"\"20 04 24 01\"", "3", true},
        {"\"20 04 24 01\"", "4", false},
        {"\"\"", "", false},
        // Outside ASCII the words are counted in the 8-bit text, where a
        // character the code page cannot hold is one "?".
        {"\"20 \xe9 24\"", "3", false},
        {"\"20\xe9\x80 24\"", "3", true},
    };
    for (const Case& c : cases) {
        HostScope host;
        DeviceParams device;
        // A wrong size is only reported; the parameter is created all the same.
        ASSERT_EQ(Create(device, FromEdsEntry("0xC7", "0, 9, 1", "0", c.path, c.size)).result, 1);
        const QStringList expected =
            c.warned ? QStringList{"File drive.eds. Drive. \n Warning : Speed :  \"LinkPath "
                                   "Size\" does not match string length \"LinkPath\".\n"}
                     : QStringList();
        EXPECT_EQ(host.MessagesAt(1), expected) << c.path;
    }
    // Tabs separate words too, and leading, trailing or doubled blanks add none.
    EXPECT_EQ(CountWords(QStringLiteral(" a\tb  c ")), 3);
}

TEST(ParamBits, ExpandsValuesLeastSignificantFirst)
{
    // GetParamBits writes one byte of value 0 or 1 per bit, so adding it to the character 0 gives
    // a readable row of digits.
    const auto bits = [](CAppParam* param) {
        QByteArray out;
        GetParamBits(param, out);
        QString text;
        for (const char bit : out)
            text += QChar(u'0' + bit);
        return text;
    };
    CAppParamArray array;
    array.SetData("\x01\x80", 2);
    // Bytes keep their order while the bits in each are reversed: 0x01 gives 10000000 and 0x80
    // gives 00000001.
    EXPECT_EQ(bits(&array), QStringLiteral("1000000000000001"));
    CUserParamNumericEIP word;
    word.SetType(CAppVariant::VT_UI2);
    word.SetVariant(CAppVariant(quint16(0x0005)));
    EXPECT_EQ(bits(&word), QStringLiteral("1010000000000000"));
    CUserParamNumericEIP real;
    real.SetType(CAppVariant::VT_R4);
    real.SetVariant(CAppVariant(1.0f));
    // 1.0f is stored as 0x3F800000, bits 23 to 29 set, which reads as 23 zeros, seven ones and two
    // zeros.
    EXPECT_EQ(bits(&real), QStringLiteral("00000000000000000000000111111100"));
    CUserParamEnumSingleEIP flags;
    flags.SetEdsAttributes(1, 0, QString(), 0, CAppVariant::VT_UI1, 0xD1);
    flags.SetCurrentValue(0x03);
    EXPECT_EQ(bits(&flags), QStringLiteral("11000000"));
    HostScope host;
    CUserParamString text;
    text.SetVariant(CAppVariant(QString::fromUtf16(u"A\u0142\u0143")));
    // Each character gives eight bits, its low byte: A is 0x41, and U+0142 and U+0143 are cut to
    // 0x42 and 0x43. The two characters outside ASCII raise a single message box.
    EXPECT_EQ(bits(&text), QStringLiteral("100000100100001011000010"));
    EXPECT_EQ(host.sink.boxes, QStringList{"Error. Non ASCII character."});
}

// The return value is the number of bits packed. Index 35 becomes bit 35, and of 70 bits only the
// first 64 are taken, which fills the whole number with ones.
TEST(ParamBits, PacksAtMost64Bits)
{
    QByteArray bits(40, '\0');
    bits[35] = 1;
    quint64 value = 0;
    EXPECT_EQ(PackBitsToUInt64(value, bits), 40);
    EXPECT_EQ(value, quint64(1) << 35);
    QByteArray many(70, '\1');
    value = 0;
    EXPECT_EQ(PackBitsToUInt64(value, many), 64);
    EXPECT_EQ(value, ~quint64(0));
}

} // namespace
