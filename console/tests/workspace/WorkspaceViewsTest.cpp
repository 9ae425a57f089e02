// The device library and network views over the tiny protocol library:
// "Not available." without one, rebuilding rules, commands, the Add
// chooser and the drags onto a channel tree.

#include "CAccessDLL.h"
#include "CChildFrameChan.h"
#include "CMainEquipView.h"
#include "CMainOnLineView.h"
#include "CDocChan.h"
#include "CTreeViewChan.h"
#include "ChannelTestSupport.h"
#include "ConsoleStrings.h"
#include "TestBindingHost.h"
#include "WorkspaceTestSupport.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

namespace {

// Reads the calls logged by the test library from the process environment, each entry closed by a
// semicolon. An unset variable gives an empty string, since a std::string must not be built from
// null. Tests unset the variable just before a step to see that step's calls alone.
std::string WorkspaceViewsJournal()
{
    const char* text = std::getenv("KORVO_TEST_JOURNAL");
    return text ? text : "";
}

// Fixture for both views over one optional protocol library. Call Bind before MakeViews; without
// Bind the host has no library and the views take their fallback path.
class WorkspaceViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("KORVO_TEST_JOURNAL");
        qputenv("KORVO_TEST_FILL_TREE", "1");
    }
    void TearDown() override
    {
        // The views go while the host and the library they work with still exist. The global flag
        // and the environment belong to the whole process and would otherwise carry over into
        // later tests.
        library.reset();
        network.reset();
        g_bDiagnosticMode = 0;
        for (const char* name : {"KORVO_TEST_FILL_TREE", "KORVO_TEST_EMPTY_NETWORK", "KORVO_TEST_JOURNAL"})
            unsetenv(name);
    }
    // May be called again to change libraries. The new object is constructed before the old one is
    // released, and the host's pointer is then renewed. Drop the views first, as their tree was
    // handed to the old library.
    void Bind(const char* file)
    {
        binding = std::make_unique<CAccessDLL>(bindingHost, QString::fromLatin1(file));
        ASSERT_EQ(binding->Init(false), 1);
        host.binding = binding.get();
    }
    void MakeViews()
    {
        library = std::make_unique<CMainEquipView>(host);
        network = std::make_unique<CMainOnLineView>(host);
        // Shown because a hidden view disables its commands, as NetworkCommandRules checks.
        library->show();
        network->show();
        // The channel tree lends the library its tree.
        if (host.binding)
            host.binding->EquipListInit(library->TreeControl());
    }
    // True when the view handles the command and also enables it, so a command the view does not
    // know counts as disabled.
    bool Enabled(WorkspaceView& view, unsigned id)
    {
        CommandState state;
        return view.OnUpdateCommand(id, state) && state.enabled;
    }

    TestBindingHost bindingHost;
    // Declared before the host and the views, so the library outlives them.
    std::unique_ptr<CAccessDLL> binding;
    FakeWorkspaceHost host{kOneBoard};
    std::unique_ptr<CMainEquipView> library;
    std::unique_ptr<CMainOnLineView> network;
};

TEST_F(WorkspaceViews, WithoutALibraryBothTabsSayNotAvailable)
{
    MakeViews();
    library->ShowLibrary();
    network->ShowNetwork(1, 0);
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (QTreeWidget* tree :
         {static_cast<QTreeWidget*>(library.get()), static_cast<QTreeWidget*>(network.get())}) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Not available."));
    }
    // The library's item carries a console node of type 0; the network's none.
    EXPECT_NE(library->NotAvailableNode(), nullptr);
    EXPECT_EQ(TreeCtrlControl::DataOf(network->topLevelItem(0)), 0u);
    EXPECT_FALSE(Enabled(*library, 20213));
    EXPECT_FALSE(Enabled(*network, 20209));
}

// The protocol decides whether the tree is rebuilt, not the channel. An empty journal after
// ShowLibrary shows that the library was not called again.
TEST_F(WorkspaceViews, TheLibraryTreeIsKeptForTheSameProtocol)
{
    Bind("KorvoTestProtocol.dll");
    MakeViews();
    library->ShowLibrary();
    ASSERT_EQ(library->topLevelItemCount(), 1);
    EXPECT_EQ(library->topLevelItem(0)->text(0), QStringLiteral("Library"));
    EXPECT_TRUE(library->topLevelItem(0)->isExpanded());
    unsetenv("KORVO_TEST_JOURNAL");
    host.currentChannel = 1; // another channel, same protocol
    library->ShowLibrary();
    EXPECT_EQ(WorkspaceViewsJournal(), "");
    host.currentProtocol = 7; // another protocol: rebuilt
    library->ShowLibrary();
    EXPECT_NE(WorkspaceViewsJournal().find("full:EquipListRefresh;"), std::string::npos);
    // Reset discards the tree and the remembered protocol, although a library is still bound.
    library->Reset();
    EXPECT_EQ(library->topLevelItem(0)->text(0), QStringLiteral("Not available."));
    EXPECT_EQ(library->GetProtocol(), 0);
}

TEST_F(WorkspaceViews, TheNetworkTreeIsRebuiltOnlyForAnotherChannel)
{
    Bind("KorvoTestProtocol.dll");
    MakeViews();
    network->ShowNetwork(1, 0);
    // Equal first and last positions mean there was no second refresh. The whole text is not
    // compared because the journal may also hold entries from Bind and MakeViews.
    EXPECT_EQ(WorkspaceViewsJournal().find("NetConfigRefresh"),
              WorkspaceViewsJournal().rfind("NetConfigRefresh"));
    ASSERT_EQ(network->topLevelItemCount(), 1);
    EXPECT_EQ(network->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(network->currentItem(), network->topLevelItem(0));
    unsetenv("KORVO_TEST_JOURNAL");
    network->ShowNetwork(1, 0);
    EXPECT_EQ(WorkspaceViewsJournal(), "");
    // A change in the second argument alone is enough for a rebuild, and this time the journal
    // must hold exactly one refresh.
    network->ShowNetwork(1, 1);
    EXPECT_EQ(WorkspaceViewsJournal(), "full:NetConfigRefresh;");
}

TEST_F(WorkspaceViews, NetworkCommandRules)
{
    Bind("KorvoTestProtocol.dll");
    MakeViews();
    network->ShowNetwork(1, 0);
    EXPECT_TRUE(Enabled(*network, 32788));
    // Both the global flag and the host's state are set for the disabled case. The flag then stays
    // at 1 for the remaining checks, until TearDown clears it.
    g_bDiagnosticMode = 1;
    host.diagnostic = true;
    EXPECT_FALSE(Enabled(*network, 32788));
    host.diagnostic = false;
    EXPECT_TRUE(Enabled(*network, 20212));
    // Set before ShowNetwork, and with a different second argument, because the same pair would
    // keep the old tree with its device.
    qputenv("KORVO_TEST_EMPTY_NETWORK", "1");
    network->ShowNetwork(1, 1);
    EXPECT_FALSE(Enabled(*network, 20212)); // no device under the root
    EXPECT_TRUE(Enabled(*network, 20209));
    network->hide();
    EXPECT_FALSE(Enabled(*network, 20209));
}

// The scripted answers are used in order: the first command meets "cancel" and the second "yes".
// After "yes" the host receives command 20201 and the network is read.
TEST_F(WorkspaceViews, ReadingWithUnsavedSettingsAsksAndCancelReadsNothing)
{
    Bind("KorvoTestProtocol.dll");
    MakeViews();
    host.settingsStore.SetModified(1);
    host.boxes = ScriptedMessageBoxes({QStringLiteral("cancel"), QStringLiteral("yes")}, QString());
    unsetenv("KORVO_TEST_JOURNAL");
    network->OnCommand(20209);
    EXPECT_EQ(host.boxes.Shown(), QStringList{ConsoleString(32088)});
    EXPECT_EQ(WorkspaceViewsJournal(), "");
    network->OnCommand(20209);
    EXPECT_EQ(host.commands, QList<unsigned>{20201});
    EXPECT_EQ(WorkspaceViewsJournal(), "full:NetConfigGetNetwork;");
}

// With its own wizard the library does the adding and just the completion line is written. Without
// one the host's chooser supplies the files, which go to the library one at a time.
TEST_F(WorkspaceViews, AddUsesTheLibrarysWizardOrTheChooserInTheStoredDataFolderOnce)
{
    Bind("KorvoTestProtocol.dll");
    MakeViews();
    library->ShowLibrary();
    library->OnAdd();
    EXPECT_NE(WorkspaceViewsJournal().find("full:EquipListCustomAdd;"), std::string::npos);
    EXPECT_TRUE(host.chooser.isEmpty());
    EXPECT_EQ(host.output,
              (QList<FakeWorkspaceHost::Output>{{QStringLiteral("Adding file(s) complete\n"), 2}}));
    host.output.clear();

    // A library without its own wizard: the chooser, with its filter.
    library.reset();
    network.reset();
    Bind("KorvoTestNoOptional.dll");
    MakeViews();
    host.currentProtocol = 156;
    library->ShowLibrary();
    // The first path has a doubled backslash after the drive, which must reach the library as a
    // single one. The path without a drive passes unchanged.
    host.chosen = QStringList{QStringLiteral("C:\\\\eds\\a.eds"), QStringLiteral("/eds/b.eds")};
    unsetenv("KORVO_TEST_JOURNAL");
    library->OnAdd();
    // The second Add shows that the stored data folder is offered once: the chooser entry, made of
    // title, filter and folder, then ends with an empty folder.
    library->OnAdd();
    ASSERT_EQ(host.chooser.size(), 2);
    const QString filter = QStringLiteral("(%1)").arg(QString(99, u'f'));
    EXPECT_EQ(host.chooser.at(0),
              QStringLiteral("Select configuration files|") + filter + u'|' + host.storedData);
    EXPECT_EQ(host.chooser.at(1), QStringLiteral("Select configuration files|") + filter + u'|');
    // The files must arrive in the chosen order, followed directly by a null that closes the list.
    EXPECT_NE(WorkspaceViewsJournal().find(
                  "nooptional:EquipListAddEquipment=C:\\eds\\a.eds;nooptional:EquipListAddEquipment=/eds/"
                  "b.eds;nooptional:EquipListAddEquipment=null;"),
              std::string::npos);
    EXPECT_EQ(host.output.first().text, QStringLiteral("Adding file(s) ...\n"));
    EXPECT_EQ(host.output.at(1).text, QStringLiteral("Adding file(s) complete\n"));
}

// The source form alternates descriptions and patterns separated by bars. A description that
// already shows its pattern does not get it twice, a bare pattern gets parentheses, semicolons
// become spaces, and *.* becomes *, which in Qt also matches names without a dot.
TEST(WorkspaceViewFilters, LibraryFiltersInQtForm)
{
    EXPECT_EQ(QtFileFilter(QStringLiteral("EDS Files (*.eds)|*.eds|All Files (*.*)|*.*||")),
              QStringLiteral("EDS Files (*.eds);;All Files (*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("*.*")), QStringLiteral("(*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Archives|*.gz;*.zip|")), QStringLiteral("Archives (*.gz *.zip)"));
    EXPECT_EQ(OneBackslashAfterDrive(QStringLiteral("C:\\\\x")), QStringLiteral("C:\\x"));
    // With nothing after the doubled backslash the text stays as it is, and so does a path without
    // a drive letter.
    EXPECT_EQ(OneBackslashAfterDrive(QStringLiteral("C:\\\\")), QStringLiteral("C:\\\\"));
    EXPECT_EQ(OneBackslashAfterDrive(QStringLiteral("/a\\\\b")), QStringLiteral("/a\\\\b"));
}

// Drags by mouse capture, from a view onto a channel tree or elsewhere.
class WorkspaceDrags : public WorkspaceViews
{
protected:
    void SetUp() override
    {
        WorkspaceViews::SetUp();
        Bind("KorvoTestProtocol.dll");
        MakeViews();
        library->ShowLibrary();
        network->ShowNetwork(1, 0);
        for (QTreeWidget* tree :
             {static_cast<QTreeWidget*>(library.get()), static_cast<QTreeWidget*>(network.get())}) {
            // Items under a collapsed parent have no visible rectangle, and Drag needs one to find
            // where to press.
            tree->expandAll();
            tree->resize(200, 200);
            tree->move(0, 0);
        }
        channel = std::make_unique<CTreeViewChan>(channelHost, channelDocument);
        // The views cover x from 0 to 200, the channel tree starts at 400 and the other widget at
        // 700. They do not overlap, so a release point belongs to one target.
        channel->resize(200, 200);
        channel->move(400, 0);
        channel->show();
        other.resize(100, 100);
        other.move(700, 0);
        other.show();
        korvo::test::processEvents();
    }
    void TearDown() override
    {
        // The channel tree goes before the base class drops the views; its host and document are
        // members declared earlier and outlive it.
        channel.reset();
        WorkspaceViews::TearDown();
    }
    FakeChannelHost channelHost;
    CDocChan channelDocument{channelHost};
    // Presses on the item, moves far enough to start, then releases over
    // the target's centre.
    void Drag(QTreeWidget* view, QTreeWidgetItem* item, QWidget* target)
    {
        QWidget* port = view->viewport();
        const QPoint start = view->visualItemRect(item).center();
        const QPoint global = port->mapToGlobal(start);
        auto send = [port](QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                           Qt::MouseButtons buttons) {
            QMouseEvent event(type, local, port->mapToGlobal(local), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        // The target's centre expressed in the source viewport's coordinates, which may lie far
        // outside that viewport.
        const QPoint over = port->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        (void)global;
        send(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    }

    std::unique_ptr<CTreeViewChan> channel;
    QWidget other;
};

TEST_F(WorkspaceDrags, DropsOntoTheChannelTreeReachTheLibrary)
{
    QTreeWidgetItem* device = library->topLevelItem(0)->child(0);
    ASSERT_NE(device, nullptr);
    unsetenv("KORVO_TEST_JOURNAL");
    // A release over a widget that is not a channel tree ends the drag without calling the
    // library.
    Drag(library.get(), device, &other);
    EXPECT_FALSE(library->IsDragging());
    EXPECT_EQ(WorkspaceViewsJournal(), "");
    Drag(library.get(), device, channel.get());
    EXPECT_EQ(WorkspaceViewsJournal(), "full:UserConfigDropFromEquipList;");

    unsetenv("KORVO_TEST_JOURNAL");
    host.output.clear();
    QTreeWidgetItem* root = network->topLevelItem(0);
    // What is dragged decides the call: a device below the root is dropped as a single item, while
    // the root imports the whole network.
    Drag(network.get(), root->child(0), channel.get());
    Drag(network.get(), root, channel.get());
    EXPECT_EQ(WorkspaceViewsJournal(), "full:UserConfigDropFromOnLineList;full:NetConfigImport;");
    ASSERT_EQ(host.output.size(), 4);
    EXPECT_EQ(host.output.at(0).text, QStringLiteral("Importing network configuration ...\n"));
    // The two spaces are part of the expected text.
    EXPECT_EQ(host.output.at(1).text, QStringLiteral("Importing  network configuration complete\n"));
}

// The root item still exists without devices, but pressing and moving on it must not start a drag,
// so the release over the channel tree reaches no library function.
TEST_F(WorkspaceDrags, AnEmptyNetworkRootCannotBeDragged)
{
    qputenv("KORVO_TEST_EMPTY_NETWORK", "1");
    network->ShowNetwork(1, 1);
    unsetenv("KORVO_TEST_JOURNAL");
    Drag(network.get(), network->topLevelItem(0), channel.get());
    EXPECT_FALSE(network->IsDragging());
    EXPECT_EQ(WorkspaceViewsJournal(), "");
}

} // namespace
