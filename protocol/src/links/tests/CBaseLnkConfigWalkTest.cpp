// The properties walk: the sheet of the selected node with steps to its
// mapped siblings, the node rule's calls around each sheet, and where the
// walk ends; the chassis modules shown around a device sheet.
#include "LinkTestSupport.h"

#include "BaseCommandIds.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::LinkScene;
using korvo::test::ruleScript;

// Gives gtest a std::string, which it prints as plain text when an expectation fails.
std::string baselnkconfigwalkText(const QString& value)
{
    return value.toStdString();
}

// Answers each sheet from the script (2 when it is empty) and records the
// node's key and which neighbours the sheet was offered.
struct ScriptedSheets : CNodeSheetService
{
    // Construction installs this object as the sheet service and destruction sets the service to
    // null rather than to a former one, so two of them must not overlap.
    explicit ScriptedSheets(const korvo::test::ScriptedSheetHost& sheetHost) : host(sheetHost)
    {
        SetNodeSheetService(this);
    }
    ~ScriptedSheets() override { SetNodeSheetService(nullptr); }
    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources*, int, HTREEITEM* next,
                                   HTREEITEM* previous) override
    {
        // A null pointer to a handle and a pointer to a null handle both count as no neighbour.
        shown.append(QStringLiteral("%1 prev=%2 next=%3")
                         .arg(node ? node->GetKey() : QString())
                         .arg(previous && *previous ? 1 : 0)
                         .arg(next && *next ? 1 : 0));
        idlesBefore.append(host.idles);
        // The node is passed by reference, so the walk sees it turn null; the key was recorded
        // above, while the pointer was still set.
        if (clearNode)
            node = nullptr;
        // In these tests 501 steps to the next sibling, 500 to the previous one, and 2 closes the
        // sheet without a step.
        return answers.isEmpty() ? 2 : unsigned(answers.takeFirst());
    }
    int IsNavigableNode(CAppParam* node) override { return node && navigable ? 1 : 0; }
    const korvo::test::ScriptedSheetHost& host;
    QStringList shown;
    // The idle processings run before each sheet.
    QList<int> idlesBefore;
    QList<int> answers;
    bool clearNode = false;
    bool navigable = true;
};

class WalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")))
            << baselnkconfigwalkText(scene.lastError);
        // Drops what the rules may have logged while the description was opened, so that the tests
        // see the entries of their own walk.
        ruleScript().log.clear();
        // One test leaves this flag at 0, so it is set to 1 again before each test body.
        SetCommandExecute(1);
    }
    void select(CBaseLnkConfig* link, const char* key)
    {
        link->GetTreeViewNode().SelectItem(
            link->GetTreeViewNode().FindParamItem(scene.at(link, QString::fromUtf8(key))));
    }

    // The scene comes before the sheets because they take its host at construction. Members are
    // destroyed in reverse, so the sheet service is cleared while the link objects still exist.
    LinkScene scene;
    ScriptedSheets sheets{scene.host};
};

// Three answers of 501 lead from DEVICE_1 over DEVICE_3 to DEVICE_X. The last sheet has no next
// neighbour, so its 501 finds nowhere to go and ends the walk.
TEST_F(WalkTest, NextOnTheLastMappedSiblingEndsTheWalk)
{
    select(scene.config(), "DEVICE_1");
    sheets.answers = {501, 501, 501};
    EXPECT_EQ(scene.config()->OnUserChange(kCommandProperties), 1);
    EXPECT_EQ(sheets.shown,
              (QStringList{"DEVICE_1 prev=1 next=1", "DEVICE_3 prev=1 next=1", "DEVICE_X prev=1 next=0"}));
    // The program's idle processing ran once before each sheet.
    EXPECT_EQ(sheets.idlesBefore, (QList<int>{1, 2, 3}));
    EXPECT_EQ(scene.host.idles, 3);
    // Each step saved the device's extended keys and closed with the result.
    EXPECT_EQ(ruleScript().log.count(QStringLiteral("SheetClosed DEVICE_3 501")), 1);
    EXPECT_EQ(ruleScript().log.count(QStringLiteral("RefreshNode DEVICE_3")), 1);
    EXPECT_EQ(scene.configTree.focusCount, 1);
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(WalkTest, TheWalkGoesBackAndACancelRunsTheClosingSteps)
{
    select(scene.config(), "DEVICE_3");
    sheets.answers = {500, 2};
    scene.config()->OnUserChange(kCommandProperties);
    EXPECT_EQ(sheets.shown, (QStringList{"DEVICE_3 prev=1 next=1", "DEVICE_1 prev=1 next=1"}));
    // Takes the last three entries, since their order matters here: refresh, end of the edit, then
    // the close with result 2. EditDone without "item" means that the rule got a null parent.
    EXPECT_EQ(ruleScript().log.mid(ruleScript().log.size() - 3),
              (QStringList{"RefreshNode DEVICE_1", "EditDone", "SheetClosed DEVICE_1 2"}));
}

TEST_F(WalkTest, ARefusedEditOrAClearedNodeEndsTheWalkQuietly)
{
    ruleScript().canEdit = 0;
    select(scene.config(), "DEVICE_1");
    scene.config()->OnUserChange(kCommandProperties);
    EXPECT_TRUE(sheets.shown.isEmpty());
    EXPECT_EQ(scene.configTree.focusCount, 0);
    // A refused edit ends the step before the idle processing.
    EXPECT_EQ(scene.host.idles, 0);
    ruleScript().canEdit = 1;
    // Once the sheet has set the node to null, the answer 501 must not lead on: DEVICE_1 has a
    // next sibling, yet the count stays at one sheet.
    sheets.clearNode = true;
    sheets.answers = {501};
    scene.config()->OnUserChange(kCommandProperties);
    EXPECT_EQ(sheets.shown.size(), 1);
}

TEST_F(WalkTest, GroupingItemsAreNeverWalkedTo)
{
    ASSERT_TRUE(scene.open(scene.library(), scene.libraryTree, 0, QStringLiteral("lnk_lib")));
    scene.library()->SetFilter(1)->OnUserActive();
    auto* loaded = new CAppParamGroup(QStringLiteral("Loaded"));
    loaded->SetAlias(QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    loaded->SetKey(QStringLiteral("LOADED"));
    ruleScript().deviceTemplate = loaded;
    select(scene.library(), "EDS_B");
    // The first walk uses up 501 and stops at once. The second starts at EDS_B again, takes 500 to
    // the item before it, and there 500 finds no previous neighbour: one sheet plus two makes
    // three.
    sheets.answers = {501, 500, 500};
    scene.library()->OnUserChange(kCommandProperties);
    // Valve B is the last below Acme: Bolt is no sibling of it.
    EXPECT_EQ(sheets.shown, (QStringList{"LOADED prev=1 next=0"}));
    select(scene.library(), "EDS_B");
    scene.library()->OnUserChange(kCommandProperties);
    EXPECT_EQ(sheets.shown.size(), 3);
    EXPECT_EQ(sheets.shown.last(), "LOADED prev=0 next=1");
}

TEST_F(WalkTest, TheQueryAsksTheLauncherWhenTheProfileNamesIt)
{
    select(scene.config(), "DEVICE_1");
    // With the execute flag at 0 the command is a query: the return value follows IsNavigableNode
    // and no sheet opens.
    SetCommandExecute(0);
    EXPECT_EQ(scene.config()->OnUserChange(kCommandProperties), 1);
    sheets.navigable = false;
    EXPECT_EQ(scene.config()->OnUserChange(kCommandProperties), 0);
    EXPECT_TRUE(sheets.shown.isEmpty());
}

TEST_F(WalkTest, ChassisModulesAreShownOutsideTheDiagnosticModeOnly)
{
    CAppParamGroup* device = nullptr;
    scene.config()->GetRootGroup()->GetAt<CAppParamGroup>(QStringLiteral("DEVICE_1"), device);
    auto* chassis = new CAppParamGroup(QStringLiteral("Chassis"), QStringLiteral("\\DEVICE_1"));
    device->SetAt(QStringLiteral("GRP_CHASSISMODULE_0"), chassis);
    // The slots are added out of order, 3 before 1, so that the sorted result cannot come from the
    // order of insertion.
    for (quint32 slot : {3u, 1u, 999u}) {
        auto* module =
            new CAppParamGroup(QStringLiteral("Module %1").arg(slot), QStringLiteral("\\DEVICE_1"));
        auto* index = new CAppParamNumeric;
        index->SetMaxValue(CAppVariant(quint32(0xFFFFFFFFu)));
        chassis->SetAt(QStringLiteral("GRP_MODULE_%1").arg(slot), module);
        module->SetAt(QStringLiteral("INDEX_SLOT"), index);
        module->SetValue(QStringLiteral("INDEX_SLOT"), slot);
    }
    scene.config()->ShowChassisModules(device);
    // In slot order; a slot past any chassis is left out.
    EXPECT_EQ(baselnkconfigwalkText(scene.configTree.Dump()), "<cb>\n<cb>\n  <cb>\n  <cb>\n<cb>\n<cb>\n");
    // The dump has a placeholder where the link supplies the label, so the order is checked by
    // asking the link for the first child's text.
    const HTREEITEM first =
        scene.configTree.GetChildItem(scene.config()->GetTreeViewNode().FindParamItem(device));
    EXPECT_EQ(baselnkconfigwalkText(scene.config()->GetItemText(first)), "Module 1");
    scene.config()->OnUserActive();
    SetDiagnosticMode(1);
    scene.config()->ShowChassisModules(device);
    SetDiagnosticMode(0);
    EXPECT_EQ(baselnkconfigwalkText(scene.configTree.Dump()), "<cb>\n<cb>\n<cb>\n<cb>\n");
}

} // namespace
