// The device dialogs shown offscreen on the configuration model's scene:
// the network adapter (rows, the one choice, option.ini judged by Python's
// configparser, the online session restarted or the diagnostic notice),
// the EDS choice by type, the device name with its checks, and the dialog
// service that the exports open them through.

#include "CDlgChooseAdapter.h"
#include "CDlgChooseEDS.h"
#include "CDlgTopicName.h"
#include "DeviceDialogService.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "EdsListXml.h"

#include "CAppParamGroup.h"
#include "TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

quint32 networkOrder(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

void Show(QDialog& dialog)
{
    dialog.activateWindow();
    // Typed keys and focus need an active window, and activation arrives asynchronously.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

QPushButton* Button(QDialog& dialog, const char* id)
{
    // Buttons are found by their id as object name: in these tests "1" accepts the dialog and "2"
    // cancels it.
    return dialog.findChild<QPushButton*>(QString::fromLatin1(id));
}

// Records what the dialog asks of the online session.
struct FakeSession : CAdapterSessionControl
{
    // The fake registers itself for exactly as long as it lives, so the dialog under test must be
    // operated while it is in scope.
    FakeSession() { SetAdapterSessionControl(this); }
    ~FakeSession() override { SetAdapterSessionControl(nullptr); }
    // A copy would clear the registration in its destructor while the first object is still in
    // use, hence no copying.
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    int IsOnline() override { return online; }
    int GoOffline() override
    {
        calls.append(QStringLiteral("offline"));
        online = 0;
        return 1;
    }
    int GoOnline() override
    {
        calls.append(QStringLiteral("online on ") +
                     QString::number(qFromBigEndian(GetSelectedAdapterIp()), 16));
        online = 1;
        return 1;
    }
    int online = 0;
    QStringList calls;
};

// Runs the dialog on an invented list of adapters. Tests change the list, the selected address or
// the mode first and then call OpenDialog(), which reads them afresh.
class AdapterDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installed library's folder, where option.ini goes.
        ASSERT_TRUE(QDir().mkpath(GetEdsLibraryPath()));
        // The lister reads the fixture's members at each call, so a test can alter them between
        // two openings. It holds a pointer to the fixture and therefore has to be replaced in
        // TearDown.
        SetAdapterLister([this](QList<AdapterEntry>& entries) {
            entries = adapters;
            return listed;
        });
        SetSelectedAdapterIp(0);
    }
    void TearDown() override
    {
        // The lister, the address and the mode are global; left alone, they would reach the next
        // test, the lister with a pointer to a destroyed fixture.
        SetAdapterLister(AdapterLister());
        SetSelectedAdapterIp(0);
        SetDiagnosticMode(0);
    }
    QTreeWidgetItem* Row(int row) { return dialog->GetList()->topLevelItem(row); }
    // Returns all checked rows rather than the first one, so that two checks at once or none at
    // all show up in the comparison.
    QList<int> Checked()
    {
        QList<int> rows;
        for (int row = 0; row < dialog->GetList()->topLevelItemCount(); ++row)
            if (Row(row)->checkState(0) == Qt::Checked)
                rows.append(row);
        return rows;
    }
    void OpenDialog()
    {
        // Makes a new dialog each time; assigning it destroys the previous one, so row pointers
        // from before an OpenDialog() must not be kept.
        dialog = std::make_unique<CDlgChooseAdapter>();
        dialog->Open();
        Show(*dialog);
    }
    QString OptionFile() const { return JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini")); }
    // IP_ADDRESS of section Option as Python's configparser reads the file.
    QString JudgedAddress() const
    {
        QString output;
        // The path goes in as a program argument, not into the script text, so it needs no quoting
        // there.
        const int status = usereds::test::RunProgram(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1])\n"
                            "print(c['Option']['IP_ADDRESS'])"),
             OptionFile()},
            output);
        // The newline from print is trimmed. A failed run returns a text that can never equal an
        // address, so the test fails and shows the output of python.
        return status == 0 ? output.trimmed() : QStringLiteral("python failed: ") + output;
    }

    korvo::test::UserConfigScene scene;
    usereds::test::HostScope host;
    QList<AdapterEntry> adapters{{networkOrder("10.0.0.5"), QStringLiteral("eth0")},
                                 {networkOrder("192.168.1.2"), QStringLiteral("eth1")}};
    bool listed = true;
    std::unique_ptr<CDlgChooseAdapter> dialog;
};

TEST_F(AdapterDialog, AutomaticComesFirstAndIsCheckedForAddressZero)
{
    OpenDialog();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("321"));
    EXPECT_EQ(dialog->GetList()->objectName(), QStringLiteral("11214"));
    EXPECT_EQ(dialog->GetList()->headerItem()->text(0), QStringLiteral("IP Address"));
    EXPECT_EQ(dialog->GetList()->headerItem()->text(1), QStringLiteral("Adapter Name"));
    ASSERT_EQ(dialog->GetList()->topLevelItemCount(), 3);
    const QStringList expected[] = {
        {"Automatic", "All adapters"}, {"10.0.0.5", "eth0"}, {"192.168.1.2", "eth1"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Row(row)->text(0), expected[row].at(0));
        EXPECT_EQ(Row(row)->text(1), expected[row].at(1));
    }
    EXPECT_EQ(Checked(), QList<int>{0});
    // The addresses run parallel to the rows, with 0 for Automatic, so a row number serves
    // directly as index into them.
    EXPECT_EQ(dialog->m_Addresses,
              QList<quint32>({0, networkOrder("10.0.0.5"), networkOrder("192.168.1.2")}));
}

TEST_F(AdapterDialog, TheRowInUseIsCheckedAndTheChecksActAsOneChoice)
{
    SetSelectedAdapterIp(networkOrder("192.168.1.2"));
    OpenDialog();
    EXPECT_EQ(Checked(), QList<int>{2});
    // Check boxes in a tree widget are independent of each other by nature, so the dialog itself
    // must clear the former row when another is checked.
    Row(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Checked(), QList<int>{1});
    Row(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(Checked(), QList<int>{0});
}

TEST_F(AdapterDialog, AnAddressNoAdapterHasChecksAutomatic)
{
    // No row carries this address, so the dialog falls back to row 0 instead of opening without a
    // choice.
    SetSelectedAdapterIp(networkOrder("172.16.0.9"));
    OpenDialog();
    EXPECT_EQ(Checked(), QList<int>{0});
    // The last row of the address in use is the one checked.
    adapters.append({networkOrder("172.16.0.9"), QStringLiteral("eth2")});
    // Two adapters now share the address and become rows 3 and 4; only row 4 may be checked.
    adapters.append({networkOrder("172.16.0.9"), QStringLiteral("eth3")});
    OpenDialog();
    EXPECT_EQ(Checked(), QList<int>{4});
}

TEST_F(AdapterDialog, OKKeepsTheChoiceForThisRunAndInOptionIni)
{
    // The file is judged by a foreign parser, so the test is skipped where python3 is not
    // installed.
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; skipping";
    OpenDialog();
    Row(2)->setCheckState(0, Qt::Checked);
    Button(*dialog, "1")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(GetSelectedAdapterIp(), networkOrder("192.168.1.2"));
    EXPECT_EQ(JudgedAddress(), QStringLiteral("192.168.1.2"));
    EXPECT_TRUE(host.sink.boxes.isEmpty());

    // Automatic again: 0.0.0.0 is what the next start reads.
    OpenDialog();
    // The second opening finds the choice of the first, so it was kept beyond the life of that
    // dialog.
    EXPECT_EQ(Checked(), QList<int>{2});
    Row(0)->setCheckState(0, Qt::Checked);
    Button(*dialog, "1")->click();
    EXPECT_EQ(GetSelectedAdapterIp(), 0u);
    EXPECT_EQ(JudgedAddress(), QStringLiteral("0.0.0.0"));
}

TEST_F(AdapterDialog, OKWithoutACheckedRowAsksForAnAddressAndStays)
{
    OpenDialog();
    // Unchecking is allowed and puts no other row in its place, which is how a dialog without any
    // choice comes about.
    Row(0)->setCheckState(0, Qt::Unchecked);
    Button(*dialog, "1")->click();
    EXPECT_EQ(host.sink.boxes, QStringList{"Please select an IP address."});
    EXPECT_EQ(host.sink.boxStyles.value(0), 0x30u);
    EXPECT_TRUE(dialog->isVisible());
    // The refusal comes before anything is saved, and cancelling afterwards still works.
    EXPECT_FALSE(QFile::exists(OptionFile()));
    Button(*dialog, "2")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(AdapterDialog, AChangeWhileOnlineRestartsTheSessionOnTheNewAdapter)
{
    // One state of session and mode, the row to choose, and the calls and boxes that pressing OK
    // must produce.
    struct Case
    {
        const char* what;
        int online;
        int diagnostic;
        int row;
        QStringList calls;
        QStringList boxes;
    };
    const Case cases[] = {
        {"online, another adapter", 1, 0, 1, {"offline", "online on a000005"}, {}},
        {"online, the same adapter", 1, 0, 0, {}, {}},
        {"offline", 0, 0, 2, {}, {}},
        {"diagnostic mode", 1, 1, 2, {}, {"This new value will be used at the next online command."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case has kept its choice, so without this reset the dialog would start from
        // another address and "the same adapter" would no longer be the same.
        SetSelectedAdapterIp(0);
        SetDiagnosticMode(c.diagnostic);
        host.Clear();
        // A new fake for each case starts with an empty list of calls and withdraws itself at the
        // end of the loop body.
        FakeSession session;
        session.online = c.online;
        OpenDialog();
        Row(c.row)->setCheckState(0, Qt::Checked);
        Button(*dialog, "1")->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(session.calls, c.calls);
        EXPECT_EQ(host.sink.boxes, c.boxes);
        EXPECT_EQ(GetSelectedAdapterIp(), dialog->m_Addresses.at(c.row)) << "kept in every mode";
    }
}

TEST_F(AdapterDialog, AnOptionFileThatCannotBeWrittenIsReportedAndTheChoiceStillHolds)
{
    // A folder of that name makes opening the file for writing fail, whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkpath(OptionFile())) << "a folder where the file should go";
    OpenDialog();
    Row(1)->setCheckState(0, Qt::Checked);
    Button(*dialog, "1")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The failed save affects only the next start: the dialog is accepted and the address holds
    // for this run.
    EXPECT_EQ(GetSelectedAdapterIp(), networkOrder("10.0.0.5"));
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_TRUE(host.MessagesAt(0).at(0).startsWith(
        QStringLiteral("The network adapter could not be saved in ") + OptionFile()))
        << host.MessagesAt(0).at(0).toStdString();
    // The box shows the same single text as the message list, so the user sees what was logged.
    EXPECT_EQ(host.sink.boxes, host.MessagesAt(0));
}

TEST_F(AdapterDialog, AtMostNinetyNineAddressesAndNoneWhenTheSystemGivesNoList)
{
    adapters.clear();
    for (int i = 0; i < 120; ++i)
        adapters.append({networkOrder("10.1.0.0") + qToBigEndian(quint32(i)), QStringLiteral("if%1").arg(i)});
    OpenDialog();
    // The limit of 99 leaves out the Automatic row, which makes 100. Row 99 then holds the adapter
    // with index 98, hence 10.1.0.98.
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 100);
    EXPECT_EQ(Row(99)->text(0), QStringLiteral("10.1.0.98"));
    // The lister still fills in its entries but reports failure, so the dialog has to go by the
    // return value and not by what the list contains.
    listed = false;
    OpenDialog();
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 1);
    EXPECT_TRUE(Checked().isEmpty()) << "nothing is checked without a list";
}

TEST_F(AdapterDialog, TheSystemsListHoldsTheLoopbackAdapter)
{
    // An empty lister brings back the system's own list, so this test depends on the machine it
    // runs on and checks only what can be relied upon: the loopback address.
    SetAdapterLister(AdapterLister());
    QList<AdapterEntry> system;
    ASSERT_TRUE(ListSystemAdapters(system));
    bool loopback = false;
    for (const AdapterEntry& entry : system)
        loopback = loopback || (entry.address == networkOrder("127.0.0.1") && !entry.name.isEmpty());
    EXPECT_TRUE(loopback);
    OpenDialog();
    // A machine may have more addresses than the dialog takes, so the expected count applies the
    // same limit of 99 plus the Automatic row.
    EXPECT_EQ(dialog->GetList()->topLevelItemCount(), 1 + std::min<int>(system.size(), 99));
    EXPECT_FALSE(dialog->GetList()->findItems(QStringLiteral("127.0.0.1"), Qt::MatchExactly).isEmpty());
}

class EdsChoice : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The list is global, so it is freed and the pointer cleared after each test. The entry a
        // dialog returns belongs to this list and must not be used after that.
        QRNXML_FreeElement(g_pEdsList, "");
        g_pEdsList = nullptr;
    }
    void UseList(const char* text)
    {
        wchar_t error[200];
        // Replaces the global pointer without freeing what it held, so a test may call this only
        // once.
        g_pEdsList = QRNXML_LoadString(text, error, 200);
        ASSERT_NE(g_pEdsList, nullptr);
    }
    QStringList Rows(CDlgChooseEDS& dialog)
    {
        QStringList rows;
        for (int row = 0; row < dialog.GetList()->count(); ++row)
            rows.append(dialog.GetList()->item(row)->text());
        return rows;
    }

    korvo::test::UserConfigScene scene;
};

TEST_F(EdsChoice, OnlyDevicesAreOfferedInTheListsOrderAndTheChosenEntryIsGiven)
{
    // Module M with type 1 and the entry under Chassis must stay out. An entry with no type or
    // with an unreadable one, such as "x", is still offered.
    UseList("<List_EDS><Module>"
            "<Entry FileName=\"a.eds\" ProdName=\"Drive A\" Catalog=\"CAT-A\" EDS_Type=\"2\"/>"
            "<Entry FileName=\"m.eds\" ProdName=\"Module M\" EDS_Type=\"1\"/>"
            "<Entry FileName=\"b.eds\" ProdName=\"Valve B\"/>"
            "<Entry FileName=\"c.eds\" ProdName=\"Pump C\" EDS_Type=\"x\"/>"
            "</Module><Chassis><Entry FileName=\"r.eds\" ProdName=\"Rack\" "
            "EDS_Type=\"0\"/></Chassis></List_EDS>");
    CDlgChooseEDS dialog;
    dialog.Open();
    Show(dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("11491"));
    EXPECT_EQ(Rows(dialog), QStringList({"Drive A", "Valve B", "Pump C"}));
    EXPECT_EQ(dialog.GetList()->currentRow(), 0);
    dialog.GetList()->setCurrentRow(2);
    Button(dialog, "1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The selection counts the rows shown, not the entries in the file: Pump C is row 2 but the
    // fourth entry of its module. The file name below proves that the row was led back to the
    // right entry.
    EXPECT_EQ(dialog.m_nSelection, 2);
    ASSERT_NE(dialog.m_pResult, nullptr);
    EXPECT_EQ(EdsAttribute(dialog.m_pResult, "FileName", 100).value_or(""), QByteArray("c.eds"));
}

TEST_F(EdsChoice, AnEmptyLibraryGivesNoEntry)
{
    UseList("<List_EDS><Module/></List_EDS>");
    CDlgChooseEDS dialog;
    dialog.Open();
    EXPECT_EQ(dialog.GetList()->count(), 0);
    // With no rows there is nothing selected, and pressing OK must leave the result null, so
    // callers have to check it even after OK.
    Button(dialog, "1")->click();
    EXPECT_EQ(dialog.m_pResult, nullptr);
}

class TopicName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A second device named VALVE, with another number than the one being named, gives the
        // check for duplicates something to find.
        CAppParamGroup* other =
            AddGroup(scene.root(), QStringLiteral("DEVICE_2"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        AddUnsigned(other, QStringLiteral("NEXILANE NUMBER"), 2);
        AddText(other, QStringLiteral("TOPIC NAME"), QStringLiteral("VALVE"));
        // Number and name are set before Open(), which puts the name into the edit.
        dialog.m_nNumber = 1;
        dialog.m_strName = QStringLiteral("PUMP");
        dialog.Open();
        Show(dialog);
    }
    void Ok(const QString& text)
    {
        // setText stands in for pasted or preset text. The case with 51 characters relies on it
        // getting past the limit that typing meets, so that the check behind OK is reached.
        dialog.GetEdit()->setText(text);
        Button(dialog, "1")->click();
    }

    korvo::test::UserConfigScene scene;
    usereds::test::HostScope host;
    CDlgTopicName dialog;
};

TEST_F(TopicName, TheNameIsShownSelectedAndTypingStopsAtFiftyCharacters)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("323"));
    EXPECT_EQ(dialog.GetEdit()->objectName(), QStringLiteral("11227"));
    EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("PUMP"));
    EXPECT_EQ(dialog.GetEdit()->selectedText(), QStringLiteral("PUMP"));
    dialog.GetEdit()->clear();
    // Of 55 typed characters the last five are dropped, without a message.
    QTest::keyClicks(dialog.GetEdit(), QString(55, u'A'));
    EXPECT_EQ(dialog.GetEdit()->text().size(), 50);
}

TEST_F(TopicName, ARefusedNameKeepsTheDialogAfterItsMessage)
{
    struct Case
    {
        QString name;
        const char* box;
    };
    // The cases cover length, a name already in use, a lower-case first letter and a forbidden
    // character, here the blank in "PUMP 2". Each gives one box of its own.
    const Case cases[] = {
        {QString(51, u'A'), "Please enter no more than 50 characters."},
        {QStringLiteral("VALVE"), "This device name already exists for another device."},
        {QStringLiteral("pump"), "Error: the device name must begin with an uppercase letter."},
        {QStringLiteral("PUMP 2"),
         "Error: the topic name is not valid. The topic name must only contain uppercase "
         "letters, numbers and the characters \".\", \"_\" and \"-\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        host.Clear();
        Ok(c.name);
        EXPECT_TRUE(dialog.isVisible());
        // A refused text must not reach the member that the caller reads; it keeps the name given
        // at the start.
        EXPECT_EQ(dialog.m_strName, QStringLiteral("PUMP"));
        EXPECT_EQ(host.sink.boxes, QStringList{QString::fromLatin1(c.box)}) << "each refusal says why";
    }
}

TEST_F(TopicName, AValidNameIsTaken)
{
    // Uses a digit and all three permitted signs, so that it fails if any of them is refused.
    Ok(QStringLiteral("PUMP_2.A-1"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strName, QStringLiteral("PUMP_2.A-1"));
    EXPECT_TRUE(host.sink.boxes.isEmpty());
}

// The service as the exports reach it, each dialog answered by the test's
// runner.
class DialogService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to run before a test asks for the service, which it expects to be there.
        InstallDevicePages();
        SetAdapterLister([](QList<AdapterEntry>& entries) {
            entries = {{networkOrder("10.0.0.5"), QStringLiteral("eth0")}};
            return true;
        });
        SetSelectedAdapterIp(0);
    }
    void TearDown() override
    {
        // The runner of a test may hold a pointer to the fixture, so it is removed before the
        // fixture goes, together with the lister and the service.
        SetDeviceDialogRunner(DeviceDialogRunner());
        SetAdapterLister(AdapterLister());
        SetDeviceDialogService(nullptr);
        SetSelectedAdapterIp(0);
    }

    korvo::test::UserConfigScene scene;
    usereds::test::HostScope host;
    QStringList shown;
};

TEST_F(DialogService, TheAdapterAndNameDialogsOpenBehindTheService)
{
    CDeviceDialogService* service = GetDeviceDialogService();
    ASSERT_NE(service, nullptr);
    // The runner takes the place of the modal loop, which would wait for a user. It receives each
    // dialog as a plain QDialog, notes its id, fills in what its type needs, presses OK and
    // answers 1 if the dialog was accepted and 2 otherwise.
    SetDeviceDialogRunner([this](QDialog& dialog) {
        shown.append(dialog.objectName());
        if (auto* adapter = dynamic_cast<CDlgChooseAdapter*>(&dialog))
            adapter->GetList()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        if (auto* name = dynamic_cast<CDlgTopicName*>(&dialog))
            name->GetEdit()->setText(QStringLiteral("MIXER"));
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        return dialog.result() == QDialog::Accepted ? 1 : 2;
    });
    EXPECT_EQ(service->RunChooseAdapter(), 1);
    EXPECT_EQ(GetSelectedAdapterIp(), networkOrder("10.0.0.5"));
    QString name = QStringLiteral("PUMP");
    // The name is passed in and out: it goes in as PUMP and comes back as MIXER only because the
    // dialog was accepted.
    EXPECT_EQ(service->RunTopicName(name, 1), 1);
    EXPECT_EQ(name, QStringLiteral("MIXER"));
    EXPECT_EQ(shown, QStringList({"321", "323"}));

    // From here on every dialog is cancelled, to check what the service does with the caller's
    // variables in that case.
    SetDeviceDialogRunner([](QDialog& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
        return 2;
    });
    EXPECT_EQ(service->RunTopicName(name, 1), 2);
    EXPECT_EQ(name, QStringLiteral("MIXER")) << "a cancelled dialog leaves the name";
    // A start value that is not null and must never be dereferenced. Finding null afterwards
    // proves that the service cleared the caller's pointer when the dialog was cancelled.
    QRNXML_ELEMENT* entry = reinterpret_cast<QRNXML_ELEMENT*>(1);
    EXPECT_EQ(service->RunChooseEds(entry), 2);
    EXPECT_EQ(entry, nullptr);
}

} // namespace
