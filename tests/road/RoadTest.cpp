// The road a user walks through the console, step by step, on the files the
// build ships: each test case is one step, in the order a user takes them,
// on one console started once for all of them. A step asserts what the user
// sees (tree items, output lines, boxes, files on disk) and that the output
// window holds no Error or FATAL line the step did not expect. A step run
// alone (--gtest_filter=Road.<step>) first reaches what it needs as a user
// would.
//
// Steps still to come, in the order of the road; the issue that builds one
// adds its step here, in its place, and takes it off this list:
//  - inserting a device from the library into the channel before the save
//    step (the last step inserts and duplicates one; until the save step
//    takes them, it has the protocol library put its devices in, through
//    RoadChannelFixture);
//  - the device's other pages: chassis and modules, local slaves and tags;
//  - the listings of the channel;
//  - the online pages of a module in a chassis;
//  - declaring items (its step, ItemsDeclaredOnAModule..., is written and is
//    skipped until a device of the channel is declared to the items).

#include "ConfigManagerScript.h"
#include "RoadEdsWizard.h"
#include "RoadChannel.h"
#include "RoadConsole.h"
#include "RoadFileChecks.h"
#include "RoadItemExport.h"
#include "RoadItems.h"
#include "RoadModuleTransfer.h"

#include "CAppCtrlEditDump.h"
#include "CAppMaskAddrCtl.h"
#include "CAppSheetDialog.h"
#include "CChildFrameChan.h"
#include "CConfigApp.h"
#include "CMainConfigView.h"
#include "CMainFrame.h"
#include "CMainOnLineView.h"
#include "CPageBoard.h"
#include "CPropChanAddCard.h"
#include "ConsoleStrings.h"
#include "EipTestDevice.h"
#include "OwnNetwork.h"
#include "XStatusBar.h"

#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "QtTextPrinters.h"
#include "TestSupport.h"
#include "XmlLint.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvo::road {
namespace {

// Commands as the menus carry them.
constexpr unsigned kSave = 20201;
constexpr unsigned kConfigurationManager = 20202;
constexpr unsigned kBoardProperties = 20208;
constexpr unsigned kChannelProperties = 20005;
constexpr unsigned kLibraryProperties = 20218;
constexpr unsigned kChooseAdapter = 32788;
constexpr unsigned kReadNetwork = 20209;
constexpr unsigned kGoOnline = 20014;
constexpr unsigned kGoOffline = 20015;
constexpr unsigned kDiagnostic = 20009;
constexpr unsigned kOnlineAction = 20228;
constexpr unsigned kHelp = 57670;
constexpr unsigned kExit = 57665;
// The library's Insert into the configuration, and Duplicate on a device.
constexpr unsigned kInsertIntoConfiguration = 20215;
constexpr unsigned kDuplicate = 20010;
// Texts of the console's string table.
constexpr unsigned kModeOffline = 33413;
constexpr unsigned kModeOnline = 33414;
constexpr unsigned kModeDiag = 33416;
constexpr unsigned kSaveModifications = 32083;

const QString kModule = QStringLiteral("TZ46KMD27");
const QString kChannel = QStringLiteral("EtherNet/IP");
const QString kChannelFile = QStringLiteral("EipIOBinV2.10");
// What the configuration tree and the library tree show of the shipped
// descriptions, before anything is added.
const QStringList kChannelTree = {QStringLiteral("Ethernet: Auto-negotiation"),
                                  QStringLiteral("TCP/IP: Static -   0.  0.  0.  0")};
const QStringList kGenericDevices = {QStringLiteral("Generic"), QStringLiteral("Generic Advance"),
                                     QStringLiteral("Generic Advance Large")};

std::string Text(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// The console the steps share, started by the first step that needs it.
RoadConsole* g_console = nullptr;

RoadConsole& Console()
{
    return *g_console;
}

bool IsAddSheet(QDialog& dialog)
{
    return dynamic_cast<CPropChanAddCard*>(&dialog) != nullptr;
}

// The module's sheet: OK as it stands (first start adds the module with
// the type it offers).
void ClickOk(QDialog& dialog)
{
    ASSERT_TRUE(IsAddSheet(dialog));
    QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr);
    Console().Shot(QStringLiteral("first-start-add"));
    QTest::mouseClick(ok, Qt::LeftButton);
}

QString ModuleLine(const QString& address = QStringLiteral("000.000.000.000"))
{
    return kModule + QStringLiteral(": ") + address;
}

// The module's item of the configuration view, whatever its address.
QTreeWidgetItem* ModuleItem()
{
    CMainConfigView* view = Console().ConfigurationView();
    const QList<QTreeWidgetItem*> found =
        view ? view->findItems(kModule + u':', Qt::MatchContains | Qt::MatchRecursive)
             : QList<QTreeWidgetItem*>();
    return found.isEmpty() ? nullptr : found.constFirst();
}

QString ChannelFile()
{
    return QDir(Console().ConfigFolder()).filePath(kChannelFile);
}

// A value of the configuration's settings file (UTF-16 with its byte order
// mark, as the console writes it); empty when absent.
QString StoredSetting(const QString& section, const QString& key)
{
    QStringDecoder decode(QStringDecoder::Utf16);
    const QString text =
        decode(FileBytes(QDir(Console().ConfigFolder()).filePath(QStringLiteral("configuration.ini"))));
    QString current;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']'))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.section(u'=', 0, 0).trimmed() == key)
            return line.section(u'=', 1).trimmed();
    }
    return QString();
}

QString StoredAddress()
{
    return StoredSetting(QStringLiteral("Configuration"), QStringLiteral("IP_address"));
}

// The Save command, as the File menu gives it; true when the output
// window says the configuration was saved.
bool Save()
{
    RoadConsole& road = Console();
    const qsizetype before = road.OutputTexts().size();
    if (!road.RunCommand(kSave))
        return false;
    const QStringList said = road.OutputTexts().mid(before);
    return !OutputLineWith(said, QStringLiteral("Configuration saved")).isEmpty();
}

// The console's log in the configuration folder, which grows as it runs.
const QString kConsoleLog = QStringLiteral("KORVO.log");

// A file of the open configuration's folder.
QString ConfigFile(const QString& name)
{
    return QDir(Console().ConfigFolder()).filePath(name);
}

class Road : public ::testing::Test
{
public:
    static void SetUpTestSuite() { g_console = new RoadConsole; }
    static void TearDownTestSuite()
    {
        delete g_console;
        g_console = nullptr;
    }

protected:
    void TearDown() override
    {
        const ::testing::TestInfo* step = ::testing::UnitTest::GetInstance()->current_test_info();
        Console().Shot(QString::fromLatin1(step->name()));
        EXPECT_TRUE(Console().UnexpectedErrors().isEmpty()) << Text(Console().UnexpectedErrors());
        EXPECT_TRUE(Console().UnusedBoxAnswers().isEmpty())
            << "answers for boxes that did not come: " << Text(Console().UnusedBoxAnswers());
        const QStringList stray = Console().TakeStrayModals();
        EXPECT_TRUE(stray.isEmpty()) << "windows no step answered: " << Text(stray);
    }

    // The console started with its module in the configuration; the first
    // start in the fresh user folder adds it.
    static void ReachModuleAdded()
    {
        RoadConsole& road = Console();
        if (road.IsRunning() && ModuleItem())
            return;
        if (!road.IsRunning()) {
            const bool first = !QFileInfo::exists(road.User().registryFile());
            if (first)
                road.AnswerDialog(ClickOk);
            ASSERT_TRUE(road.Start());
            if (first) {
                ASSERT_TRUE(RoadConsole::WaitUntil([&road] { return road.DialogsRun() > 0; }));
            }
        }
        ASSERT_NE(ModuleItem(), nullptr) << Text(TreeLines(road.ConfigurationView()));
    }

    // The module saved in the configuration too, for the steps that start
    // the console again.
    static void ReachStoredModule()
    {
        ReachModuleAdded();
        if (!QFileInfo::exists(
                QDir(Console().ConfigFolder()).filePath(QStringLiteral("configuration.ini")))) {
            ASSERT_TRUE(Save()) << Text(Console().OutputTexts());
        }
    }

    // The channel open with the module at the loopback address the online
    // steps give it (127.0.0.2 of their own network), saved.
    static void ReachModuleSavedAtItsLoopbackAddress();

    // The module's channel window open on its configuration tree.
    static void ReachChannelOpen()
    {
        ReachModuleAdded();
        RoadConsole& road = Console();
        if (!road.ChannelTree() || road.ChannelTree()->topLevelItemCount() == 0) {
            QTreeWidgetItem* channel = FindTreeItem(road.ConfigurationView(), kChannel);
            ASSERT_NE(channel, nullptr);
            DoubleClickItem(road.ConfigurationView(), channel);
        }
        ASSERT_TRUE(RoadConsole::WaitUntil([&road] {
            return road.ChannelTree() && road.ChannelTree()->topLevelItemCount() > 0;
        })) << Text(road.OutputTexts());
    }
};

TEST_F(Road, FirstStartAddsTheModule)
{
    RoadConsole& road = Console();
    ASSERT_FALSE(QFileInfo::exists(road.User().registryFile())) << "the user folder is not fresh";
    road.AnswerDialog(ClickOk);
    ASSERT_TRUE(road.Start());
    ASSERT_TRUE(RoadConsole::WaitUntil([&road] { return road.DialogsRun() == 1; }));

    // The installation's values name the program folder the console ran
    // from, and the stored data is seeded from the shipped files.
    const QString registry = QString::fromUtf8(FileBytes(road.User().registryFile()));
    EXPECT_TRUE(registry.contains(QStringLiteral("\"Path\"=\"%1\"").arg(QStringLiteral(KORVO_BIN_DIR))))
        << registry.toStdString();
    EXPECT_TRUE(QFileInfo::exists(road.LibraryFolder() + QStringLiteral("/QXGeneric.eds")))
        << road.LibraryFolder().toStdString();
    EXPECT_TRUE(QFileInfo(road.ConfigFolder()).isDir()) << road.ConfigFolder().toStdString();

    EXPECT_EQ(
        TreeLines(road.ConfigurationView()),
        (QStringList{QStringLiteral("Configuration (config01)"), QStringLiteral("  Boards Configuration"),
                     QStringLiteral("    ") + ModuleLine(), QStringLiteral("      ") + kChannel}))
        << Text(TreeLines(road.ConfigurationView()));
    EXPECT_FALSE(OutputLineWith(road.OutputTexts(), QStringLiteral("Element added")).isEmpty())
        << Text(road.OutputTexts());
}

TEST_F(Road, TheChannelWindowShowsTheConfigurationAndTheLibrary)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    EXPECT_EQ(TreeLines(road.ChannelTree()), kChannelTree) << Text(TreeLines(road.ChannelTree()));
    QTreeWidgetItem* devices = FindTreeItem(road.LibraryTree(), QStringLiteral("EtherNet/IP devices"));
    ASSERT_NE(devices, nullptr) << Text(TreeLines(road.LibraryTree()));
    QStringList listed;
    for (int i = 0; i < devices->childCount(); ++i)
        listed.append(devices->child(i)->text(0));
    EXPECT_EQ(listed, kGenericDevices) << Text(TreeLines(road.LibraryTree()));
    EXPECT_EQ(road.LibraryTree()->topLevelItem(0)->text(0), QStringLiteral("Device library"));
    EXPECT_FALSE(OutputLineWith(road.OutputTexts(), QStringLiteral("Configuration loaded")).isEmpty())
        << Text(road.OutputTexts());
}

// Library > Add: EDS files of ../shared/eds/ installed through the wizard
// (see RoadEdsWizard.cpp) join the library tree and edslist.xml, and are
// there again when the console starts anew.
TEST_F(Road, EdsFilesInstalledThroughTheWizardJoinTheLibrary)
{
    KORVO_REQUIRE_SHARED_EDS();
    ReachStoredModule();
    ReachChannelOpen();
    WalkTheEdsWizard(Console(), [] { ReachChannelOpen(); });
}

// The module's address typed into its sheet as a user types it: a click
// into the first part, then every key.
void TypeModuleAddress(const QString& keys, QStringList* shown = nullptr)
{
    Console().AnswerDialog([keys, shown](QDialog& dialog) {
        auto* page = dialog.findChild<CPageBoard*>();
        ASSERT_NE(page, nullptr);
        CAppMaskAddrCtl* address = page->GetAddressControl();
        ASSERT_NE(address, nullptr);
        // One click into the first part, as a user enters it.
        Focus(&dialog);
        QTest::mouseClick(address->GetEditControl(1), Qt::LeftButton);
        TypeKeys(keys);
        if (shown) {
            for (unsigned n = 1; n <= address->GetNbParts(); ++n)
                shown->append(address->GetEditControl(n)->text().trimmed());
        }
        Console().Shot(QStringLiteral("address-typed"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    RoadConsole& road = Console();
    QTreeWidgetItem* module = ModuleItem();
    ASSERT_NE(module, nullptr) << Text(TreeLines(road.ConfigurationView()));
    ClickItem(road.ConfigurationView(), module);
    Focus(road.ConfigurationView());
    const int before = road.DialogsRun();
    ASSERT_TRUE(road.RunCommand(kBoardProperties));
    EXPECT_EQ(road.DialogsRun(), before + 1);
}

void Road::ReachModuleSavedAtItsLoopbackAddress()
{
    ReachChannelOpen();
    TypeModuleAddress(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(Save()) << Text(Console().OutputTexts());
}

TEST_F(Road, AnAddressTypedKeyByKeyIsStoredAsTyped)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    QStringList parts;
    TypeModuleAddress(QStringLiteral("192.168.1.20"), &parts);
    EXPECT_EQ(parts, (QStringList{"192", "168", "1", "20"}));
    EXPECT_NE(FindTreeItem(road.ConfigurationView(), ModuleLine(QStringLiteral("192.168.001.020"))), nullptr)
        << Text(TreeLines(road.ConfigurationView()));
    // The channel's TCP/IP node takes the module's address.
    EXPECT_EQ(TreeLines(road.ChannelTree()).value(1), QStringLiteral("TCP/IP: Static - 192.168.  1. 20"))
        << Text(TreeLines(road.ChannelTree()));
    // Saved, the configuration holds it, and the channel's files are written.
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    EXPECT_EQ(StoredAddress(), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(QFileInfo::exists(ChannelFile())) << ChannelFile().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(road.ConfigFolder()).filePath(QStringLiteral("config.xml"))));
}

// ---- Saving the channel writes the module's configuration ----

const QString kConfigXml = QStringLiteral("config.xml");
const QString kModuleFile = QStringLiteral("EipConfData.BIN");

TEST_F(Road, SavingTheChannelWritesItsFileConfigXmlAndTheModulesBinary)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    const QStringList written = {kChannelFile, kConfigXml, kModuleFile};
    // What an earlier save wrote goes first: the files found are this save's.
    for (const QString& name : written)
        QFile::remove(ConfigFile(name));
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    for (const QString& name : written)
        EXPECT_TRUE(QFileInfo(ConfigFile(name)).isFile()) << name.toStdString();

    if (korvo::test::haveProgram("iconv") && korvo::test::haveProgram("xmllint")) {
        EXPECT_EQ(WhatXmlLintSays(ConfigFile(kConfigXml)), QString());
    } else {
        ADD_FAILURE() << "iconv and xmllint are needed to read config.xml (packages libc-bin, libxml2-utils)";
    }

    // The module's file as its reader reads it: the header's version, the
    // size it gives is the file's, its CRC-32 is that of bytes 32 to the
    // end, and the records end with the file. No device can be inserted
    // through the console yet: the channel holds none.
    const ProgramRun read =
        RunReader("platform/tests/confwriter/read_confdata.py", {ConfigFile(kModuleFile)});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    const QJsonObject header = QJsonDocument::fromJson(read.out).object();
    EXPECT_EQ(header[QStringLiteral("version")].toInt(), 0x300) << read.out.toStdString();
    EXPECT_TRUE(header[QStringLiteral("size_ok")].toBool()) << read.out.toStdString();
    EXPECT_TRUE(header[QStringLiteral("crc_ok")].toBool()) << read.out.toStdString();
    EXPECT_EQ(header[QStringLiteral("end")].toInt(), QFileInfo(ConfigFile(kModuleFile)).size());
    EXPECT_EQ(header[QStringLiteral("devices")].toInt(), 0);
    EXPECT_EQ(header[QStringLiteral("connections")].toInt(), 0);
}

// The tabs of a sheet: the framework's, or the protocol library's own (a
// dialog with one tab widget).
QTabWidget* SheetTabs(QWidget& window)
{
    if (auto* sheet = dynamic_cast<CAppSheetDialog*>(&window))
        return sheet->GetTabs();
    return qobject_cast<QDialog*>(&window) ? window.findChild<QTabWidget*>() : nullptr;
}

// A sheet that the step looks at and then cancels.
void CancelNextSheet(QStringList& seen)
{
    Console().AnswerModal([](QWidget& window) { return SheetTabs(window) != nullptr; },
                          [&seen](QWidget& window) {
                              QTabWidget* pages = SheetTabs(window);
                              QStringList tabs;
                              for (int i = 0; i < pages->count(); ++i)
                                  tabs.append(pages->tabText(i));
                              seen.append(window.windowTitle() + QStringLiteral(": ") + tabs.join(u','));
                              Console().Shot(QStringLiteral("sheet"));
                          });
}

TEST_F(Road, CommandsWhoseWindowIsMissingSayWhy)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    QTreeWidget* channel = road.ChannelTree();
    QStringList sheets;

    // The channel node opens its own sheet: a page of values per group,
    // the Ethernet/IP one only in the expert mode.
    ClickItem(channel, channel->topLevelItem(0));
    Focus(channel);
    CancelNextSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(sheets, QStringList{QStringLiteral("Channel: General,User data")});

    // The TCP/IP node opens its sheet of the module's TCP/IP and QoS pages.
    const qsizetype boxes = road.Boxes().size();
    ClickItem(channel, channel->topLevelItem(1));
    Focus(channel);
    CancelNextSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_EQ(road.Boxes().size(), boxes) << road.Boxes().join(u'\n').toStdString();
    // Its two pages, TCP/IP and QoS, under the node's own name.
    EXPECT_EQ(sheets.value(1), channel->topLevelItem(1)->text(0) + QStringLiteral(": Value,Value"));

    // A library device opens its sheet too.
    QTreeWidgetItem* generic = FindTreeItem(road.LibraryTree(), kGenericDevices.at(0));
    ASSERT_NE(generic, nullptr);
    ClickItem(road.LibraryTree(), generic);
    Focus(road.LibraryTree());
    CancelNextSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kLibraryProperties));
    EXPECT_EQ(sheets.value(2), kGenericDevices.at(0) + QStringLiteral(": Value"));

    // The help document is not there yet.
    ASSERT_TRUE(road.RunCommand(kHelp));
    EXPECT_EQ(road.Boxes().constLast(),
              QDir::toNativeSeparators(QStringLiteral(KORVO_BIN_DIR "/help/EtherNetIP.pdf")) +
                  QStringLiteral(" cannot be opened: the file does not exist."));
}

void ClickButton(QWidget& dialog, const QString& name)
{
    auto* button = dialog.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// The adapter dialog and its list, by their object names.
const QString kAdapterDialog = QStringLiteral("321");
const QString kAdapterList = QStringLiteral("11214");

// The rows of the adapter list, and those checked.
struct AdapterRows
{
    QStringList addresses;
    QStringList checked;
};

AdapterRows ReadAdapterRows(const QWidget& dialog)
{
    AdapterRows rows;
    const auto* list = dialog.findChild<QTreeWidget*>(kAdapterList);
    if (!list) {
        ADD_FAILURE() << "the adapter dialog has no list";
        return rows;
    }
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        rows.addresses.append(item->text(0));
        if (item->checkState(0) == Qt::Checked)
            rows.checked.append(item->text(0));
    }
    return rows;
}

// A click on the address of a row (its check box is in that column).
void ClickAddress(QTreeWidget& list, QTreeWidgetItem& item)
{
    list.scrollToItem(&item);
    const QHeaderView* header = list.header();
    const QPoint where(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                       list.visualItemRect(&item).center().y());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, where);
    RoadConsole::Settle();
}

// The address the adapter choice keeps in the device library's option.ini.
QString StoredAdapter()
{
    const QString text = QString::fromLatin1(
        FileBytes(QDir(Console().LibraryFolder()).filePath(QStringLiteral("option.ini"))));
    for (const QString& line : text.split(u'\n')) {
        if (line.section(u'=', 0, 0).trimmed() == QStringLiteral("IP_ADDRESS"))
            return line.section(u'=', 1).trimmed();
    }
    return QString();
}

TEST_F(Road, ChooseNetworkAdapterOpensTheAdapterDialogAndKeepsTheChoice)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    ASSERT_TRUE(road.ShowWorkspaceTab(1));

    // The loopback adapter is checked in the list (a click on its row and
    // Space), and OK keeps it.
    AdapterRows first;
    road.AnswerLibraryDialog(kAdapterDialog, [&first](QWidget& dialog) {
        first = ReadAdapterRows(dialog);
        auto* list = dialog.findChild<QTreeWidget*>(kAdapterList);
        ASSERT_NE(list, nullptr);
        const QList<QTreeWidgetItem*> loopback =
            list->findItems(QStringLiteral("127.0.0.1"), Qt::MatchExactly);
        ASSERT_FALSE(loopback.isEmpty()) << Text(first.addresses);
        Focus(list);
        ClickAddress(*list, *loopback.constFirst());
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(ReadAdapterRows(dialog).checked, QStringList{QStringLiteral("127.0.0.1")});
        Console().Shot(QStringLiteral("adapter-dialog"));
        ClickButton(dialog, QStringLiteral("1"));
    });
    ASSERT_TRUE(road.RunCommand(kChooseAdapter));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    ASSERT_FALSE(first.addresses.isEmpty());
    EXPECT_EQ(first.addresses.constFirst(), QStringLiteral("Automatic"));
    EXPECT_EQ(first.checked, QStringList{QStringLiteral("Automatic")}) << "nothing chosen before";
    EXPECT_EQ(StoredAdapter(), QStringLiteral("127.0.0.1"));

    // Back in the network view (a click into it: no window is active again
    // by itself once the dialog closes offscreen), opened again, the dialog
    // shows the choice; Cancel leaves it.
    ASSERT_TRUE(road.ShowWorkspaceTab(1));
    AdapterRows second;
    road.AnswerLibraryDialog(kAdapterDialog, [&second](QWidget& dialog) {
        second = ReadAdapterRows(dialog);
        ClickButton(dialog, QStringLiteral("2"));
    });
    ASSERT_TRUE(road.RunCommand(kChooseAdapter));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(second.checked, QStringList{QStringLiteral("127.0.0.1")}) << "the choice is kept";
    EXPECT_EQ(StoredAdapter(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(road.ShowWorkspaceTab(0));
}

// The configuration manager's dialogs, by their object names.
const QString kManagerDialog = QStringLiteral("2000");
const QString kManagerList = QStringLiteral("2002");
const QString kManagerNew = QStringLiteral("2003");
const QString kNewConfigurationDialog = QStringLiteral("2005");
const QString kNewConfigurationName = QStringLiteral("2048");

TEST_F(Road, TheConfigurationManagerCreatesAndSelectsAConfiguration)
{
    ReachStoredModule();
    RoadConsole& road = Console();
    const QString configurations = QFileInfo(road.ConfigFolder()).absolutePath();
    const QString first = QFileInfo(road.ConfigFolder()).fileName();
    // The configuration is saved: the manager opens without asking.
    road.AnswerLibraryDialog(kManagerDialog, [](QWidget& manager) {
        // New asks the name in a dialog of its own.
        Console().AnswerLibraryDialog(kNewConfigurationDialog, [](QWidget& properties) {
            auto* name = properties.findChild<QLineEdit*>(kNewConfigurationName);
            ASSERT_NE(name, nullptr);
            Focus(&properties);
            QTest::mouseClick(name, Qt::LeftButton);
            TypeKeys(QStringLiteral("PLANT_A"));
            Console().Shot(QStringLiteral("new-configuration"));
            ClickButton(properties, QStringLiteral("1"));
        });
        Focus(&manager);
        ClickButton(manager, kManagerNew);
        Console().Shot(QStringLiteral("configuration-manager"));
        ClickButton(manager, QStringLiteral("1"));
    });
    ASSERT_TRUE(road.RunCommand(kConfigurationManager));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_TRUE(QFileInfo(configurations + QStringLiteral("/PLANT_A")).isDir());
    EXPECT_EQ(QFileInfo(road.ConfigFolder()).fileName(), QStringLiteral("PLANT_A"));
    RoadConsole::Settle();
    EXPECT_EQ(TreeLines(road.ConfigurationView()).value(0), QStringLiteral("Configuration (PLANT_A)"))
        << Text(TreeLines(road.ConfigurationView()));

    // Back to the first one, chosen from the list.
    road.AnswerLibraryDialog(kManagerDialog, [first](QWidget& manager) {
        auto* list = manager.findChild<QTreeWidget*>(kManagerList);
        ASSERT_NE(list, nullptr);
        const QList<QTreeWidgetItem*> found = list->findItems(first, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << Text(TreeLines(list));
        Focus(&manager);
        ClickItem(list, found.constFirst());
        ClickButton(manager, QStringLiteral("1"));
    });
    ASSERT_TRUE(road.RunCommand(kConfigurationManager));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(QFileInfo(road.ConfigFolder()).fileName().toUpper(), first.toUpper());
    RoadConsole::Settle();
    EXPECT_NE(ModuleItem(), nullptr) << Text(TreeLines(road.ConfigurationView()));
}

// ---- A configuration backed up and restored under another name ----

// The configuration manager's list: the configuration of that name chosen,
// then OK.
void ChooseConfiguration(const QString& name)
{
    RoadConsole& road = Console();
    ConfigManagerScript script({QStringLiteral("dialog %1 select %2; click 1").arg(kManagerDialog, name)});
    ASSERT_TRUE(road.RunCommand(kConfigurationManager));
    EXPECT_EQ(script.Asked(), QStringList{QStringLiteral("dialog ") + kManagerDialog});
    RoadConsole::Settle();
    ASSERT_EQ(QFileInfo(road.ConfigFolder()).fileName(), name);
}

// No device can be inserted through the console's commands yet, so "the
// same devices" is told by what a user can compare today: the channel file
// byte for byte, the configuration tree and the channel's tree.
TEST_F(Road, AConfigurationBackedUpAndRestoredUnderAnotherNameOpensWithTheSameDevices)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    const QString original = QFileInfo(road.ConfigFolder()).fileName();
    const QString restored = original + QStringLiteral(" restored");
    const QByteArray channelFile = FileBytes(ChannelFile());
    ASSERT_FALSE(channelFile.isEmpty()) << ChannelFile().toStdString();
    const QStringList configurationTree = TreeLines(road.ConfigurationView()).mid(1);
    const QStringList channelTree = TreeLines(road.ChannelTree());
    ASSERT_NE(ModuleItem(), nullptr) << Text(configurationTree);

    // One session of the manager: Backup to a file, Restore from it under
    // the new name, OK.
    const QString archive = ConfigManagerScript::File(original + QStringLiteral(".apa"));
    {
        ConfigManagerScript script(
            {QStringLiteral("dialog %1 select %2; click 2008; click 2010; click 1")
                 .arg(kManagerDialog, original),
             QStringLiteral("save ") + archive, QStringLiteral("open ") + archive,
             QStringLiteral("dialog 2017 set %1 %2; click 1").arg(kNewConfigurationName, restored)});
        ASSERT_TRUE(road.RunCommand(kConfigurationManager));
        EXPECT_EQ(script.Asked(), (QStringList{QStringLiteral("dialog ") + kManagerDialog,
                                               QStringLiteral("save ") + original + ".apa",
                                               QStringLiteral("open Backup Files  (*.apa)|*.apa||"),
                                               QStringLiteral("dialog 2017")}));
    }
    RoadConsole::Settle();
    // The archive, read by a reader of its own layout, holds the first
    // configuration's files (its log grew on since).
    const ProgramRun listed = RunReader("configmanager/tests/apa_reader.py",
                                        {archive, QFileInfo(road.ConfigFolder()).dir().filePath(original),
                                         original, QStringLiteral("--growing"), kConsoleLog});
    EXPECT_EQ(listed.code, 0) << listed.out.toStdString() << listed.err.toStdString();

    // The restored configuration is the one open, with what the first held.
    ASSERT_EQ(QFileInfo(road.ConfigFolder()).fileName(), restored);
    EXPECT_EQ(FileBytes(ChannelFile()), channelFile);
    const QStringList shown = TreeLines(road.ConfigurationView());
    EXPECT_EQ(shown.value(0), QStringLiteral("Configuration (%1)").arg(restored)) << Text(shown);
    EXPECT_EQ(shown.mid(1), configurationTree) << Text(shown);
    ReachChannelOpen();
    EXPECT_EQ(TreeLines(road.ChannelTree()), channelTree) << Text(TreeLines(road.ChannelTree()));
    road.Shot(QStringLiteral("restored-configuration"));

    // The first one opens as it was.
    ChooseConfiguration(original);
    EXPECT_EQ(FileBytes(ChannelFile()), channelFile);
    EXPECT_EQ(TreeLines(road.ConfigurationView()).mid(1), configurationTree);
    ReachChannelOpen();
    EXPECT_EQ(TreeLines(road.ChannelTree()), channelTree);
}

// ---- Download to the module, upload from it, verify ----

const QString kArchive = QStringLiteral("configuration.apa");
const QString kUploadedFile = QStringLiteral("EipConfDataUploaded.BIN");

QString StoredDataFile(const QString& name)
{
    return QDir(Console().StoredData()).filePath(name);
}

// The Python test device stands in for the module, with the FTP server on
// the same loopback address of this run; the Online commands run as the
// console will run them from its menu (see OnlineCommands for why they do
// not yet).
TEST_F(Road, DownloadUploadAndVerifyWithTheModule)
{
    if (!korvo::test::HaveFtpServer())
        GTEST_SKIP() << "python3 with pyftpdlib is not installed: the module's FTP server cannot run";
    ReachChannelOpen();
    RoadConsole& road = Console();
    // The module's file the download sends is the one a save writes.
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    const QByteArray saved = FileBytes(ConfigFile(kModuleFile));
    ASSERT_FALSE(saved.isEmpty());
    const QString configuration = QFileInfo(road.ConfigFolder()).fileName();

    LoopbackModule module(67);
    ASSERT_EQ(module.StartError(), QString());
    OnlineCommands online(road, module);
    ASSERT_EQ(online.Error(), QString());
    const qsizetype lines = road.OutputTexts().size();
    ASSERT_TRUE(online.Run(kGoOnline));
    EXPECT_FALSE(
        OutputLineWith(road.OutputTexts().mid(lines), QStringLiteral("Configuration online.")).isEmpty())
        << Text(road.OutputTexts().mid(lines));

    // Download: the dialog offers the module's file, the archive and the
    // module's address of the configuration; the user gives the module's
    // real address and login. No box: the files are on the module, the
    // archive lists the configuration's files, the module was reset once,
    // and no archive is left behind.
    const qsizetype boxes = road.Boxes().size();
    ASSERT_TRUE(online.Run(kDownload));
    ASSERT_EQ(online.FtpDialogs().size(), 1u);
    const FtpDialogOffer offer = online.FtpDialogs().back();
    EXPECT_EQ(offer.fileName, kModuleFile);
    EXPECT_EQ(offer.archiveName, kArchive);
    EXPECT_EQ(offer.archive, 1);
    EXPECT_EQ(offer.ftpDirectory, QStringLiteral("/EIP"));
    EXPECT_EQ(QString::fromStdString(korvo::test::Ipv4Text(offer.moduleIp)), StoredAddress());
    EXPECT_EQ(road.Boxes().mid(boxes), QStringList());
    EXPECT_EQ(FileBytes(module.ModuleFile(kModuleFile)), saved);
    const ProgramRun listed = RunReader("configmanager/tests/apa_reader.py",
                                        {module.ModuleFile(kArchive), road.ConfigFolder(), configuration,
                                         QStringLiteral("--growing"), kConsoleLog});
    EXPECT_EQ(listed.code, 0) << listed.out.toStdString() << listed.err.toStdString();
    EXPECT_EQ(module.Resets(), QStringLiteral("1"));
    EXPECT_FALSE(QFileInfo::exists(StoredDataFile(kArchive)));

    // Upload: the module's file comes into the configuration folder, the
    // archive into the stored data, as the box says.
    ASSERT_TRUE(online.Run(kUpload));
    QString storedData = QDir::cleanPath(road.StoredData());
    EXPECT_EQ(road.Boxes().mid(boxes),
              QStringList{QStringLiteral("EipConfDataUploaded.BIN uploaded in the configuration directory. "
                                         "Configuration.apa uploaded in %1.")
                              .arg(storedData)});
    EXPECT_EQ(FileBytes(ConfigFile(kUploadedFile)), saved);
    EXPECT_EQ(FileBytes(StoredDataFile(kArchive)), FileBytes(module.ModuleFile(kArchive)));
    QFile::remove(ConfigFile(kUploadedFile));
    QFile::remove(StoredDataFile(kArchive));

    // Verify: the module's file is the saved one.
    ASSERT_TRUE(online.Run(kVerify));
    EXPECT_EQ(road.Boxes().mid(boxes + 1),
              QStringList{QStringLiteral("Project setting match the configuration on the KORVO.")});
    ASSERT_EQ(online.FtpDialogs().size(), 3u);
    EXPECT_EQ(online.FtpDialogs().at(1).fileName, kUploadedFile);
    EXPECT_EQ(online.FtpDialogs().at(2).fileName, kModuleFile);
    // The password stays out of every text the user was shown.
    for (const QString& text : road.Boxes() + road.OutputTexts())
        EXPECT_FALSE(text.contains(module.Password())) << text.toStdString();
    // Nor is it written into the console's log (UTF-16 with its mark).
    QStringDecoder decode(QStringDecoder::Utf16);
    const QString log = decode(FileBytes(ConfigFile(kConsoleLog)));
    EXPECT_TRUE(log.contains(QStringLiteral("LOGGER"))) << ConfigFile(kConsoleLog).toStdString();
    EXPECT_FALSE(log.contains(module.Password()));

    ASSERT_TRUE(online.Run(kGoOffline));
    road.Shot(QStringLiteral("transfer"));
}

TEST_F(Road, AnEmptyOrRandomChannelFileIsReportedAndKeptByteForByte)
{
    ReachStoredModule();
    RoadConsole& road = Console();
    const QString file = ChannelFile();
    const bool existed = QFileInfo::exists(file);
    const QByteArray good = FileBytes(file);
    QByteArray random(4096, '\0');
    QRandomGenerator generator(56);
    for (char& byte : random)
        byte = static_cast<char>(generator.bounded(256));
    for (const QByteArray& damaged : {QByteArray(), random}) {
        SCOPED_TRACE(damaged.isEmpty() ? "empty" : "random");
        road.Exit();
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(damaged), damaged.size());
        }
        ASSERT_TRUE(road.Start());
        road.ExpectError(
            QStringLiteral("FATAL : Error opening configuration. The files in the configuration may be "
                           "corrupt. Exception >"));
        QTreeWidgetItem* channel = FindTreeItem(road.ConfigurationView(), kChannel);
        ASSERT_NE(channel, nullptr);
        DoubleClickItem(road.ConfigurationView(), channel);
        ASSERT_TRUE(RoadConsole::WaitUntil(
            [&road] { return road.ChannelTree() && road.ChannelTree()->topLevelItemCount() > 0; }));
        EXPECT_EQ(TreeLines(road.ChannelTree()), QStringList{QStringLiteral("Fatal Error")});
        // The message names the file and why it could not be read.
        const QString said = OutputLineWith(road.OutputTexts(), QStringLiteral("FATAL"));
        EXPECT_TRUE(said.contains(file)) << Text(road.OutputTexts());
        EXPECT_EQ(FileBytes(file), damaged);

        // A save keeps the file as it is and says so.
        ASSERT_TRUE(road.RunCommand(kSave));
        EXPECT_FALSE(
            OutputLineWith(road.OutputTexts(), QStringLiteral("nothing is saved over them")).isEmpty())
            << Text(road.OutputTexts());
        EXPECT_EQ(FileBytes(file), damaged);
        road.Shot(damaged.isEmpty() ? QStringLiteral("empty-channel-file")
                                    : QStringLiteral("random-channel-file"));
        road.Exit();
        EXPECT_EQ(FileBytes(file), damaged);
    }
    // The channel as it was, for the steps after this one.
    road.Exit();
    if (!existed) {
        ASSERT_TRUE(QFile::remove(file));
    } else {
        QFile restore(file);
        ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(restore.write(good), good.size());
    }
}

TEST_F(Road, ADamagedDeviceListIsReportedAndKeptAside)
{
    ReachStoredModule();
    RoadConsole& road = Console();
    const QString list = road.LibraryFolder() + QStringLiteral("/edslist.xml");
    const QByteArray damaged("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<List_EDS Version=\"1.0.0\" "
                             "Choice=\"3\">\n<EthernetIP_EDS FileName=\"QXGen\x01\xff");
    road.Exit();
    {
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(damaged), damaged.size());
    }
    ASSERT_TRUE(road.Start());
    road.ExpectError(QStringLiteral("edslist.xml"));
    ReachChannelOpen();
    const QString kept = list + QStringLiteral(".damaged");
    const QString said = OutputLineWith(road.OutputTexts(), QStringLiteral("edslist.xml"));
    EXPECT_TRUE(
        said.endsWith(QStringLiteral(" The file is kept as %1.").arg(QDir::toNativeSeparators(kept))) ||
        said.endsWith(QStringLiteral(" The file is kept as %1.").arg(kept)))
        << Text(road.OutputTexts());
    EXPECT_EQ(FileBytes(kept), damaged);
    EXPECT_NE(FindTreeItem(road.LibraryTree(), kGenericDevices.at(0)), nullptr)
        << Text(TreeLines(road.LibraryTree()));
}

using korvo::test::OwnNetwork;

std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

QByteArray Le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// The module information the test device answers: running (state 3), the
// configuration of this version and identifier, no connection in it.
QByteArray ModuleInfo(quint16 version, quint32 id)
{
    const QByteArray empty(33, '\0');
    return Le16(3) + QByteArray(14, '\0') + Le16(0) + Le16(version) + Le16(quint16(id & 0xFFFF)) +
           Le16(quint16(id >> 16)) + Le16(33) + empty + Le16(33) + empty;
}

// The version and identifier of the binary configuration file the save
// wrote (all bits set without one, as the diagnostic mode reads it then).
std::pair<quint16, quint32> SavedConfigurationHeader()
{
    const QByteArray bytes =
        FileBytes(QDir(Console().ConfigFolder()).filePath(QStringLiteral("EipConfData.BIN")));
    if (bytes.size() < 12)
        return {0xFFFF, 0xFFFFFFFFu};
    const auto byte = [&bytes](int at) { return quint32(quint8(bytes[at])); };
    return {quint16(byte(0) | byte(1) << 8), byte(8) | byte(9) << 8 | byte(10) << 16 | byte(11) << 24};
}

// The communication mode pane of the status bar as the user reads it.
QString ModePane()
{
    return Console().Frame()->GetStatusBar()->GetXPaneInfoEx(2).m_strText[1];
}

bool ModePaneEndsWith(unsigned word)
{
    return RoadConsole::WaitUntil([word] { return ModePane().endsWith(ConsoleString(word)); }, 30000);
}

// The module: the test device answering as the scanner module the hardware
// description names, with the diagnostic objects the console reads and the
// configuration last saved.
const std::string kScannerModule =
    "--address 127.0.0.2 --time-limit 120 --vendor 579 --product-code 1026 --revision 1.1";

void Script(korvo::test::EipTestDevice& device, const std::string& command)
{
    const std::string answer = device.Control(command);
    EXPECT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
}

void AnswerAsTheScannerModule(korvo::test::EipTestDevice& module)
{
    ASSERT_TRUE(module.Ready()) << module.ReadyLine();
    for (const auto& [classId, revision] : {std::pair{0x300, 3}, {0x301, 2}, {0x302, 2}})
        Script(module, "attr class=" + std::to_string(classId) +
                           " instance=0 attribute=1 hex=" + Hex(Le16(revision)));
    const auto [version, id] = SavedConfigurationHeader();
    Script(module, "attr class=0x300 instance=1 attribute=all hex=" + Hex(ModuleInfo(version, id)));
}

TEST_F(Road, TheOnlineMenuGoesOnlineIntoTheDiagnosticModeAndOffline)
{
    ASSERT_NO_FATAL_FAILURE(ReachModuleSavedAtItsLoopbackAddress());
    RoadConsole& road = Console();

    OwnNetwork network;
    if (!network.Ready())
        GTEST_SKIP() << "no network namespace may be made here: " << network.Error();
    korvo::test::EipTestDevice module(kScannerModule);
    ASSERT_NO_FATAL_FAILURE(AnswerAsTheScannerModule(module));

    QTreeWidgetItem* root = road.ChannelTree()->topLevelItem(0);
    ClickItem(road.ChannelTree(), root);
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOnline)) << "Go Online is offered offline";
    ASSERT_TRUE(ModePaneEndsWith(kModeOnline)) << ModePane().toStdString();
    EXPECT_FALSE(road.RunCommand(kGoOnline)) << "Go Online greys itself online";
    road.Shot(QStringLiteral("online"));

    // The module's sheet while online is its online information: the
    // identity the module answers, read when the user asks for it.
    QMap<QString, QString> identity;
    QString refreshText;
    bool wholePage = false;
    road.AnswerModal([](QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("20142")); },
                     [&road, &identity, &refreshText, &wholePage](QWidget& window) {
                         auto* page = window.findChild<QWidget*>(QStringLiteral("20142"));
                         // The channel's sheet has its value pages first:
                         // the online information's tab is clicked.
                         if (auto* tabs = window.findChild<QTabWidget*>(); tabs && tabs->indexOf(page) > 0) {
                             QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                               tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
                             RoadConsole::Settle();
                         }
                         // The value pages have their lists under the same id.
                         auto* refresh = page->findChild<QPushButton*>(QStringLiteral("11131"));
                         auto* view = page->findChild<QAbstractItemView*>(QStringLiteral("13605"));
                         if (refresh && view) {
                             // The sheet is as large as its page's controls.
                             wholePage = page->rect().contains(view->geometry()) &&
                                         page->rect().contains(refresh->geometry());
                             refreshText = refresh->text();
                             refresh->click();
                             const QAbstractItemModel* rows = view->model();
                             for (int row = 0; row < rows->rowCount(); ++row)
                                 identity.insert(rows->index(row, 0).data().toString(),
                                                 rows->index(row, 1).data().toString());
                             road.Shot(QStringLiteral("online-information"));
                         }
                         if (auto* cancel = window.findChild<QPushButton*>(QStringLiteral("2")))
                             cancel->click();
                         else
                             window.close();
                     });
    ClickItem(road.ChannelTree(), root);
    Focus(road.ChannelTree());
    const qsizetype boxes = road.Boxes().size();
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_EQ(refreshText, QStringLiteral("&Get Informations from Module"));
    EXPECT_TRUE(wholePage) << "the sheet cuts its page";
    EXPECT_EQ(identity.value(QStringLiteral("Vendor")), QStringLiteral("579"));
    EXPECT_EQ(identity.value(QStringLiteral("Product code")), QStringLiteral("1026"));
    EXPECT_EQ(identity.value(QStringLiteral("Revision")), QStringLiteral("V1.1"));
    EXPECT_EQ(identity.value(QStringLiteral("Product name")), QStringLiteral("Test Adapter 1"));
    EXPECT_EQ(identity.value(QStringLiteral("Extended device status")),
              QStringLiteral("No I/O connection established"));
    EXPECT_EQ(road.Boxes().mid(boxes), QStringList());

    // The network list's Online Action while online: one request typed in
    // (the product name of the module's identity), sent unconnected, and
    // its reply and status shown on the page.
    QByteArray reply;
    QString requestStatus;
    road.AnswerModal([](QWidget& window) { return window.findChild<QWidget*>(QStringLiteral("13492")); },
                     [&road, &reply, &requestStatus](QWidget& window) {
                         window.findChild<CAppMaskAddrCtl*>(QStringLiteral("11225"))
                             ->SetData(QByteArray("\x7F\x00\x00\x02", 4));
                         const auto type = [&window](const char* field, const char* text) {
                             auto* edit = window.findChild<QLineEdit*>(QLatin1String(field));
                             edit->selectAll();
                             QTest::keyClicks(edit, QLatin1String(text));
                         };
                         type("13484", "1");
                         type("13487", "1");
                         window.findChild<QAbstractButton*>(QStringLiteral("11109"))->click();
                         type("13490", "7");
                         window.findChild<QAbstractButton*>(QStringLiteral("13492"))->click();
                         window.findChild<CAppCtrlEditDump*>(QStringLiteral("13426"))->GetData(reply);
                         requestStatus =
                             window.findChild<QPlainTextEdit*>(QStringLiteral("11095"))->toPlainText();
                         road.Shot(QStringLiteral("online-action"));
                         if (auto* cancel = window.findChild<QPushButton*>(QStringLiteral("2")))
                             cancel->click();
                         else
                             window.close();
                     });
    ASSERT_TRUE(road.ShowWorkspaceTab(1));
    ASSERT_TRUE(road.RunCommand(kOnlineAction));
    EXPECT_EQ(reply, QByteArray("\x0ETest Adapter 1")) << reply.toHex(' ').toStdString();
    EXPECT_TRUE(requestStatus.startsWith(QStringLiteral("CIP Status: 0x0."))) << requestStatus.toStdString();
    EXPECT_EQ(road.Boxes().mid(boxes), QStringList());
    ASSERT_TRUE(road.ShowWorkspaceTab(0));

    ASSERT_TRUE(road.RunCommand(kDiagnostic));
    EXPECT_TRUE(ModePaneEndsWith(kModeDiag)) << ModePane().toStdString() << Text(road.Boxes());
    road.Shot(QStringLiteral("diagnostic-mode"));

    // In the diagnostic mode the TCP/IP node's sheet shows the module's
    // settings but takes no change: the lists of its TCP/IP and QoS pages
    // are greyed.
    QStringList tcpipPages;
    road.AnswerModal([](QWidget& window) { return dynamic_cast<CAppSheetDialog*>(&window) != nullptr; },
                     [&tcpipPages](QWidget& window) {
                         QTabWidget* tabs = dynamic_cast<CAppSheetDialog&>(window).GetTabs();
                         for (int i = 0; i < tabs->count(); ++i) {
                             // Straight to each page: leaving the TCP/IP page
                             // refuses the road's loopback module address.
                             dynamic_cast<CAppSheetDialog&>(window).ActivatePage(i);
                             auto* list = tabs->widget(i)->findChild<QWidget*>(QStringLiteral("13605"));
                             tcpipPages.append(!list               ? QStringLiteral("no list")
                                               : list->isEnabled() ? QStringLiteral("enabled")
                                                                   : QStringLiteral("greyed"));
                         }
                         Console().Shot(QStringLiteral("diagnostic-tcpip"));
                     });
    ClickItem(road.ChannelTree(), road.ChannelTree()->topLevelItem(1));
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_EQ(tcpipPages, QStringList({"greyed", "greyed"}));
    ASSERT_TRUE(road.RunCommand(kDiagnostic));
    EXPECT_TRUE(ModePaneEndsWith(kModeOnline)) << ModePane().toStdString();

    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOffline));
    EXPECT_TRUE(ModePaneEndsWith(kModeOffline)) << ModePane().toStdString();
    EXPECT_FALSE(road.RunCommand(kGoOffline)) << "Go Offline greys itself offline";
    module.Stop();
}

// The network view as the user reads it.
QStringList NetworkLines()
{
    return TreeLines(Console().Frame()->findChild<CMainOnLineView*>());
}

// The adapter dialog answered with the loopback adapter checked.
void ChooseLoopbackAdapter()
{
    RoadConsole& road = Console();
    ASSERT_TRUE(road.ShowWorkspaceTab(1));
    road.AnswerLibraryDialog(kAdapterDialog, [](QWidget& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>(kAdapterList);
        ASSERT_NE(list, nullptr);
        const QList<QTreeWidgetItem*> loopback =
            list->findItems(QStringLiteral("127.0.0.1"), Qt::MatchExactly);
        ASSERT_FALSE(loopback.isEmpty()) << Text(ReadAdapterRows(dialog).addresses);
        if (loopback.constFirst()->checkState(0) != Qt::Checked) {
            Focus(list);
            ClickAddress(*list, *loopback.constFirst());
            QTest::keyClick(list, Qt::Key_Space);
        }
        ClickButton(dialog, QStringLiteral("1"));
    });
    ASSERT_TRUE(road.RunCommand(kChooseAdapter));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    ASSERT_EQ(StoredAdapter(), QStringLiteral("127.0.0.1"));
}

// Read Network, online on the loopback adapter of a network namespace of the
// test's own: the devices answering its broadcast are listed by product and
// address in the network list, a modular station with its chassis
// and cards; the module's own address is not.
TEST_F(Road, ReadNetworkListsTheDevicesAnsweringOnTheChosenAdapter)
{
    ASSERT_NO_FATAL_FAILURE(ReachModuleSavedAtItsLoopbackAddress());
    RoadConsole& road = Console();

    OwnNetwork network;
    if (!network.Ready())
        GTEST_SKIP() << "no network namespace may be made here: " << network.Error();
    // A modular station's EDS files (its adapter, its chassis and its card)
    // installed through Library > Add.
    // The file dialog takes names of one folder: the files are gathered.
    const QString fixtures = QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/");
    QTemporaryDir gathered;
    ASSERT_TRUE(gathered.isValid());
    QStringList files;
    for (const QString& fixture : {QStringLiteral("eds/library/tests/data/chassis-4-slots.eds"),
                                   QStringLiteral("eds/library/tests/data/module-one-rack.eds"),
                                   QStringLiteral("commands/tests/data/backplane-adapter.eds")}) {
        files.append(QDir(gathered.path()).filePath(QFileInfo(fixture).fileName()));
        ASSERT_TRUE(QFile::copy(fixtures + fixture, files.constLast())) << fixture.toStdString();
    }
    ASSERT_TRUE(road.ShowWorkspaceTab(0));
    WizardRun installed;
    ASSERT_TRUE(InstallThroughTheWizard(road, files, installed));
    ASSERT_TRUE(installed.finished) << Text(installed.statuses);
    EXPECT_EQ(installed.statuses.size(), 3) << Text(installed.products);

    // Two plain devices, one of them named by the test, and the station: its
    // backplane reports a four-slot chassis, each slot the card.
    korvo::test::EipTestDevice devices(
        "--addresses 127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5 --broadcast 255.255.255.255 "
        "--time-limit 120");
    ASSERT_TRUE(devices.Ready()) << devices.ReadyLine();
    Script(devices, "set device=127.0.0.3 product_name=\"Road Device\" hostname=road-device");
    Script(devices, "set device=127.0.0.5 vendor=1 device_type=12 product_code=65 revision=1.1 "
                    "product_name=\"Backplane adapter\" slots=1,2,3");
    Script(devices, "attr device=127.0.0.5 class=0x66 instance=1 attribute=all hex=0400ffff010068001000010100"
                    "00");
    const QByteArray card =
        QByteArray::fromHex("0100070020000201000001020304") + char(10) + "Input card" + QByteArray(22, '\0');
    for (int slot : {1, 2, 3})
        Script(devices, "attr device=127.0.0.5 slot=" + std::to_string(slot) +
                            " class=1 instance=1 attribute=all hex=" + Hex(card));
    ASSERT_NO_FATAL_FAILURE(ChooseLoopbackAdapter());

    QTreeWidgetItem* root = road.ChannelTree()->topLevelItem(0);
    ClickItem(road.ChannelTree(), root);
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOnline));
    ASSERT_TRUE(ModePaneEndsWith(kModeOnline)) << ModePane().toStdString() << Text(road.Boxes());

    // The plain devices have no EDS the library knows nor one they store.
    road.ExpectError(QStringLiteral("EDS file not found in base for the device"));
    ASSERT_TRUE(road.ShowWorkspaceTab(1));
    road.AnswerBoxes({QStringLiteral("ok")});
    const qsizetype before = road.OutputTexts().size();
    ASSERT_TRUE(road.RunCommand(kReadNetwork)) << "Read Network is offered online";
    const QStringList said = road.OutputTexts().mid(before);
    EXPECT_FALSE(OutputLineWith(said, QStringLiteral("Network detection finished.")).isEmpty()) << Text(said);
    EXPECT_EQ(said.count(QStringLiteral("Device detected: 127.0.0.3")), 1) << Text(said);
    EXPECT_EQ(said.count(QStringLiteral("Device detected: 127.0.0.4")), 1) << Text(said);
    EXPECT_TRUE(OutputLineWith(said, QStringLiteral("127.0.0.2")).isEmpty()) << Text(said);
    const QStringList lines = NetworkLines();
    ASSERT_FALSE(lines.isEmpty());
    // Each device at the top of the list, the station's chassis below it and
    // its four slots below that.
    EXPECT_TRUE(lines.contains(QStringLiteral("Road Device : 127.  0.  0.  3"))) << Text(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("Test Adapter 3 : 127.  0.  0.  4"))) << Text(lines);
    const qsizetype station = lines.indexOf(QStringLiteral("Backplane adapter : 127.  0.  0.  5"));
    ASSERT_GE(station, 0) << Text(lines);
    ASSERT_GE(lines.size(), station + 6) << Text(lines);
    EXPECT_EQ(lines[station + 1], QStringLiteral("  Chassis 4 Revision 1.1")) << Text(lines);
    EXPECT_EQ(lines[station + 2], QStringLiteral("    Backplane adapter Revision 1.1")) << Text(lines);
    for (qsizetype slot = station + 3; slot < station + 6; ++slot)
        EXPECT_EQ(lines[slot], QStringLiteral("    Input card Revision 2.1")) << Text(lines);
    EXPECT_EQ(lines.size(), 8) << Text(lines);
    // The station opened, as a click on its arrow does, for the picture.
    if (auto* view = road.Frame()->findChild<CMainOnLineView*>())
        view->expandAll();
    road.Shot(QStringLiteral("network-detected"));

    ASSERT_TRUE(road.ShowWorkspaceTab(0));
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOffline));
    EXPECT_TRUE(ModePaneEndsWith(kModeOffline)) << ModePane().toStdString();
    devices.Stop();
}

TEST_F(Road, ExitAsksToSave)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    TypeModuleAddress(QStringLiteral("192.168.1.21"));
    const QString stored = StoredAddress();

    // Cancel stays in the console and writes nothing.
    const qsizetype before = road.Boxes().size();
    road.AnswerBoxes({QStringLiteral("cancel")});
    ASSERT_TRUE(road.RunCommand(kExit));
    ASSERT_EQ(road.Boxes().size(), before + 1);
    EXPECT_EQ(road.Boxes().constLast(), ConsoleString(kSaveModifications));
    EXPECT_TRUE(road.Frame()->isVisible());
    EXPECT_EQ(StoredAddress(), stored);
    road.Shot(QStringLiteral("exit-cancelled"));

    // Yes saves, then the console closes.
    road.AnswerBoxes({QStringLiteral("yes")});
    ASSERT_TRUE(road.RunCommand(kExit));
    EXPECT_EQ(road.Boxes().size(), before + 2);
    EXPECT_EQ(road.Boxes().constLast(), ConsoleString(kSaveModifications));
    EXPECT_FALSE(road.Frame()->isVisible());
    EXPECT_EQ(StoredAddress(), QStringLiteral("192.168.1.21"));
    road.Exit();
}

// The channel's device items of the tree: "[<number>] <address> <name>".
int DeviceItems(const QTreeWidget* tree, const QList<ChannelDevice>& devices)
{
    const QStringList lines = TreeLines(tree);
    int found = 0;
    for (const ChannelDevice& device : devices) {
        const QString number = QStringLiteral("[%1]").arg(device.number.toInt(), 3, 10, QLatin1Char('0'));
        found +=
            lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(number))).isEmpty() ? 0 : 1;
    }
    return found;
}

// The I/O placement block of the channel listing that the save wrote
// ("protocol configuration.lst", UTF-16 with the console's byte-order
// mark): per device, its tree text and the rows of its input table.
struct PlacedDevice
{
    QString text;
    QStringList inputRows;
    QStringList outputRows;
};

QList<PlacedDevice> ListedPlacement(const QString& file)
{
    QStringDecoder decode(QStringDecoder::Utf16);
    const QStringList lines = QString(decode(FileBytes(file))).split(QStringLiteral("\r\n"));
    const qsizetype start = lines.indexOf(QStringLiteral("I/O Data Placement in Memory"));
    const qsizetype end = lines.indexOf(QStringLiteral("Module Communication"));
    QList<PlacedDevice> devices;
    QStringList* rows = nullptr;
    for (qsizetype index = start + 1; start >= 0 && index < end; ++index) {
        const QString& line = lines[index];
        if (line == QString(64, u'-') && index + 1 < end) {
            devices.append(PlacedDevice{lines[++index], {}, {}});
            rows = nullptr;
        } else if (devices.isEmpty()) {
            continue;
        } else if (line.startsWith(QStringLiteral("         Input  =  "))) {
            rows = &devices.last().inputRows;
        } else if (line.startsWith(QStringLiteral("         Output =  "))) {
            rows = &devices.last().outputRows;
        } else if (rows && line.startsWith(QString(9, u' ')) && !line.startsWith(QString(9, u' ') + u'-')) {
            rows->append(line);
        }
    }
    return devices;
}

TEST_F(Road, ASavedChannelListsItsDevicesAndTheirConnectionsInBothFiles)
{
    KORVO_REQUIRE_SHARED_EDS();
    ReachStoredModule();
    RoadConsole& road = Console();
    const QDir folder(road.ConfigFolder());
    road.Exit();
    QList<ChannelDevice> devices = RoadChannelDevices();
    QString failure;
    ASSERT_TRUE(PutDevicesIntoChannel(devices, failure)) << failure.toStdString();
    int connections = 0;
    for (const ChannelDevice& device : devices)
        connections += device.connections;
    ASSERT_GE(connections, devices.size());
    QFile::remove(folder.filePath(QStringLiteral("config.xml")));
    QFile::remove(folder.filePath(QStringLiteral("EipConfData.BIN")));

    // The console shows the devices in the channel and saves them.
    ReachChannelOpen();
    EXPECT_EQ(DeviceItems(road.ChannelTree(), devices), devices.size())
        << Text(TreeLines(road.ChannelTree()));
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());

    // The save listed the channel: its placement block holds every device
    // in number order (its tree text begins with the number) with a row per
    // connection in each table, the first at offset 000, each on an offset
    // after the one before.
    const QString listing = folder.filePath(QStringLiteral("protocol configuration.lst"));
    // Read from outside: iconv takes the whole file as UTF-16LE, every line
    // ends with CR LF, and the only byte-order mark is the console's.
    if (korvo::test::haveProgram("iconv")) {
        const ProgramRun iconv =
            RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16LE"),
                                                 QStringLiteral("-t"), QStringLiteral("UTF-8"), listing});
        ASSERT_EQ(iconv.code, 0) << iconv.err.toStdString();
        const QByteArray mark("\xEF\xBB\xBF");
        ASSERT_TRUE(iconv.out.startsWith(mark));
        EXPECT_EQ(iconv.out.count(mark), 1);
        EXPECT_TRUE(iconv.out.endsWith("\r\n"));
        EXPECT_EQ(iconv.out.count('\n'), iconv.out.count("\r\n"));
    }
    const QList<PlacedDevice> placed = ListedPlacement(listing);
    ASSERT_EQ(placed.size(), devices.size());
    int lastOffset = -1;
    for (qsizetype index = 0; index < devices.size(); ++index) {
        const ChannelDevice& device = devices[index];
        EXPECT_TRUE(placed[index].text.startsWith(
            QStringLiteral("[%1]").arg(device.number.toInt(), 3, 10, QChar(u'0'))))
            << placed[index].text.toStdString();
        EXPECT_EQ(placed[index].inputRows.size(), device.connections) << device.file;
        EXPECT_EQ(placed[index].outputRows.size(), device.connections) << device.file;
        for (const QString& row : placed[index].inputRows) {
            const QStringList cells = row.simplified().split(u' ');
            ASSERT_GE(cells.size(), 2) << row.toStdString();
            const int size = cells.constLast().toInt();
            if (size == 0)
                continue;
            const int offset = cells[cells.size() - 2].toInt();
            EXPECT_GT(offset, lastOffset) << row.toStdString();
            EXPECT_TRUE(lastOffset >= 0 || offset == 0) << row.toStdString();
            lastOffset = offset;
        }
    }

    const QByteArray xml = FileBytes(folder.filePath(QStringLiteral("config.xml")));
    const QString verdict = korvo::test::XmlLintVerdict(xml);
    if (verdict == QStringLiteral("skipped"))
        GTEST_SKIP() << "xmllint or iconv not found; config.xml is not judged";
    ASSERT_EQ(verdict, QString());
    const QString list = QStringLiteral("/EtherNetIP/DeviceList/Device");
    EXPECT_EQ(korvo::test::XPathCount(xml, list), devices.size());
    EXPECT_EQ(korvo::test::XPathCount(xml, list + QStringLiteral("/ConnectionList/Connection")), connections);
    // Each device by its number, its connections keyed to the identity of
    // its EDS file, their paths naming the device's assemblies.
    for (const ChannelDevice& device : devices) {
        const QString at = list + QStringLiteral("[@wDeviceNumber='%1']").arg(device.number);
        const QString connection = at + QStringLiteral("/ConnectionList/Connection");
        EXPECT_EQ(korvo::test::XPathCount(xml, connection), device.connections) << device.file;
        EXPECT_EQ(
            korvo::test::XPathCount(xml, connection + QStringLiteral("[@wVendorId='%1' and @wProductCode='%2'"
                                                                     " and contains(@ePath, '20 04 24 ')]")
                                                          .arg(device.vendor)
                                                          .arg(device.productCode)),
            device.connections)
            << device.file;
    }

    // A device's sheet has its Port Configuration page; offline it offers
    // nothing to get from the device or to set in it.
    QTreeWidgetItem* first = nullptr;
    for (QTreeWidgetItemIterator item(road.ChannelTree()); *item && !first; ++item)
        if ((*item)->text(0).startsWith(u'['))
            first = *item;
    ASSERT_NE(first, nullptr) << Text(TreeLines(road.ChannelTree()));
    QString portPage;
    const auto portTab = [](QWidget& window) {
        QTabWidget* tabs = window.findChild<QTabWidget*>();
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Port Configuration"))
                return i;
        return -1;
    };
    road.AnswerModal(
        [portTab](QWidget& window) { return portTab(window) >= 0; },
        [&portPage, portTab](QWidget& window) {
            QTabWidget* tabs = window.findChild<QTabWidget*>();
            tabs->setCurrentIndex(portTab(window));
            QStringList enabled;
            for (const char* id : {"11131", "11128", "11129"})
                if (auto* button = tabs->currentWidget()->findChild<QPushButton*>(QString::fromLatin1(id)))
                    enabled << (button->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            portPage = enabled.join(u',');
            Console().Shot(QStringLiteral("device-port-configuration"));
        });
    ClickItem(road.ChannelTree(), first);
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_EQ(portPage, QStringLiteral("disabled,disabled,disabled")) << Text(road.Boxes());

    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; EipConfData.BIN is not read back";
    const QJsonObject read = ReadConfData(folder.filePath(QStringLiteral("EipConfData.BIN")), failure);
    ASSERT_FALSE(read.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(read[QStringLiteral("size_ok")].toBool());
    EXPECT_TRUE(read[QStringLiteral("crc_ok")].toBool());
    EXPECT_EQ(read[QStringLiteral("devices")].toInt(), devices.size());
    EXPECT_EQ(read[QStringLiteral("connections")].toInt(), connections);
    int entries = 0;
    for (const QJsonValue& entry : read[QStringLiteral("entries")].toArray())
        entries += entry.toArray().at(0).toString() == QStringLiteral("connection") ? 1 : 0;
    EXPECT_EQ(entries, connections);
    road.Shot(QStringLiteral("channel-with-devices"));
}

// ---- The device's properties: its General and Connections pages ----

// The channel's device items, "[<number>] ...", in the tree's order.
QList<QTreeWidgetItem*> ChannelDeviceItems(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> items;
    static const QRegularExpression numbered(QStringLiteral("^\\[\\d{3}\\] "));
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        if (numbered.match(tree->topLevelItem(i)->text(0)).hasMatch())
            items.append(tree->topLevelItem(i));
    return items;
}

// A click into the edit, everything in it selected, and the text typed.
void RetypeInto(QWidget* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The tab of that text clicked as a user clicks it.
void ClickTab(QTabWidget* tabs, const QString& text)
{
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) != text)
            continue;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        RoadConsole::Settle();
        ASSERT_EQ(tabs->currentIndex(), i);
        return;
    }
    ADD_FAILURE() << "no tab " << text.toStdString();
}

QTreeWidgetItem* RowNamed(QTreeWidget* list, const QString& name)
{
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0) == name)
            return list->topLevelItem(row);
    return nullptr;
}

// What the user changes on the device's pages, and what the pages showed.
struct DeviceEdits
{
    QString name = QStringLiteral("Road Conveyor");
    QString comment = QStringLiteral("Changed on its pages");
    QString rpi = QStringLiteral("40");
    QString number;
    QStringList tabs;
    QStringList connections;
};

// General: the name and comment typed, the next free number chosen with
// the keyboard. Connections: the first connection's General node, its
// Input RPI typed into the list's cell. Then OK.
void EditDeviceOnItsPages(QWidget& sheet, DeviceEdits& edits)
{
    QTabWidget* tabs = sheet.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        edits.tabs.append(tabs->tabText(i));
    ASSERT_EQ(tabs->currentIndex(), 0);
    RetypeInto(sheet.findChild<QLineEdit*>(QStringLiteral("11018")), edits.name);
    RetypeInto(sheet.findChild<QPlainTextEdit*>(QStringLiteral("11020")), edits.comment);
    auto* numbers = sheet.findChild<QComboBox*>(QStringLiteral("11019"));
    ASSERT_NE(numbers, nullptr);
    ASSERT_GT(numbers->count(), 1) << "free numbers to choose from";
    numbers->setFocus();
    QTest::keyClick(numbers, numbers->currentIndex() + 1 < numbers->count() ? Qt::Key_Down : Qt::Key_Up);
    edits.number = numbers->currentText();
    Console().Shot(QStringLiteral("device-general-page"));

    ClickTab(tabs, QStringLiteral("Connections"));
    // Each page has its list under the same id: the shown page's.
    QWidget* page = tabs->currentWidget();
    ASSERT_NE(page, nullptr);
    auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("11128"));
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    edits.connections = TreeLines(tree);
    QTreeWidgetItem* connection = tree->topLevelItem(0)->child(0);
    ASSERT_NE(connection, nullptr);
    ASSERT_GT(connection->childCount(), 0) << Text(edits.connections);
    QTreeWidgetItem* general = connection->child(0);
    tree->scrollToItem(general);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(general).center());
    RoadConsole::Settle();
    auto* list = page->findChild<QTreeWidget*>(QStringLiteral("13605"));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* rpi = RowNamed(list, QStringLiteral("Input RPI"));
    ASSERT_NE(rpi, nullptr) << "the General node's rows: " << Text(TreeLines(list)) << "\n"
                            << Text(edits.connections);
    // A click selects the row, the next one on its value opens the editor.
    list->scrollToItem(rpi);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->indexFromItem(rpi, 0)).center());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    const QRect cell = list->visualRect(list->indexFromItem(rpi, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    RoadConsole::Settle();
    // The cell's in-place editor, open over the row.
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : list->findChildren<QLineEdit*>())
        if (open->isVisible())
            editor = open;
    ASSERT_NE(editor, nullptr) << "no editor opened on the Input RPI cell";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, edits.rpi);
    QTest::keyClick(editor, Qt::Key_Return);
    RoadConsole::Settle();
    Console().Shot(QStringLiteral("device-connections-page"));
    QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
}

TEST_F(Road, ADeviceChangedOnItsPagesIsStoredInTheTreeAndTheChannelFile)
{
    KORVO_REQUIRE_SHARED_EDS();
    ReachStoredModule();
    RoadConsole& road = Console();
    ReachChannelOpen();
    if (ChannelDeviceItems(road.ChannelTree()).isEmpty()) {
        road.Exit();
        QList<ChannelDevice> devices = RoadChannelDevices();
        QString failure;
        ASSERT_TRUE(PutDevicesIntoChannel(devices, failure)) << failure.toStdString();
        ReachChannelOpen();
    }
    const QList<QTreeWidgetItem*> items = ChannelDeviceItems(road.ChannelTree());
    ASSERT_FALSE(items.isEmpty()) << Text(TreeLines(road.ChannelTree()));
    const QString before = items.first()->text(0);

    // Properties on the device, changed on its pages, OK.
    DeviceEdits edits;
    road.AnswerModal([](QWidget& window) { return SheetTabs(window) != nullptr; },
                     [&edits](QWidget& window) { EditDeviceOnItsPages(window, edits); });
    ClickItem(road.ChannelTree(), items.first());
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    ASSERT_TRUE(RoadConsole::WaitUntil([&road] { return road.LibraryDialogAnswered(); }));
    RoadConsole::Settle();
    ASSERT_FALSE(edits.number.isEmpty()) << Text(edits.tabs);
    EXPECT_EQ(edits.tabs.value(0), QStringLiteral("General"));
    EXPECT_TRUE(edits.tabs.contains(QStringLiteral("Connections"))) << Text(edits.tabs);
    EXPECT_TRUE(edits.tabs.contains(QStringLiteral("EDS File"))) << Text(edits.tabs);

    // The tree shows the device under its new number (its label is the
    // number, the address and the product, not the name).
    const QString expected = QStringLiteral("[%1] ").arg(edits.number);
    const QStringList lines = TreeLines(road.ChannelTree());
    const QStringList shown = lines.filter(QRegularExpression(u'^' + QRegularExpression::escape(expected)));
    ASSERT_EQ(shown.size(), 1) << before.toStdString() << "\n" << Text(lines);
    EXPECT_FALSE(lines.contains(before)) << Text(lines);

    // Saved: the channel file holds the name and comment, config.xml the
    // device under its new number with the typed RPI (in microseconds).
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    const QByteArray channelFile = FileBytes(ChannelFile());
    for (const QString& text : {edits.name, edits.comment}) {
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        EXPECT_TRUE(channelFile.contains(utf16) || channelFile.contains(text.toUtf8())) << text.toStdString();
    }
    const QByteArray xml = FileBytes(ConfigFile(kConfigXml));
    const QString device =
        QStringLiteral("/EtherNetIP/DeviceList/Device[@wDeviceNumber='%1']").arg(edits.number.toInt());
    const int found = korvo::test::XPathCount(xml, device);
    if (found >= 0) {
        EXPECT_EQ(found, 1) << device.toStdString();
        EXPECT_EQ(korvo::test::XPathCount(
                      xml, device + QStringLiteral("/ConnectionList/Connection/Target2OriginatorParameters"
                                                   "[@rpi='%1']")
                                        .arg(edits.rpi.toInt() * 1000)),
                  1)
            << "the first connection's input RPI";
    }

    // Started again, the channel file gives the same device back.
    ASSERT_TRUE(road.Restart());
    ReachChannelOpen();
    EXPECT_EQ(TreeLines(road.ChannelTree()).filter(shown.first()).size(), 1)
        << Text(TreeLines(road.ChannelTree()));
    road.Shot(QStringLiteral("device-changed-on-its-pages"));
}

// A device's parameter edited in its editor page is kept when the console
// saves the channel and opens it again. The console opens no device page
// yet: the fixture opens the protocol library's own editor page of the
// channel's first device with a number a user may set (see
// RoadParamEdit.h), types the number's other limit key by key and presses
// OK, and the device keeps its edited values as OK on its sheet does.
TEST_F(Road, ADeviceParameterEditedInItsEditorPageIsKeptAfterSaveAndReopen)
{
    KORVO_REQUIRE_SHARED_EDS();
    ReachStoredModule();
    RoadConsole& road = Console();
    road.Exit();
    QString failure;
    EditedParam edited;
    if (!EditDeviceParam(edited, failure)) {
        // Run alone: the channel's devices first, as the step before puts
        // them in.
        QList<ChannelDevice> devices = RoadChannelDevices();
        ASSERT_TRUE(PutDevicesIntoChannel(devices, failure)) << failure.toStdString();
        ASSERT_TRUE(EditDeviceParam(edited, failure)) << failure.toStdString();
    }
    EXPECT_EQ(edited.pageClass, u"CUserLnkParamNumEIP") << edited.name.toStdString();
    EXPECT_NE(edited.typed, edited.before);

    // The console opens the channel with it, saves it and starts anew.
    ReachChannelOpen();
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    ASSERT_TRUE(road.Restart());
    ReachChannelOpen();
    road.Exit();
    QString value;
    ASSERT_TRUE(ReadDeviceParam(edited, value, failure)) << failure.toStdString();
    EXPECT_EQ(value, edited.typed) << edited.name.toStdString() << " (" << edited.key.toStdString() << ")";
}

// The channel's first device item, "[<number>] ..."; null when none.
QTreeWidgetItem* FirstDeviceItem(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).trimmed().startsWith(QStringLiteral("[0")))
            return *it;
    return nullptr;
}

// A row of a list as the user reads it: the value beside the name.
QString ListValue(const QTreeWidget* list, const QString& name)
{
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(0).trimmed() == name)
            return list->topLevelItem(row)->text(1).trimmed();
    return QString();
}

// The record the module answers for a connection's diagnostic instance:
// its checking word, then the counters and state words.
QByteArray ConnectionRecord(quint32 produced, quint32 consumed)
{
    QByteArray record(182, '\0');
    const auto put32 = [&record](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            record[at + i] = char(value >> (8 * i));
    };
    put32(6, produced);
    put32(10, consumed);
    record[24] = 0x36;
    return Le16(1) + record;
}

// In diagnostic mode, online on the road's module (the test device answers
// as the scanner module), a device's sheet shows its connections on its
// Diagnostic page with the values the module reports for them.
TEST_F(Road, InDiagnosticModeADevicesSheetShowsItsConnectionsWithTheModulesValues)
{
    KORVO_REQUIRE_SHARED_EDS();
    ReachChannelOpen();
    RoadConsole& road = Console();
    if (!FirstDeviceItem(road.ChannelTree())) {
        // The module kept in the configuration the devices are put beside.
        ReachStoredModule();
        road.Exit();
        QList<ChannelDevice> devices = RoadChannelDevices();
        QString failure;
        ASSERT_TRUE(PutDevicesIntoChannel(devices, failure)) << failure.toStdString();
        ReachChannelOpen();
    }
    ASSERT_NE(FirstDeviceItem(road.ChannelTree()), nullptr) << Text(TreeLines(road.ChannelTree()));
    ASSERT_NO_FATAL_FAILURE(ReachModuleSavedAtItsLoopbackAddress());

    OwnNetwork network;
    if (!network.Ready())
        GTEST_SKIP() << "no network namespace may be made here: " << network.Error();
    korvo::test::EipTestDevice module(kScannerModule);
    ASSERT_NO_FATAL_FAILURE(AnswerAsTheScannerModule(module));
    // Every connection the channel can have: 130 productions, 70
    // consumptions.
    for (int instance = 1; instance <= 64; ++instance)
        Script(module, "attr class=0x301 instance=" + std::to_string(instance) +
                           " attribute=all hex=" + Hex(ConnectionRecord(130, 70)));

    ClickItem(road.ChannelTree(), road.ChannelTree()->topLevelItem(0));
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOnline));
    ASSERT_TRUE(ModePaneEndsWith(kModeOnline)) << ModePane().toStdString() << Text(road.Boxes());
    ASSERT_TRUE(road.RunCommand(kDiagnostic));
    ASSERT_TRUE(ModePaneEndsWith(kModeDiag)) << ModePane().toStdString() << Text(road.Boxes());

    QTreeWidgetItem* device = FirstDeviceItem(road.ChannelTree());
    ASSERT_NE(device, nullptr);
    ClickItem(road.ChannelTree(), device);
    Focus(road.ChannelTree());
    QStringList connections;
    QString productions;
    QString consumptions;
    QString status;
    road.AnswerModal(
        [](QWidget& window) {
            // The sheet may open on another of the device's pages: the
            // Diagnostic tab is what tells it.
            if (window.findChild<QTreeWidget*>(QStringLiteral("11128")))
                return true;
            const auto* tabs = window.findChild<QTabWidget*>();
            for (int tab = 0; tabs && tab < tabs->count(); ++tab)
                if (tabs->tabText(tab) == QStringLiteral("Diagnostic"))
                    return true;
            return false;
        },
        [&](QWidget& sheet) {
            if (auto* tabs = sheet.findChild<QTabWidget*>()) {
                for (int tab = 0; tab < tabs->count(); ++tab)
                    if (tabs->tabText(tab) == QStringLiteral("Diagnostic"))
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                                          tabs->tabBar()->tabRect(tab).center());
            }
            RoadConsole::Settle();
            auto* tree = sheet.findChild<QTreeWidget*>(QStringLiteral("11128"));
            auto* list = sheet.findChild<QTreeWidget*>(QStringLiteral("11173"));
            ASSERT_NE(tree, nullptr);
            ASSERT_NE(list, nullptr);
            ASSERT_NE(tree->topLevelItem(0), nullptr);
            for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
                connections.append(tree->topLevelItem(0)->child(i)->text(0));
            // The refresh runs every 500 ms while the page shows.
            RoadConsole::WaitUntil([&] { return ListValue(list, QStringLiteral("Productions")) == u"130"; },
                                   20000);
            productions = ListValue(list, QStringLiteral("Productions"));
            consumptions = ListValue(list, QStringLiteral("Consumptions"));
            if (auto* box = sheet.findChild<QPlainTextEdit*>(QStringLiteral("11200")))
                status = box->toPlainText();
            Console().Shot(QStringLiteral("diagnostic-page"));
            QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
        });
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_TRUE(road.LibraryDialogAnswered()) << "the device's sheet did not show its Diagnostic page";
    EXPECT_FALSE(connections.isEmpty());
    EXPECT_EQ(productions, QStringLiteral("130"));
    EXPECT_EQ(consumptions, QStringLiteral("70"));
    EXPECT_FALSE(status.isEmpty());

    ASSERT_TRUE(road.RunCommand(kDiagnostic));
    EXPECT_TRUE(ModePaneEndsWith(kModeOnline)) << ModePane().toStdString();
    Focus(road.ChannelTree());
    ASSERT_TRUE(road.RunCommand(kGoOffline));
    EXPECT_TRUE(ModePaneEndsWith(kModeOffline)) << ModePane().toStdString();
    module.Stop();
}

TEST_F(Road, ItemsDeclaredOnAModuleAreKeptAfterSaveAndReopen)
{
    ReachStoredModule();
    RoadConsole& road = Console();
    // The full item side, as the installation switches it on.
    road.Exit();
    QString error;
    ASSERT_TRUE(ChooseFullItems(&error)) << error.toStdString();
    ReachChannelOpen();
    QTreeWidgetItem* module = FirstModuleNode(road);
    if (!module)
        GTEST_SKIP() << "no device of the channel is declared to the items yet (the road inserts none "
                        "through the console), so no module takes items: "
                     << Text(TreeLines(road.ChannelTree()));
    const QString name = DeclareBitItem(road, module);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    ASSERT_TRUE(road.Restart());
    ReachChannelOpen();
    module = FirstModuleNode(road);
    ASSERT_NE(module, nullptr) << Text(TreeLines(road.ChannelTree()));
    EXPECT_EQ(ShownInputItems(road, module), QStringList{name});
}

// The full item implementation chosen, as the installation's value sets
// it: the channel's item store is saved with the configuration, and Items
// -> XML has the item browser, loaded from the program folder, write the
// saved items into configTag.xml. The list has no topics yet: the devices
// the road puts into the channel come in without the console, and none of
// them is declared to the items on this road so far.
TEST_F(Road, TheSavedItemsAreExportedToConfigTagXml)
{
    if (!HasXmlLint())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    ReachStoredModule();
    RoadConsole& road = Console();
    road.Exit();
    QString error;
    ASSERT_TRUE(ChooseFullItems(&error)) << error.toStdString();
    ReachChannelOpen();
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    const QDir folder(road.ConfigFolder());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("ConfTag1_0.Def"))));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("ConfTag1_0.Bin"))));

    // The export is in the File menu while no channel window is open.
    ASSERT_TRUE(CloseChannelWindow(road));
    const QString file = folder.filePath(QStringLiteral("configTag.xml"));
    QFile::remove(file);
    const qsizetype boxes = road.Boxes().size();
    // It offers to save first; yes saves, then the items are exported.
    road.AnswerBoxes({QStringLiteral("yes")});
    ASSERT_TRUE(road.RunCommand(kExportItems));
    ASSERT_EQ(road.Boxes().size(), boxes + 2) << Text(road.Boxes());
    EXPECT_EQ(road.Boxes().at(boxes), ConsoleString(kSaveBeforeExport));
    EXPECT_EQ(road.Boxes().constLast(), ConsoleString(kExportItemsComplete));

    const QString faults = XmlLintFaults(file);
    EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();
    const QByteArray xml = FileBytes(file);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                               "<TOPICSLIST>\r\n"))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith("</TOPICSLIST>\r\n")) << xml.toStdString();
}

// The device sheet that a paste opens: looked at and accepted as it stands.
void AcceptNextDeviceSheet(QStringList& seen)
{
    Console().AnswerModal([](QWidget& window) { return qobject_cast<QDialog*>(&window) != nullptr; },
                          [&seen](QWidget& window) {
                              seen.append(window.windowTitle());
                              Console().Shot(QStringLiteral("pasted-device-sheet"));
                              QPushButton* ok = window.findChild<QPushButton*>(QStringLiteral("1"));
                              if (!ok)
                                  for (QPushButton* button : window.findChildren<QPushButton*>())
                                      if (button->text().remove(u'&') == QStringLiteral("OK"))
                                          ok = button;
                              ASSERT_NE(ok, nullptr) << window.metaObject()->className();
                              QTest::mouseClick(ok, Qt::LeftButton);
                          });
}

// The device lines of the channel tree: those that begin with a number.
QStringList DeviceLines(const QTreeWidget* tree)
{
    QStringList lines;
    for (const QString& line : TreeLines(tree))
        if (line.trimmed().startsWith(u'['))
            lines.append(line.trimmed());
    return lines;
}

// Library > Insert into the configuration puts the generic device into the
// channel with its sheet, numbered 1 on the module's network; Duplicate on
// it makes a copy with the next number, the next address and a name of its
// own; both are there again after save and a new start.
TEST_F(Road, ALibraryDeviceInsertedAndDuplicatedTakesTheNextNumberAndAddress)
{
    ReachChannelOpen();
    RoadConsole& road = Console();
    // The module on a network first: the pasted device's General page
    // accepts only an address whose first byte is 1 to 223.
    TypeModuleAddress(QStringLiteral("192.168.1.20"));
    QTreeWidget* library = road.LibraryTree();
    QTreeWidgetItem* generic = FindTreeItem(library, kGenericDevices.first());
    ASSERT_NE(generic, nullptr) << Text(TreeLines(library));
    const QStringList before = DeviceLines(road.ChannelTree());
    ClickItem(library, generic);
    Focus(library);
    QStringList sheets;
    AcceptNextDeviceSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kInsertIntoConfiguration));
    const QStringList inserted = DeviceLines(road.ChannelTree());
    ASSERT_EQ(inserted.size(), before.size() + 1) << Text(TreeLines(road.ChannelTree()));
    EXPECT_EQ(sheets.size(), 1) << "the pasted device opens its sheet";
    QString pasted;
    for (const QString& line : inserted)
        if (!before.contains(line))
            pasted = line;
    EXPECT_TRUE(pasted.startsWith(QStringLiteral("[001]"))) << pasted.toStdString();
    // On the module's network, with the first host byte.
    const QString network = pasted.mid(5).trimmed().section(u'.', 0, 2);
    EXPECT_TRUE(pasted.endsWith(QStringLiteral(".  1     Generic"))) << pasted.toStdString();

    QTreeWidgetItem* device = FindTreeItem(road.ChannelTree(), pasted);
    ASSERT_NE(device, nullptr) << Text(TreeLines(road.ChannelTree()));
    ClickItem(road.ChannelTree(), device);
    Focus(road.ChannelTree());
    AcceptNextDeviceSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kDuplicate)) << "Duplicate is offered on a device";
    const QStringList duplicated = DeviceLines(road.ChannelTree());
    ASSERT_EQ(duplicated.size(), inserted.size() + 1) << Text(TreeLines(road.ChannelTree()));
    EXPECT_EQ(sheets.size(), 2) << "the copy opens its sheet";
    QString copy;
    for (const QString& line : duplicated)
        if (!inserted.contains(line))
            copy = line;
    EXPECT_TRUE(copy.startsWith(QStringLiteral("[002]"))) << copy.toStdString();
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".  2     Generic")))
        << "the next address: " << copy.toStdString();
    EXPECT_EQ(copy.mid(5).trimmed().section(u'.', 0, 2), network) << "on the same network";
    const QStringList lines = TreeLines(road.ChannelTree());
    EXPECT_EQ(lines.filter(QStringLiteral("Device Name: DEVICE-A")).size(), 1) << Text(lines);
    EXPECT_EQ(lines.filter(QStringLiteral("Device Name: DEVICE-B")).size(), 1) << "the copy is named apart";
    // Saved, they are there again when the console starts anew.
    ASSERT_TRUE(Save()) << Text(road.OutputTexts());
    ASSERT_TRUE(road.Restart());
    ReachChannelOpen();
    const QStringList reopened = DeviceLines(road.ChannelTree());
    EXPECT_TRUE(reopened.contains(pasted)) << Text(reopened);
    EXPECT_TRUE(reopened.contains(copy)) << Text(reopened);
}

} // namespace
} // namespace korvo::road
