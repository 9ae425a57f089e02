// A channel window over the tiny protocol library: opening, saving and
// closing its document, the tree's labels, commands and enabling rules, and
// the item column.

#include "CAccessDLL.h"
#include "CChildFrameChan.h"
#include "CDocChan.h"
#include "CHardwareCustom.h"
#include "CListViewTag.h"
#include "CSplitterWndEx.h"
#include "CTreeViewChan.h"
#include "ChannelHost.h"
#include "ChannelTestSupport.h"
#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "ItemTestSupport.h"
#include "SettingsSandbox.h"
#include "TestBindingHost.h"
#include "WorkspaceTestSupport.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

// Opens a real CChildFrameChan over a loaded test library and a fake channel host, then drives it
// as a user would, by selecting nodes, pressing keys and sending commands. Results are read from
// three places: the window itself, the fields of the fake host, and the journal variable to which
// the library appends its calls. Other environment variables tell the library how to behave, for
// example to fail a save, and must be set before the call they influence. The last test needs none
// of this and checks the splitter alone.
std::string ChannelWindowJournal()
{
    const char* text = std::getenv("KORVO_TEST_JOURNAL");
    return text ? text : "";
}

class ChannelWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("KORVO_TEST_JOURNAL");
        qputenv("KORVO_TEST_FILL_TREE", "1");
        ASSERT_EQ(binding.Init(false), 1);
        host.binding = &binding;
    }
    // The frame goes first, while the library and its switches are still in place. The switches
    // and the diagnostic mode are global to the process and would otherwise leak into the next
    // test.
    void TearDown() override
    {
        frame.reset();
        g_bDiagnosticMode = 0;
        for (const char* name :
             {"KORVO_TEST_FILL_TREE", "KORVO_TEST_SAVE_FAILS", "KORVO_TEST_UNMODIFIED", "KORVO_TEST_JOURNAL"})
            unsetenv(name);
    }
    // Answers null when the document can't be opened, though the fixture still holds the frame.
    // Showing it matters for tests that look at what is visible.
    CChildFrameChan* Open()
    {
        frame = std::make_unique<CChildFrameChan>(host);
        if (!frame->OpenDocument())
            return nullptr;
        frame->resize(600, 400);
        frame->show();
        return frame.get();
    }
    // The tree the library fills is fixed: below the root come the device, the module and the
    // items node, and below the device its name and then the connection. These helpers need a
    // successful Open before them.
    CTreeViewChan* Tree() const { return frame->Pane()->GetTreeView(); }
    QTreeWidgetItem* Root() const { return Tree()->topLevelItem(0); }
    QTreeWidgetItem* Device() const { return Root()->child(0); }
    QTreeWidgetItem* Connection() const { return Device()->child(1); }
    QTreeWidgetItem* Module() const { return Root()->child(1); }
    void Key(int key)
    {
        // sendEvent delivers the key before it returns, so the journal can be checked right away.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Tree(), &press);
    }
    // False means either disabled or not handled by the pane. A test that must tell the two apart
    // calls OnUpdateCommand itself.
    bool Enabled(unsigned id)
    {
        CommandState state;
        return frame->Pane()->OnUpdateCommand(id, state) && state.enabled;
    }

    // The frame is declared last and so destroyed first; it uses the host, and the host points to
    // the binding.
    TestBindingHost bindingHost;
    CAccessDLL binding{bindingHost, QStringLiteral("KorvoTestProtocol.dll")};
    FakeChannelHost host;
    std::unique_ptr<CChildFrameChan> frame;
};

TEST_F(ChannelWindow, OpensThroughTheLibraryAndAsksItForLabels)
{
    ASSERT_NE(Open(), nullptr);
    const std::string journal = ChannelWindowJournal();
    EXPECT_NE(journal.find("full:UserConfigSetInfo=" + std::to_string(sizeof(ST_CONFIG_INFO)) + ",2;"),
              std::string::npos);
    EXPECT_NE(journal.find("full:EquipListSetProtocol=156;"), std::string::npos);
    EXPECT_NE(journal.find("full:UserConfigOpen=1,0,2,1;"), std::string::npos);
    EXPECT_EQ(frame->Pane()->Title(), QStringLiteral("Configuration 1 0"));
    EXPECT_EQ(host.windowText, QStringLiteral("KORVO test"));
    EXPECT_EQ(frame->systemMenu(), nullptr);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0), QStringLiteral("Scanner"));
    // A callback label is asked of the library each time: 299 characters.
    unsetenv("KORVO_TEST_JOURNAL");
    EXPECT_EQ(Device()->text(0), QString(299, u'x'));
    EXPECT_EQ(Device()->text(0), QString(299, u'x'));
    // Two reads give two entries, so the label is not kept between them. The library is told 300
    // and fills 299 characters plus the terminator.
    EXPECT_EQ(ChannelWindowJournal(), "full:UserConfigGetTreeString=300;full:UserConfigGetTreeString=300;");
    EXPECT_EQ(Tree()->ItemImage(TreeCtrlControl::Handle(Device())), 3);
}

TEST_F(ChannelWindow, OpeningFailsWithoutBindingOrWithoutTheBoard)
{
    host.binding = nullptr;
    EXPECT_EQ(Open(), nullptr);
    host.binding = &binding;
    host.hasBoard = false;
    unsetenv("KORVO_TEST_JOURNAL");
    EXPECT_EQ(Open(), nullptr);
    // The missing board is noticed before the library is asked to open anything.
    EXPECT_EQ(ChannelWindowJournal().find("UserConfigOpen"), std::string::npos);
}

TEST_F(ChannelWindow, SavingKeepsAFailedSaveModifiedAndSaveAllAsksNothing)
{
    // With the library reporting no changes, IsModified shows only what the document itself
    // remembers, here the failed save.
    qputenv("KORVO_TEST_UNMODIFIED", "1");
    ASSERT_NE(Open(), nullptr);
    CDocChan& document = frame->Pane()->Document();
    EXPECT_FALSE(document.IsModified());
    qputenv("KORVO_TEST_SAVE_FAILS", "1");
    EXPECT_FALSE(frame->Pane()->Save());
    EXPECT_TRUE(document.IsModified());
    unsetenv("KORVO_TEST_SAVE_FAILS");
    EXPECT_TRUE(frame->Pane()->Save());
    EXPECT_FALSE(document.IsModified());

    host.savingAll = true;
    // During a save of everything the document agrees without a box. Once savingAll is off it
    // asks, and the scripted cancel becomes false, which tells the caller to stop.
    EXPECT_TRUE(document.SaveModified());
    EXPECT_TRUE(host.boxes.Shown().isEmpty());
    host.savingAll = false;
    host.boxes = ScriptedMessageBoxes({QStringLiteral("cancel")}, QString());
    EXPECT_FALSE(document.SaveModified());
    EXPECT_EQ(host.boxes.Shown(), QStringList{QStringLiteral("Save modifications ?")});
}

TEST_F(ChannelWindow, TheFullItemsSettingGivesTheChannelItsItemsAndItemsNotSavedStayModified)
{
    korvo::test::SettingsSandbox settings;
    settings.writeConfigPathIni("ConfigPath=Plant\r\n");
    // The folder must match the ConfigPath entry written above, because the item files are
    // expected there.
    const std::filesystem::path store = (settings.configFolder() + "/Plant").toStdString();
    std::filesystem::create_directories(store);
    FakeItemHost items;
    items.configDir = QString::fromStdString(store.string());
    host.itemHost = &items;
    qputenv("KORVO_TEST_UNMODIFIED", "1");

    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(frame->Pane()->Document().GetFullItems(), nullptr)
        << "without the setting the channel keeps no items";
    // The setting is tried with a new window each time, so the old frame is closed before the
    // value changes.
    frame.reset();
    settings.setSystemValue(QStringLiteral("FullItems"), korvo::registry::RegistryValue::dword(2));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(frame->Pane()->Document().GetFullItems(), nullptr) << "only 1 chooses the full items";
    frame.reset();

    settings.setSystemValue(QStringLiteral("FullItems"), korvo::registry::RegistryValue::dword(1));
    ASSERT_NE(Open(), nullptr);
    CDocChan& document = frame->Pane()->Document();
    ASSERT_NE(document.GetFullItems(), nullptr);
    EXPECT_EQ(document.GetInterfaceTag(), document.GetFullItems());
    EXPECT_TRUE(frame->Pane()->Save());
    EXPECT_TRUE(std::filesystem::exists(store / "ConfTag1_0.Bin"));
    EXPECT_TRUE(std::filesystem::exists(store / "ConfTag1_0.Def"));
    EXPECT_TRUE(std::filesystem::exists(store / "item configuration.lst"));
    EXPECT_FALSE(document.IsModified());

    // Without the folder the item files can't be written, while the library's save has no reason
    // to fail. One failing half is enough to keep the document modified, and the single box names
    // the file.
    std::filesystem::remove_all(store);
    EXPECT_FALSE(frame->Pane()->Save());
    EXPECT_TRUE(document.IsModified()) << "the items were not saved";
    ASSERT_EQ(items.boxes.size(), 1);
    EXPECT_TRUE(items.boxes.front().contains("ConfTag1_0.Bin")) << items.boxes.front().toStdString();
}

TEST_F(ChannelWindow, DeleteKeyIsIgnoredInDiagnosticMode)
{
    ASSERT_NE(Open(), nullptr);
    Tree()->setCurrentItem(Device());
    unsetenv("KORVO_TEST_JOURNAL");
    g_bDiagnosticMode = 1;
    // The same key is pressed twice, and only the mode differs. The second press arrives as
    // command 20003, which proves that the first was held back by the mode and not lost.
    Key(Qt::Key_Delete);
    EXPECT_EQ(ChannelWindowJournal(), "");
    g_bDiagnosticMode = 0;
    Key(Qt::Key_Delete);
    EXPECT_EQ(ChannelWindowJournal(), "full:UserConfigOnCommand=20003;");
}

TEST_F(ChannelWindow, AConnectionNodeKeepsOnlyTheFixedRules)
{
    ASSERT_NE(Open(), nullptr);
    Tree()->setCurrentItem(Connection());
    // The connection node refuses 20005, while the device's name node below allows it, so the rule
    // depends on the node and not on the window.
    for (unsigned id : {20003u, 20005u, 20010u, 20020u, 20026u})
        EXPECT_FALSE(Enabled(id)) << id;
    for (unsigned id : {20009u, 20013u, 20014u, 20015u, 20016u, 20022u, 20023u, 20024u, 20025u})
        EXPECT_TRUE(Enabled(id)) << id;
    Tree()->setCurrentItem(Device());
    EXPECT_TRUE(Enabled(20003));
    // The device name node: only Properties.
    Tree()->setCurrentItem(Device()->child(0));
    EXPECT_TRUE(Enabled(20005));
    EXPECT_FALSE(Enabled(20003));
    // Advanced Mode is left to the main frame; List and Print is enabled.
    CommandState state;
    EXPECT_FALSE(frame->Pane()->OnUpdateCommand(20008, state));
    EXPECT_TRUE(Enabled(20220));
}

TEST_F(ChannelWindow, CollapseAllFirstCollapsesThenExpands)
{
    ASSERT_NE(Open(), nullptr);
    QTreeWidgetItem* items = Root()->child(2);
    ASSERT_TRUE(Device()->isExpanded());
    ASSERT_TRUE(items->isExpanded());
    // The command toggles: the first call folds the nodes below the root but leaves the root open,
    // the second unfolds them again.
    EXPECT_TRUE(frame->Pane()->OnCommand(20013));
    EXPECT_FALSE(Device()->isExpanded());
    EXPECT_FALSE(items->isExpanded());
    EXPECT_TRUE(Root()->isExpanded());
    frame->Pane()->OnCommand(20013);
    EXPECT_TRUE(Device()->isExpanded());
    EXPECT_TRUE(items->isExpanded());
}

TEST_F(ChannelWindow, CancellingTheDownloadQuestionRestoresTheSavePrompt)
{
    ASSERT_NE(Open(), nullptr);
    host.modified = 1;
    // The answers are used up in order: cancel for the first download, ok for the second.
    host.boxes = ScriptedMessageBoxes({QStringLiteral("cancel"), QStringLiteral("ok")}, QString());
    unsetenv("KORVO_TEST_JOURNAL");
    frame->Pane()->OnCommand(20016);
    EXPECT_EQ(host.boxes.Shown(), QStringList{ConsoleString(32093)});
    // The prompt must be back after a cancel as well as after a download. On cancel nothing is
    // saved and the library never hears of the command.
    EXPECT_EQ(host.prompt, 32083u);
    EXPECT_EQ(host.saveAlls, 0);
    EXPECT_EQ(ChannelWindowJournal(), "");
    frame->Pane()->OnCommand(20016);
    EXPECT_EQ(host.saveAlls, 1);
    // savingAll may be set only while the save runs; left on, it would silence the save question
    // of later closings.
    EXPECT_FALSE(host.savingAll);
    EXPECT_EQ(host.prompt, 32083u);
    EXPECT_EQ(ChannelWindowJournal(), "full:UserConfigOnCommand=20016;");
}

TEST_F(ChannelWindow, TheItemColumnShowsOnlyForAModuleNode)
{
    ASSERT_NE(Open(), nullptr);
    CChannelPane* pane = frame->Pane();
    EXPECT_FALSE(pane->IsRightColumnShown());
    EXPECT_FALSE(host.itemToolBar);
    // The column is hidden by the splitter, not removed, so its lists exist before a module is
    // selected.
    EXPECT_EQ(pane->GetOuterSplitter()->GetHiddenColumn(), 1);
    Tree()->setCurrentItem(Device());
    EXPECT_FALSE(pane->IsRightColumnShown());
    Tree()->setCurrentItem(Module());
    EXPECT_TRUE(pane->IsRightColumnShown());
    EXPECT_TRUE(host.itemToolBar);
    EXPECT_NE(pane->GetUpperList()->GetModule(), nullptr);
    EXPECT_EQ(pane->GetUpperList()->m_nDirection, CListViewTag::Input);
    EXPECT_EQ(pane->GetLowerList()->m_nDirection, CListViewTag::Output);
    EXPECT_FALSE(Enabled(CListViewTag::kAddItems)); // this console declares no items
    Tree()->setCurrentItem(Root());
    EXPECT_FALSE(pane->IsRightColumnShown());
    EXPECT_FALSE(host.itemToolBar);
}

TEST_F(ChannelWindow, ClosingClosesTheLibraryAndMarksTheChannelClosed)
{
    ASSERT_NE(Open(), nullptr);
    // Set on purpose, so that the 0 below can only come from closing.
    g_bDiagnosticMode = 1;
    frame->close();
    frame.reset();
    EXPECT_EQ(g_bDiagnosticMode, 0);
    // The frame is both closed and destroyed, yet each of these effects may happen only once.
    EXPECT_EQ(host.keysCleared, 1);
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(host.closed, (QList<QPair<int, int>>{{1, 0}}));
}

TEST(ChannelSplitter, AHiddenColumnKeepsItsWidth)
{
    CSplitterWndEx splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(400, 100);
    splitter.show();
    splitter.setSizes({250, 150});
    // Read back rather than assumed: the handle takes part of the 400 pixels, so the real widths
    // can differ from 250 and 150.
    const QList<int> before = splitter.sizes();
    splitter.HideColumn(1);
    EXPECT_FALSE(splitter.widget(1)->isVisible());
    EXPECT_EQ(splitter.GetHiddenColumn(), 1);
    splitter.ShowColumn();
    EXPECT_EQ(splitter.GetHiddenColumn(), -1);
    EXPECT_TRUE(splitter.widget(1)->isVisible());
    EXPECT_EQ(splitter.sizes(), before);
}

} // namespace
