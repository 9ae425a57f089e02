// The main frame driven offscreen with a scripted application object, fake
// workspace views and channel windows.

#include "CAccessDLL.h"
#include "CAppInfo.h"
#include "CChildFrameChan.h"
#include "CListViewTag.h"
#include "CTreeViewChan.h"
#include "ChannelTestSupport.h"
#include "CHardwareCustom.h"
#include "CConfigEdit.h"
#include "CMainFrame.h"
#include "CSizingEditBar.h"
#include "COutputInfo.h"
#include "CResourceModule.h"
#include "ConfigSettings.h"
#include "ConsoleStatus.h"
#include "ConsoleStrings.h"
#include "MainFrameHost.h"
#include "MessageBoxes.h"
#include "ProtocolBindingHost.h"
#include "TestBindingHost.h"
#include "ScriptedMessageHost.h"
#include "XPaneInfo.h"
#include "XStatusBar.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QThread>
#include <QTest>
#include <QToolBar>

#include <filesystem>

namespace {

// Lets CConfigSettings work without a real application behind it. Only the configuration folder is
// remembered between calls; the other setters and actions do nothing, and the queries give fixed
// answers, apart from the clock.
struct NullSettingsHost : ConfigSettingsHost
{
    QString configDir() const override { return folder; }
    void setConfigDir(const QString& f) override { folder = f; }
    void pointLogsAt(const QString&) override {}
    quint32 maxLogSize() const override { return 1024; }
    void setMaxLogSize(quint32) override {}
    quint32 addDate() const override { return 1; }
    void setAddDate(quint32) override {}
    quint32 addLevel() const override { return 1; }
    void setAddLevel(quint32) override {}
    bool isBoardTypeKnown(quint32) const override { return true; }
    quint32 configMode(quint32) const override { return 3; }
    int countBoards() const override { return 0; }
    std::optional<ConsoleBoard> findBoardNode(int) const override { return std::nullopt; }
    int boardChannelCount(int) const override { return 0; }
    int channelProtocol(int, int) const override { return -1; }
    void rebuildWorkspace() override {}
    bool hasOpenChannelDocument(int, int) const override { return false; }
    bool writeChannelListing(int, int, QIODevice&) override { return false; }
    void showMessage(const QString&, ConsoleMessageIcon) override {}
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    QString folder;
};

// The tests set boards and boardType to shape the workspace the frame sees, and read the counters
// and the command list to learn what the frame asked of it. The two settings are independent: a
// board count of 1 does not by itself make FindBoardNode find a board.
struct FakeConfigurationView : ConfigurationView
{
    QWidget* Widget() override { return &widget; }
    int CountBoards() const override { return boards; }
    std::optional<ConsoleBoard> FindBoardNode(int board) const override
    {
        // Only board 1 can exist, and type 0 means it does not: with boardType 2 a query for board
        // 1 gives a node of type 2, with boardType 0 it gives nothing.
        if (board != 1 || boardType == 0)
            return std::nullopt;
        ConsoleBoard node;
        node.boardType = boardType;
        return node;
    }
    int BoardChannelCount(int) const override { return 2; }
    int ChannelProtocol(int, int) const override { return 1; }
    void Rebuild() override { ++rebuilt; }
    void SelectFirstChannel() override { ++selected; }
    bool OnCommand(unsigned id) override
    {
        // Noted before the decision, so the list also holds ids that were offered to the view and
        // turned down.
        commands.append(id);
        return id == 20205 || id == 20206;
    }
    bool OnUpdateCommand(unsigned id, CommandState& state) override
    {
        // Returning false leaves the state as it came, so the caller can tell that this view has
        // no say in the command.
        if (id != 20205 && id != 20206)
            return false;
        state.enabled = true;
        return true;
    }

    QWidget widget;
    int boards = 0;
    quint32 boardType = 0;
    int rebuilt = 0;
    int selected = 0;
    QList<unsigned> commands;
};

// A channel window without a document: a plain widget that records the commands offered to it and
// reports itself modified when a test says so. It claims one range of ids, which lets the tests
// see how far a command travels.
class FakeChannelWindow : public QWidget, public ChannelWindow
{
public:
    FakeChannelWindow(int board, int channel) : m_board(board), m_channel(channel) {}
    int Board() const override { return m_board; }
    int Channel() const override { return m_channel; }
    QString Title() const override
    {
        // Board 1 and channel 0 give "Configuration 1 0 - x".
        return QStringLiteral("Configuration %1 %2 - x").arg(m_board).arg(m_channel);
    }
    bool IsModified() const override { return modified; }
    bool Save() override
    {
        ++saves;
        return true;
    }
    QWidget* FocusWidget() override { return this; }
    FocusStep CycleFocus(QWidget* focus) override
    {
        // There are no stops inside this window, so a focus on it or on one of its children leaves
        // at once. No focus, or one elsewhere, counts as outside.
        return focus && (focus == this || isAncestorOf(focus)) ? FocusStep::Leaves : FocusStep::Outside;
    }
    bool OnCommand(unsigned id) override
    {
        commands.append(id);
        // Both ends belong to the range: 20005 is handled, while 20205 is recorded and refused.
        return id >= 20003 && id <= 20026;
    }
    bool OnUpdateCommand(unsigned id, CommandState& state) override
    {
        if (id < 20003 || id > 20026)
            return false;
        state.enabled = true;
        return true;
    }

    bool modified = false;
    int saves = 0;
    QList<unsigned> commands;

private:
    int m_board;
    int m_channel;
};

struct FakeDialogs : ConsoleDialogs
{
    void ShowListing() override { ++listings; }
    bool ShowPreferences() override { return true; }
    void ShowAbout() override {}
    int listings = 0;
};

// The application object, answering boxes from a script.
struct FakeFrameHost : MainFrameHost
{
    // Members are initialised in the order they are declared, which is why settingsHost and
    // messages stand before the objects built on them.
    FakeFrameHost()
        : settings(settingsHost), info(messages), hardware(std::make_unique<CHardwareCustom>(messages))
    {
        settings.SetDefaults();
    }

    CConfigSettings& Settings() override { return settings; }
    const CAppInfo& AppInfo() const override { return info; }
    const CHardwareCustom& Hardware() const override { return *hardware; }
    COutputInfo& Output() override { return theOutputInfo; }
    QString ProgramFolder() const override { return programFolder; }
    int DeveloperMode() const override { return developer; }
    bool IsPowerUser() const override { return powerUser; }
    // Follows the flags the frame sets around the call. With noSave it returns 1 without a
    // question, with savingAll it skips the question, and otherwise it asks with the text of the
    // current prompt id. Cancel gives 0, which tells the frame to stop; yes and no both give
    // saveResult.
    int SaveAllModified() override
    {
        // Recorded before the early returns, so a call that asks nothing is seen as well.
        saveCalls.append({prompt, savingAll, noSave});
        if (noSave)
            return 1;
        if (!savingAll) {
            const int answer = boxes.Show(ConsoleString(prompt), mb::kYesNoCancel | mb::kIconQuestion);
            if (answer == mb::kIdCancel)
                return 0;
        }
        return saveResult;
    }
    void SetSavePrompt(unsigned id) override { prompt = id; }
    void SetSavingAll(bool on) override { savingAll = on; }
    bool IsNoSave() const override { return noSave; }
    void SetNoSave(bool on) override { noSave = on; }
    CAccessDLL* GetProtocolAccess() override { return binding; }
    CAccessDLL* CurrentBinding() const override { return binding; }
    void OpenChannelDocument(int board, int channel, int) override { opened.append({board, channel}); }
    int ShowMessageBox(const QString& text, unsigned style) override { return boxes.Show(text, style); }
    void OpenHelpFile() override { ++helps; }
    int DisplaySelectDialog(int dev) override
    {
        selectCalls.append(dev);
        return selectResult;
    }
    void ReloadSettings() override { ++reloads; }
    ConsoleViews& Views() override { return views; }
    ConsoleDialogs* Dialogs() override { return withDialogs ? &dialogs : nullptr; }

    // The flags as they stood during a call. The frame sets them for the call and puts them back,
    // so afterwards the host's own members show only the restored values.
    struct SaveCall
    {
        unsigned prompt;
        bool savingAll;
        bool noSave;
    };

    NullSettingsHost settingsHost;
    ScriptedMessageHost messages;
    CConfigSettings settings;
    CAppInfo info;
    std::unique_ptr<CHardwareCustom> hardware;
    ScriptedMessageBoxes boxes{{}, QString()};
    QString programFolder = QStringLiteral(KORVO_BIN_DIR);
    int developer = 0;
    bool powerUser = false;
    // The value the tests expect to find again once a command with its own question is done.
    unsigned prompt = 32083;
    bool savingAll = false;
    bool noSave = false;
    int saveResult = 1;
    // Not owned: a test that points this at a local binding must clear it before that binding
    // goes.
    CAccessDLL* binding = nullptr;
    QList<std::pair<int, int>> opened;
    QList<SaveCall> saveCalls;
    QList<int> selectCalls;
    int selectResult = 0;
    int helps = 0;
    int reloads = 0;
    ConsoleViews views;
    FakeDialogs dialogs;
    bool withDialogs = true;
};

// The frame runs against the fake host and view, and the tests drive it through command ids. Both
// fakes are declared before the frame, which keeps a reference to the host and has to go first.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the frame is made, so that Create already finds the view.
        host.views.configuration = &configuration;
        frame = std::make_unique<CMainFrame>(host);
        ASSERT_TRUE(frame->Create());
        frame->show();
        // Delivers the events that showing the window has queued, so each test begins with a
        // settled frame.
        korvo::test::processEvents();
    }
    void TearDown() override { frame.reset(); }

    bool Enabled(unsigned id) { return frame->UpdateCommand(id).enabled; }
    // Replaces the whole object, so the list of boxes shown so far starts empty again along with
    // the new answers.
    void Answer(const QStringList& answers) { host.boxes = ScriptedMessageBoxes(answers, QString()); }

    FakeConfigurationView configuration;
    FakeFrameHost host;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, EnablingFollowsRightsBoardsModificationAndDeveloper)
{
    // Read across the rows: the manager goes with not being a power user, the listing with at
    // least one board, the export with unmodified settings, and the external program with
    // developer mode and a command line together. So the third row has a program but no developer
    // mode, and external stays false.
    struct Case
    {
        const char* name;
        bool powerUser;
        int boards;
        int modified;
        int developer;
        bool commandLine;
        bool manager, listing, exportItems, external;
    } cases[] = {
        {"administrator, nothing", false, 0, 0, 0, false, true, false, true, false},
        {"power user", true, 1, 0, 0, true, false, true, true, false},
        {"modified settings", false, 1, 1, 0, true, true, true, false, false},
        {"developer with a program", false, 1, 0, 1, true, true, true, true, true},
        {"developer without a program", false, 1, 0, 1, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.powerUser = c.powerUser;
        configuration.boards = c.boards;
        host.settings.SetModified(c.modified);
        host.developer = c.developer;
        host.info.m_strCommandLine = c.commandLine ? QStringLiteral("/bin/true") : QString();
        EXPECT_EQ(Enabled(20202), c.manager);
        EXPECT_EQ(Enabled(20220), c.listing);
        EXPECT_EQ(Enabled(20243), c.exportItems);
        EXPECT_EQ(Enabled(32787), c.external);
        EXPECT_TRUE(Enabled(20201));
        EXPECT_TRUE(Enabled(57670));
        // UpdateCommand only computes a state; this call carries it to the actions in menus and
        // toolbars, which must then agree with the table.
        frame->UpdateAllCommands();
        for (QAction* action : frame->ActionsOf(20202))
            EXPECT_EQ(action->isEnabled(), c.manager);
    }
    // A modified active channel counts as modified; leaving without saving
    // counts as nothing modified.
    host.settings.SetModified(0);
    auto* channel = new FakeChannelWindow(1, 0);
    frame->AddChannelWindow(channel);
    channel->modified = true;
    EXPECT_EQ(frame->IsConfigurationModified(), 1);
    // The channel is still modified here; noSave alone turns the answer to 0.
    host.noSave = true;
    EXPECT_EQ(frame->IsConfigurationModified(), 0);
}

TEST_F(MainFrameTest, ChecksFollowTheSettings)
{
    host.settings.SetShowWorkspace(1);
    host.settings.SetShowMessageView(0);
    host.settings.SetExpertMode(1);
    EXPECT_TRUE(frame->UpdateCommand(20227).checked);
    EXPECT_FALSE(frame->UpdateCommand(32067).checked);
    EXPECT_TRUE(frame->UpdateCommand(20008).checked);
    // The setters above may have marked the settings modified. Cleared here, the flag seen below
    // can come only from the command.
    host.settings.SetModified(0);
    // The command toggles: the setting goes from 0 to 1, and the output bar follows at once.
    EXPECT_TRUE(frame->OnCommand(32067));
    EXPECT_EQ(host.settings.GetShowMessageView(), 1);
    EXPECT_TRUE(frame->GetOutputBar()->isVisible());
    EXPECT_EQ(host.settings.IsModified(), 1);
    EXPECT_TRUE(frame->OnCommand(20008));
    EXPECT_EQ(host.settings.GetExpertMode(), 0);
}

TEST_F(MainFrameTest, SaveAsksNothingAndQuestionsGoBack)
{
    // Save saves without asking, modified or not.
    EXPECT_TRUE(frame->OnCommand(20201));
    ASSERT_EQ(host.saveCalls.size(), 1);
    EXPECT_TRUE(host.saveCalls[0].savingAll);
    // The frame has taken the flag back; only the recorded call still shows that it was on.
    EXPECT_FALSE(host.savingAll);
    EXPECT_TRUE(host.boxes.Shown().isEmpty());

    // Commands with their own question set it back on every way out.
    struct Case
    {
        unsigned id;
        unsigned question;
        const char* answer;
    } cases[] = {
        {20220, 32089, "yes"}, {20220, 32089, "cancel"}, {20243, 2022, "cancel"}, {20202, 32092, "cancel"}};
    configuration.boards = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.saveCalls.clear();
        // The export is disabled while the settings are modified, so only the manager's row marks
        // them.
        host.settings.SetModified(c.id == 20202 ? 1 : 0);
        // A new script for each row also drops the box of the row before, which lets the check
        // below expect exactly one.
        Answer({QString::fromLatin1(c.answer)});
        EXPECT_TRUE(frame->OnCommand(c.id));
        ASSERT_EQ(host.saveCalls.size(), 1);
        EXPECT_EQ(host.saveCalls[0].prompt, c.question);
        EXPECT_EQ(host.boxes.Shown(), QStringList{ConsoleString(c.question)});
        EXPECT_EQ(host.prompt, 32083u);
    }
    // Of the two listing rows only the one answered yes goes on to the dialog; the cancelled
    // manager command never gets as far as the selection.
    EXPECT_EQ(host.dialogs.listings, 1);
    EXPECT_TRUE(host.selectCalls.isEmpty());
}

TEST_F(MainFrameTest, UnmodifiedCloseAsksNothing)
{
    // Cancel is scripted on purpose: if the frame did ask, the answer would keep it open and close
    // would return false.
    Answer({QStringLiteral("cancel")});
    host.settings.SetModified(0);
    EXPECT_TRUE(frame->close());
    ASSERT_EQ(host.saveCalls.size(), 1);
    // With nothing modified the frame sets noSave for the call, which makes the host return 1
    // before its question, and clears it afterwards.
    EXPECT_TRUE(host.saveCalls[0].noSave);
    EXPECT_FALSE(host.noSave);
    EXPECT_TRUE(host.boxes.Shown().isEmpty());
}

TEST_F(MainFrameTest, ModifiedCloseCancelledKeepsTheFrame)
{
    Answer({QStringLiteral("cancel")});
    host.settings.SetModified(1);
    // The host returns 0 for the cancelled question, and the frame then refuses the close event.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(host.boxes.Shown(), QStringList{ConsoleString(32083)});
}

TEST_F(MainFrameTest, ConfigurationManagerReloadsOnlyAfterAChoice)
{
    host.developer = 1;
    // A result of 0 stands for no choice: the settings are not reloaded and the channel window
    // stays open.
    host.selectResult = 0;
    frame->AddChannelWindow(new FakeChannelWindow(1, 0));
    EXPECT_TRUE(frame->OnCommand(20202));
    // The argument matches the developer mode set above.
    EXPECT_EQ(host.selectCalls, QList<int>{1});
    EXPECT_EQ(host.reloads, 0);
    EXPECT_EQ(frame->GetMdiArea()->subWindowList().size(), 1);

    host.selectResult = 1;
    EXPECT_TRUE(frame->OnCommand(20202));
    EXPECT_EQ(host.reloads, 1);
    // The windows are gone from the area only after their pending events have been handled.
    korvo::test::processEvents();
    EXPECT_TRUE(frame->GetMdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(host.boxes.Shown().isEmpty());
}

TEST_F(MainFrameTest, ExportOfItemsReportsEachOutcome)
{
    struct Case
    {
        const char* folder;
        unsigned message;
        bool namesFile;
    } cases[] = {
        {"absent", 2030, true}, {"noexport", 2031, true}, {"fails", 2032, false}, {"succeeds", 2033, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each folder name picks a directory prepared for one outcome; the command looks for the
        // item browser library in the host's program folder.
        host.programFolder = QStringLiteral(KORVO_TEST_ITEMBROWSER_DIR "/") + QLatin1String(c.folder);
        Answer({QStringLiteral("yes")});
        EXPECT_TRUE(frame->OnCommand(20243));
        // The first box is the command's own question, answered yes; the outcome is the second,
        // hence the index 1 below.
        ASSERT_EQ(host.boxes.Shown().size(), 2);
        const QString shown = host.boxes.Shown().at(1);
        const QString library = host.programFolder + QStringLiteral("/libKORVO_ItemBrowser.so");
        // The first two messages hold a %s for the full path of the library; the other two are
        // shown as they are.
        if (c.namesFile)
            EXPECT_EQ(shown, ConsoleString(c.message).replace(QStringLiteral("%s"), library));
        else
            EXPECT_EQ(shown, ConsoleString(c.message));
    }
}

TEST_F(MainFrameTest, ExternalProgramStartsWithoutArguments)
{
    korvo::test::ScopedTempDir dir;
    const QString mark = QString::fromStdString((dir / "mark").string());
    const QString program = QString::fromStdString((dir / "tool with blank").string());
    // The script writes the number of its arguments to the file named in its environment. The
    // blank in its name matters: a path cut at the blank would not start this program, and
    // arguments passed along would change the 0.
    korvo::test::writeFileText(program.toStdString(), "#!/bin/sh\necho \"$#\" > \"$KORVO_TEST_MARK\"\n");
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
    // Set before the start, because the started program inherits the environment of this process.
    qputenv("KORVO_TEST_MARK", mark.toUtf8());
    host.info.m_strCommandLine = program;
    host.developer = 0;
    // Without developer mode the command is refused even though a program is set.
    EXPECT_FALSE(frame->OnCommand(32787));
    host.developer = 1;
    EXPECT_TRUE(frame->OnCommand(32787));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(mark) && clock.elapsed() < 5000)
        QThread::msleep(20);
    // The shell creates the file before echo fills it, so its existence alone does not mean that
    // the number is there yet.
    QThread::msleep(50);
    EXPECT_EQ(korvo::test::readFileText(mark.toStdString()), "0\n");

    // A relative name is the program folder's program, not the search path's.
    QFile::remove(mark);
    host.programFolder = QString::fromStdString(dir.path().string());
    host.info.m_strCommandLine = QStringLiteral("tool with blank");
    EXPECT_TRUE(frame->OnCommand(32787));
    clock.restart();
    while (!QFile::exists(mark) && clock.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(50);
    EXPECT_EQ(korvo::test::readFileText(mark.toStdString()), "0\n");
    qunsetenv("KORVO_TEST_MARK");
}

TEST_F(MainFrameTest, MainToolBarAndMenusComeFromTheResources)
{
    QStringList buttons;
    // Actions carry their command id as object name, so the list shows ids in toolbar order, with
    // a dash for a separator.
    for (QAction* action : frame->GetMainToolBar()->actions())
        buttons.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(buttons,
              (QStringList{"20202", "-", "20201", "-", "32787", "-", "20220", "20227", "32067", "57664"}));
    EXPECT_FALSE(frame->GetItemToolBar()->isVisible());
    EXPECT_FALSE(frame->GetDeviceToolBar()->isVisible());
    EXPECT_EQ(frame->GetCurrentMenu(), CMainFrame::kFrameMenu);
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{"&File", "&Description", "&Preferences", "&Message View", "&Help"}));
    // Icons by number; commands without an icon have none.
    EXPECT_FALSE(frame->GetIconForItem(20201).isNull());
    EXPECT_TRUE(frame->GetIconForItem(20243).isNull());

    // The menu follows the open windows: the channel menu while there is a channel window, and the
    // frame's own again after the last one closes.
    frame->AddChannelWindow(new FakeChannelWindow(1, 0));
    EXPECT_EQ(frame->GetCurrentMenu(), CMainFrame::kChannelMenu);
    frame->CloseAllDocuments();
    korvo::test::processEvents();
    EXPECT_EQ(frame->GetCurrentMenu(), CMainFrame::kFrameMenu);
}

TEST_F(MainFrameTest, AcceleratorsKeepTheFirstEntryOfAKey)
{
    QStringList keys;
    for (QShortcut* shortcut : frame->findChildren<QShortcut*>())
        keys.append(shortcut->key().toString());
    EXPECT_EQ(keys.size(), 20);
    // removeDuplicates returns how many entries it took out, so 0 means no key occurs twice. Qt
    // reports two active shortcuts with the same key as ambiguous instead of activating one of
    // them.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    for (QShortcut* shortcut : frame->findChildren<QShortcut*>()) {
        // The signal is emitted directly, so the check does not depend on which widget has the
        // keyboard focus.
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+S")))
            emit shortcut->activated();
    }
    ASSERT_EQ(host.saveCalls.size(), 1);
    EXPECT_TRUE(host.saveCalls[0].savingAll);
}

TEST_F(MainFrameTest, CommandsReachTheFocusedViewThenTheChannel)
{
    auto* channel = new FakeChannelWindow(1, 0);
    frame->AddChannelWindow(channel);
    // 20206 reaches the configuration view from anywhere; 20205 only while
    // it has the focus, else it goes on to the channel window.
    EXPECT_TRUE(frame->OnCommand(20206));
    EXPECT_EQ(configuration.commands, QList<unsigned>{20206});
    EXPECT_TRUE(frame->OnCommand(20005));
    EXPECT_EQ(channel->commands, QList<unsigned>{20005});
    // Nobody takes it: the configuration view does not have the focus, and the channel window's
    // range ends at 20026.
    EXPECT_FALSE(frame->OnCommand(20205));
    // The channel window enables this id through OnUpdateCommand; the next id lies outside its
    // range and stays disabled.
    EXPECT_TRUE(Enabled(20010));
    EXPECT_FALSE(Enabled(33073));
}

TEST_F(MainFrameTest, PromptsAndTooltipsSplitAtTheLineFeed)
{
    EXPECT_EQ(frame->GetMessageString(20201), QStringLiteral("Save the active configuration on disk"));
    EXPECT_EQ(frame->GetToolTipText(20201), QStringLiteral("Save"));
    EXPECT_EQ(frame->GetToolTipText(0), QString());
    // Without a prompt the last prompt stays.
    EXPECT_EQ(frame->GetMessageString(20213), frame->GetLastPrompt());

    // Ids 20000 to 20100 come from the bound library; one not loaded gives none.
    TestBindingHost bindingHost;
    CAccessDLL binding(bindingHost, QStringLiteral("KorvoTestProtocol.dll"));
    // The binding exists but is not loaded yet, so the first query has no library to read a text
    // from.
    host.binding = &binding;
    EXPECT_EQ(frame->GetToolTipText(20014), QString());
    ASSERT_EQ(binding.Load(false), 1);
    EXPECT_EQ(frame->GetToolTipText(20014), QStringLiteral("Online full"));
    EXPECT_EQ(frame->GetMessageString(20014), QStringLiteral("full goes online"));
    // The binding is a local and goes at the end of the test, while the frame lives on until
    // TearDown.
    host.binding = nullptr;
}

TEST_F(MainFrameTest, StatusPaneTooltipsAndOutputCommands)
{
    // State 3 with bit 15 set shows as running. Without that bit the same state has another word
    // and a darker green, as the table of the ConsoleStatus test shows.
    UpdateConsoleStatus(2, 3 | 0x8000, 1);
    XStatusBar* bar = frame->GetStatusBar();
    EXPECT_EQ(bar->GetXPaneInfoEx(3).m_strText[1], ConsoleString(7033) + QStringLiteral("   Run"));
    EXPECT_EQ(bar->GetXPaneInfoEx(3).m_crBack[1], QColor(0, 255, 0));
    // The pane without a tip comes last, so an empty result also proves that the text of the pane
    // before it was cleared.
    const std::pair<int, QString> panes[] = {
        {1, QStringLiteral("Read Only")}, {2, QStringLiteral("Online")}, {3, QString()}};
    for (const auto& [pane, tip] : panes) {
        // The bar gets the move directly, at the centre of the pane, so no real pointer is needed.
        QMouseEvent move(QEvent::MouseMove, bar->GetItemRect(pane).center(),
                         bar->mapToGlobal(bar->GetItemRect(pane).center()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        EXPECT_EQ(frame->GetStatusTipText(), tip) << pane;
    }

    theOutputInfo.AddMessage(QStringLiteral("first"), 2);
    CConfigEdit* output = theOutputInfo.GetOutputView();
    // Stops the test before the pointer is used.
    ASSERT_NE(output, nullptr);
    EXPECT_GT(output->GetRowCount(), 0);
    EXPECT_TRUE(frame->OnCommand(32796));
    EXPECT_EQ(output->GetRowCount(), 0);

    // A view's context menu gets the states and icons of its commands.
    QMenu context;
    QAction* save = context.addAction(QStringLiteral("Save"));
    // The object name is how the frame recognises the command behind an action of a menu it did
    // not build.
    save->setObjectName(QStringLiteral("20201"));
    QAction* listing = context.addAction(QStringLiteral("List"));
    listing->setObjectName(QStringLiteral("20220"));
    frame->OnInitMenuPopup(&context);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(save->icon().isNull());
    // The view reports no boards here, and the listing needs at least one.
    EXPECT_FALSE(listing->isEnabled());
}

TEST_F(MainFrameTest, DeferredStartUpRunsOnce)
{
    // Set before the first pass, because the start-up work is done there and not repeated.
    host.powerUser = true;
    frame->UpdateAllCommands();
    EXPECT_FALSE(frame->IsFirstIdle());
    // The first channel is selected by the first pass; the second pass below must leave the count
    // at 1.
    EXPECT_EQ(configuration.selected, 1);
    frame->UpdateAllCommands();
    EXPECT_EQ(configuration.selected, 1);
    // The same words that the ConsoleStatus table lists for mode 1.
    EXPECT_EQ(frame->GetStatusBar()->GetXPaneInfoEx(2).m_strText[1],
              ConsoleString(7049) + QStringLiteral("  ") + ConsoleString(33413));
}

TEST_F(MainFrameTest, IdleAndRunStayOnlyForTheScanner)
{
    korvo::test::ScopedTempDir dir;
    const std::filesystem::path scanner =
        korvo::test::sourceDir() / "resources/tests/data/CipProbeScanner/KORVO_HARDWARECUSTOM2.XML";
    const std::filesystem::path shipped =
        korvo::test::sourceDir() / "resources/KORVO_Console/stored-data/xml/KORVO_HARDWARECUSTOM2.XML";
    // The idle and run commands go only when board 1 exists, its type has a record in the file and
    // that record is not the scanner's. In the second row type 2 meets the shipped file and loses
    // them; type 0 means no board, and type 7 has no record, so both keep them.
    struct Case
    {
        const char* name;
        std::filesystem::path file;
        quint32 boardType;
        bool kept;
    } cases[] = {{"scanner", scanner, 2, true},
                 {"other module", shipped, 2, false},
                 {"no board 1", shipped, 0, true},
                 {"no record", shipped, 7, true}};
    const CResourceModule frameResources(nullptr, QStringLiteral(KORVO_TEST_FRAME_RESOURCES));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since copy_file fails when the target already exists.
        std::filesystem::remove_all(dir.path() / "xml");
        std::filesystem::create_directories(dir.path() / "xml");
        std::filesystem::copy_file(c.file, dir.path() / "xml" / "KORVO_HARDWARECUSTOM2.XML");
        // A new object for each case, so no records of the file before are left in it.
        host.hardware = std::make_unique<CHardwareCustom>(host.messages);
        host.hardware->LoadHardwareCustom(QString::fromStdString((dir.path() / "xml").string()), host.info);
        configuration.boardType = c.boardType;
        frame->AddChannelWindow(new FakeChannelWindow(1, 0));
        {
            // The inner block limits the scope to the loading of the toolbar; the checks after it
            // run without it.
            CResourceScope scope(frameResources);
            frame->LoadChannelToolBar(102);
        }
        EXPECT_TRUE(frame->GetDeviceToolBar()->isVisible());
        int visible = 0;
        for (QAction* action : frame->GetDeviceToolBar()->actions())
            visible += !action->isSeparator() && action->isVisible();
        // Three buttons when the two commands are kept, one when they are hidden. Separators are
        // not counted.
        EXPECT_EQ(visible, c.kept ? 3 : 1);
        bool inMenu = false;
        // Searches nested menus too, so the command is found at whatever depth it sits.
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions())
                inMenu = inMenu || action->objectName() == QLatin1String("20023");
        }
        EXPECT_EQ(inMenu, c.kept);
        // The next case loads its toolbar for a new window, so this one has to be gone first.
        frame->CloseAllDocuments();
        korvo::test::processEvents();
    }
}

TEST(ConsoleStatus, WordsAndColoursOfThePanes)
{
    // An invalid QColor means that the pane has no colour of its own. Targets outside the known
    // states, such as 5 and 0x105, get the same word as target 0. For 3 | 0x18000 bits 15 and 16
    // are both set, and the result equals that of plain 3.
    struct Case
    {
        quint32 mode, target, diagnostic;
        unsigned modeWord;
        QColor modeColour;
        unsigned stateWord;
        QColor stateColour;
        unsigned accessWord;
        QColor accessColour;
    } cases[] = {
        {1, 0, 0, 33413, QColor(), 33450, QColor(), 7012, QColor(0, 192, 0)},
        {2, 1, 1, 33414, QColor(255, 255, 0), 33455, QColor(255, 255, 0), 7013, QColor(255, 255, 0)},
        {3, 2, 0, 33415, QColor(), 33451, QColor(255, 255, 0), 7012, QColor(0, 192, 0)},
        {4, 3 | 0x8000, 0, 33416, QColor(0, 192, 0), 33453, QColor(0, 255, 0), 7012, QColor(0, 192, 0)},
        // Bit 15 with a higher bit is not running; nor is bit 15 clear.
        {1, 3 | 0x18000, 0, 33413, QColor(), 33452, QColor(0, 130, 0), 7012, QColor(0, 192, 0)},
        {1, 3, 0, 33413, QColor(), 33452, QColor(0, 130, 0), 7012, QColor(0, 192, 0)},
        {1, 4, 0, 33413, QColor(), 33454, QColor(255, 0, 50), 7012, QColor(0, 192, 0)},
        {1, 5, 0, 33413, QColor(), 33450, QColor(), 7012, QColor(0, 192, 0)},
        {1, 0x105, 0, 33413, QColor(), 33450, QColor(), 7012, QColor(0, 192, 0)},
    };
    for (const Case& c : cases) {
        // The target value names the failing row in the output; it is the field that varies most
        // between the rows.
        SCOPED_TRACE(c.target);
        const ConsoleStatus status = ComputeConsoleStatus(c.mode, c.target, c.diagnostic);
        EXPECT_EQ(status.mode.text, ConsoleString(7049) + QStringLiteral("  ") + ConsoleString(c.modeWord));
        EXPECT_EQ(status.mode.color, c.modeColour);
        EXPECT_EQ(status.target.text,
                  ConsoleString(7033) + QStringLiteral("   ") + ConsoleString(c.stateWord));
        EXPECT_EQ(status.target.color, c.stateColour);
        EXPECT_EQ(status.configuration.word, ConsoleString(c.accessWord));
        EXPECT_EQ(status.configuration.color, c.accessColour);
    }
    // A mode or access outside the tables shows no word, never another text.
    const ConsoleStatus outside = ComputeConsoleStatus(0, 0, 2);
    EXPECT_TRUE(outside.mode.word.isEmpty());
    // No colour either, as for a mode without one in the table.
    EXPECT_FALSE(outside.mode.color.isValid());
    EXPECT_TRUE(outside.configuration.word.isEmpty());
}

TEST_F(MainFrameTest, TheFrameItsToolbarsAndItsChannelWindowsShowTheirIcons)
{
    // An icon can be present and still show nothing, so this looks for at least one pixel that is
    // not fully transparent in its picture at 16 by 16.
    const auto drawn = [](const QIcon& icon) {
        if (icon.isNull())
            return false;
        // A fixed format with an alpha channel, whatever format the pixmap came in.
        const QImage picture = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) > 0)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(drawn(frame->windowIcon()));
    for (const char* bar : {"167", "186"}) {
        auto* toolbar = frame->findChild<QToolBar*>(QString::fromLatin1(bar));
        // Ends the test if the toolbar is not found under its number, since the loop below uses
        // the pointer.
        ASSERT_NE(toolbar, nullptr) << bar;
        for (QAction* action : toolbar->actions()) {
            if (!action->isSeparator()) {
                EXPECT_TRUE(drawn(action->icon())) << bar << ", command " << action->data().toUInt();
            }
        }
    }
    QMdiSubWindow* child = frame->AddChannelWindow(new FakeChannelWindow(1, 0));
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(drawn(child->windowIcon()));
    // Copies of one icon share a cache key, so different keys show that the window has its own
    // icon and does not merely display the frame's.
    EXPECT_NE(child->windowIcon().cacheKey(), frame->windowIcon().cacheKey());
}

// The focus cycle (F6) through a real channel window: from the channel tree
// into its input item list (its first row selected), then its output item
// list, then the output view; while no module is selected the item lists are
// hidden and the tree hands the focus straight to the output view.
TEST_F(MainFrameTest, FocusCycleEntersTheItemListsOfTheChannel)
{
    // Set before the library is initialised and the document opened, so the tree is filled when
    // the test looks into it.
    qputenv("KORVO_TEST_FILL_TREE", "1");
    TestBindingHost bindingHost;
    CAccessDLL binding(bindingHost, QStringLiteral("KorvoTestProtocol.dll"));
    ASSERT_EQ(binding.Init(false), 1);
    FakeChannelHost channelHost;
    channelHost.binding = &binding;
    auto* child = new CChildFrameChan(channelHost);
    ASSERT_TRUE(child->OpenDocument());
    frame->AddChannelWindow(child);
    // A widget receives the keyboard focus only in the active window, and offscreen nobody clicks
    // the frame to activate it.
    QApplication::setActiveWindow(frame.get());
    CChannelPane* pane = child->Pane();
    CTreeViewChan* tree = pane->GetTreeView();
    QWidget* output = frame->GetOutputBar()->GetView(0);
    ASSERT_NE(output, nullptr);
    // Puts the focus on the given widget, presses F6 there and returns the widget that has the
    // focus afterwards. Events are handled before and after the key, so that both focus changes
    // have taken effect.
    auto cycleFrom = [](QWidget* from) {
        from->setFocus();
        korvo::test::processEvents();
        QTest::keyClick(from, Qt::Key_F6);
        korvo::test::processEvents();
        return QApplication::focusWidget();
    };

    // The second child of the root is a module; selecting it brings up the right column with the
    // two item lists.
    QTreeWidgetItem* module = tree->topLevelItem(0)->child(1);
    tree->setCurrentItem(module);
    ASSERT_TRUE(pane->IsRightColumnShown());
    CListViewTag* input = pane->GetUpperList();
    CListViewTag* outputItems = pane->GetLowerList();
    // Only the input list gets rows. The output item list stays as it is and must still be a stop
    // of the cycle.
    for (const char* name : {"first", "second"})
        input->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(name)}));
    EXPECT_EQ(cycleFrom(tree), input);
    EXPECT_TRUE(input->topLevelItem(0)->isSelected()) << "with none selected, the first row";
    EXPECT_EQ(cycleFrom(input), outputItems);
    EXPECT_EQ(cycleFrom(outputItems), output);

    // The root is not a module, so the right column closes and F6 from the tree skips both lists.
    tree->setCurrentItem(tree->topLevelItem(0));
    ASSERT_FALSE(pane->IsRightColumnShown());
    EXPECT_EQ(cycleFrom(tree), output);
    // The window goes while its host and library are still here.
    delete child;
    qunsetenv("KORVO_TEST_FILL_TREE");
}

} // namespace
