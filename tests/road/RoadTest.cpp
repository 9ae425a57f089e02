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
//  - installing EDS files from ../shared/eds/ through the wizard, and the
//    library listing them;
//  - inserting a device from the library into the channel;
//  - the device's pages: its properties sheet, connections, chassis and
//    modules, local slaves and tags;
//  - saving a channel with its devices: what config.xml and the binary
//    configuration file hold of them;
//  - the listings of the channel;
//  - download to the module, upload from it, verify;
//  - network detection and its tree;
//  - the online pages of a device and a module;
//  - declaring and exporting items.

#include "RoadConsole.h"
#include "RoadItems.h"

#include "CAppMaskAddrCtl.h"
#include "CAppSheetDialog.h"
#include "CChildFrameChan.h"
#include "CConfigApp.h"
#include "CMainConfigView.h"
#include "CMainFrame.h"
#include "CPageBoard.h"
#include "CPropChanAddCard.h"
#include "ConsoleStrings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace korvo::road {
namespace {

// Commands as the menus carry them.
constexpr unsigned kSave = 20201;
constexpr unsigned kConfigurationManager = 20202;
constexpr unsigned kBoardProperties = 20208;
constexpr unsigned kChannelProperties = 20005;
constexpr unsigned kLibraryProperties = 20218;
constexpr unsigned kChooseAdapter = 32788;
constexpr unsigned kHelp = 57670;
constexpr unsigned kExit = 57665;
// Texts of the console's string table.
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
        ASSERT_TRUE(RoadConsole::WaitUntil(
            [&road] { return road.ChannelTree() && road.ChannelTree()->topLevelItemCount() > 0; }));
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

// A framework sheet that the step looks at and then cancels.
void CancelNextSheet(QStringList& seen)
{
    Console().AnswerModal([](QWidget& window) { return dynamic_cast<CAppSheetDialog*>(&window) != nullptr; },
                          [&seen](QWidget& window) {
                              auto& sheet = dynamic_cast<CAppSheetDialog&>(window);
                              QStringList tabs;
                              for (int i = 0; i < sheet.GetTabs()->count(); ++i)
                                  tabs.append(sheet.GetTabs()->tabText(i));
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

    // The channel node opens the framework's sheet of its values.
    ClickItem(channel, channel->topLevelItem(0));
    Focus(channel);
    CancelNextSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(sheets, QStringList{channel->topLevelItem(0)->text(0) + QStringLiteral(": Value")});

    // The TCP/IP node's pages are not there yet: it says which.
    const qsizetype boxes = road.Boxes().size();
    ClickItem(channel, channel->topLevelItem(1));
    Focus(channel);
    ASSERT_TRUE(road.RunCommand(kChannelProperties));
    ASSERT_EQ(road.Boxes().size(), boxes + 1);
    EXPECT_TRUE(road.Boxes().constLast().endsWith(
        QStringLiteral("cannot be shown: its pages (Big_Group, QOS) are not part of this version.")))
        << road.Boxes().constLast().toStdString();

    // A library device opens its sheet too.
    QTreeWidgetItem* generic = FindTreeItem(road.LibraryTree(), kGenericDevices.at(0));
    ASSERT_NE(generic, nullptr);
    ClickItem(road.LibraryTree(), generic);
    Focus(road.LibraryTree());
    CancelNextSheet(sheets);
    ASSERT_TRUE(road.RunCommand(kLibraryProperties));
    EXPECT_EQ(sheets.value(1), kGenericDevices.at(0) + QStringLiteral(": Value"));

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

TEST_F(Road, ItemsDeclaredOnAModuleAreKeptAfterSaveAndReopen)
{
    ReachStoredModule();
    RoadConsole& road = Console();
    // The full item side, as the installation switches it on.
    road.Exit();
    ChooseFullItems();
    ReachChannelOpen();
    QTreeWidgetItem* module = FirstModuleNode(road);
    if (!module)
        GTEST_SKIP() << "the channel holds no device with modules yet, so no module takes items: "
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

} // namespace
} // namespace korvo::road
