// The library as the console sees it: loaded with QLibrary and driven only
// through its exports, with a scripted sink, fake trees and combo box and
// sandboxed settings. Every failure inside gives one fatal message and the
// export returns.
#include "KorvoProtocolExports.h"

#include "ModuleExports.h"
#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::FakeTreeCtrl;
using korvo::test::RecordingSink;
using korvo::test::SettingsSandbox;

std::string text(const QString& value)
{
    return value.toStdString();
}

QString fixtureFolder()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/links/tests/data/xml/");
}

QString modulePath()
{
    return QStringLiteral(KORVO_BIN_DIR "/libKORVO_Protocol.so");
}

// recordStatus is a plain function pointer without a context argument, so its calls land in this
// one static list. The list outlives the single test, which is why SetUp clears it.
QList<QList<quint32>>& statusCalls()
{
    static QList<QList<quint32>> calls;
    return calls;
}

void recordStatus(quint32 mode, quint32 state, quint32 diagnostic)
{
    statusCalls().append({mode, state, diagnostic});
}

// A combo box reduced to its data. An index outside the entries becomes no selection: with three
// entries, SetCurSel(5) leaves selected at -1. Data asked for an index that was never given one
// reads as 0, and ResetContent clears the entries but neither the data nor the selection.
struct FakeCombo : CComboBoxInterface
{
    void ShowWindow(bool show) override { shown = show; }
    void ResetContent() override { entries.clear(); }
    int AddString(const QString& entry) override
    {
        entries.append(entry);
        return int(entries.size() - 1);
    }
    void SetItemData(int index, quintptr data) override { values[index] = data; }
    quintptr GetItemData(int index) override { return values.value(index); }
    void SetCurSel(int index) override { selected = index >= 0 && index < entries.size() ? index : -1; }
    int GetCurSel() override { return selected; }

    bool shown = false;
    QStringList entries;
    QHash<int, quintptr> values;
    int selected = -1;
};

// An installation in the sandbox with the test descriptions, and the module
// loaded and initialised with the recording sink.
class ExportsTest : public ::testing::Test
{
protected:
    // The order matters: settings and folders come first, so the installation is in place when the
    // module is loaded and InitDLL runs. The install path ends in a slash because later paths are
    // appended to it directly. The status list is cleared last, leaving each test only its own
    // calls.
    void SetUp() override
    {
        install = sandbox.root() + QStringLiteral("/Program/");
        sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(install));
        sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
        ASSERT_TRUE(QDir().mkpath(sandbox.configFolder() + QStringLiteral("/CONFIG01")));
        const QString xml = install + QStringLiteral("xml/KORVO_Protocol.dll/");
        ASSERT_TRUE(QDir().mkpath(xml));
        for (const QString& name : QDir(fixtureFolder()).entryList({QStringLiteral("*.xml")}))
            ASSERT_TRUE(QFile::copy(fixtureFolder() + name, xml + name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVO_BIN_DIR "/KORVO_schDescription.xdr"),
                                install + QStringLiteral("KORVO_schDescription.xdr")));
        edsLibrary = sandbox.storedData() + QStringLiteral("/Device Library/ETHERNET_IP_EDS/");
        ASSERT_TRUE(QDir().mkpath(edsLibrary));
        library.setFileName(modulePath());
        ASSERT_TRUE(library.load()) << text(library.errorString());
        ASSERT_EQ(call<decltype(&::InitDLL)>("InitDLL")(&sink, 0), 1);
        statusCalls().clear();
    }
    void TearDown() override
    {
        // The log pointer is reset before the unload, so it is already null when the module and,
        // after it, the sink go away.
        CAppLog::SetPtr(nullptr);
        library.unload();
    }

    // The symbol is looked up by name at run time, while the function type comes from the header's
    // declaration, so the compiler still checks the arguments of each call.
    template <typename Function> Function call(const char* name)
    {
        return korvo::test::moduleExport<Function>(library, name);
    }

    // An acceptable record for board 1, returned by value so a test can spoil one field before
    // setInfo. It carries pointers to recordStatus and to the fixture's hardware block, whose Name
    // a test may still change later.
    ST_CONFIG_INFO record(qint32 protocol)
    {
        ST_CONFIG_INFO info{};
        info.dwSize = kConfigInfoSize;
        info.dwBoard = 1;
        info.dwProtocol = protocol;
        info.wVersion = kConfigInfoVersion;
        info.pfnSetStatus = &recordStatus;
        info.pHardwareCustom = &hardware;
        return info;
    }
    void setInfo(ST_CONFIG_INFO info) { call<decltype(&::UserConfigSetInfo)>("UserConfigSetInfo")(&info); }
    // Sets the channel up with the protocol's descriptions and opens it.
    void openChannel(qint32 protocol = 5)
    {
        setInfo(record(protocol));
        ASSERT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 1);
    }
    QString label(HTREEITEM item)
    {
        std::array<char16_t, kTreeLabelCapacity> buffer{};
        call<decltype(&::UserConfigGetTreeString)>("UserConfigGetTreeString")(item, buffer.data(),
                                                                              kTreeLabelCapacity);
        return QString::fromUtf16(buffer.data());
    }
    QString configLabels()
    {
        QStringList labels;
        for (HTREEITEM item = configTree.GetRootItem(); item; item = configTree.GetNextSiblingItem(item))
            labels.append(label(item));
        return labels.join(u'|');
    }

    SettingsSandbox sandbox;
    QString install;
    QString edsLibrary;
    RecordingSink sink;
    korvo::test::RecordingInterfaceTag items;
    FakeTreeCtrl configTree;
    FakeTreeCtrl libraryTree;
    FakeTreeCtrl networkTree;
    st_hardware_custom hardware;
    QLibrary library;
};

// One name gives both the function type from the header and the string looked up in the library,
// so the two cannot drift apart. It expands to the fixture's call, so it works only inside its
// members and tests, and the argument list follows in a second pair of parentheses.
#define EXPORT(name) call<decltype(&::name)>(#name)

TEST_F(ExportsTest, TheChannelRecordMustBeThisBuildsOwn)
{
    struct Case
    {
        quint32 size;
        quint16 version;
        quint32 board;
        const char* message; // null: accepted
    };
    // Each refused row is wrong in one field: a size one byte short, a size of 61, version 2,
    // board 9. The accepted row stands last because the open after the loop follows directly on
    // it.
    const Case cases[] = {
        {kConfigInfoSize - 1, 1, 1,
         "Error mismatch interface between this KORVO and the DLL in charge of the "
         "protocol. Size of ST_CONFIG_INFO structure is not identical.\n"},
        {61, 1, 1,
         "Error mismatch interface between this KORVO and the DLL in charge of the protocol. Size of "
         "ST_CONFIG_INFO structure is not identical.\n"},
        {kConfigInfoSize, 2, 1, "The version of this KORVO and the DLL is not the same!"},
        {kConfigInfoSize, 1, 9, "FATAL : Internal Error.\n"},
        {kConfigInfoSize, 1, 2, nullptr},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(testing::Message() << check.size << " " << check.version << " " << check.board);
        sink.messages.clear();
        ST_CONFIG_INFO info = record(5);
        info.dwSize = check.size;
        info.wVersion = check.version;
        info.dwBoard = check.board;
        setInfo(info);
        EXPECT_EQ(sink.messages,
                  check.message ? QStringList{QString::fromUtf8(check.message)} : QStringList{});
    }
    ASSERT_EQ(EXPORT(UserConfigOpen)(1, 0, 0, &configTree, &items), 1);
    EXPECT_EQ(text(configLabels()), "Channel|Drive|Valve|Spare");
    // A label is cut to the buffer it is given.
    std::array<char16_t, 4> small{u'x', u'x', u'x', u'x'};
    // Four units hold three letters and the closing null, so "Channel" comes back as "Cha". The
    // filling of x makes a missing null matter: without it the conversion would run on past the
    // array.
    EXPORT(UserConfigGetTreeString)(configTree.GetRootItem(), small.data(), int(small.size()));
    EXPECT_EQ(text(QString::fromUtf16(small.data())), "Cha");
}

// The console's File > Save on a new channel of the shipped descriptions:
// the module installs its configuration output at load, so the save writes
// the channel file, config.xml and the module's binary configuration.
TEST_F(ExportsTest, SavingAShippedChannelWritesItsFileConfigXmlAndTheBinary)
{
    const QString xml = install + QStringLiteral("xml/KORVO_Protocol.dll/");
    const QString shipped = QStringLiteral(KORVO_SOURCE_DIR "/resources/KORVO_Protocol/xml/");
    for (const QString& name : QDir(shipped).entryList({QStringLiteral("*.xml")})) {
        // Fixture descriptions may already be there under the same name and QFile::copy does not
        // overwrite, so each is removed first.
        QFile::remove(xml + name);
        ASSERT_TRUE(QFile::copy(shipped + name, xml + name)) << text(name);
    }
    openChannel(156);
    ASSERT_EQ(EXPORT(UserConfigSave)(), 1) << text(sink.messages.join(u'\n'));
    const QDir folder(sandbox.configFolder() + QStringLiteral("/CONFIG01"));
    EXPECT_FALSE(folder.entryList({QStringLiteral("EipIOBinV2.*")}).isEmpty());
    QFile document(folder.filePath(QStringLiteral("config.xml")));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    // config.xml starts as UTF-16 little-endian without a byte order mark: each character of
    // "<?xml" is followed by a zero byte. The length 10 is given because the first zero would
    // otherwise end the literal after one byte.
    EXPECT_TRUE(document.readAll().startsWith(QByteArray("<\0?\0x\0m\0l\0", 10)));
    QFile binary(folder.filePath(QStringLiteral("EipConfData.BIN")));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    const QByteArray bytes = binary.readAll();
    ASSERT_GE(bytes.size(), 86);
    // The length is stated because the first byte is zero, which would otherwise make an empty
    // array.
    EXPECT_EQ(bytes.left(2), QByteArray("\x00\x03", 2));
}

TEST_F(ExportsTest, TheLibraryTreeIsInitialisedOncePerDescription)
{
    setInfo(record(5));
    EXPORT(EquipListInit)(&libraryTree);
    EXPORT(EquipListRefresh)();
    EXPECT_EQ(text(libraryTree.Dump()), "Drive A\nValve B\nDrive C\n");
    // Protocol 6 names the same library in other letters: nothing happens.
    setInfo(record(6));
    // The second init passes another tree as a probe: had it been taken up, the refresh would fill
    // networkTree. It stays empty, and the first tree keeps its three nodes.
    EXPORT(EquipListInit)(&networkTree);
    EXPORT(EquipListRefresh)();
    EXPECT_EQ(networkTree.Count(), 0u);
    EXPECT_EQ(text(libraryTree.Dump()), "Drive A\nValve B\nDrive C\n");
    EXPECT_TRUE(sink.messages.isEmpty()) << text(sink.messages.join(u'|'));
}

TEST_F(ExportsTest, TheFilterNamesEndWithAnEmptyOne)
{
    setInfo(record(5));
    EXPORT(EquipListInit)(&libraryTree);
    std::array<char16_t, kFilterNameCount * kFilterNameLength> names{};
    // The fillers show what the export leaves alone. The fourth name is written as the empty
    // terminator, yet its value still reads -1, so the terminator brings no value with it.
    names.fill(u'#');
    std::array<int, kFilterNameCount> values{};
    values.fill(-1);
    int current = -1;
    EXPORT(EquipListSetFilter)(2);
    EXPORT(EquipListGetFilter)(names.data(), kFilterNameLength, kFilterNameCount, values.data(), &current);
    QStringList read;
    for (int i = 0; i < 4; ++i)
        read.append(QString::fromUtf16(names.data() + i * kFilterNameLength));
    EXPECT_EQ(read, (QStringList{"Flat", "By vendor", "By vendor and type", ""}));
    EXPECT_EQ((std::vector<int>(values.begin(), values.begin() + 4)), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(current, 2);
    // Names are cut to their room, and the empty one still fits.
    std::array<char16_t, 2 * 5> tight{};
    // Room for two names of five units each: "Flat" with its null fills units 0 to 4, and the
    // terminator starts at 5. A list cut this way still ends with an empty name.
    EXPORT(EquipListGetFilter)(tight.data(), 5, 2, values.data(), &current);
    EXPECT_EQ(text(QString::fromUtf16(tight.data())), "Flat");
    EXPECT_EQ(tight[5], u'\0');
}

TEST_F(ExportsTest, RunAndIdleAreOfferedOnlyOnTheDiagnosticScanner)
{
    openChannel();
    struct Case
    {
        const char* board;
        int diagnostic;
        int answer;
    };
    // The answer is 1 only when the board name matches in exact letter case and the mode is on;
    // each of the other rows lacks one of the two or both.
    for (const Case& check : {Case{"", 0, 0}, Case{"", 1, 0}, Case{"cipprobescanner", 1, 0},
                              Case{"CipProbeScanner", 0, 0}, Case{"CipProbeScanner", 1, 1}}) {
        hardware.Name = QString::fromUtf8(check.board);
        EXPECT_EQ(EXPORT(UserConfigOnDiag)(check.diagnostic), 1);
        for (unsigned id : {20022u, 20023u}) {
            int enabled = -1;
            EXPORT(UserConfigOnSupportedCommand)(id, &enabled);
            EXPECT_EQ(enabled, check.answer) << check.board << " " << check.diagnostic << " " << id;
        }
        // Leaves the mode before the next row. Three of the five rows had switched it on, and just
        // those give a {2, 0, 0} call; ending a mode that was not running tells the host nothing.
        EXPORT(UserConfigOnDiag)(0);
    }
    // Ending the mode tells the host once per run of it.
    EXPECT_EQ(statusCalls(), (QList<QList<quint32>>{{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}));
}

TEST_F(ExportsTest, TheComboChoiceIsStoredAndShowsItsGroups)
{
    setInfo(record(5));
    EXPORT(EquipListInit)(&libraryTree);
    const QString ini = edsLibrary + QStringLiteral("option.ini");
    struct Case
    {
        const char* stored;
        int selected;
        const char* storedAfter;
        const char* tree;
    };
    // The rows run in order on one library tree. A stored 5 is beyond the three entries: nothing
    // is selected, the file keeps the 5, and the tree shows the same groups as in the row before
    // it.
    const Case cases[] = {
        {"1", 1, "1", "Drive A\nValve B\nDrive C\nOther devices\n"},
        {"0", 0, "0", "Drive A\nValve B\nDrive C\nEtherNet/IP devices\n"},
        {"5", -1, "5", "Drive A\nValve B\nDrive C\nEtherNet/IP devices\n"},
        {"2", 2, "2", "Drive A\nValve B\nDrive C\nEtherNet/IP devices\nOther devices\n"},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.stored);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Option]\r\nChoice=") + check.stored + "\r\n");
        file.close();
        FakeCombo combo;
        // Showing the combo takes the choice from option.ini, so the file is rewritten before each
        // turn, and a fresh combo carries no selection over from the last row.
        EXPORT(EquipListShowCombo)(&combo);
        EXPECT_TRUE(combo.shown);
        EXPECT_EQ(combo.entries,
                  (QStringList{"Display Devices", "Display Modules and Chassis", "Display all Nodes"}));
        EXPECT_EQ(combo.selected, check.selected);
        QFile stored(ini);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.readAll().contains(QByteArray("Choice=") + check.storedAfter));
        EXPORT(EquipListRefresh)();
        EXPECT_EQ(text(libraryTree.Dump()), check.tree);
    }
    EXPORT(EquipListShowCombo)(nullptr);
    EXPORT(EquipListComboChanged)(nullptr);
}

TEST_F(ExportsTest, AComboChoiceThatCannotBeStoredIsReported)
{
    setInfo(record(5));
    EXPORT(EquipListInit)(&libraryTree);
    const QString ini = edsLibrary + QStringLiteral("option.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Option]\r\nChoice=0\r\n");
    file.close();
    // Made read-only after it was written, so the choice can still be read but not stored. Showing
    // the combo must not report a failed save, since nothing has been changed yet.
    QFile::setPermissions(ini, QFileDevice::ReadOwner);
    sink.messages.clear();
    sink.levels.clear();
    FakeCombo combo;
    EXPORT(EquipListShowCombo)(&combo);
    EXPECT_TRUE(sink.messages.isEmpty()) << "the choice shown is the one stored";
    // Stands for the user's pick: the selection is changed directly and the export is told
    // afterwards. The save fails with one message at level 0, and the choice is applied to the
    // library tree all the same.
    combo.selected = 1;
    EXPORT(EquipListComboChanged)(&combo);
    ASSERT_EQ(sink.messages.size(), 1) << text(sink.messages.join(u'|'));
    EXPECT_TRUE(sink.messages[0].startsWith(QStringLiteral("Impossible to save ") + ini))
        << text(sink.messages[0]);
    EXPECT_TRUE(sink.messages[0].contains(QStringLiteral("read-only"))) << text(sink.messages[0]);
    EXPECT_EQ(sink.levels, QList<int>{0});
    EXPORT(EquipListRefresh)();
    EXPECT_EQ(text(libraryTree.Dump()), "Drive A\nValve B\nDrive C\nOther devices\n")
        << "the choice still shows its groups";
}

TEST_F(ExportsTest, UpdateIpWithoutItsKeyChangesNothing)
{
    openChannel();
    const quint8 address[4] = {192, 168, 0, 9};
    EXPECT_EQ(EXPORT(UserConfigUpdateIP)(address), 0);
    EXPECT_EQ(EXPORT(UserConfigIsModified)(), 0);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(ExportsTest, DetectionIsFramedByItsTwoMessages)
{
    setInfo(record(5));
    EXPORT(NetConfigInit)(&networkTree);
    EXPORT(NetConfigRefresh)();
    EXPECT_EQ(text(networkTree.Dump()), "As loaded\n");
    EXPORT(NetConfigGetNetwork)();
    EXPECT_EQ(sink.messages, (QStringList{"Network detection started.", "Network detection finished."}));
    EXPECT_EQ(sink.levels, (QList<int>{2, 2}));
    // -1 marks an entry that was not answered. The export asks for its commands in table order, so
    // the refusal at index 3 leaves 3 and 4 at -1 while 0 to 2 hold answers.
    std::array<int, kNetConfigCommandCount> flags{};
    flags.fill(-1);
    EXPORT(NetConfigSupportedCommand)(flags.data());
    // The import's rule refuses to run: the entries from there on stay.
    // (The root is selected, and it has a properties sheet.)
    EXPECT_EQ((std::vector<int>(flags.begin(), flags.end())), (std::vector<int>{0, 1, 1, -1, -1}));
}

// Each export whose body fails sends one fatal message and returns, with
// its failure answer.
TEST_F(ExportsTest, EveryFailureGivesOneFatalMessageAndReturns)
{
    openChannel();
    setInfo(record(5));
    EXPORT(EquipListInit)(&libraryTree);
    EXPORT(EquipListRefresh)();
    EXPORT(NetConfigInit)(&networkTree);
    const HTREEITEM foreign = configTree.AddForeignItem(0);
    struct Case
    {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    // The lambdas capture by reference and run in the loop below, while the fixture and the
    // foreign item are still in scope. Several also check that an output stays as the caller set
    // it: a surviving 7, 5 or -1 means the export failed before writing there.
    std::vector<Case> cases = {
        {"UserConfigOnCommand",
         [&] {
             EXPORT(UserConfigOnCommand)
             (20011);
         },
         "FATAL : Error command."},
        {"UserConfigOnSupportedCommand",
         [&] {
             int enabled = 7;
             EXPORT(UserConfigOnSupportedCommand)(20011, &enabled);
             EXPECT_EQ(enabled, 7);
         },
         "FATAL : Error enabling command."},
        {"UserConfigGetTreeString",
         [&] {
             std::array<char16_t, 8> buffer{u'k', u'\0'};
             EXPORT(UserConfigGetTreeString)(foreign, buffer.data(), 8);
             EXPECT_EQ(buffer[0], u'k');
         },
         "FATAL : Error constructing label node in tree."},
        {"UserConfigGetTreeImage",
         [&] {
             int image = 5;
             EXPORT(UserConfigGetTreeImage)(foreign, &image);
             EXPECT_EQ(image, 5);
         },
         "FATAL : Error retrieving image index in tree."},
        {"EquipListSupportedCommand",
         [&] {
             std::array<int, kEquipListCommandCount> flags{};
             flags.fill(-1);
             EXPORT(EquipListSupportedCommand)(flags.data());
             EXPECT_EQ(flags[3], -1);
         },
         "FATAL : Internal Error.\n"},
        {"NetConfigImport",
         [&] {
             EXPORT(NetConfigImport)
             ();
         },
         "FATAL : Internal Error.\n"},
        {"NetConfigOnLine",
         [&] {
             EXPORT(NetConfigOnLine)
             ();
         },
         "FATAL : Internal Error.\n"},
        {"UserConfigSetInfo",
         [&] {
             ST_CONFIG_INFO info = record(5);
             info.dwChannel = 32;
             setInfo(info);
         },
         "FATAL : Internal Error.\n"},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.name);
        // Cleared for each row, so the comparison proves exactly one message per failure, with
        // nothing carried over from the setup or the row before.
        sink.messages.clear();
        check.run();
        EXPECT_EQ(sink.messages, QStringList{QString::fromUtf8(check.message)});
        EXPECT_EQ(sink.levels.last(), 0);
    }
}

// A failed load does not leave the console with an empty tree: the open answers 0, yet puts one
// error node in, which the close has to remove again.
TEST_F(ExportsTest, DescriptionsThatDoNotLoadShowTheErrorTree)
{
    setInfo(record(6));
    EXPECT_EQ(EXPORT(UserConfigOpen)(1, 0, 0, &configTree, &items), 0);
    EXPECT_EQ(text(configLabels()), "Fatal Error");
    // The fatal message says why: the reason of the failed load after it.
    const QString fatal = QStringLiteral(
        "FATAL : Error opening configuration. The files in the configuration may be corrupt. ");
    EXPECT_FALSE(sink.messages.filter(fatal).isEmpty()) << text(sink.messages.join(u'|'));
    sink.messages.clear();
    EXPORT(NetConfigInit)(&networkTree);
    EXPECT_EQ(text(networkTree.Dump()), "Fatal Error\n");
    ASSERT_FALSE(sink.messages.isEmpty());
    // NetConfigInit reports the failure and then sets the error root, and the last message has to
    // carry the fatal text. The size check demands something after that prefix, namely the reason
    // of the failure.
    EXPECT_TRUE(sink.messages.last().startsWith(fatal)) << text(sink.messages.last());
    EXPECT_GT(sink.messages.last().size(), fatal.size());
    // Closing the channel still goes through.
    sink.messages.clear();
    EXPORT(UserConfigClose)();
    EXPECT_TRUE(sink.messages.isEmpty()) << text(sink.messages.join(u'|'));
    EXPECT_EQ(configTree.Count(), 0u);
}

// No channel record and no tree have been given here, so these are the answers in the bare state
// after InitDLL. The empty message list at the end covers them all: none of the calls may report
// this state as an error.
TEST_F(ExportsTest, AnswersOfTheSmallExports)
{
    EXPECT_EQ(EXPORT(EquipListSetProtocol)(5), 1);
    EXPECT_EQ(EXPORT(EquipListCopyMulti)(0), 0);
    EXPECT_EQ(EXPORT(UserConfigOnDiagRun)(), 0);
    EXPECT_EQ(EXPORT(UserConfigOnDiagIdle)(), 0);
    EXPECT_EQ(EXPORT(UserConfigIsROTS)(), 0);
    EXPECT_EQ(EXPORT(UserConfigSetInterfaceNxParam)(nullptr), 1);
    // No tree yet: the diagnostic mode cannot start.
    EXPECT_EQ(EXPORT(UserConfigOnDiag)(1), 0);
    EXPECT_EQ(EXPORT(EquipListAddEquipment)(nullptr), 1);
    EXPECT_EQ(EXPORT(UpdateEDSFile)(), 1);
    QList<void*> modules;
    int rackOptimised = 0;
    EXPECT_EQ(EXPORT(UserConfigGetROModule)("hEquip 1", &modules, &rackOptimised), 0);
    EXPECT_EQ(EXPORT(UserConfigGetROModule)(nullptr, &modules, &rackOptimised), 0);
    // The filter text stays what the console put there.
    std::array<char16_t, kFileFilterCapacity> filter{u'*', u'.', u'e', u'd', u's', u'\0'};
    EXPORT(EquipListGetFileFilterBoxString)(filter.data(), kFileFilterCapacity);
    EXPECT_EQ(text(QString::fromUtf16(filter.data())), "*.eds");
    EXPECT_TRUE(sink.messages.isEmpty()) << text(sink.messages.join(u'|'));
}

// "Choose network adapter..." opens the module's adapter dialog over the
// host's addresses; the address checked there is kept for the run and in
// option.ini, and the dialog opens on it the next time. The test answers
// the dialog once its modal loop runs.
TEST_F(ExportsTest, ChooseNetworkAdapterOpensTheAdapterDialogAndKeepsTheChoice)
{
    setInfo(record(5));
    EXPORT(NetConfigInit)(&networkTree);
    struct Seen
    {
        QString dialog;
        QStringList rows;
        QStringList checked;
    };
    // Checks the row of the address (none: leaves the rows) and presses the
    // button.
    const auto answer = [](Seen& seen, const QString& address, const char* button) {
        // The zero timer is queued before the export blocks in the dialog, so it fires inside the
        // modal loop. seen is held by reference and must outlive the call, while the address and
        // the button are copied because answer has returned by then.
        QTimer::singleShot(0, [&seen, address, button] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen.dialog = dialog->objectName();
            auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("11214"));
            // The rows are read before anything is changed, so checked records how the dialog
            // opened, not what the answer picked.
            for (int row = 0; list && row < list->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                seen.rows.append(item->text(0));
                if (item->checkState(0) == Qt::Checked)
                    seen.checked.append(item->text(0));
            }
            const QList<QTreeWidgetItem*> found =
                list ? list->findItems(address, Qt::MatchExactly) : QList<QTreeWidgetItem*>();
            if (!found.isEmpty())
                found.first()->setCheckState(0, Qt::Checked);
            // Without the button the dialog is closed instead; otherwise its modal loop would go
            // on and the test would hang.
            if (auto* pressed = dialog->findChild<QPushButton*>(QString::fromLatin1(button)))
                pressed->click();
            else
                dialog->close();
        });
    };
    Seen first;
    // Checks the loopback address and presses button 1, which keeps the choice. No choice has been
    // stored yet, so the dialog is expected to open on Automatic.
    answer(first, QStringLiteral("127.0.0.1"), "1");
    EXPORT(NetChooseAdapter)();
    EXPECT_EQ(first.dialog, QStringLiteral("321"));
    ASSERT_FALSE(first.rows.isEmpty());
    EXPECT_EQ(first.rows.first(), QStringLiteral("Automatic"));
    EXPECT_TRUE(first.rows.contains(QStringLiteral("127.0.0.1"))) << text(first.rows.join(u' '));
    EXPECT_EQ(first.checked, QStringList{"Automatic"});
    QFile options(edsLibrary + QStringLiteral("option.ini"));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    const QString written = QString::fromLatin1(options.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("[Option]"))) << text(written);
    EXPECT_TRUE(written.contains(QStringLiteral("IP_ADDRESS=127.0.0.1"))) << text(written);

    Seen second;
    // Button 2 with no address changes nothing: this round only reads which row the dialog opens
    // on.
    answer(second, QString(), "2");
    EXPORT(NetChooseAdapter)();
    EXPECT_EQ(second.dialog, QStringLiteral("321"));
    EXPECT_EQ(second.checked, QStringList{"127.0.0.1"}) << "the choice is kept";
    EXPECT_EQ(sink.levels.count(0), 0) << text(sink.messages.join(u'|'));
}

// What the sanitizer builds (and the fuzzer's coverage) add to every
// library's symbols and is not the module's own: the coverage sections'
// bounds, the type records (RTTI of classes, of function types for the call
// check) that the sanitizers' checks need, and the standard library's
// templates made for the module's types.
bool addedByTheToolchain(const QString& name)
{
    // Anchored at the start of the mangled name: _ZTI and _ZTS are type records, and _ZSt and
    // _ZNSt open names in the std namespace. The declared exports are compared by their plain
    // names, which do not match.
    static const QRegularExpression added(
        QStringLiteral("^(__start___sancov_|__stop___sancov_|_ZT[IS]|_ZN?St)"));
    return added.match(name).hasMatch();
}

// The names the header declares, and those the module's dynamic symbol
// table defines as functions, are the same.
TEST_F(ExportsTest, TheModuleExportsExactlyTheDeclaredNames)
{
    if (!korvo::test::haveProgram("nm"))
        GTEST_SKIP() << "nm is not installed (package binutils)";
    QFile header(QStringLiteral(KORVO_SOURCE_DIR "/protocol/api/KorvoProtocolExports.h"));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    QSet<QString> declared;
    // Captures the word right before the first parenthesis: "KORVO_PROTOCOL_API void
    // NetConfigRefresh()" gives NetConfigRefresh. The multiline option lets ^ match at each line
    // start, so an indented declaration would be missed.
    static const QRegularExpression declaration(QStringLiteral("^KORVO_PROTOCOL_API [^(]*?\\b(\\w+)\\("),
                                                QRegularExpression::MultilineOption);
    for (auto match = declaration.globalMatch(QString::fromUtf8(header.readAll())); match.hasNext();)
        declared.insert(match.next().captured(1));
    // A fixed count catches a pattern that silently misses declarations; it has to change with
    // each export added or removed.
    EXPECT_EQ(declared.size(), 49);
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), modulePath()});
    ASSERT_TRUE(nm.waitForFinished(10000));
    QSet<QString> defined;
    for (const QString& line :
         QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        // A defined symbol prints as address, type and name, hence the three fields. Types B and D
        // are data, not functions, and are skipped.
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields.at(1) != QLatin1String("B") && fields.at(1) != QLatin1String("D") &&
            !addedByTheToolchain(fields.at(2)))
            defined.insert(fields.at(2));
    }
    QStringList definedNames(defined.begin(), defined.end());
    QStringList declaredNames(declared.begin(), declared.end());
    definedNames.sort();
    declaredNames.sort();
    EXPECT_EQ(text(definedNames.join(u' ')), text(declaredNames.join(u' ')));
}

} // namespace
