// The tree page opened as the properties of a group in its real sheet
// window: node labels, the depth limit, flat mode with its grouping nodes,
// the exit, and the change handler.

#include "KelWidgetsTestSupport.h"

#include "CAppCtrlStatic.h"
#include "CAppCtrlTree.h"
#include "CAppLnkParamTree.h"
#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "KelSheetHost.h"
#include "KelTestHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// IsValid answers 0 whatever the state, so a sheet whose profile names this rule under SYS_VALID
// is kept open at its exit.
class KelTreeRefuse : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(KelTreeRefuse)

public:
    int IsValid() override { return 0; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTreeRefuse"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelTreeRefuse, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelTreeRefuse, u"Rule Kel Tree Refuse")

constexpr CAppDynamic::ST_REGISTRATION kParamTreeRows[] = {KEL_REGISTRATION_ROW(KelTreeRefuse)};

// Callers hand the new object straight to SetAt and keep no pointer to it. Rule entries made this
// way carry the rule's name in their own name, not in their value.
CAppParam* paramTreeNamed(const QString& name)
{
    auto* entry = new CAppParam;
    entry->SetName(name);
    return entry;
}

class KelTreePage : public ::testing::Test
{
protected:
    // The chain the tests rely on is built here: the alias of root names the profile KEL_TREE, and
    // that profile's SYS_LINK entry is the page to show. The page pointer is kept so that a test
    // can add settings to it before it calls Open.
    void SetUp() override
    {
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        profile = resources.CreateProfile(QStringLiteral("KEL_TREE"));
        page = new CAppParamGroup(QStringLiteral("Tree"));
        profile->SetAt(QStringLiteral("SYS_LINK"), page, CAppParamGroup::ADD_AUTO_KEY);
        root.SetKey(QStringLiteral("PLANT"));
        root.SetAlias(QStringLiteral("KEL_TREE"));
        auto* timeout = new CAppParamNumeric(QStringLiteral("Timeout"));
        timeout->SetType(CAppVariant::VT_UI4);
        timeout->SetVariant(CAppVariant(quint32(5)));
        timeout->SetHelp(QStringLiteral("Seconds before the link drops."));
        root.SetAt(QStringLiteral("TIMEOUT"), timeout);
        root.SetAt(QStringLiteral("EMPTY"), new CAppParamValue(QStringLiteral("Empty")));
        // This local hides the function of the same name, which is why the call below needs the
        // leading :: to reach it.
        auto* paramTreeNamed = new CAppParamValue(QStringLiteral("Own name"));
        paramTreeNamed->SetAlias(QStringLiteral("KEL_NAMED"));
        root.SetAt(QStringLiteral("NAMED"), paramTreeNamed);
        resources.CreateProfile(QStringLiteral("KEL_NAMED"))
            ->SetAt(QStringLiteral("SYS_NAME_VALUE"),
                    ::paramTreeNamed(QStringLiteral("Named by its profile")));
        auto* sub = new CAppParamGroup(QStringLiteral("Line"));
        sub->SetAt(QStringLiteral("X"), new CAppParamValue(QStringLiteral("X")));
        // With Deep inside Line the longest path is PLANT\SUB\DEEP\Y, three nested groups and a
        // leaf, so that a limit of two has something to cut.
        auto* deep = new CAppParamGroup(QStringLiteral("Deep"));
        deep->SetAt(QStringLiteral("Y"), new CAppParamValue(QStringLiteral("Y")));
        sub->SetAt(QStringLiteral("DEEP"), deep);
        root.SetAt(QStringLiteral("SUB"), sub);
    }
    // Opens the properties; the script sees the window, the page and its
    // tree.
    unsigned Open(const std::function<void(CAppSheetDialog&, CAppPage&, CAppCtrlTree&)>& script)
    {
        // The lambda holds a reference to the argument of Open, so it is valid just for this call.
        // Each Open sets host.script again before OnProperties runs it.
        host.script = [&script](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* shown = sheet.GetAppPage(0);
            ASSERT_NE(shown, nullptr);
            // Controls are found by their id written as the object name. A failed ASSERT here
            // leaves the lambda alone: OnProperties goes on and the test's own script is not run.
            auto* tree = shown->findChild<CAppCtrlTree*>(QStringLiteral("13605"));
            ASSERT_NE(tree, nullptr);
            script(window, *shown, *tree);
        };
        return resources.OnProperties(&root, nullptr, nullptr, nullptr);
    }

    // Members are destroyed in reverse order, so root and resources go before the host, the sink
    // and the class registration declared above them.
    KelTestClassScope classes{kParamTreeRows};
    kel::test::ScriptedSink sink;
    kel::test::ScriptedSheetHost host;
    CAppResources resources;
    CAppParamGroup* profile = nullptr;
    CAppParamGroup* page = nullptr;
    CAppParamGroup root{QStringLiteral("Plant")};
};

TEST_F(KelTreePage, LabelsCarryTheValueOrTheProfilesName)
{
    Open([](CAppSheetDialog&, CAppPage& shown, CAppCtrlTree& tree) {
        struct Case
        {
            const char* key;
            const char* label;
        };
        // A label is the name, followed by " : " and the value when there is one: Timeout holds 5
        // and gives "Timeout : 5", while Empty has no value and shows its name alone. The NAMED
        // node drops "Own name" for the SYS_NAME_VALUE entry of the profile its alias names.
        for (const Case& c :
             {Case{"PLANT", "Plant"}, Case{"PLANT\\TIMEOUT", "Timeout : 5"}, Case{"PLANT\\EMPTY", "Empty"},
              Case{"PLANT\\NAMED", "Named by its profile"}, Case{"PLANT\\SUB", "Line"}}) {
            SCOPED_TRACE(c.key);
            QTreeWidgetItem* item = tree.FindNode(QString::fromUtf8(c.key));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(0), QString::fromUtf8(c.label));
        }
        EXPECT_NE(tree.FindNode(QStringLiteral("PLANT\\SUB\\DEEP\\Y")), nullptr) << "no limit: every level";
        EXPECT_EQ(
            shown.ToolTipText(13605),
            QStringLiteral("Simple click to edit in place. Double click to display a box to edit it. "));
        auto* link = static_cast<CAppLnkParamTree*>(shown.GetLink());
        EXPECT_THROW(link->OnUserGetNodeName(nullptr), CAppException);
    });
}

TEST_F(KelTreePage, AMaximumLevelOfTwoStopsAtTheSecondLevelOfGroups)
{
    // The limit counts groups, not path parts: PLANT is the first and SUB the second, so the leaf
    // SUB\X is still shown. DEEP sits beside X at the same depth but would open a third group, so
    // it gets no node.
    auto* most = new CAppParamValue(QStringLiteral("SYS_MAX_LVL"));
    most->SetVariant(CAppVariant(qint32(2)));
    page->SetAt(QStringLiteral("SYS_MAX_LVL"), most);
    Open([](CAppSheetDialog&, CAppPage&, CAppCtrlTree& tree) {
        EXPECT_EQ(tree.GetMaxLevel(), 2u);
        EXPECT_NE(tree.FindNode(QStringLiteral("PLANT\\SUB")), nullptr);
        EXPECT_NE(tree.FindNode(QStringLiteral("PLANT\\SUB\\X")), nullptr);
        EXPECT_EQ(tree.FindNode(QStringLiteral("PLANT\\SUB\\DEEP")), nullptr);
    });
}

TEST_F(KelTreePage, AFlatTreeGroupsByReferenceAndItsGroupingNodesAnswerNothing)
{
    auto* flat = new CAppParamValue(QStringLiteral("SYS_FLAT_TREE"));
    flat->SetVariant(CAppVariant(qint32(0)));
    page->SetAt(QStringLiteral("SYS_FLAT_TREE"), flat);
    // DEV is stored directly in root, so its key stays PLANT\DEV. Its second constructor argument,
    // SUB, is the reference that moves its node beneath PLANT\SUB.
    root.SetAt(QStringLiteral("DEV"), new CAppParamGroup(QStringLiteral("Device"), QStringLiteral("SUB")));
    Open([](CAppSheetDialog&, CAppPage& shown, CAppCtrlTree& tree) {
        auto* link = static_cast<CAppLnkParamTree*>(shown.GetLink());
        EXPECT_EQ(link->IsFlat(), 1) << "the key's presence alone, whatever its value";
        QTreeWidgetItem* device = tree.FindNode(QStringLiteral("PLANT\\DEV"));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->parent(), tree.FindNode(QStringLiteral("PLANT\\SUB")));
        EXPECT_EQ(tree.FindNode(QStringLiteral("PLANT\\TIMEOUT")), nullptr)
            << "flat: only referencing groups";
        // A grouping node of the flat tree changes nothing.
        auto* folder = new CAppParam;
        // The folder goes into the link's node group and is then tied to a node made by hand. With
        // that node current, a request for properties must answer 0, as there is no parameter of
        // the plant behind it.
        link->GetNodeGroup().SetAt(QStringLiteral("SUB:A"), folder);
        QTreeWidgetItem* node = tree.AddItem(0, QStringLiteral("SUB:A"), nullptr, QString(), 0);
        CAppCtrlTree::SetItemPtr(node, folder);
        tree.SetCurrentItem(node);
        tree.SetOnChangeType(CAppLnkWnd::OPERATION_PROPERTIES);
        EXPECT_EQ(link->OnUserChange(13605), 0);
    });
}

TEST_F(KelTreePage, ANewCurrentNodeShowsItsHelpAndTheExitAsksTheRule)
{
    // The entry leaves out the leading "Rule " of the registered name "Rule Kel Tree Refuse".
    profile->SetAt(QStringLiteral("SYS_VALID"), paramTreeNamed(QStringLiteral("Kel Tree Refuse")));
    Open([](CAppSheetDialog& window, CAppPage& shown, CAppCtrlTree& tree) {
        tree.SetCurrentItem(tree.FindNode(QStringLiteral("PLANT\\TIMEOUT")));
        auto* description = shown.findChild<CAppCtrlStatic*>(QStringLiteral("13515"));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->text(), QStringLiteral("Seconds before the link drops."));
        // Command 1 is the sheet's OK. The rule is asked at this point and its 0 keeps the window
        // unfinished.
        window.OnCommand(1);
        EXPECT_FALSE(window.IsFinished()) << "the validity rule refuses";
    });
    // The first argument of ModifyFlags clears bits and the second sets them, so this adds the
    // read-only bit 0x2. The same refusing rule is still in the profile, which shows that the
    // second exit did not depend on its answer.
    root.ModifyFlags(0, 0x2);
    Open([](CAppSheetDialog& window, CAppPage&, CAppCtrlTree&) {
        window.OnCommand(1);
        EXPECT_TRUE(window.IsFinished()) << "a read-only group is left without the rule";
    });
    root.ModifyFlags(0x2, 0);
}

} // namespace
