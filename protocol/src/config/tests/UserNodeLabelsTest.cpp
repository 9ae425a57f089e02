// The labels of the channel, module address, device, local-slave and
// class-1 tag target nodes, as exact strings.
#include "UserTreeNodesScene.h"

#include "UserDeviceNames.h"
#include "UserLabelRules.h"

#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

class UserNodeLabelsTest : public ::testing::Test
{
protected:
    // Makes a new rule for each label and gives it the configuration's resources before asking for
    // the text. A null node is passed on unchanged, which the channel test uses.
    template <typename Rule> QString label(CAppParam* node)
    {
        Rule rule;
        rule.SetResources(scene.scene.config()->GetResources());
        return rule.GetValue(node);
    }
    CAppParamGroup* at(const char* path) const
    {
        return scene.scene.at(QString::fromLatin1(path))->GetGroup();
    }
    // Puts the group into a known state for one case: without bytes the address is missing,
    // otherwise it has four parts. The list must then hold at least four numbers.
    static void setAddress(CAppParamGroup* group, const QString& key, std::optional<QList<int>> bytes)
    {
        // Removing the old parameter first keeps the address of the previous case from showing up
        // in a case that expects none.
        group->RemoveParam(key);
        if (!bytes)
            return;
        auto* address = new CAppParamAddress(key);
        address->SetPartNumber(4);
        // A part above 127 may turn negative in a char, for example 192 becomes -64 where char is
        // signed. The bit pattern is kept, and the expected label shows that it is read back as
        // 192.
        for (int index = 0; index < 4; ++index)
            address->GetData()[index] = char(bytes->at(index));
        group->SetAt(key, address);
    }
    TreeNodesScene scene;
};

TEST_F(UserNodeLabelsTest, TheChannelShowsItsBaudRateOrAPlaceholder)
{
    CAppParamGroup* ethernet = at("CHANNEL\\GEN_GROUP_ETHERNET");
    // Any rate already in the scene is taken out, so the label can only come from the two entries
    // added here.
    ethernet->RemoveParam(QStringLiteral("ETH_BAUD_RATE"));
    auto* rate = new CAppParamEnumSingle(QStringLiteral("ETH_BAUD_RATE"));
    rate->AddEntry(0, QStringLiteral("Auto"));
    rate->AddEntry(1, QStringLiteral("100 Mbit/s"));
    // Selects the entry by its value: 1 stands for "100 Mbit/s", which is the text the label must
    // show after the prefix.
    rate->SetVariant(CAppVariant(quint32(1)));
    ethernet->SetAt(QStringLiteral("ETH_BAUD_RATE"), rate);
    EXPECT_EQ(label<CUserRuleNameChannelNode>(at("CHANNEL")), "Ethernet: 100 Mbit/s");
    // A missing rate and a missing node both end in the same placeholder, whose trailing space is
    // part of the expected text.
    ethernet->RemoveParam(QStringLiteral("ETH_BAUD_RATE"));
    EXPECT_EQ(label<CUserRuleNameChannelNode>(at("CHANNEL")), "Ethernet: ??? ");
    EXPECT_EQ(label<CUserRuleNameChannelNode>(nullptr), "Ethernet: ??? ");
}

TEST_F(UserNodeLabelsTest, TheModuleAddressShowsItsModeAndAddress)
{
    CAppParamGroup* tcpIp = at("TCPIP");
    struct Case
    {
        // Empty means that the parameter is absent from the group, which is a different case from
        // a mode of 0.
        std::optional<quint32> mode;
        std::optional<QList<int>> address;
        const char* expected;
    };
    const Case cases[] = {
        // Parts of three digits: the framework pads shorter ones to three.
        {0, QList<int>{192, 168, 103, 139}, "TCP/IP: Static - 192.168.103.139"},
        {1, std::nullopt, "TCP/IP: Flash Memory - ???.???.???.??? "},
        {2, QList<int>{110, 100, 100, 101}, "TCP/IP: BOOTP/DHCP - 110.100.100.101"},
        {std::nullopt, QList<int>{110, 100, 100, 102}, "TCP/IP: Static - 110.100.100.102"},
        {7, std::nullopt, "???  - ???.???.???.??? "},
    };
    for (const Case& check : cases) {
        // All cases use the same group, so the mode is removed each time; otherwise the case
        // without a mode would still see the 2 from the case before it.
        tcpIp->RemoveParam(QStringLiteral("ADDR_MODE"));
        if (check.mode)
            AddUnsigned(tcpIp, QStringLiteral("ADDR_MODE"), *check.mode);
        setAddress(tcpIp, QStringLiteral("GEN_IPADDR"), check.address);
        EXPECT_EQ(label<CUserRuleNameTCPIPNode>(tcpIp).toStdString(), check.expected);
    }
}

TEST_F(UserNodeLabelsTest, LocalSlavesAndTagTargetsShowAnOptionalNumberAndTheirName)
{
    struct Case
    {
        const char* label;
        std::optional<quint32> option;
        std::optional<quint32> number;
        const char* expected;
    };
    // Numbers are padded to at least three digits and never cut: 7 becomes 007 and 1000 stays
    // whole. Only an option of 0 drops the brackets, as a missing option counts as on. A missing
    // number does not drop them either but is printed as 65536.
    const Case cases[] = {
        {"number 7", 1, 7, "[007] Slave1"},
        {"option off", 0, 7, "Slave1"},
        {"no option", std::nullopt, 123, "[123] Slave1"},
        {"four digits", 1, 1000, "[1000] Slave1"},
        {"no number", 1, std::nullopt, "[65536] Slave1"},
    };
    for (const Case& check : cases) {
        QMap<QString, quint32> options;
        if (check.option)
            options.insert(QStringLiteral("DISPLAY_NEXILANE NUMBER"), *check.option);
        // The options are set before either label is made, and the map is empty when the case has
        // no option.
        scene.setOptions(options);
        CAppParamGroup node(QStringLiteral("SLAVE_1"));
        node.SetName(QStringLiteral("Slave1"));
        if (check.number)
            AddUnsigned(&node, QStringLiteral("NEXILANE NUMBER"), *check.number);
        // Both rules must give the same text for the same node, so a change to the format of one
        // has to be made in the other.
        EXPECT_EQ(label<CUserEIPSlave>(&node).toStdString(), check.expected) << check.label;
        EXPECT_EQ(label<CUserEIPTargetClass1TagName>(&node).toStdString(), check.expected) << check.label;
    }
}

TEST_F(UserNodeLabelsTest, ADeviceIsLabelledWithItsEquipmentText)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_9"), 9, QStringLiteral("PUMP"));
    device->SetName(QStringLiteral("Drive"));
    scene.setOptions({{QStringLiteral("DISPLAY_ADDRESS"), 0}});
    // The number 9 is padded to 009, and the text "PUMP" given to the device does not appear in
    // the label. The two spaces before the name are part of the format.
    EXPECT_EQ(label<CUserRuleHostIPNameEquipment>(device), "[009] FROM-HOST  Drive");
    // Ties the rule to the shared function, so the label cannot drift away from the text that
    // function gives for the same device.
    EXPECT_EQ(label<CUserRuleHostIPNameEquipment>(device), GetEquipmentNodeText(device));
}

} // namespace
