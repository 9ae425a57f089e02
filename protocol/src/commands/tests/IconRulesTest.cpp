// The icons of devices, modules and detected devices by their state, in
// and out of the diagnostic mode, and the equipment key of a device type.
#include "UserIconRules.h"

#include "BaseGlobalEntry.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Hands the icon rules a list of named icons and a node with chosen states, and compares the entry
// each rule returns. The diagnostic mode is a global switch: the fixture's helper sets it before
// asking a rule, and TearDown turns it off again. A table runs the module and device rules on the
// same nodes, while separate tests take detected devices, a profile of the wrong type and the key
// chosen by network and equipment type.
constexpr quint32 kNoNumber = 0x10000;

// Seven icons: "I0" to "I6".
std::unique_ptr<CAppParamListKey> iconList()
{
    // The text of an entry tells its index, so an expected "I4" means state 4 was used. The last
    // index is 6, which makes 7 the smallest state past the list.
    auto icons = std::make_unique<CAppParamListKey>(QStringLiteral("SYS_ICON_RULE"));
    for (int i = 0; i < 7; ++i)
        icons->InsertAfter(QStringLiteral("I%1").arg(i), nullptr);
    return icons;
}

void setUnsigned(CAppParamGroup& group, const QString& key, quint32 value)
{
    // Allocated raw because the group takes it over through SetAt.
    auto* param = new CAppParamValue(key);
    param->SetVariant(CAppVariant(value));
    group.SetAt(key, param);
}

// An empty optional leaves the parameter out of the node altogether, which is a different case
// from storing 0.
struct NodeValues
{
    std::optional<quint32> number;
    std::optional<quint32> diagState;
    std::optional<quint32> state;
};

std::unique_ptr<CAppParamGroup> node(const NodeValues& values)
{
    auto group = std::make_unique<CAppParamGroup>(QStringLiteral("NODE"));
    if (values.number)
        setUnsigned(*group, QStringLiteral("NEXILANE NUMBER"), *values.number);
    if (values.diagState)
        setUnsigned(*group, QStringLiteral("STATE_FOR_DIAG"), *values.diagState);
    if (values.state)
        setUnsigned(*group, QStringLiteral("EQUIPMENT STATE"), *values.state);
    return group;
}

class IconRulesTest : public ::testing::Test
{
protected:
    void TearDown() override { SetDiagnosticMode(0); }
    // The rule borrows the icon list, which the fixture keeps alive, and the node lives until the
    // value has been returned.
    template <typename Rule> QString icon(const NodeValues& values, int diagnostic)
    {
        SetDiagnosticMode(diagnostic);
        Rule rule;
        rule.SetProfile(icons.get());
        std::unique_ptr<CAppParamGroup> group = node(values);
        return rule.GetValue(group.get());
    }
    std::unique_ptr<CAppParamListKey> icons = iconList();
};

struct IconCase
{
    const char* name;
    NodeValues values;
    int diagnostic;
    const char* module;
    const char* device;
};

// Columns are the node's number, diagnostic state and equipment state, then the mode and the two
// expected icons. For {1, 4, 1} the device rule takes equipment state 1 outside the mode, giving
// I1, and diagnostic state 4 inside it, giving I4. Without a number the device stays at I0 in the
// mode, while the module still follows its diagnostic state to I5.
const IconCase kIconCases[] = {
    {"OutsideTheModeModulesShowTheFirst", {1, 4, 1}, 0, "I0", "I1"},
    {"InTheModeTheDiagnosticState", {1, 4, 1}, 1, "I4", "I4"},
    {"WithoutNumberTheFirstInBothModes", {kNoNumber, 5, 1}, 1, "I5", "I0"},
    {"WithoutNumberOffline", {kNoNumber, 5, 1}, 0, "I0", "I0"},
    {"AbsentStatesGiveTheFirst", {2, std::nullopt, std::nullopt}, 1, "I0", "I0"},
    {"AbsentEquipmentStateOffline", {2, 3, std::nullopt}, 0, "I0", "I0"},
    // Stored states come from the channel file: one past the list gives
    // the first entry, never a read past it.
    {"DiagnosticStatePastTheList", {1, 7, 1}, 1, "I0", "I0"},
    {"EquipmentStatePastTheList", {1, 2, 0xFFFFFFFF}, 0, "I0", "I0"},
};

class IconCaseTest : public IconRulesTest, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(IconCaseTest, TheIconFollowsTheStateOfTheMode)
{
    const IconCase& c = GetParam();
    EXPECT_EQ(icon<CUserRuleModuleIcon>(c.values, c.diagnostic), QString::fromLatin1(c.module));
    EXPECT_EQ(icon<CUserRuleDeviceIconDiag>(c.values, c.diagnostic), QString::fromLatin1(c.device));
}

INSTANTIATE_TEST_SUITE_P(States, IconCaseTest, ::testing::ValuesIn(kIconCases),
                         [](const auto& suite) { return std::string(suite.param.name); });

TEST_F(IconRulesTest, ADetectedDeviceShowsWhetherItHasAnEdsFile)
{
    CUserRuleValueEquipmentIcon rule;
    rule.SetProfile(icons.get());
    CAppParamGroup device(QStringLiteral("NET_EQUIP_1"));
    EXPECT_EQ(rule.GetValue(&device), QStringLiteral("I2")) << "no file name at all";
    auto* file = new CAppParamValue(QStringLiteral("INF_FILE_NAME"));
    file->SetVariant(CAppVariant(QString()));
    device.SetAt(QStringLiteral("INF_FILE_NAME"), file);
    EXPECT_EQ(rule.GetValue(&device), QStringLiteral("I2")) << "an empty one";
    // The node holds this same parameter, so changing it in place changes what the rule reads
    // next.
    file->SetVariant(CAppVariant(QStringLiteral("0001000C00C80301.eds")));
    EXPECT_EQ(rule.GetValue(&device), QStringLiteral("I1"));
}

TEST_F(IconRulesTest, AProfileThatIsNoKeyListIsABadPointer)
{
    CAppParamGroup notAList(QStringLiteral("SYS_ICON_RULE"));
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one initializer list.
    for (const auto& make :
         {+[]() -> CBaseRuleValueEquipmentIcon* { return new CUserRuleModuleIcon; },
          +[]() -> CBaseRuleValueEquipmentIcon* { return new CUserRuleDeviceIconDiag; },
          +[]() -> CBaseRuleValueEquipmentIcon* { return new CUserRuleValueEquipmentIcon; }}) {
        std::unique_ptr<CBaseRuleValueEquipmentIcon> rule(make());
        try {
            rule->SetProfile(&notAList);
            ADD_FAILURE() << "accepted";
        } catch (const CAppException& fault) {
            EXPECT_TRUE(fault.GetMessageW().endsWith(u"Bad pointer")) << fault.GetMessageW().toStdString();
        }
    }
}

TEST(EquipTypeKey, ByNetworkAndEquipmentType)
{
    struct Case
    {
        const char* network;
        int type;
        const char* key;
    };
    // Lower-case "iso" with type 2 gives the TCP client key, not the ISO one: the network name is
    // compared with case, and a name that does not match falls to the TCP side.
    for (const Case& c :
         {Case{"ISO", 1, "EQUIP_SERVER_ISO"}, Case{"ISO", 2, "EQUIP_CLIENT_ISO"}, Case{"ISO", 3, ""},
          Case{"TCP", 1, "TCPIP"}, Case{"iso", 2, "EQUIP_CLIENT_TCP"}, Case{"", 0, ""}})
        EXPECT_EQ(GetEquipTypeKey(QString::fromLatin1(c.network), c.type), QString::fromLatin1(c.key))
            << c.network << " " << c.type;
}

} // namespace
