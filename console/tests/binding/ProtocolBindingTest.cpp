// The binding of protocol libraries, driven with small test libraries that
// note every call in the process's journal.

#include "CAppInfo.h"
#include "CProtocolBinding.h"
#include "CAppTools.h"
#include "ProtocolBindingHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <filesystem>

namespace {

// Runs CProtocolBinding and CAccessDLL against real shared libraries and checks which one is
// bound, in what order it starts and stops, and what its members answer. The fixture writes a
// product information file with nine protocols, and Open selects one of them through the fake
// host's key. The libraries and the fake host append to the same environment variable, so a single
// string shows the order of calls across both sides. That variable belongs to the whole process:
// SetUp clears it, and tests clear it again midway to see only the later calls.
QString Journal()
{
    const char* text = std::getenv("KORVO_TEST_JOURNAL");
    return QString::fromUtf8(text ? text : "");
}

// Rewrites the whole variable as old text plus the new entry, so "clear;" followed by a note of
// "invalidate" becomes "clear;invalidate;". The last argument of setenv allows overwriting; with 0
// only the first entry would survive.
void Note(const char* what)
{
    const std::string text = Journal().toStdString() + what + ";";
    setenv("KORVO_TEST_JOURNAL", text.c_str(), 1);
}

// Collects messages instead of showing them, so no test waits for a user. Texts and icons are
// appended together and therefore share their index. Only the two calls that the order checks
// need, clear and invalidate, go to the journal.
struct FakeBindingHost : ProtocolBindingHost
{
    void showMessage(const QString& text, ConsoleMessageIcon icon) override
    {
        messages.append(text);
        icons.append(icon);
    }
    QString programFolder() const override { return folder; }
    COutputInfoInterface* messageSink() override
    {
        // The address is merely a non-null pointer to an int. Test libraries may carry it but must
        // not call through it.
        return reinterpret_cast<COutputInfoInterface*>(&sinkStandIn);
    }
    int developerMode() const override { return 1; }
    int expertMode() const override { return 1; }
    void clearLibraryTree() override { Note("clear"); }
    QString currentProtocolKey() const override { return key; }
    void invalidateOutputView() override { Note("invalidate"); }

    QString folder = QStringLiteral(KORVO_BIN_DIR);
    QString key;
    int sinkStandIn = 0;
    QStringList messages;
    QList<ConsoleMessageIcon> icons;
};

// Only ShowWindow leaves a trace. As shown starts true, a later false proves that somebody hid the
// combo box.
struct FakeCombo : CComboBoxInterface
{
    void ShowWindow(bool show) override { shown = show; }
    void ResetContent() override {}
    int AddString(const QString&) override { return 0; }
    void SetItemData(int, quintptr) override {}
    quintptr GetItemData(int) override { return 0; }
    void SetCurSel(int) override {}
    int GetCurSel() override { return -1; }
    bool shown = true;
};

// Protocols 1 to 7, each configured by its own test library.
class BindingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("KORVO_TEST_JOURNAL");
        std::string protocols;
        // Index i becomes identifier i + 1, so Open(5) reaches KorvoTestInitFails.dll. The tests
        // name protocols by these numbers: add new libraries at the end and raise the loop bound
        // with them.
        const char* libraries[] = {
            "KorvoTestProtocol.dll",   "KorvoTestProtocolOther.dll", "KorvoTestNoAdapter.dll",
            "KorvoTestNoOptional.dll", "KorvoTestInitFails.dll",     "KorvoTestAbsent.dll",
            "KorvoTestMissing.dll",    "../KorvoTestProtocol.dll",   "LinePrefs.dll"};
        for (int i = 0; i < 9; ++i)
            protocols +=
                "<PROTOCOL_DESCRIPTION identifier=\"" + std::to_string(i + 1) +
                "\" configuration=\"By_DLL\" manufacturer=\"M\" name=\"N\" name_jp=\"N\" dll_name=\"" +
                libraries[i] + "\" dll_name_jp=\"J\"/>";
        std::filesystem::create_directories(m_dir / "xml");
        korvo::test::writeFileText(m_dir / "xml" / "KORVO_Consoleinfo.xml",
                                   "<?xml version=\"1.0\"?><CONSOLE_INFO>" + protocols + "</CONSOLE_INFO>");
        // A failed load is fatal in SetUp, which makes gtest skip the test body rather than run it
        // without protocols.
        ASSERT_EQ(m_info.Load(QString::fromStdString(m_dir.path().string())), 1);
    }

    // Goes the console's way: the host reports the current key and the binding looks it up, so
    // Open(3) sets PROTOCOL_3 and ends at KorvoTestNoAdapter.dll. The library behind the result is
    // unloaded when another one replaces it or on Release, so don't use the pointer after that.
    CAccessDLL* Open(int protocol)
    {
        m_host.key = QStringLiteral("PROTOCOL_%1").arg(protocol);
        return m_binding.GetProtocolAccess();
    }

    // The order of these members matters: m_info refers to m_host and m_binding to both, so the
    // binding must be built last and destroyed first.
    korvo::test::ScopedTempDir m_dir;
    FakeBindingHost m_host;
    CAppInfo m_info{m_host};
    CProtocolBinding m_binding{m_host, m_info};
};

TEST_F(BindingFixture, CompleteLibraryStartsInOrderAndServesItsMembers)
{
    CAccessDLL* binding = Open(1);
    ASSERT_NE(binding, nullptr) << m_host.messages.join(u'|').toStdString();
    EXPECT_TRUE(m_host.messages.isEmpty());
    // The host's "clear" stands between two library calls: the tree is emptied after the expert
    // mode is set and before the protocol is handed over.
    EXPECT_EQ(Journal(), QStringLiteral("full:load;full:InitDLL=1,1;full:UserConfigSetExpertMode=1;clear;"
                                        "full:EquipListSetProtocol=1;"));
    unsetenv("KORVO_TEST_JOURNAL");
    EXPECT_EQ(binding->UserConfigIsModified(), 7);
    EXPECT_EQ(binding->UserConfigSave(), 5);
    char16_t label[kTreeLabelCapacity];
    EXPECT_EQ(binding->UserConfigGetTreeString(nullptr, label), 1);
    // The library fills the buffer it is told about, leaving one place for the terminator: the
    // journal below notes 300, so 299 characters must arrive. The file filter works alike with 100
    // and 99.
    EXPECT_EQ(QString::fromUtf16(label).size(), kTreeLabelCapacity - 1);
    char16_t filter[kFileFilterCapacity];
    EXPECT_EQ(binding->EquipListGetFileFilterBoxString(filter), 1);
    EXPECT_EQ(QString::fromUtf16(filter).size(), kFileFilterCapacity - 1);
    char16_t names[kFilterNameCount][kFilterNameLength] = {};
    int values[kFilterNameCount] = {};
    int current = -1;
    EXPECT_EQ(binding->EquipListGetFilter(names, values, &current), 1);
    EXPECT_EQ(QString::fromUtf16(names[0]), QStringLiteral("Devices"));
    int flags[kEquipListCommandCount] = {};
    EXPECT_EQ(binding->EquipListSupportedCommand(flags), 1);
    EXPECT_EQ(flags[5], 5);
    EXPECT_EQ(binding->UserConfigOnCommand(20001), 1);
    EXPECT_EQ(binding->NetConfigGetNetwork(3), 1);
    EXPECT_EQ(binding->DeleteChannelConfig(2, 1, 9), 1);
    FakeCombo combo;
    EXPECT_EQ(binding->EquipListShowCombo(&combo), 1);
    EXPECT_TRUE(combo.shown);
    // IsModified, Save and SupportedCommand leave no entry; their answers 7, 5 and flags[5] prove
    // that the call arrived. The "invalidate" directly after UserConfigOnCommand shows that the
    // output view is refreshed once the library has handled the command.
    EXPECT_EQ(Journal(),
              QStringLiteral("full:UserConfigGetTreeString=300;full:EquipListGetFileFilterBoxString=100;"
                             "full:EquipListGetFilter=50x10;full:UserConfigOnCommand=20001;invalidate;"
                             "full:NetConfigGetNetwork;full:DeleteChannelConfig=2,1;"
                             "full:EquipListShowCombo;"));
    EXPECT_TRUE(m_host.messages.isEmpty());
}

TEST_F(BindingFixture, RequiredExportMissingRefusesTheLibrary)
{
    EXPECT_EQ(Open(3), nullptr);
    EXPECT_EQ(m_host.messages,
              QStringList{
                  QStringLiteral("The function NetChooseAdapter is not found in KorvoTestNoAdapter.dll !")});
    EXPECT_EQ(m_host.icons, QList<ConsoleMessageIcon>{ConsoleMessageIcon::Error});
    // Exports can only be looked up in a loaded library, hence the load entry. The refusal comes
    // before InitDLL and unloads it again.
    EXPECT_EQ(Journal(), QStringLiteral("noadapter:load;noadapter:unload;"));
}

TEST_F(BindingFixture, OptionalExportsMissingBindSilently)
{
    CAccessDLL* binding = Open(4);
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(m_host.messages.isEmpty());
    EXPECT_FALSE(Journal().contains(QStringLiteral("EquipListSetProtocol")));
    ST_CONFIG_INFO info{};
    EXPECT_EQ(binding->UserConfigSetInfo(&info), 0);
    EXPECT_EQ(binding->EquipListSetProtocol(4), 0);
    FakeCombo combo;
    EXPECT_EQ(binding->EquipListShowCombo(&combo), 0);
    // Without the export nobody would fill the combo box, so the binding hides it itself and
    // answers 0.
    EXPECT_FALSE(combo.shown);
    EXPECT_TRUE(m_host.messages.isEmpty());
}

TEST_F(BindingFixture, RefusedStartLeavesNoBinding)
{
    EXPECT_EQ(Open(5), nullptr);
    EXPECT_EQ(m_host.messages, QStringList{QStringLiteral("Error InitDLL!")});
    // InitDLL has run but refused, so none of the later start calls may follow, only the unload.
    EXPECT_EQ(Journal(), QStringLiteral("initfails:load;initfails:InitDLL=1,1;initfails:unload;"));
}

TEST_F(BindingFixture, LibraryIsTakenFromTheProgramFolderOnly)
{
    const QString previous = QDir::currentPath();
    // The working directory now holds decoys, and loading one would leave an entry in the journal.
    // The loop uses EXPECT, not ASSERT, so that a failure still reaches the line that restores the
    // directory for the following tests.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(KORVO_TEST_DECOY_DIR)));
    const struct
    {
        int protocol;
        QString message;
    } cases[] = {
        {6, QStringLiteral("Can not load %1/libKorvoTestAbsent.so !").arg(QStringLiteral(KORVO_BIN_DIR))},
        {7, QStringLiteral("Can not load %1/libKorvoTestMissing.so !").arg(QStringLiteral(KORVO_BIN_DIR))},
        {8, QStringLiteral("Can not load ../KorvoTestProtocol.dll !")},
    };
    for (const auto& c : cases) {
        m_host.messages.clear();
        EXPECT_EQ(Open(c.protocol), nullptr);
        EXPECT_EQ(m_host.messages, QStringList{c.message});
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(Journal(), QString()) << "the decoy was loaded";
}

TEST_F(BindingFixture, SameLibraryIsKeptAnotherReplacesIt)
{
    CAccessDLL* first = Open(1);
    ASSERT_NE(first, nullptr);
    unsetenv("KORVO_TEST_JOURNAL");
    EXPECT_EQ(Open(1), first);
    EXPECT_EQ(Journal(), QString());
    ASSERT_NE(Open(2), nullptr);
    // The old library is gone before the new one loads, so the two are never in the process
    // together here.
    EXPECT_TRUE(Journal().startsWith(QStringLiteral("clear;full:unload;other:load;other:InitDLL=1,1;")))
        << Journal().toStdString();
    // An empty key yields no access but doesn't drop the bound library: its unload appears only
    // after Release, in a journal cleared in between.
    m_host.key.clear();
    EXPECT_EQ(m_binding.GetProtocolAccess(), nullptr);
    unsetenv("KORVO_TEST_JOURNAL");
    m_binding.Release();
    EXPECT_EQ(Journal(), QStringLiteral("clear;other:unload;"));
}

TEST_F(BindingFixture, DeletingAChannelBindsForTheDeleteOnly)
{
    m_binding.DeleteChannelConfiguration(QStringLiteral("PROTOCOL_1"), 1, 0, 0);
    // There is no InitDLL and no "clear" here: for a single delete the library is loaded, called
    // and unloaded without a full start.
    EXPECT_EQ(Journal(), QStringLiteral("full:load;full:DeleteChannelConfig=1,0;full:unload;"));
    EXPECT_EQ(m_binding.Current(), nullptr);

    ASSERT_NE(Open(1), nullptr);
    unsetenv("KORVO_TEST_JOURNAL");
    m_binding.DeleteChannelConfiguration(QStringLiteral("PROTOCOL_1"), 2, 1, 0);
    // While protocol 1 is bound, a delete for another protocol or without a key does nothing.
    // PROTOCOL_6 below would give a load message if it were tried.
    m_binding.DeleteChannelConfiguration(QStringLiteral("PROTOCOL_2"), 3, 1, 0);
    m_binding.DeleteChannelConfiguration(QString(), 4, 1, 0);
    EXPECT_EQ(Journal(), QStringLiteral("full:DeleteChannelConfig=2,1;"));
    m_binding.DeleteChannelConfiguration(QStringLiteral("PROTOCOL_6"), 3, 1, 0);
    EXPECT_TRUE(m_host.messages.isEmpty()); // the bound library is not the serial-line one
    EXPECT_NE(m_binding.Current(), nullptr);
}

TEST_F(BindingFixture, UnboundMembersAnswerZeroWithTheirMessage)
{
    CAccessDLL unbound(m_host, QStringLiteral("KorvoTestProtocol.dll"));
    EXPECT_EQ(unbound.UserConfigIsModified(), 0);
    // The index is one past the last row. The missing library is reported first, so this call adds
    // the second of the two equal messages.
    EXPECT_EQ(unbound.IsAvailable(kDllExportCount), 0);
    EXPECT_EQ(m_host.messages, (QStringList{QStringLiteral("Error: KorvoTestProtocol.dll is not loaded!"),
                                            QStringLiteral("Error: KorvoTestProtocol.dll is not loaded!")}));
    // Load brings the library in without binding its exports. That is why NetChooseAdapter counts
    // as not found here, although the same library binds completely in the first test. IsAvailable
    // answers 0 without a message.
    ASSERT_EQ(unbound.Load(false), 1);
    m_host.messages.clear();
    EXPECT_EQ(unbound.IsAvailable(kEquipListCopyMulti), 0);
    EXPECT_EQ(unbound.IsAvailable(kEquipListSetProtocol), 0);
    EXPECT_EQ(unbound.NetChooseAdapter(), 0);
    EXPECT_EQ(m_host.messages, QStringList{QStringLiteral(
                                   "The function NetChooseAdapter is not found in KorvoTestProtocol.dll !")});
}

// The library's string table and resource folder serve the console while it
// is bound and leave the framework with it, also when the library itself
// leaves them chained.
TEST_F(BindingFixture, LibraryResourcesLeaveWithTheLibrary)
{
    struct Case
    {
        int protocol;
        const char* name;
    } cases[] = {{1, "full"}, {4, "nooptional"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccessDLL* binding = Open(c.protocol);
        ASSERT_NE(binding, nullptr);
        const CResourceModule* resources = binding->GetResources();
        ASSERT_NE(resources, nullptr);
        const QString prompt = QString::fromLatin1(c.name) + QStringLiteral(" goes online\nOnline ") +
                               QString::fromLatin1(c.name);
        EXPECT_EQ(resources->LoadString(20014), prompt);
        EXPECT_EQ(CAppTools::LoadStringW(20014), prompt);
        MenuResource menu;
        ASSERT_TRUE(resources->LoadMenu(100, menu));
        ASSERT_EQ(menu.size(), 1);
        EXPECT_EQ(menu[0].items.size(), 3);
        ToolBarResource toolbar;
        ASSERT_TRUE(resources->LoadToolBar(102, toolbar));
        EXPECT_EQ(toolbar.buttons, (QList<unsigned>{20014, 0, 20015}));
        EXPECT_EQ(resources->LoadBitmap(102).size(), QSize(32, 15));
        // Fetched while the library is bound, to be looked for among the chained tables after
        // Release.
        const auto table = resources->GetStringTable();
        m_binding.Release();
        EXPECT_FALSE(CAppTools::ChainedStringTables().contains(table));
        // Both rounds use string 20014, so a table left behind by the first could answer in the
        // second.
        EXPECT_TRUE(CAppTools::LoadStringW(20014).isEmpty());
    }
}

TEST(BindingTable, RowsAndKinds)
{
    EXPECT_EQ(kDllExportCount, 49);
    EXPECT_STREQ(DllExportTable[kInitDLL].name, "InitDLL");
    EXPECT_STREQ(DllExportTable[kUserConfigOrvaDisplayTopicDlg].name, "UserConfigOrvaDisplayTopicDlg");
    int kinds[3] = {};
    int optional = 0;
    for (const st_dll_export& row : DllExportTable) {
        // The kind is used as an index, so a kind above 2 needs a larger array. The counts are
        // fixed on purpose: a new or changed export row must be entered here too.
        ++kinds[row.kind];
        optional += row.required ? 0 : 1;
    }
    EXPECT_EQ(kinds[1], 5);
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(optional, 11);
}

} // namespace
