// Bit strings shown bit by bit: the bit parameters made in the owner's
// place (bits above 31 left out, fixed bits read-only), a bit written back
// into the owner, the bits filled from a device's value with the fixed-bit
// warning, the bit range check and the removal again.

#include "UserBitParams.h"

#include "UserConfigScene.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "UserParamEnumSingleEIP.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// Owners of this EDS type are split into bits; the unsigned type below serves for an owner that
// must stay whole.
constexpr quint32 kByteString = 0xD1;
constexpr quint32 kUnsignedInt = 0xC8;
constexpr quint32 kUi1 = 17;

std::string bitparamsText(const QString& value)
{
    return value.toStdString();
}

// Owners, fixed lists and the bit parameters made from them all live in one group, where they find
// each other by key. The scene catches the messages and boxes raised on the way.
class BitParamsTest : public ::testing::Test
{
protected:
    // A bit-string owner in the group with an entry per bit given.
    CUserParamEnumSingleEIP* addOwner(const QString& key, std::initializer_list<quint32> bits,
                                      quint32 edsType = kByteString, quint16 descriptor = 0)
    {
        auto* owner = new CUserParamEnumSingleEIP(QStringLiteral("Status word"));
        // The EDS type decides whether the owner is split, and the descriptor can make its bits
        // read-only; the other attributes stay the same throughout.
        owner->SetEdsAttributes(1, 0, QString(), descriptor, kUi1, edsType);
        owner->SetHelp(QStringLiteral("Status"));
        // An entry's number is the bit and its text becomes the name of the bit parameter, so bit
        // 3 is shown as "Flag 3".
        for (quint32 bit : bits)
            owner->AddEntry(bit, QStringLiteral("Flag %1").arg(bit));
        // The owner needs its group before it is split, because its bit parameters are put into
        // the same one.
        group.SetAt(key, owner);
        return owner;
    }
    // Fixed bits belong to an owner by number, Fixed5 to Param5. Each entry pairs a bit with the
    // text of its value, written in decimal or hex.
    void addFixed(const QString& key, std::initializer_list<std::pair<quint32, const char*>> bits)
    {
        auto* fixed = new CAppParamEnumSingle(QStringLiteral("Fixed"));
        for (const auto& [bit, value] : bits)
            fixed->AddEntry(bit, QString::fromLatin1(value));
        group.SetAt(key, fixed);
    }
    CAppParam* child(const QString& key)
    {
        // Stays null when the key is missing, so tests can check that a parameter is gone.
        CAppParam* found = nullptr;
        return group.GetAt(key, found) ? found : nullptr;
    }
    QStringList keysOf(const QList<CAppParam*>& params)
    {
        QStringList keys;
        for (CAppParam* param : params)
            keys.append(param->GetKey());
        return keys;
    }

    korvo::test::UserConfigScene scene;
    CAppParamGroup group{QStringLiteral("Params")};
};

// Splitting edits the list in place: the bits take the owner's position and the neighbours keep
// theirs, while the group holds both owner and bits.
TEST_F(BitParamsTest, EachBitBelow32BecomesAYesNoParameterInTheOwnersPlace)
{
    auto* before = new CAppParamValue(QStringLiteral("Before"));
    group.SetAt(QStringLiteral("Param1"), before);
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0, 3, 40});
    // 0x09 is binary 1001, so bits 0 and 3 both show 1. The default 0x08 has only bit 3, which
    // gives the defaults 0 and 1.
    owner->SetCurrentValue(0x09);
    owner->SetDefaultValue(0x08);
    CUserParamEnumSingleEIP* plain = addOwner(QStringLiteral("Param6"), {0}, kUnsignedInt);
    // Both bits lie above 31, outside a 32-bit value, so nothing could replace this owner and it
    // has to stay in the list.
    CUserParamEnumSingleEIP* wide = addOwner(QStringLiteral("Param7"), {32, 40});
    QList<CAppParam*> params{before, owner, plain, wide};
    AddBitParamsForBitStrings(params);
    EXPECT_EQ(keysOf(params), (QStringList{"Param1", "Param5 Bit 0", "Param5 Bit 3", "Param6", "Param7"}))
        << "not a bit string, or no bit below 32: the owner stays";

    struct Expected
    {
        const char* key;
        const char* name;
        const char* help;
        quint32 value;
        quint32 defaultValue;
    };
    for (const Expected& expected : {Expected{"Param5 Bit 0", "Flag 0", "Status Bit 0", 1, 0},
                                     Expected{"Param5 Bit 3", "Flag 3", "Status Bit 3", 1, 1}}) {
        SCOPED_TRACE(expected.key);
        // A missing key gives null here as well, and the ASSERT then ends the test before the
        // pointer is used.
        auto* bit = dynamic_cast<CAppParamEnumSingle*>(child(QString::fromLatin1(expected.key)));
        ASSERT_NE(bit, nullptr) << "the bit parameter is in the owner's group";
        EXPECT_EQ(bitparamsText(bit->GetName()), expected.name);
        EXPECT_EQ(bitparamsText(bit->GetHelp()), expected.help);
        EXPECT_EQ(CAppParamGroup::VariantOf(bit).ToULong(), expected.value);
        EXPECT_EQ(bit->GetDefaultValue(), expected.defaultValue);
        // Two entries, one for each state of the bit.
        EXPECT_EQ(bit->GetCount(), 2u);
        EXPECT_EQ(bit->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 0);
    }
    EXPECT_EQ(child(QStringLiteral("Param5 Bit 40")), nullptr);
    EXPECT_EQ(child(QStringLiteral("Param5")), owner) << "the owner stays in its group";
}

TEST_F(BitParamsTest, FixedAndReadOnlyBitsCannotBeEdited)
{
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {1, 2});
    // Bit 2 is clear in the value but fixed to 1 below, so showing 1 proves that the fixed value
    // wins when the bits are made.
    owner->SetCurrentValue(0x00);
    addFixed(QStringLiteral("Fixed5"), {{2, "0x1"}});
    QList<CAppParam*> params{owner};
    AddBitParamsForBitStrings(params);
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0]->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 0);
    EXPECT_EQ(params[1]->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 1);
    EXPECT_EQ(CAppParamGroup::VariantOf(params[1]).ToULong(), 1u) << "a fixed bit shows its fixed value";

    // The descriptor 0x10 marks the whole owner read-only, and every bit made from it takes that
    // over without any fixed list.
    CUserParamEnumSingleEIP* readOnly = addOwner(QStringLiteral("Param8"), {0, 1}, kByteString, 0x10);
    QList<CAppParam*> described{readOnly};
    AddBitParamsForBitStrings(described);
    ASSERT_EQ(described.size(), 2);
    for (CAppParam* bit : described)
        EXPECT_EQ(bit->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 1) << bitparamsText(bit->GetKey());

    // A proxied parameter has no fixed bits, even with a list of its number.
    CUserParamEnumSingleEIP* proxied = addOwner(QStringLiteral("ProxiedParam9"), {2});
    // The number 9 and bit 2 would both fit, so only the proxied key keeps this list from being
    // applied.
    addFixed(QStringLiteral("Fixed9"), {{2, "1"}});
    QList<CAppParam*> proxiedList{proxied};
    AddBitParamsForBitStrings(proxiedList);
    ASSERT_EQ(proxiedList.size(), 1);
    EXPECT_EQ(proxiedList[0]->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), 0);
}

// From 0x05 (binary 101), setting bit 1 gives 111 = 0x07, and clearing bit 2 then gives 011 =
// 0x03. The other bits have to survive each write.
TEST_F(BitParamsTest, ABitIsWrittenIntoTheOwnersValue)
{
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0, 1, 2});
    owner->SetCurrentValue(0x05);
    QList<CAppParam*> params{owner};
    AddBitParamsForBitStrings(params);
    // The bit parameter gets its new value first; ApplyBitParamToOwner then carries that value
    // into the owner.
    group.SetValue(QStringLiteral("Param5 Bit 1"), quint32(1));
    ApplyBitParamToOwner(child(QStringLiteral("Param5 Bit 1")));
    EXPECT_EQ(owner->GetCurrentValue(), 0x07u);
    group.SetValue(QStringLiteral("Param5 Bit 2"), quint32(0));
    ApplyBitParamToOwner(child(QStringLiteral("Param5 Bit 2")));
    EXPECT_EQ(owner->GetCurrentValue(), 0x03u);
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty());

    QString key;
    qsizetype index = -1;
    // The index is where the bit part starts in the key: "Param5" takes positions 0 to 5, so it is
    // 6. A key without a bit part gives null and -1.
    EXPECT_EQ(FindBitOwnerParam(child(QStringLiteral("Param5 Bit 2")), key, index), owner);
    EXPECT_EQ(bitparamsText(key), "Param5 Bit 2");
    EXPECT_EQ(index, 6);
    EXPECT_EQ(FindBitOwnerParam(owner, key, index), nullptr);
    EXPECT_EQ(index, -1);
}

// Three keys fail for their bit number (32 is one too high, x is no number, the last has none) and
// one for an owner that does not exist. Each raises one box.
TEST_F(BitParamsTest, ABadBitKeyOrAMissingOwnerChangesNothing)
{
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0});
    owner->SetCurrentValue(0x05);
    struct Case
    {
        const char* key;
        const char* box;
    };
    const Case cases[] = {
        {"Param5 Bit 32", "The parameter key Param5 Bit 32 has a bad format"},
        {"Param5 Bit x", "The parameter key Param5 Bit x has a bad format"},
        {"Param5 Bit", "The parameter key Param5 Bit has a bad format"},
        {"Param9 Bit 1", "The parameter Param9 Bit 1 is not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        scene.links.sink.boxes.clear();
        // Built by hand, because splitting an owner would not produce such keys.
        auto* bit = new CAppParamEnumSingle(QStringLiteral("Bit"));
        bit->AddEntry(0, QStringLiteral("0"));
        bit->AddEntry(1, QStringLiteral("1"));
        // Bit 0 of the owner is set, so if a bad number were read as bit 0, writing this 0 would
        // turn 0x05 into 0x04 and be noticed.
        bit->SetVariant(CAppVariant(quint32(0)));
        group.SetAt(QString::fromLatin1(c.key), bit);
        ApplyBitParamToOwner(bit);
        EXPECT_EQ(owner->GetCurrentValue(), 0x05u);
        EXPECT_EQ(scene.links.sink.boxes.join(u'|').toStdString(), c.box);
        group.RemoveParam(QString::fromLatin1(c.key));
    }
}

// Goes the other way from ApplyBitParamToOwner: the owner's value is spread over its bit
// parameters.
TEST_F(BitParamsTest, AValueReadFromTheDeviceFillsTheBitsAndWarnsOfAFixedBit)
{
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0, 2, 7});
    owner->SetMinValue(0x01);
    owner->SetMaxValue(0x85);
    addFixed(QStringLiteral("Fixed5"), {{2, "1"}});
    QList<CAppParam*> params{owner};
    AddBitParamsForBitStrings(params);
    // Leaves the owner with an entry for bit 7 but no parameter, a gap the update has to pass
    // over.
    group.RemoveParam(QStringLiteral("Param5 Bit 7"));
    // 0x81 has bits 0 and 7 set and bit 2 clear, which contradicts the fixed value 1 and so brings
    // the warning.
    owner->SetCurrentValue(0x81);
    // Starts at 3 to show that the update adds to the counter instead of setting it: 3 + 2 bits =
    // 5.
    int counter = 3;
    EXPECT_EQ(UpdateBitParamsFromValue(owner, counter), &group);
    EXPECT_EQ(counter, 5) << "bits 0 and 2 have a parameter, bit 7 none any more";
    EXPECT_EQ(CAppParamGroup::VariantOf(child(QStringLiteral("Param5 Bit 0"))).ToULong(), 1u);
    // The device's 0 is shown even though the bit is fixed to 1; the conflict is reported, not
    // hidden.
    EXPECT_EQ(CAppParamGroup::VariantOf(child(QStringLiteral("Param5 Bit 2"))).ToULong(), 0u);
    EXPECT_EQ(bitparamsText(scene.links.sink.messages.join(u'|')),
              "The bit 2 of the parameter Status word read from the device has a value 0. The EDS describes "
              "this bit as a fixed bit with the value 1.");
    EXPECT_EQ(scene.links.sink.levels, (QList<int>{1}));

    // An owner in no group has no place for bit parameters: the result is null and the counter
    // stays as it was.
    CUserParamEnumSingleEIP alone(QStringLiteral("Alone"));
    EXPECT_EQ(UpdateBitParamsFromValue(&alone, counter), nullptr);
    EXPECT_EQ(counter, 5);
}

// The range runs from the lowest bit of the minimum to the highest bit of the maximum: 0x01 and
// 0x0F give bits 0 to 3. 0x08 reaches bit 3 and passes, 0x10 reaches bit 4 and fails.
TEST_F(BitParamsTest, AValueMustLieInTheOwnersBitRange)
{
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0});
    owner->SetMinValue(0x01);
    owner->SetMaxValue(0x0F);
    struct Case
    {
        quint32 value;
        int result;
        const char* warning;
    };
    const Case cases[] = {
        {0x08, 1, ""},
        {0x0F, 1, ""},
        {0x10, 0, "Parameter Status word: the value 16 is outside the bit range 0-3."},
        // 0 and 1 have no highest bit above 0: they count as reaching the
        // type's top bit.
        {0x00, 0, "Parameter Status word: the value 0 is outside the bit range 0-3."},
        {0x01, 0, "Parameter Status word: the value 1 is outside the bit range 0-3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        scene.links.sink.messages.clear();
        EXPECT_EQ(CheckBitStringValue(owner, c.value), c.result);
        EXPECT_EQ(bitparamsText(scene.links.sink.messages.join(u'|')), c.warning);
    }
    // 0x04 moves the lower end to bit 2. 0x0A has bits 1 and 3: the upper one fits, the lower one
    // does not.
    owner->SetMinValue(0x04);
    EXPECT_EQ(CheckBitStringValue(owner, 0x0A), 0) << "bit 1 lies below the range's lowest bit 2";
}

TEST_F(BitParamsTest, RemovingTakesOnlyTheBitParametersOutOfTheirGroups)
{
    auto* other = new CAppParamValue(QStringLiteral("Other"));
    group.SetAt(QStringLiteral("Param1"), other);
    CUserParamEnumSingleEIP* owner = addOwner(QStringLiteral("Param5"), {0, 1});
    QList<CAppParam*> params{other, owner};
    AddBitParamsForBitStrings(params);
    ASSERT_EQ(params.size(), 3);
    // Puts the bit 0 parameter in the list twice, so the removal must cope with a parameter it has
    // already taken out.
    params.append(params[1]);
    RemoveBitParams(params);
    // The whole list is emptied, ordinary parameters included, but only the bit parameters leave
    // their group: Param1 and the owner Param5 are still found there.
    EXPECT_TRUE(params.isEmpty());
    EXPECT_EQ(child(QStringLiteral("Param5 Bit 0")), nullptr);
    EXPECT_EQ(child(QStringLiteral("Param5 Bit 1")), nullptr);
    EXPECT_EQ(child(QStringLiteral("Param1")), other);
    EXPECT_EQ(child(QStringLiteral("Param5")), owner);
}

} // namespace
