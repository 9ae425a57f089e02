// The configuration workspace driven offscreen: labels and images, the
// enabling rules, adding, editing and deleting boards with their files,
// opening channels and running tools.

#include "CMainConfigView.h"
#include "CPageBoard.h"
#include "CPropChanAddCard.h"
#include "ConsoleStrings.h"
#include "WorkspaceTestSupport.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <set>

namespace {

// Answers the board sheet: selects the type and presses OK.
ScriptedDialogRunner::Answer ChooseType(int type)
{
    // The type is captured by value, because the answer runs later, when the runner shows the
    // sheet. If no row carries the type, the current row stays and OK is pressed all the same. The
    // OK button is found by its object name, "1".
    return [type](QDialog& dialog) {
        auto* sheet = dynamic_cast<CPropChanAddCard*>(&dialog);
        ASSERT_NE(sheet, nullptr);
        QTreeWidget* list = sheet->GetPage()->GetList();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            if (list->topLevelItem(row)->data(0, Qt::UserRole).toInt() == type)
                list->setCurrentItem(list->topLevelItem(row));
        }
        sheet->findChild<QPushButton*>(QStringLiteral("1"))->click();
    };
}

// Starts each test with a shown view over one board of type 2 and one tool. The path of the tool
// does not exist, so running it fails without starting anything.
class ConfigurationView : public ::testing::Test
{
protected:
    explicit ConfigurationView(const std::string& settings = kOneBoard,
                               const std::string& tools =
                                   "<NODE_TOOLS><TOOL name=\"Checker\" comment=\"Checks "
                                   "the plant\" execute=\"/nonexistent/checker\"/>"
                                   "</NODE_TOOLS>")
        : host(settings, tools)
    {
        view = std::make_unique<CMainConfigView>(host);
        view->Create();
        view->OnInitialUpdate();
        view->resize(300, 400);
        // The view has to be visible, since its commands are disabled while it is hidden.
        view->show();
        // Drops whatever the start opened, so a test counts just its own openings.
        host.opened.clear();
    }

    // The index counts from 0 and board numbers from 1, so Board(1) is board 2.
    QTreeWidgetItem* Board(int index) const { return view->GetConfigurationItem()->child(index); }
    // The tools folder comes second below the root, after the configuration item; without tools
    // this is null.
    QTreeWidgetItem* Tools() const { return view->GetRootItem()->child(1); }
    static int Image(const QTreeWidgetItem* item)
    {
        return item->data(0, CMainConfigView::kImageRole).toInt();
    }
    void Key(int key)
    {
        // Goes straight to the view, so keyboard focus plays no part. sendEvent returns after the
        // key is handled, dialogs included, so their answers must be queued before the call.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
    }
    std::set<std::string> FilesLeft() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host.dir / "CONFIG07"))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Declared before the view, which is built on it, so the host is still there when the view is
    // destroyed.
    FakeWorkspaceHost host;
    std::unique_ptr<CMainConfigView> view;
};

TEST_F(ConfigurationView, LabelsImagesAndLookups)
{
    EXPECT_EQ(host.configuration, view.get());
    EXPECT_EQ(CMainConfigView::Instance(), view.get());
    QTreeWidgetItem* root = view->GetRootItem();
    EXPECT_EQ(root->text(0), QStringLiteral("Plant (CONFIG07)"));
    EXPECT_EQ(view->GetConfigurationItem()->text(0), QStringLiteral("Modules"));
    ASSERT_NE(Board(0), nullptr);
    EXPECT_EQ(Board(0)->text(0), QStringLiteral(" TZ46KMD27: 192.168.001.010"));
    ASSERT_EQ(Board(0)->childCount(), 1);
    EXPECT_EQ(Board(0)->child(0)->text(0), QStringLiteral("Channel 0"));
    EXPECT_EQ(Tools()->text(0), QStringLiteral("Tools"));
    EXPECT_EQ(Tools()->child(0)->text(0), QStringLiteral("Checker"));
    // The items are listed from the root down: root 0, configuration 1, board 2, closed channel 5,
    // and 15 for the tools folder and for the tool itself.
    EXPECT_EQ((std::vector<int>{Image(root), Image(view->GetConfigurationItem()), Image(Board(0)),
                                Image(Board(0)->child(0)), Image(Tools()), Image(Tools()->child(0))}),
              (std::vector<int>{0, 1, 2, 5, 15, 15}));
    EXPECT_FALSE(Board(0)->icon(0).isNull());
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(Board(0)->isExpanded());

    EXPECT_EQ(view->CountBoards(), 1);
    EXPECT_EQ(view->BoardChannelCount(1), 1);
    // Board 2 is the first number not in use: an unknown board has 0 channels, and an unknown
    // board or channel has protocol -1.
    EXPECT_EQ(view->BoardChannelCount(2), 0);
    EXPECT_EQ(view->ChannelProtocol(1, 0), 156);
    EXPECT_EQ(view->ChannelProtocol(1, 1), -1);
    EXPECT_EQ(view->ChannelProtocol(2, 0), -1);
    const std::optional<ConsoleBoard> board = view->FindBoardNode(1);
    ASSERT_TRUE(board.has_value());
    EXPECT_EQ(board->boardType, 2u);
    // The address bytes are stored in the order they are written: 192, 168, 1, 10 is C0 A8 01 0A.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(board->address), 4),
              QByteArray("\xC0\xA8\x01\x0A", 4));
    EXPECT_FALSE(view->FindBoardNode(2).has_value());
}

TEST_F(ConfigurationView, EnablingRules)
{
    // One row for each kind of selection. The item is a function, so it is looked up when its row
    // runs, and what names the row in a failure message.
    struct Case
    {
        const char* what;
        std::function<QTreeWidgetItem*()> item;
        bool powerUser;
        bool add, remove, properties, manager;
    };
    const Case cases[] = {
        {"root", [this] { return view->GetRootItem(); }, false, false, false, false, true},
        {"configuration", [this] { return view->GetConfigurationItem(); }, false, true, false, false, true},
        {"last board", [this] { return Board(0); }, false, true, true, true, true},
        {"channel", [this] { return Board(0)->child(0); }, false, true, false, false, true},
        {"tools folder", [this] { return Tools(); }, false, false, false, false, true},
        {"tool", [this] { return Tools()->child(0); }, false, false, false, true, true},
        {"nothing", [] { return nullptr; }, false, true, false, false, true},
        {"power user, board", [this] { return Board(0); }, true, false, false, false, false},
        {"power user, tool", [this] { return Tools()->child(0); }, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        host.powerUser = c.powerUser;
        {
            // Selecting a channel normally opens it. With the signals blocked the selection moves
            // without that effect, and just the enabling rules are tested.
            const QSignalBlocker quiet(view.get());
            view->setCurrentItem(c.item());
        }
        // Fresh states for each row, so no result is carried over from the row before.
        CommandState add, remove, properties, manager;
        view->OnUpdateCommand(20205, remove);
        view->OnUpdateCommand(20208, properties);
        view->OnUpdateCommand(32778, manager);
        EXPECT_EQ(view->CanAdd(), c.add) << c.what;
        EXPECT_EQ(remove.enabled, c.remove) << c.what;
        EXPECT_EQ(properties.enabled, c.properties) << c.what;
        EXPECT_EQ(manager.enabled, c.manager) << c.what;
    }
    host.powerUser = false;
    // Nothing is enabled while the view is hidden.
    view->setCurrentItem(Board(0));
    // The last board is selected and the user is no power user, a case in which all four commands
    // were enabled above; what turns them off here is the hiding alone.
    view->hide();
    EXPECT_FALSE(view->CanAdd());
    EXPECT_FALSE(view->CanDelete());
    EXPECT_FALSE(view->CanShowProperties());
    EXPECT_FALSE(view->CanOpenConfigurationManager());
}

TEST_F(ConfigurationView, AddingCancelledAddsNothing)
{
    view->setCurrentItem(view->GetConfigurationItem());
    // No answer is queued, so the runner rejects the sheet; that is the cancel of this test.
    Key(Qt::Key_Insert);
    EXPECT_EQ(host.runner.runs, 1);
    EXPECT_EQ(view->CountBoards(), 1);
    EXPECT_EQ(view->GetConfigurationItem()->childCount(), 1);
    EXPECT_TRUE(host.output.isEmpty());
    EXPECT_EQ(host.settingsStore.IsModified(), 0);
}

TEST_F(ConfigurationView, AddingABoardOpensItsFirstChannelUpToTheLimit)
{
    // Each name tries one part of the pattern: both old files match, one of them in capitals,
    // keep.x01 ends in the number of another board, and keep02 has no dot.
    for (const char* name : {"old.x02", "OLD.Y02", "keep.x01", "keep02"})
        korvo::test::writeFileText(host.dir / "CONFIG07" / name, "x");
    view->setCurrentItem(view->GetConfigurationItem());
    host.runner.answers.push_back(ChooseType(3));
    view->OnAdd();
    ASSERT_EQ(view->CountBoards(), 2);
    // A new board has no address yet, so the label shows zeros.
    EXPECT_EQ(Board(1)->text(0), QStringLiteral(" Twin: 000.000.000.000"));
    ASSERT_EQ(Board(1)->childCount(), 2);
    // Channel 0 takes 156 from the channel type's default, and channel 1 takes 7 from its own
    // default_protocol_identifier.
    EXPECT_EQ(view->ChannelProtocol(2, 0), 156);
    EXPECT_EQ(view->ChannelProtocol(2, 1), 7);
    EXPECT_EQ(view->currentItem(), Board(1)->child(0));
    // Board 2, channel 0, protocol 156: one opening, although the board has two channels.
    EXPECT_EQ(host.opened, (QList<FakeWorkspaceHost::Opened>{{2, 0, 156}}));
    EXPECT_EQ(Image(Board(1)->child(0)), CMainConfigView::kImageChannelOpen);
    EXPECT_EQ(host.prompts, (QList<unsigned>{32091, 32083}));
    EXPECT_EQ(host.output, (QList<FakeWorkspaceHost::Output>{{QStringLiteral("Element added\n"), 2}}));
    EXPECT_EQ(host.settingsStore.IsModified(), 1);
    // Adding closes the documents under number 2 as well, though no board had that number before.
    EXPECT_EQ(host.closedBoards, QList<int>{2});
    // The new board's files of an earlier configuration go: "*.*02".
    const std::set<std::string> left = FilesLeft();
    EXPECT_FALSE(left.count("old.x02"));
    EXPECT_FALSE(left.count("OLD.Y02"));
    EXPECT_TRUE(left.count("keep.x01"));
    EXPECT_TRUE(left.count("keep02"));

    // Two boards is this description's limit.
    view->setCurrentItem(view->GetConfigurationItem());
    EXPECT_FALSE(view->CanAdd());
    // OnAdd checks the limit for itself: called directly it shows no second sheet, so runs stays
    // at 1.
    view->OnAdd();
    EXPECT_EQ(host.runner.runs, 1);
    // Only the last board can be deleted.
    view->setCurrentItem(Board(0));
    // Removing from the end alone keeps the board numbers free of gaps.
    EXPECT_FALSE(view->CanDelete());
}

TEST_F(ConfigurationView, DeletingTheBoardRemovesItsFilesAfterConfirmation)
{
    view->setCurrentItem(view->GetConfigurationItem());
    host.runner.answers.push_back(ChooseType(3));
    view->OnAdd();
    // A mix of names for boards 1 and 2, in different case and with or without an extension, so
    // the clean-up has to tell the board numbers apart.
    for (const char* name :
         {"NxDbParam2_0.dat", "nxdbparam2_0", "NxDbParam1_0.dat", "ConfTag2_1.XML", "item configuration.lst",
          "protocol configuration.lst", "keep.txt", "cfg.x02", "cfg.x01"})
        korvo::test::writeFileText(host.dir / "CONFIG07" / name, "x");
    // Adding the board has already recorded a closing of board 2 and an output line, which would
    // otherwise mix with those of the deletion.
    host.closedBoards.clear();
    host.output.clear();

    view->setCurrentItem(Board(1));
    // The first press is cancelled and the second confirmed, so two questions are shown and one
    // board goes.
    host.boxes = ScriptedMessageBoxes({QStringLiteral("cancel"), QStringLiteral("ok")}, QString());
    Key(Qt::Key_Delete);
    EXPECT_EQ(view->CountBoards(), 2);
    Key(Qt::Key_Delete);
    EXPECT_EQ(host.boxes.Shown(), QStringList(2, ConsoleString(33001)));
    EXPECT_EQ(view->CountBoards(), 1);
    EXPECT_EQ(view->GetConfigurationItem()->childCount(), 1);
    EXPECT_EQ(view->ChannelProtocol(2, 0), -1);
    EXPECT_EQ(host.closedBoards, QList<int>{2});
    EXPECT_EQ(host.output, (QList<FakeWorkspaceHost::Output>{{QStringLiteral("Element deleted\n"), 2}}));
    // Only the channel on the protocol library's protocol asks the library.
    EXPECT_EQ(host.deletedConfigurations, QStringList{QStringLiteral("PROTOCOL_156 2 0 0")});
    std::set<std::string> left = FilesLeft();
    // These two settings files are left out of the comparison; erase does nothing if a name is
    // absent.
    left.erase("configuration.ini");
    left.erase("DescCnf.ini");
    // Files of board 1 and unrelated files stay. The two listing files go although their names
    // hold no board number, and nxdbparam2_0 goes in spite of its small letters and missing
    // extension.
    EXPECT_EQ(left, (std::set<std::string>{"NxDbParam1_0.dat", "keep.txt", "cfg.x01"}));
}

TEST_F(ConfigurationView, ChangingTheTypeClosesTheBoardsChannelWindows)
{
    view->setCurrentItem(Board(0));
    host.opened.clear();
    host.runner.answers.push_back(ChooseType(3));
    Key(Qt::Key_Space);
    EXPECT_EQ(host.closedBoards, QList<int>{1});
    // The address is kept when the type changes; just the name in the label is new.
    EXPECT_EQ(Board(0)->text(0), QStringLiteral(" Twin: 192.168.001.010"));
    EXPECT_EQ(view->FindBoardNode(1)->boardType, 3u);
    EXPECT_EQ(host.settingsStore.IsModified(), 1);
    // The channel items stay as they were.
    EXPECT_EQ(Board(0)->childCount(), 1);

    // The same type again changes nothing.
    host.closedBoards.clear();
    host.runner.answers.push_back(ChooseType(3));
    // The sheet is confirmed with the type the board already has, so no channel window is closed.
    Key(Qt::Key_Space);
    EXPECT_TRUE(host.closedBoards.isEmpty());
}

TEST_F(ConfigurationView, SelectingAChannelOpensItWithTheSavePrompt)
{
    view->setCurrentItem(Board(0)->child(0));
    EXPECT_EQ(host.opened, (QList<FakeWorkspaceHost::Opened>{{1, 0, 156}}));
    EXPECT_EQ(host.prompts, (QList<unsigned>{32091, 32083}));
    // An opened channel shows image 6. It goes back to 5 when SetChannelClosed reports the end of
    // its window.
    EXPECT_EQ(Image(Board(0)->child(0)), 6);
    view->SetChannelClosed(1, 0);
    EXPECT_EQ(Image(Board(0)->child(0)), 5);

    // Clicking the selected channel again brings it to the front.
    const QRect cell = view->visualItemRect(Board(0)->child(0));
    // Item views take mouse events at their viewport, and visualItemRect answers in viewport
    // coordinates, so the centre of the cell can be used as it is.
    QMouseEvent press(QEvent::MouseButtonPress, cell.center(), view->viewport()->mapToGlobal(cell.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    // The current item did not change, so the second opening comes from the press itself and not
    // from a new selection.
    EXPECT_EQ(host.opened.size(), 2);

    // A kept channel: the image stays.
    host.openResult = 0;
    view->SetChannelClosed(1, 0);
    // The selection has to leave the channel first, because selecting the current item again is no
    // change and would open nothing.
    view->setCurrentItem(view->GetRootItem());
    view->setCurrentItem(Board(0)->child(0));
    EXPECT_EQ(Image(Board(0)->child(0)), 5);
}

TEST_F(ConfigurationView, ToolsShowTheirCommentAndAFailedStartIsReported)
{
    view->setCurrentItem(Tools()->child(0));
    EXPECT_EQ(host.status, QStringLiteral("Checks the plant"));
    // Space runs the selected item. For a tool this tries to start its program, which fails here
    // and leads to the box.
    Key(Qt::Key_Space);
    EXPECT_EQ(host.boxes.Shown(), QStringList{QStringLiteral("Impossible to run /nonexistent/checker.")});
    EXPECT_TRUE(host.opened.isEmpty());

    // The root's activation reaches the configuration manager.
    view->setCurrentItem(view->GetRootItem());
    Key(Qt::Key_Space);
    // The command goes through the host's RunCommand, which just records the id.
    EXPECT_EQ(host.commands, QList<unsigned>{20202});
}

TEST_F(ConfigurationView, ContextMenuCarriesTheEnablingRules)
{
    // The first update of Add selects the first channel, once.
    CommandState add;
    view->OnUpdateCommand(20206, add);
    // This jump happens on the first update, so the board is selected after it; the other way
    // round the update would move the selection off the board.
    EXPECT_EQ(view->currentItem(), Board(0)->child(0));
    view->setCurrentItem(Board(0));
    std::unique_ptr<QMenu> menu = view->BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList enabled;
    // Separators carry no command and are skipped; each action has its command id as its object
    // name.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            enabled << action->objectName();
    }
    // In menu order these are add, delete, properties and manager, the same four that
    // EnablingRules expects for the last board.
    EXPECT_EQ(enabled, (QStringList{"20206", "20205", "20208", "32778"}));
    EXPECT_EQ(host.menus, 1);
}

// Empty settings mean that no configuration.ini is written, and empty tools that the root has no
// tools folder.
class NewConfigurationView : public ConfigurationView
{
protected:
    NewConfigurationView() : ConfigurationView(std::string(), std::string()) {}
};

TEST_F(NewConfigurationView, WithoutATargetTheBoardSheetOpensByItself)
{
    EXPECT_EQ(view->CountBoards(), 0);
    EXPECT_EQ(view->GetRootItem()->childCount(), 1); // no tools folder
    EXPECT_EQ(host.settingsStore.IsNoTarget(), 1);
    // Queued before the update, because the sheet opens and is answered inside OnUpdateCommand.
    host.runner.answers.push_back(ChooseType(2));
    CommandState add;
    EXPECT_TRUE(view->OnUpdateCommand(20206, add));
    // Adding the first board ends the state without a target, which is what let the sheet open by
    // itself.
    EXPECT_EQ(host.settingsStore.IsNoTarget(), 0);
    EXPECT_EQ(view->CountBoards(), 1);
    EXPECT_EQ(host.opened, (QList<FakeWorkspaceHost::Opened>{{1, 0, 156}}));
    // The next update selects nothing more.
    EXPECT_TRUE(view->OnUpdateCommand(20206, add));
    // A second sheet would have raised runs to 2, even though the runner would have cancelled it
    // for want of an answer.
    EXPECT_EQ(host.runner.runs, 1);
    EXPECT_EQ(host.opened.size(), 1);
}

} // namespace
