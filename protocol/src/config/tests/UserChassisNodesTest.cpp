// The chassis node of a modular device rebuilt with its modules in slot
// order, the labels of module nodes and their relabelling when the
// catalog/product display choice changes.
#include "UserTreeNodesScene.h"

#include "UserChassisNodes.h"
#include "UserLabelRules.h"
#include "UserNodeManagement.h"
#include "UserPageRules.h"
#include "UserServices.h"

#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

class UserChassisNodesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("RACK"));
        chassis = scene.addChassis(device, 8);
    }
    // The rules keep the prepared display choice in this global, so it is put back to 0 to keep
    // one test's choice from deciding whether another test relabels.
    void TearDown() override { g_nDisplayCatalogProduct = 0; }
    // The key doubles as the module's name, so the labels expected in the tests can be read
    // straight from the calls. Without a slot the module is a loose one.
    CAppParamGroup* module(const char* key, std::optional<quint32> slot)
    {
        return scene.addModule(chassis, QString::fromLatin1(key), QString::fromLatin1(key), slot);
    }

    TreeNodesScene scene;
    CAppParamGroup* device = nullptr;
    CAppParamGroup* chassis = nullptr;
};

TEST_F(UserChassisNodesTest, EachDisplaySlotShowsItsFirstModule)
{
    // The modules are added out of order to show that the slot decides the position. Slot 9 lies
    // outside the chassis of 8, M3B finds slot 3 already taken and LOOSE has no slot, so three of
    // the five get no node.
    module("M9", 9);
    module("M3", 3);
    module("M3B", 3);
    AddText(module("M1", 1), QStringLiteral("INF_FILE_NAME"), QStringLiteral("missing.eds"));
    module("LOOSE", std::nullopt);
    HTREEITEM holder = nullptr;
    RebuildChassisNode(device, holder);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder, scene.itemOf(chassis));
    EXPECT_EQ(scene.tree().GetParentItem(holder), scene.itemOf(device));
    EXPECT_EQ(scene.item(holder)->data.text, "Chassis");
    EXPECT_EQ(scene.childTexts(holder).toStdString(), "[1]  M1 EDS not found\n[3]  M3\n");
}

TEST_F(UserChassisNodesTest, ModuleLabelsNameTheirSlotAndOccupant)
{
    CAppParamGroup* loose = module("LOOSE", std::nullopt);
    CAppParamGroup* three = module("M3", 3);
    CAppParamGroup* second = module("M4", 4);
    // This module occupies several slots and connects through slot 0, so its node in slot 4 names
    // the occupant instead of carrying a plain label.
    AddUnsigned(second, QStringLiteral("MULTIPLE_SLOT"), 1);
    AddUnsigned(second, QStringLiteral("CONNECTING_SLOT"), 0);
    struct Case
    {
        CAppParamGroup* module;
        const char* expected;
    };
    const Case cases[] = {{loose, "LOOSE"}, {three, "[3]  M3"}, {second, "[4]  Slot taken by the module M4"}};
    // The label is produced along three routes, two functions and the name rule, and they have to
    // agree. Otherwise a node's text would depend on which of them refreshed it last.
    for (const Case& check : cases) {
        QString text;
        GetModuleNodeText(text, check.module);
        EXPECT_EQ(text.toStdString(), check.expected);
        FormatModuleDisplayName(text, check.module);
        EXPECT_EQ(text.toStdString(), check.expected);
        CUserRuleTreeModuleName rule;
        EXPECT_EQ(rule.GetValue(check.module).toStdString(), check.expected);
    }
}

TEST_F(UserChassisNodesTest, ARebuiltChassisNodeKeepsItsExpandedState)
{
    module("M0", 0);
    HTREEITEM holder = nullptr;
    RebuildChassisNode(device, holder);
    // A new node keeps what the control gives it.
    EXPECT_EQ(scene.item(holder)->expandCode, 0u);
    // Starting and ending with the collapsed state covers the change in both directions. The
    // holder is passed in again each time and must come back as the chassis's current item, with
    // the module listed once rather than added a second time.
    for (unsigned state : {TVE_COLLAPSE, TVE_EXPAND, TVE_COLLAPSE}) {
        scene.tree().Expand(holder, state);
        RebuildChassisNode(device, holder);
        EXPECT_EQ(holder, scene.itemOf(chassis));
        EXPECT_EQ(scene.tree().GetItemState(holder, TVIS_EXPANDED), state == TVE_EXPAND ? TVIS_EXPANDED : 0u);
        EXPECT_EQ(scene.childTexts(holder).toStdString(), "[0]  M0\n");
    }
    // A chassis without an EDS file says so; a device without one keeps
    // the holder.
    AddText(chassis, QStringLiteral("INF_FILE_NAME"), QString());
    RebuildChassisNode(device, holder);
    EXPECT_EQ(scene.item(holder)->data.text, "Chassis EDS not found");
    CAppParamGroup* plain = scene.addDevice(QStringLiteral("DEVICE_2"), 2, QStringLiteral("PLAIN"));
    // This device has no chassis, so the call leaves the holder as it was. A caller that reuses
    // the variable must not take a non-null holder as proof that this device has a chassis node.
    RebuildChassisNode(plain, holder);
    EXPECT_EQ(holder, scene.itemOf(chassis));
}

TEST_F(UserChassisNodesTest, AChangedDisplayChoiceRelabelsAndReactivatesTheOtherTreesOnce)
{
    AddText(module("GRP_MODULE_3", 3), QStringLiteral("INF_CATALOG"), QStringLiteral("CAT-M3"));
    AddText(chassis, QStringLiteral("INF_CATALOG"), QStringLiteral("CAT-CHASSIS"));
    HTREEITEM holder = nullptr;
    RebuildChassisNode(device, holder);
    const HTREEITEM moduleItem = scene.tree().GetChildItem(holder);
    LinkScene& links = scene.scene.links;
    links.open(links.network(), links.networkTree, 0, QStringLiteral("no such description"));
    // The rules below are handed a pointer to this group. Declaring it before them makes it
    // outlive them.
    CAppParamGroup options(QStringLiteral("options"));
    AddUnsigned(&options, QStringLiteral("DISPLAY_CATALOG_PRODUCT"), 0);
    CUserRuleInitDisplayOption prepare;
    prepare.SetParam(&options);
    // Showing the page records the choice of 0, which is what later leaves are compared with.
    // Without this step there would be no defined starting point for the comparison.
    prepare.ShowLink();
    struct Step
    {
        quint32 choice;
        const char* chassisText;
        const char* moduleText;
    };
    // Measured against the last preparation: leaving twice with a changed
    // choice relabels twice.
    const Step steps[] = {
        {0, "stale", "stale"}, {1, "CAT-CHASSIS", "[3]  CAT-M3"}, {1, "CAT-CHASSIS", "[3]  CAT-M3"}};
    for (const Step& step : steps) {
        options.SetValue(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), step.choice);
        scene.setOptions({{QStringLiteral("DISPLAY_CATALOG_PRODUCT"), step.choice}});
        // The placeholder texts tell a relabelled node from an untouched one. In the first step
        // the choice is still 0, so they have to survive; in the other two they must be replaced
        // by the catalog labels.
        scene.tree().SetItemText(holder, QStringLiteral("stale"));
        scene.tree().SetItemText(moduleItem, QStringLiteral("stale"));
        const qsizetype libraryBefore = links.libraryTree.redrawEvents.size();
        const qsizetype networkBefore = links.networkTree.redrawEvents.size();
        CUserRuleValidDisplayOption leave;
        leave.SetParam(&options);
        EXPECT_EQ(leave.IsValid(), 1);
        EXPECT_EQ(scene.item(holder)->data.text.toStdString(), step.chassisText) << step.choice;
        EXPECT_EQ(scene.item(moduleItem)->data.text.toStdString(), step.moduleText) << step.choice;
        // Each activation turns drawing off and on again once.
        const qsizetype expected = step.choice == 0 ? 0 : 2;
        EXPECT_EQ(links.libraryTree.redrawEvents.size() - libraryBefore, expected) << step.choice;
        EXPECT_EQ(links.networkTree.redrawEvents.size() - networkBefore, expected) << step.choice;
    }
    // Leaving the page does not move the recorded choice, which explains why the second step with
    // 1 still counts as a change.
    EXPECT_EQ(g_nDisplayCatalogProduct, 0);
    CUserRuleValidDisplayOption withoutParam;
    EXPECT_EQ(withoutParam.IsValid(), 1);
}

TEST_F(UserChassisNodesTest, TheDeviceRuleRebuildsTheChassisAndBothRulesKeepModulesInSlotOrder)
{
    CAppParamGroup* five = module("GRP_MODULE_5", 5);
    module("GRP_MODULE_2", 2);
    CAppParamGroup* loose = module("GRP_MODULE_LOOSE", std::nullopt);
    CUserRuleAddSubNode deviceRule;
    EXPECT_EQ(deviceRule.IsSortAfterEdit(), 1);
    // RefreshNode() stores the chassis item in the rule. The later OnEditDone(nullptr) depends on
    // it, since that call gets no item to sort.
    deviceRule.RefreshNode(device);
    ASSERT_EQ(deviceRule.m_hChassisItem, scene.itemOf(chassis));
    const HTREEITEM holder = deviceRule.m_hChassisItem;
    EXPECT_EQ(scene.childTexts(holder).toStdString(), "[2]  GRP_MODULE_2\n[5]  GRP_MODULE_5\n");

    // Shown out of order (the loose one first), then sorted by slot with
    // the loose one last; the device rule sorts its chassis without an item.
    CBaseLnkConfig* link = scene.scene.config();
    // Taking the node out and inserting the loose module first gives the order 2, LOOSE, 5, so the
    // sort has something to correct. The rebuild itself had left the loose module out.
    link->GetTreeViewNode().DeleteItem(scene.itemOf(five));
    link->InsertParamInTree(loose, nullptr);
    link->InsertParamInTree(five, nullptr);
    deviceRule.OnEditDone(nullptr);
    QStringList order;
    for (HTREEITEM child = scene.tree().GetChildItem(holder); child;
         child = scene.tree().GetNextSiblingItem(child))
        order << link->GetItemParam(child)->GetKey();
    EXPECT_EQ(order.join(u' ').toStdString(), "GRP_MODULE_2 GRP_MODULE_5 GRP_MODULE_LOOSE");

    // The module rule sorts the same way and relabels with the link's labels.
    link->GetTreeViewNode().DeleteItem(scene.itemOf(loose));
    link->GetTreeViewNode().DeleteItem(scene.itemOf(five));
    // In label mode 0 the expected texts carry no slot in brackets. The sort has to replace the
    // stale text in that form and leave the mode at 1 afterwards, as the last check shows.
    link->GetTreeViewNode().SetLabelMode(0);
    link->InsertParamInTree(five, nullptr);
    link->InsertParamInTree(loose, nullptr);
    scene.tree().SetItemText(scene.itemOf(five), QStringLiteral("stale"));
    CUserRuleNodeModule moduleRule;
    moduleRule.OnEditDone(holder);
    EXPECT_EQ(scene.childTexts(holder).toStdString(), "GRP_MODULE_2\nGRP_MODULE_5\nGRP_MODULE_LOOSE\n");
    EXPECT_EQ(link->GetTreeViewNode().GetLabelMode(), 1);
}

} // namespace
