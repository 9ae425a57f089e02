/*
 * Checks what happens to parameters after they are created from EDS entries: bit strings and bools
 * become enumerations, numbers with named values become a combined type, and small helpers answer
 * questions about sizes, limits and hex text. A conversion replaces the object stored under the
 * parameter's key, so the tests fetch it again from the group afterwards instead of keeping the
 * earlier pointer. The fixture gives each test a new device and a new message sink. The last four
 * tests need no device and call the helpers directly.
 */
#include "CAppParamEnumSingle.h"
#include "UserEdsTestSupport.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "UserParamConvert.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::DeviceParams;
using usereds::test::EntryFields;
using usereds::test::HostScope;

// A numeric Param entry of the data type with the name, limits, default
// and descriptor.
std::string ConvertEntry(int number, const std::string& type, const std::string& limits,
                         const std::string& name = "Status", const std::string& descriptor = "0")
{
    // The limits text carries three fields at once: minimum, maximum and default. The length field
    // is fixed at 0, so the width has to come from the data type.
    return "Param" + std::to_string(number) + " = 0, , \"\", " + descriptor + ", " + type + ", 0, \"" + name +
           "\", \"\", \"\", " + limits + ";";
}

class ParamsGroup : public ::testing::Test
{
protected:
    CAppParam* Create(const std::string& entry)
    {
        QStringList fields = EntryFields(entry);
        CAppParam* param = nullptr;
        quint16 descriptor = 0;
        int warning = 0;
        lastResult = CreateParamFromEds(fields, device.params, message, param, descriptor, warning);
        lastWarning = warning;
        // Null if the creation made no parameter, which is why the callers assert on it before
        // they convert.
        return param;
    }
    QStringList EntryTexts(const QString& key)
    {
        QStringList texts;
        // A key that holds some other type gives an empty list, so a conversion that did not
        // happen shows up as a difference in the texts.
        if (auto* enumeration = device.At<CUserParamEnumSingleEIP>(key))
            enumeration->GetData(texts);
        return texts;
    }

    HostScope host;
    DeviceParams device;
    QString message;
    int lastResult = 0;
    int lastWarning = 0;
};

TEST_F(ParamsGroup, FieldListCheck)
{
    // Key, number and equals sign plus eleven values make 14 tokens. The default would be the
    // fifteenth, and without it the list is refused.
    QStringList fields = EntryFields("Param1 = 0, , \"\", 0, 0xC7, 2, \"N\", \"\", \"\", 0, 9;");
    ASSERT_EQ(fields.size(), 14);
    int missing = 0;
    EXPECT_EQ(CheckEdsParamFields(fields, message, missing), 0);
    EXPECT_EQ(message,
              QStringLiteral("Error. The number of fields of Param1 does not contain default value. "));
    fields.append(QStringLiteral("0"));
    EXPECT_EQ(CheckEdsParamFields(fields, message, missing), 1);
    EXPECT_EQ(missing, 0);
    // Tokens 6 and 7 are the descriptor and the data type. A blank descriptor is rewritten to "0"
    // in the list itself, while a blank type is accepted, reported in the message and flagged
    // through the last argument.
    fields[6] = QStringLiteral(" ");
    fields[7] = QStringLiteral(" ");
    EXPECT_EQ(CheckEdsParamFields(fields, message, missing), 1);
    EXPECT_EQ(fields.at(6), QStringLiteral("0"));
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(message,
              QStringLiteral("The required data type of the param Param1 is not specified. The default data "
                             "type used will be a DWORD."));
    // Token 2 has to be the equals sign.
    fields[2] = QStringLiteral(":");
    EXPECT_EQ(CheckEdsParamFields(fields, message, missing), 0);
    EXPECT_EQ(message, QStringLiteral("Syntax Error"));
}

TEST_F(ParamsGroup, BitStringsBecomeOneEntryPerBit)
{
    struct Case
    {
        std::string entry;
        QStringList texts;
        quint32 value;
    };
    // Longer than the 40 characters that are kept of a name before "-bit n" is added.
    const QString name50 = QStringLiteral("N").repeated(50);
    QStringList dword;
    for (int bit = 0; bit < 32; ++bit)
        dword.append(QStringLiteral("Mask-bit %1").arg(bit));
    // The limits choose the bits: 0x0010 to 0x0100 gives bits 4 to 8, and 0 to 3 gives bits 0 and
    // 1. Limits of 0 and 1 do not narrow anything: Param3 gets all 32 bits of its type. The
    // default becomes the current value unchanged, so 0x30 means that bits 4 and 5 are set.
    const Case cases[] = {
        {ConvertEntry(1, "0xD1", "0, 0xFF, 0x81"),
         {"Status-bit 0", "Status-bit 1", "Status-bit 2", "Status-bit 3", "Status-bit 4", "Status-bit 5",
          "Status-bit 6", "Status-bit 7"},
         0x81},
        {ConvertEntry(2, "0xD2", "0x0010, 0x0100, 0x0030"),
         {"Status-bit 4", "Status-bit 5", "Status-bit 6", "Status-bit 7", "Status-bit 8"},
         0x30},
        {ConvertEntry(3, "0xD3", "0, 1, 0", "Mask"), dword, 0},
        {ConvertEntry(4, "25", "0, 0x3, 0", name50.toStdString()),
         {name50.left(40) + "-bit 0", name50.left(40) + "-bit 1"},
         0},
    };
    // Counts along with the numbers in the entries above, so a new case has to take the next
    // number.
    int number = 1;
    for (const Case& c : cases) {
        ASSERT_NE(Create(c.entry), nullptr);
        const QString key = QStringLiteral("Param%1").arg(number++);
        ASSERT_EQ(ConvertBitStringParam(device.At<CAppParam>(key), device.params, QStringLiteral("drive.eds"),
                                        message),
                  1);
        // Looked up anew, because the group now holds the enumeration where the numeric parameter
        // was.
        auto* enumeration = device.At<CUserParamEnumSingleEIP>(key);
        ASSERT_NE(enumeration, nullptr) << key.toStdString();
        EXPECT_EQ(EntryTexts(key), c.texts) << key.toStdString();
        EXPECT_EQ(enumeration->GetCurrentValue(), c.value);
        EXPECT_TRUE(enumeration->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED | 0x1000 | 0x2000));
    }
}

TEST_F(ParamsGroup, ABitOutsideTheRangeRefusesTheConversion)
{
    // The limits allow bits 4 to 8, but the default 0x0011 also sets bit 0. The refused parameter
    // has to stay in the group as the number it was.
    ASSERT_NE(Create(ConvertEntry(2, "0xD2", "0x0010, 0x0100, 0x0011")), nullptr);
    EXPECT_EQ(ConvertBitStringParam(device.At<CAppParam>("Param2"), device.params, "drive.eds", message), 0);
    EXPECT_EQ(message,
              QStringLiteral("The bit string parameter Param2 Status has a default value outside the bit "
                             "range defined by the minimum and the maximum values."));
    EXPECT_NE(device.At<CUserParamNumericEIP>("Param2"), nullptr);
}

TEST_F(ParamsGroup, BitStringLimitsAndFixedBits)
{
    // A read-only bit string keeps the enumeration's own limits; a writable
    // one takes the entry's. "Fixed2" forces bit 0 on and bit 7 off.
    ASSERT_NE(Create(ConvertEntry(1, "0xD1", "0x01, 0xFE, 0x02", "RO", "0x0010")), nullptr);
    ASSERT_NE(Create(ConvertEntry(2, "0xD1", "0x00, 0xFE, 0x82", "RW")), nullptr);
    auto* fixed = new CAppParamEnumSingle;
    fixed->AddEntry(0, QStringLiteral("1"));
    fixed->AddEntry(7, QStringLiteral("0b0"));
    // Has to be in the group before the conversion. Its number ties it to Param2, each entry's
    // index is a bit and its text the forced value, read as a number, so "0b0" is 0.
    device.params->SetAt(QStringLiteral("Fixed2"), fixed);
    ConvertBitStringParams(device.params, QStringLiteral("drive.eds"), message);
    auto* readOnly = device.At<CUserParamEnumSingleEIP>("Param1");
    auto* writable = device.At<CUserParamEnumSingleEIP>("Param2");
    ASSERT_TRUE(readOnly && writable);
    EXPECT_EQ(readOnly->GetMinValue(), 0u);
    EXPECT_EQ(readOnly->GetMaxValue(), 0xFFFFFFFFu);
    EXPECT_EQ(writable->GetMinValue(), 0u);
    EXPECT_EQ(writable->GetMaxValue(), 0xFEu);
    // The default 0x82 has bits 1 and 7 set. Forcing bit 0 on gives 0x83 and forcing bit 7 off
    // leaves 0x03, for the default as well as for the current value.
    EXPECT_EQ(writable->GetCurrentValue(), 0x03u);
    EXPECT_EQ(writable->GetDefaultValue(), 0x03u);
}

TEST_F(ParamsGroup, BitStringDescriptorWarnings)
{
    // 0x0144 sets bits 2, 6 and 8 of the descriptor, and each one brings a warning of its own,
    // from the lowest bit up.
    ASSERT_NE(Create(ConvertEntry(1, "0xD1", "0, 0xFF, 0", "Flags", "0x0144") + "\n"), nullptr);
    host.Clear();
    ConvertBitStringParam(device.At<CAppParam>("Param1"), device.params, "drive.eds", message);
    const QString head = QStringLiteral("File drive.eds. Drive. EDS drive.eds: Parameter Param1 Flags: the ");
    EXPECT_EQ(
        host.MessagesAt(1),
        (QStringList{head + "Scaling bit is not supported for this bit string parameter.",
                     head + "Extended Precision Scaling bit is not supported for this bit string parameter.",
                     head + "bit 8 of the descriptor is not supported for this bit string parameter."}));
}

TEST_F(ParamsGroup, BoolsBecomeFalseAndTrue)
{
    // Both 0xC1 and the older code 4 count as bool. The byte with the range 0 to 1 shows that the
    // type decides and not the limits.
    ASSERT_NE(Create(ConvertEntry(1, "0xC1", "0, 1, 1", "Enable", "0x0010")), nullptr);
    ASSERT_NE(Create(ConvertEntry(2, "4", "0, 1, 0", "Old")), nullptr);
    ASSERT_NE(Create(ConvertEntry(3, "0xC6", "0, 1, 0", "Byte")), nullptr);
    // Read before the conversion, since the object it comes from is replaced.
    const quint32 flags = device.At<CAppParam>("Param1")->GetFlags();
    ConvertBoolParams(device.params);
    auto* enable = device.At<CUserParamEnumSingleEIP>("Param1");
    ASSERT_NE(enable, nullptr);
    EXPECT_EQ(EntryTexts("Param1"), (QStringList{"FALSE", "TRUE"}));
    EXPECT_EQ(enable->GetName(), QStringLiteral("Enable"));
    // The flags of the old parameter are carried over and one is added.
    EXPECT_EQ(enable->GetFlags(), flags | CAppParam::FLAG_NEVER_TRANSLATED);
    EXPECT_EQ(enable->GetVariant().RawUnsigned(), 1u);
    EXPECT_NE(device.At<CUserParamEnumSingleEIP>("Param2"), nullptr);
    EXPECT_EQ(device.At<CUserParamEnumSingleEIP>("Param3"), nullptr);
}

TEST_F(ParamsGroup, ReplacementOutsideTheGroupFailsWithAMessageBox)
{
    // Has a key but was never put in the group, so there is nothing to replace. Both objects live
    // on the stack, so the failed call must not take ownership of either.
    CUserParamNumericEIP loose;
    loose.SetKey(QStringLiteral("Param9"));
    CUserParamEnumSingleEIP enumeration;
    EXPECT_EQ(ReplaceParamByEnumSingle(&loose, &enumeration, device.params), 0);
    EXPECT_EQ(host.sink.boxes, QStringList{"Memory error."});
}

TEST_F(ParamsGroup, NamedValuesFromTheEnumerationGroup)
{
    ASSERT_NE(Create(ConvertEntry(1, "0xC7", "0, 100, 2", "Mode", "0x0100")), nullptr);
    CAppParamGroup names;
    const auto add = [&names](const QString& key, const QString& value) {
        auto* param = new CAppParamValue(key);
        param->SetVariant(CAppVariant(value));
        names.SetAt(key, param);
    };
    // Names come in pairs with the same number, ValueN and TextN. Text2 has no Value2 and is left
    // out of the list.
    add("Value0", "1");
    add("Text0", "Slow");
    add("Value1", "2");
    add("Text1", "Fast");
    add("Text2", "Orphan");
    CUserParamNumAndEnum* named =
        ConvertNumericToNumAndEnum(device.At<CUserParamNumericEIP>("Param1"), &names, device.params);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(device.At<CUserParamNumAndEnum>("Param1"), named);
    QStringList texts;
    named->GetValueTexts(texts);
    EXPECT_EQ(texts, (QStringList{"Slow", "Fast"}));
    // The default 2 equals Value1, so the text shown is Text1.
    EXPECT_EQ(named->GetFmtValue(), QStringLiteral("Fast"));
    // The maximum stays the entry's 100; the named values do not narrow it.
    EXPECT_EQ(named->GetMaxValue().RawUnsigned(), 100u);
    EXPECT_TRUE(named->IsFlagsEnable(CAppParam::FLAG_NEVER_TRANSLATED));
}

TEST_F(ParamsGroup, SizesInBits)
{
    // Numeric types have a fixed width, 16 bits for 0xC3, although the length field is 0. The
    // string in Param2 is measured by its content: "ABC" is 3 characters of 8 bits, so 24.
    ASSERT_NE(Create(ConvertEntry(1, "0xC3", "0, 9, 0")), nullptr);
    ASSERT_NE(Create("Param2 = 0, , \"\", 0, 0xD0, 0, \"S\", \"\", \"\", 0, 9, \"ABC\";"), nullptr);
    ASSERT_NE(Create("Param3 = 0, , \"\", 0, 0xDB, 0, \"T\", \"\", \"\", 0, 0, 1;"), nullptr);
    quint32 bits = 99;
    EXPECT_EQ(GetParamSizeInBits(device.At<CAppParam>("Param1"), bits), 1);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(GetParamSizeInBits(device.At<CAppParam>("Param2"), bits), 1);
    EXPECT_EQ(bits, 24u);
    EXPECT_EQ(GetParamSizeInBits(device.At<CAppParam>("Param3"), bits), 1);
    EXPECT_EQ(bits, 32u);
    // A plain numeric parameter that did not come from an EDS entry has no known size: the call
    // returns 0, sets the bits to 0 and sends a message.
    auto* plain = static_cast<CAppParamNumeric*>(device.params->SetAt("Plain", new CAppParamNumeric));
    host.Clear();
    EXPECT_EQ(GetParamSizeInBits(plain, bits), 0);
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{"File drive.eds. Drive. Cannot get size from parameter Plain.\n"});
}

TEST(TypeLimits, ComparesTheRawBitsInTheTypesOwnSign)
{
    struct Case
    {
        quint32 bits;
        quint32 type;
        int notAbove;
        int notBelow;
    };
    // The same bits are read as signed or unsigned according to the type. For VT_I1, 0xFFFFFF80 is
    // -128 and still fits, while 0xFFFFFF7F is -129 and falls below. For VT_UI2, 0xFFFFFFFF is a
    // large positive number and lies above 65535.
    const Case cases[] = {
        {128, CAppVariant::VT_I1, 0, 1},          {127, CAppVariant::VT_I1, 1, 1},
        {0xFFFFFF80u, CAppVariant::VT_I1, 1, 1},  {0xFFFFFF7Fu, CAppVariant::VT_I1, 1, 0},
        {0xFFFFFFFFu, CAppVariant::VT_UI2, 0, 1}, {65535, CAppVariant::VT_UI2, 1, 1},
        {0xFFFFFFFFu, CAppVariant::VT_UI4, 1, 1}, {0x80000000u, CAppVariant::VT_I4, 1, 1},
        {256, CAppVariant::VT_UI1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNotAboveTypeMax(CAppVariant(c.bits), 0, c.type), c.notAbove) << c.bits << " " << c.type;
        EXPECT_EQ(IsNotBelowTypeMin(CAppVariant(c.bits), 0, c.type), c.notBelow) << c.bits << " " << c.type;
    }
    // The largest float is about 3.4e38, so 1e39 is out of range and 1e38 is not.
    EXPECT_EQ(IsNotAboveTypeMax(CAppVariant(1e39), 0, CAppVariant::VT_R4), 0);
    EXPECT_EQ(IsNotBelowTypeMin(CAppVariant(-1e39), 0, CAppVariant::VT_R4), 0);
    EXPECT_EQ(IsNotAboveTypeMax(CAppVariant(1e38), 0, CAppVariant::VT_R4), 1);
    // A second argument of 1 turns the test off: 999 passes although VT_I1 ends at 127.
    EXPECT_EQ(IsNotAboveTypeMax(CAppVariant(quint32(999)), 1, CAppVariant::VT_I1), 1);
}

TEST(TypeWidths, OfEachValueType)
{
    quint8 bits = 99;
    // A type without a fixed width returns 0 and leaves the output as it was, here 99, so callers
    // have to look at the result first.
    EXPECT_EQ(GetVarTypeBits(CAppVariant::VT_BSTR, bits), 0);
    EXPECT_EQ(bits, 99);
    for (const auto& [type, width] : {std::pair{CAppVariant::VT_I1, 8},
                                      {CAppVariant::VT_UI2, 16},
                                      {CAppVariant::VT_R4, 32},
                                      {CAppVariant::VT_UINT, 32}}) {
        EXPECT_EQ(GetVarTypeBits(type, bits), 1);
        EXPECT_EQ(bits, width);
    }
}

TEST(ParamHelpers, BitsAndHexBytes)
{
    // Zero has no set bit but gives 0 as well, the same answer as for bit 0, so a caller that
    // cares has to test for zero itself.
    EXPECT_EQ(LowestSetBitIndex(0), 0u);
    EXPECT_EQ(LowestSetBitIndex(0x80000000u), 31u);
    EXPECT_EQ(LowestSetBitIndex(0x0110u), 4u);
    EXPECT_EQ(IsBitStringDataType(0xD4), 1);
    EXPECT_EQ(IsBitStringDataType(26), 1);
    EXPECT_EQ(IsBitStringDataType(0xC8), 0);
    struct Case
    {
        const char* text;
        QByteArray bytes;
    };
    // Two digits make a byte, and a digit left alone before a blank or at the end makes one too:
    // "0A1" gives 0A and 01. Digits that are not hex read as 0 without an error. The lengths are
    // spelled out because a zero byte would otherwise end the literal.
    const Case cases[] = {{"20 04 24 01", QByteArray("\x20\x04\x24\x01", 4)},
                          {"2004", QByteArray("\x20\x04", 2)},
                          {"2 04", QByteArray("\x02\x04", 2)},
                          {"ZZ 0A", QByteArray("\x00\x0A", 2)},
                          {"0A1", QByteArray("\x0A\x01", 2)}};
    for (const Case& c : cases) {
        QByteArray bytes;
        EXPECT_EQ(ParseHexBytes(QByteArray(c.text), bytes), c.bytes.size()) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

} // namespace
