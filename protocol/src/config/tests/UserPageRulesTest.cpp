// The page rules of the configuration's nodes, the tree's expansion after
// an activation and the insert filter.
#include "UserTreeNodesScene.h"

#include "UserPageRules.h"

#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

class UserPageRulesTest : public ::testing::Test
{
protected:
    // The remembered choice is a global that outlives the fixture. Without the reset, the 1 left
    // by the display test would reach the tests that run after it.
    void TearDown() override { g_nDisplayCatalogProduct = 0; }
    TreeNodesScene scene;
};

TEST_F(UserPageRulesTest, TheDisplayChoiceIsRememberedWhenItsPageIsPrepared)
{
    CAppParamGroup options(QStringLiteral("options"));
    CUserRuleInitDisplayOption rule;
    // Called before SetParam on purpose: the page must be shown even when the rule has no
    // parameter to read.
    EXPECT_EQ(rule.ShowLink(), 1);
    rule.SetParam(&options);
    // A value that differs from both the reset value 0 and the 1 stored below, so leaving it alone
    // and overwriting it can be told apart.
    g_nDisplayCatalogProduct = 5;
    EXPECT_EQ(rule.ShowLink(), 1);
    EXPECT_EQ(g_nDisplayCatalogProduct, 5) << "a missing choice leaves the remembered one";
    AddUnsigned(&options, QStringLiteral("DISPLAY_CATALOG_PRODUCT"), 1);
    EXPECT_EQ(rule.ShowLink(), 1);
    EXPECT_EQ(g_nDisplayCatalogProduct, 1);
}

TEST_F(UserPageRulesTest, AModulePageNeedsAnEdsFileAndItsConnectingSlot)
{
    struct Case
    {
        const char* label;
        // Empty means that the file name parameter is missing, whereas "" means that it exists
        // with no text. Both must hide the page.
        std::optional<const char*> file;
        std::optional<quint32> connecting;
        std::optional<quint32> multiple;
        int shown;
    };
    // With a file name present, the page shows in the cases where the two slot values agree: 0
    // with 0, 1 with 1, or both missing. Connecting slot 0 with multiple slot 1 is the one pair
    // that hides it.
    const Case cases[] = {
        {"no file", std::nullopt, 0, 0, 0},
        {"empty file", "", 0, 0, 0},
        {"first slot", "module.eds", 0, 0, 1},
        {"second slot of a two-slot module", "module.eds", 0, 1, 0},
        {"no slot values", "module.eds", std::nullopt, std::nullopt, 1},
        {"connecting through the second", "module.eds", 1, 1, 1},
    };
    for (const Case& check : cases) {
        // A new group for each case, so that a parameter left out of a case is really absent.
        CAppParamGroup module(QStringLiteral("GRP_MODULE_1"));
        if (check.file)
            AddText(&module, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(*check.file));
        if (check.connecting)
            AddUnsigned(&module, QStringLiteral("CONNECTING_SLOT"), *check.connecting);
        if (check.multiple)
            AddUnsigned(&module, QStringLiteral("MULTIPLE_SLOT"), *check.multiple);
        CUserRuleInitModule rule;
        rule.SetParam(&module);
        EXPECT_EQ(rule.ShowLink(), check.shown) << check.label;
    }
    CUserRuleInitModule rule;
    EXPECT_EQ(rule.ShowLink(), 1) << "without a parameter";
}

TEST_F(UserPageRulesTest, TheChannelPagesAndTheInsertFilterAlwaysAgree)
{
    CUserRuleInitChannelProperties channel;
    EXPECT_EQ(channel.ShowLink(), 1);
    CUserRuleValidChanGeneralTab general;
    EXPECT_EQ(general.IsValid(), 1);
    CUserRuleInitEquipment device;
    EXPECT_EQ(device.ShowLink(), 1);
    CUserRuleInsertNodeConfiguration filter;
    CAppParamGroup node(QStringLiteral("NODE"));
    // The filter hands back the very node it was given, whatever the index, even 99.
    for (unsigned index : {0u, 1u, 99u})
        EXPECT_EQ(filter.Find(&node, index), &node) << index;
}

TEST_F(UserPageRulesTest, ActivationExpandsTheModuleAddressAndChannelAndSortsTheDevices)
{
    CBaseLnkConfig* link = scene.scene.config();
    CAppParam* tcpIp = scene.scene.at(QStringLiteral("TCPIP"));
    CAppParam* channel = scene.scene.at(QStringLiteral("CHANNEL"));
    // The module address goes into the tree before the devices, which name it as their parent
    // through SetRef.
    link->InsertParamInTree(tcpIp, nullptr);
    link->InsertParamInTree(channel, nullptr);
    CAppParamGroup* root = scene.scene.root();
    // Inserted in reverse order, so that the sorted result further down can only come from the
    // rule.
    for (const char* key : {"DEVICE_B", "DEVICE_A"}) {
        auto* device = new CAppParamGroup(QString::fromLatin1(key));
        device->SetName(QString::fromLatin1(key).toLower());
        device->SetRef(QStringLiteral("TCPIP"));
        root->SetAt(QString::fromLatin1(key), device);
        link->InsertParamInTree(device, nullptr);
    }
    CAppParam* general = scene.scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL"));
    // Places this group below the channel, where it serves as the item that the activation must
    // leave collapsed.
    static_cast<CAppParamGroup*>(general)->SetRef(QStringLiteral("CHANNEL"));
    link->InsertParamInTree(general, nullptr);
    // Collapsing all three first gives each item a known state; an expand code found later must
    // then have been set by the rule.
    for (HTREEITEM item : {scene.itemOf(tcpIp), scene.itemOf(channel), scene.itemOf(general)})
        scene.tree().Expand(item, TVE_COLLAPSE);

    CUserRuleSortExpandTree rule;
    // The rule works on the tree it is given here, so this has to come before Run() and the
    // OnItem() calls.
    rule.SetTreeNode(&link->GetTreeViewNode());
    rule.Run();
    EXPECT_EQ(scene.item(scene.itemOf(tcpIp))->expandCode, TVE_EXPAND);
    EXPECT_EQ(scene.item(scene.itemOf(channel))->expandCode, TVE_EXPAND);
    EXPECT_EQ(scene.item(scene.itemOf(general))->expandCode, TVE_COLLAPSE);
    EXPECT_EQ(scene.childTexts(scene.itemOf(tcpIp)).toStdString(), "device_a\ndevice_b\n");

    // Siblings are sorted, but not those below the module address.
    const int sorts = scene.tree().sorts;
    // A device lies below the module address and adds no sort. The general group below the channel
    // adds exactly one, and a null item is accepted and adds none.
    rule.OnItem(scene.itemOf(scene.scene.at(QStringLiteral("DEVICE_A"))));
    EXPECT_EQ(scene.tree().sorts, sorts);
    rule.OnItem(scene.itemOf(general));
    EXPECT_EQ(scene.tree().sorts, sorts + 1);
    rule.OnItem(nullptr);
    EXPECT_EQ(scene.tree().sorts, sorts + 1);
}

} // namespace
