// The link objects: loading a description, the tree an activation builds
// (with the display options' grouping items), the error root, the command
// dispatch, and the replacement of resources and roots.
#include "LinkTestSupport.h"

#include "BaseCommandIds.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppSheet.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::FakeTreeCtrl;
using korvo::test::LinkScene;
using korvo::test::namedDump;
using korvo::test::ruleScript;

std::string text(const QString& value)
{
    return value.toStdString();
}

class LinkTest : public ::testing::Test
{
protected:
    bool openConfig() { return scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")); }
    bool openLibrary()
    {
        return scene.open(scene.library(), scene.libraryTree, 0, QStringLiteral("lnk_lib"));
    }
    HTREEITEM itemOf(CBaseLnkConfig* link, const QString& path)
    {
        return link->GetTreeViewNode().FindParamItem(scene.at(link, path));
    }

    LinkScene scene;
};

TEST_F(LinkTest, ConfigurationActivationShowsTheRootChildrenAndRunsTheHooks)
{
    ASSERT_TRUE(openConfig()) << text(scene.lastError);
    EXPECT_EQ(text(namedDump(scene.config(), scene.configTree)), "Channel\n"
                                                                 "Drive\n"
                                                                 "Valve\n"
                                                                 "Spare\n");
    // The two dropped nodes are gone from the tree as well as the root.
    EXPECT_EQ(scene.at(scene.config(), QStringLiteral("SLAVE_EIP")), nullptr);
    EXPECT_EQ(scene.at(scene.config(), QStringLiteral("GENERIC_EM_ONLY_EDS")), nullptr);
    // Load at init; the sort rule, then each numbered device in number order
    // (the unnumbered one has the number 65536, after the others).
    EXPECT_EQ(ruleScript().log,
              (QStringList{"Load", "SortExpand", "RefreshNode DEVICE_1", "EditDone", "RefreshNode DEVICE_3",
                           "EditDone", "RefreshNode DEVICE_X", "EditDone"}));
    EXPECT_EQ(CAppSheet::IsModeMultiLine(), 1);
    // Drawing was off while the items changed, the first root is selected.
    EXPECT_EQ(scene.configTree.redrawEvents, (QList<int>{0, 1}));
    EXPECT_EQ(scene.configTree.GetSelectedItem(), scene.configTree.GetRootItem());
    EXPECT_EQ(scene.configTree.images, scene.config()->GetResources()->GetImageList());
}

TEST_F(LinkTest, ResourcesCarryTheViewClassesOfTheModes)
{
    struct Case
    {
        int developer;
        int expert;
        quint32 option;
        quint32 flags;
    };
    const Case cases[] = {{0, 0, 0, 32}, {1, 0, 0, 4 | 32}, {0, 1, 5, 8 | 16}, {1, 1, 1, 4 | 8 | 16}};
    for (const Case& check : cases) {
        SetDevMode(check.developer);
        SetExpertMode(check.expert);
        SetInfoOption(check.option);
        ASSERT_TRUE(openConfig());
        EXPECT_EQ(scene.config()->GetResources()->GetFlags() & 0x3Cu, check.flags)
            << check.developer << check.expert << check.option;
    }
}

TEST_F(LinkTest, DisplayOptionsGroupLibraryNodesUnderSharedItems)
{
    ASSERT_TRUE(openLibrary()) << text(scene.lastError);
    // The hidden template and the node the insert filter refuses are left out.
    EXPECT_EQ(text(scene.libraryTree.Dump()), "Drive A\nValve B\nDrive C\n");
    EXPECT_EQ(scene.library()->HasOptionChoice(), 1);
    QStringList names;
    for (unsigned index = 0; !scene.library()->GetOptionName(index).isEmpty(); ++index)
        names.append(scene.library()->GetOptionName(index));
    EXPECT_EQ(names, (QStringList{"Flat", "By vendor", "By vendor and type"}));

    scene.library()->SetFilter(2)->OnUserActive();
    EXPECT_EQ(text(scene.libraryTree.Dump()), "Acme\n"
                                              "  Drive\n"
                                              "    Drive A\n"
                                              "  Valve\n"
                                              "    Valve B\n"
                                              "Bolt\n"
                                              "  Drive\n"
                                              "    Drive C\n");
    // The grouping items are keyed by the parent key and the values.
    EXPECT_NE(scene.library()->GetTreeViewNode().FindItem(QStringLiteral("SYS_ROOT:Acme:Valve")), nullptr);

    // An index at the count leaves the option and traces the index.
    SetDevMode(1);
    SetExpertMode(1);
    scene.library()->SetFilter(3);
    EXPECT_EQ(scene.library()->GetFilter(), 2u);
    EXPECT_EQ(text(scene.sink.messages.last()), "OptionList Index Error :3\n");

    // Removing a device removes its grouping items below it; the next
    // activation builds them again from scratch.
    scene.library()->RemoveParam(scene.at(scene.library(), QStringLiteral("EDS_C")));
    EXPECT_EQ(scene.at(scene.library(), QStringLiteral("EDS_C")), nullptr);
    scene.library()->SetFilter(1)->OnUserActive();
    EXPECT_EQ(text(scene.libraryTree.Dump()), "Acme\n  Drive A\n  Valve B\n");
}

TEST_F(LinkTest, AnUnloadableDescriptionShowsOneFatalErrorNode)
{
    // The message names the description and why it could not be read: the
    // file tried, or the fault inside it.
    const std::string fixtures = LinkScene::fixtureFolder().toStdString();
    const struct
    {
        const char* description;
        std::string reason;
    } cases[] = {
        {"lnk_broken", "Exception >Bad name :NoSuchTag"},
        {"no_such_file", "Exception >(" + fixtures +
                             "no_such_file.xml) The file cannot be opened: No such file or "
                             "directory"},
        {"", "Exception >The protocol description names no description file for this tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        scene.sink.messages.clear();
        EXPECT_FALSE(scene.open(scene.config(), scene.configTree, 1, QString::fromUtf8(c.description)));
        EXPECT_EQ(text(namedDump(scene.config(), scene.configTree)), "Fatal Error\n");
        CAppParam* error = scene.at(scene.config(), QStringLiteral("ERREUR"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->IsFlagsEnable(CAppParam::FLAG_NO_PROPERTIES));
        ASSERT_FALSE(scene.sink.messages.isEmpty());
        EXPECT_EQ(text(scene.sink.messages.first()),
                  "Error during loading of " + std::string(c.description) + ": " + c.reason + "\n");
    }
}

// A tree whose files could not be read shows the error node; saving it
// writes nothing over those files, and a tree read again saves as before.
TEST_F(LinkTest, ATreeShownAsAnErrorIsNotSavedOverItsFiles)
{
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")));
    scene.config()->SetErrorRoot();
    ruleScript().log.clear();
    scene.sink.messages.clear();
    EXPECT_EQ(scene.config()->Save(), 1);
    EXPECT_FALSE(ruleScript().log.contains(QStringLiteral("Save"))) << text(ruleScript().log.join(u' '));
    EXPECT_EQ(scene.sink.messages,
              QStringList{QStringLiteral("The files of this tree could not be read: they are "
                                         "kept as they are and nothing is saved over them.")});
    EXPECT_EQ(scene.sink.levels, QList<int>{COutputInfoInterface::Warning});

    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")));
    ruleScript().log.clear();
    EXPECT_EQ(scene.config()->Save(), 1);
    EXPECT_TRUE(ruleScript().log.contains(QStringLiteral("Save")));
}

TEST_F(LinkTest, ReferenceLoopsAndMissingParentsAreNotShown)
{
    ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 0, QStringLiteral("lnk_loops")));
    EXPECT_EQ(text(scene.configTree.Dump()), "Plain\n");
    // A chain deeper than a tree would be ends too.
    CAppParamGroup* root = scene.config()->GetRootGroup();
    QString parent = QStringLiteral("\\");
    for (int level = 0; level < 200; ++level) {
        auto* group = new CAppParamGroup(QStringLiteral("Link %1").arg(level),
                                         QStringLiteral("\\CHAIN_%1").arg(level + 1));
        root->SetAt(QStringLiteral("CHAIN_%1").arg(level), group);
    }
    (void)parent;
    EXPECT_EQ(scene.config()->InsertParamInTree(scene.at(scene.config(), QStringLiteral("CHAIN_0")), nullptr),
              nullptr);
}

TEST_F(LinkTest, ResourcesReplacedTwiceLeaveNoRuleOnFreedProfiles)
{
    ASSERT_TRUE(openLibrary());
    scene.library()->SetFilter(2);
    // The second description names no node filter and no options.
    scene.library()->SetDescriptionName(QStringLiteral("lnk_loops"));
    ASSERT_EQ(scene.library()->OnUserInit(), 1);
    scene.library()->OnUserActive();
    EXPECT_EQ(text(scene.libraryTree.Dump()), "Plain\n");
    EXPECT_EQ(scene.library()->HasOptionChoice(), 0);
    scene.library()->SetDescriptionName(QStringLiteral("lnk_lib"));
    ASSERT_EQ(scene.library()->OnUserInit(), 1);
    scene.library()->OnUserActive();
    // The library link keeps its option across descriptions.
    EXPECT_EQ(text(scene.libraryTree.Dump()),
              "Acme\n  Drive\n    Drive A\n  Valve\n    Valve B\nBolt\n  Drive\n    Drive C\n");
    // The description without a load/save rule refreshed nothing.
    EXPECT_EQ(ruleScript().log.count(QStringLiteral("Refresh")), 2);
}

// The dispatch: which node's profile names the rule, and whether the
// current command moves.
TEST_F(LinkTest, CommandsAreDispatchedByIdNodeAndMode)
{
    ASSERT_TRUE(openConfig());
    struct Case
    {
        quint32 id;
        const char* selected; // key of the selected node, or null
        int execute;
        int answer;
        const char* logged; // what the command rule saw, or null
    };
    const Case cases[] = {
        {20004, nullptr, 0, 1, "Command 0 20005"},    // the root's rule, any selection
        {20004, "CHANNEL", 1, 1, "Command 1 20004"},  // executing sets the current command
        {20014, "DEVICE_1", 0, 1, "Command 0 20004"}, // query mode keeps the current one
        {20003, "CHANNEL", 0, 1, "Command 0 20004"},  // the selected node's rule
        {20003, "DEVICE_3", 1, 1, "Command 1 20003"},
        {20003, nullptr, 1, 0, nullptr},    // nothing selected
        {20001, "CHANNEL", 1, 0, nullptr},  // its profile names no copy rule
        {20007, "DEVICE_1", 1, 0, nullptr}, // an id without a key
        {20007, "DEVICE_1", 0, 0, nullptr},
        {0xFFFF0000u, nullptr, 0, 0, nullptr}, // the configuration has no options
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.id);
        ruleScript().log.clear();
        scene.configTree.SelectItem(check.selected ? itemOf(scene.config(), QString::fromUtf8(check.selected))
                                                   : nullptr);
        SetCommandExecute(check.execute);
        EXPECT_EQ(scene.config()->OnUserChange(check.id), check.answer);
        EXPECT_EQ(ruleScript().log,
                  check.logged ? QStringList{QString::fromUtf8(check.logged)} : QStringList{});
    }
}

TEST_F(LinkTest, BulkCommandsAskFirstAndHonourTheDiagnosticMode)
{
    ASSERT_TRUE(openConfig());
    struct Case
    {
        quint32 id;
        int execute;
        int diagnostic;
        int boxAnswer;
        int answer;
        int box; // whether a question was asked
        quint32 stateAfter;
    };
    const Case cases[] = {
        {kCommandDisableAll, 0, 1, 0, 0, 0, 1}, {kCommandDisableAll, 0, 0, 0, 1, 0, 1},
        {kCommandDisableAll, 1, 0, 7, 0, 1, 1}, {kCommandDisableAll, 1, 0, 6, 1, 1, 0},
        {kCommandEnableAll, 1, 0, 6, 1, 1, 1},  {kCommandEnableAll, 0, 1, 6, 0, 0, 1},
        {kCommandDeleteAll, 0, 1, 0, 0, 0, 1},  {kCommandDeleteAll, 0, 0, 0, 1, 0, 1},
        {kCommandDeleteAll, 1, 0, 7, 1, 1, 1},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(testing::Message() << check.id << " " << check.execute << check.diagnostic);
        scene.sink.boxes.clear();
        scene.sink.boxAnswers = {check.boxAnswer};
        SetDiagnosticMode(check.diagnostic);
        SetCommandExecute(check.execute);
        EXPECT_EQ(scene.config()->OnUserChange(check.id), check.answer);
        SetDiagnosticMode(0);
        EXPECT_EQ(scene.sink.boxes.size(), check.box);
        quint32 state = 9;
        scene.config()->GetRootGroup()->GetValue(QStringLiteral("DEVICE_1\\EQUIPMENT STATE"), state);
        EXPECT_EQ(state, check.stateAfter);
    }
    EXPECT_EQ(text(scene.sink.boxes.value(0)), "Do you want to delete all?");
    // Yes to delete all removes the devices and activates again.
    scene.sink.boxAnswers = {6};
    SetCommandExecute(1);
    EXPECT_EQ(scene.config()->OnUserChange(kCommandDeleteAll), 1);
    EXPECT_EQ(text(namedDump(scene.config(), scene.configTree)), "Channel\n");
    EXPECT_EQ(IsModified(), 1);
}

} // namespace
