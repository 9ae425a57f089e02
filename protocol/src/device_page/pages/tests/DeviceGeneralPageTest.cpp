// The device's general page: the address linked to the number (0xFFFF as
// no number), the name's limit and its keeping when the user switches
// pages, and the ping: once and in a loop against a stand-in session (Stop
// on Error, Cancel ending the loop before the sheet closes, the list capped
// at 501 lines), and one real ping of a loopback address.

#include "OfflinePagesTestSupport.h"

#include "CPageDeviceGeneral.h"
#include "CPageEDSInfo.h"

#include "CNextPrevSheet.h"
#include "DeviceDialogService.h"

#include "COnlineSession.h"

#include "BaseRegistrations.h"

#include "CAppParamArray.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace {

using namespace offlinepages::test;

// The octets of 192.168.1.7. The fourth differs from the numbers the tests use, so a change made
// by the link shows.
const QByteArray kDeviceAddress("\xC0\xA8\x01\x07", 4);

// Finds the session's load row by its kind and name. A missing row throws, so a test does not go
// on without the session it needs.
const ST_LOAD_ROW& sessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

// Pings answered by script: failures at the numbers given, counted.
struct ScriptedPings
{
    // Both numbers are atomic because the loop's worker counts pings while the test's thread reads
    // them.
    std::atomic<int> count{0};
    std::atomic<int> failAt{-1};
    int operator()(quint32 address, QString& line)
    {
        // The count is raised first, so pings are numbered from 1, and the default failAt of -1
        // matches none. With failAt 3, pings 1 and 2 answer 1 and ping 3 answers 0.
        const int number = ++count;
        const bool fails = number == failAt;
        // The address is printed as eight hexadecimal digits with leading zeros, so a test can see
        // the byte order in which it arrived.
        line = QStringLiteral("ping %1 of %2: %3")
                   .arg(number)
                   .arg(address, 8, 16, QChar(u'0'))
                   .arg(fails ? "lost" : "ok");
        return fails ? 0 : 1;
    }
};

// Sets up an online session and scripted pings around a sheet holding the general page and the EDS
// page. A test calls SetUpDevice, then SetOnline if it wants pings, then OpenSheet; At, Click and
// PingLines look inside general and need the sheet open.
class DeviceGeneralPage : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        InstallOnlineSession();
        GetRowObject(sessionRow()).m_pfnConstruct();
        CPageDeviceGeneral::SetPingFunction(
            [this](quint32 address, QString& line) { return pings(address, line); });
    }
    void TearDown() override
    {
        // The sheet and page go first, while the ping function and the session they may use still
        // exist. The function, which points into this fixture, is replaced next, and the session
        // is destroyed last.
        sheet.reset();
        page.reset();
        CPageDeviceGeneral::SetPingFunction(DevicePingFunction());
        SetOnline(0);
        GetRowObject(sessionRow()).m_pfnDestroy();
        PageTest::TearDown();
    }
    static void SetOnline(int online)
    {
        if (COnlineSession* session = GetOnlineSession())
            session->m_bOnline = online;
    }
    CAppParamGroup* Device(quint32 number, qint32 autoLink)
    {
        CAppParamGroup* made = scene.addDevice(
            QStringLiteral("DEV_1"), QStringLiteral("0001000C00550101.eds"), number, kDeviceAddress);
        EXPECT_NE(made, nullptr) << scene.boxes().join(u'\n').toStdString();
        if (made)
            SetOrAdd(made, QStringLiteral("AUTOLINK"), CAppVariant(autoLink));
        return made;
    }
    // The scene's devices come without the page's own values; a value
    // missing is added as the page would find it stored.
    static void SetOrAdd(CAppParamGroup* group, const QString& key, const CAppVariant& value)
    {
        CAppParam* param = nullptr;
        // An old value is taken out first, so that AddValue meets no other value under the same
        // key.
        if (group->GetAt<CAppParam>(key, param))
            group->RemoveParam(key);
        AddValue(group, key, value);
    }
    void SetUpDevice(quint32 number, qint32 autoLink)
    {
        // The description must be linked before the device is made from it.
        ASSERT_TRUE(scene.linkEds(usereds::test::DeviceFixture("0001000C00550101.eds")));
        device = Device(number, autoLink);
        ASSERT_NE(device, nullptr);
    }
    // The page in a sheet beside the EDS page, shown without a modal loop.
    CPageDeviceGeneral* OpenSheet()
    {
        sheet = std::make_unique<CNextPrevSheet>(QStringLiteral("Device"));
        general = new CPageDeviceGeneral(device, resources());
        // The order gives the page numbers the tests use: the general page is 0 and the EDS page
        // 1.
        sheet->AddPage(general);
        sheet->AddPage(new CPageEDSInfo(device, resources()));
        sheet->Open();
        return general;
    }
    template <typename T> T* At(unsigned id) const { return general->findChild<T*>(QString::number(id)); }
    QByteArray Address() const
    {
        CAppParam* param = nullptr;
        device->GetAt<CAppParam>(QStringLiteral("NET_IPADDR"), param);
        // The cast gives null both for a missing parameter and for one that is no array, and
        // either case reads as an empty address.
        auto* bytes = dynamic_cast<CAppParamArray*>(param);
        return bytes ? QByteArray(bytes->GetData(), int(bytes->GetSize())) : QByteArray();
    }
    int AddressFlag2() const
    {
        CAppParam* param = nullptr;
        device->GetAt<CAppParam>(QStringLiteral("NET_IPADDR"), param);
        // Answers 1 when the address is locked, 0 when it can be edited and -1 when the device has
        // no address, so a missing address fails both expectations.
        return param ? param->IsFlagsEnable(2) : -1;
    }
    void Click(unsigned id) { QTest::mouseClick(At<QAbstractButton>(id), Qt::LeftButton); }
    int PingLines() const { return At<QTreeWidget>(13606)->topLevelItemCount(); }

    ScriptedPings pings;
    CAppParamGroup* device = nullptr;
    std::unique_ptr<CNextPrevSheet> sheet;
    CPageDeviceGeneral* general = nullptr;
};

TEST_F(DeviceGeneralPage, TheLinkPutsTheNumberIntoTheFourthOctetAndLocksTheAddress)
{
    SetUpDevice(12, 1);
    OpenSheet();
    EXPECT_EQ(Address(), QByteArray("\xC0\xA8\x01\x0C", 4)) << "192.168.1.12";
    EXPECT_EQ(AddressFlag2(), 1);
    EXPECT_TRUE(At<QCheckBox>(11087)->isChecked());
    EXPECT_EQ(general->GetList()->GetCount(), 1);
    EXPECT_EQ(general->GetList()->GetParam(0)->GetKey(), QStringLiteral("NET_IPADDR"));
    Click(11087);
    EXPECT_FALSE(At<QCheckBox>(11087)->isChecked());
    EXPECT_EQ(AddressFlag2(), 0) << "unlinked, the address is editable";
    EXPECT_EQ(Address(), QByteArray("\xC0\xA8\x01\x0C", 4));
    Click(11087);
    EXPECT_EQ(AddressFlag2(), 1);
    ASSERT_TRUE(sheet->EndSheet(CNextPrevSheet::END_OK)) << Boxes().join(u'|').toStdString();
    qint32 autoLink = -1;
    device->GetValue(QStringLiteral("AUTOLINK"), autoLink);
    EXPECT_EQ(autoLink, 1);
}

TEST_F(DeviceGeneralPage, ANumberChosenWhileLinkedMovesTheAddressAlong)
{
    SetUpDevice(12, 1);
    // The number is replaced by one made with AddNumber, so that the page finds a parameter its
    // combo box can choose from.
    device->RemoveParam(QStringLiteral("NEXILANE NUMBER"));
    AddNumber(device, QStringLiteral("NEXILANE NUMBER"), 12);
    OpenSheet();
    auto* numbers = At<QComboBox>(11019);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->currentText(), QStringLiteral("012"));
    const int chosen = numbers->findText(QStringLiteral("020"));
    ASSERT_GE(chosen, 0);
    numbers->setCurrentIndex(chosen);
    // QComboBox sends activated only for a user's choice and not for setCurrentIndex, so the
    // signal is sent by hand. The page then stores 20, which is 0x14 in the fourth octet.
    emit numbers->activated(chosen);
    quint32 stored = 0;
    device->GetValue(QStringLiteral("NEXILANE NUMBER"), stored);
    EXPECT_EQ(stored, 20u);
    EXPECT_EQ(Address(), QByteArray("\xC0\xA8\x01\x14", 4)) << "192.168.1.20";
    EXPECT_EQ(AddressFlag2(), 1);
}

// 0xFFFF stands for no number, so there is nothing to put into the fourth octet. The link still
// locks the address, and unlinking and linking again leaves the 7 in place.
TEST_F(DeviceGeneralPage, ADeviceWithoutNumberKeepsItsAddressWhenLinked)
{
    SetUpDevice(0xFFFF, 1);
    OpenSheet();
    EXPECT_EQ(Address(), kDeviceAddress);
    EXPECT_EQ(AddressFlag2(), 1);
    Click(11087);
    Click(11087);
    EXPECT_EQ(Address(), kDeviceAddress);
}

TEST_F(DeviceGeneralPage, AnUnlinkedDeviceLeavesItsAddressEditable)
{
    // Number 12 beside an address ending in 7 shows that without the link the two are free to
    // differ.
    SetUpDevice(12, 0);
    OpenSheet();
    EXPECT_EQ(Address(), kDeviceAddress);
    EXPECT_EQ(AddressFlag2(), 0);
    EXPECT_FALSE(At<QCheckBox>(11087)->isChecked());
}

TEST_F(DeviceGeneralPage, TheNameIsLimitedAndKeptWhenTheUserSwitchesPages)
{
    SetUpDevice(12, 0);
    // One character over the limit of 50, stored directly in the device, as the edit itself would
    // not be the way to get it there.
    SetOrAdd(device, QStringLiteral("TOPIC NAME"), CAppVariant(QString(51, u'N')));
    OpenSheet();
    auto* name = At<QLineEdit>(11018);
    EXPECT_EQ(name->text(), QString(51, u'N'));
    Boxes().clear();
    // The page refuses to be left, so the sheet stays on page 0 and the stored name is not
    // touched.
    EXPECT_FALSE(sheet->SetActivePage(1));
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Please enter no more than 50 characters.")});
    EXPECT_EQ(sheet->GetActiveIndex(), 0);

    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, QStringLiteral("Conveyor_Left"));
    // The maximum was widened to 51 to show the stored name whole, and it stays so after the text
    // became shorter. The limit of 50 is checked again when the name is taken.
    EXPECT_EQ(name->maxLength(), 51);
    Boxes().clear();
    // This time the switch comes from the tab itself, as a user makes it, and not from
    // SetActivePage.
    sheet->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet->GetActiveIndex(), 1) << Boxes().join(u'|').toStdString();
    auto* edsList = sheet->GetTabs()->widget(1)->findChild<QTreeWidget*>();
    ASSERT_NE(edsList, nullptr);
    EXPECT_TRUE(edsList->isVisible()) << "a page first shown by its tab shows its items";
    for (QWidget* shown : {static_cast<QWidget*>(general), sheet->GetTabs()->widget(1)}) {
        const QRect list = shown->findChild<QTreeWidget*>()->geometry();
        EXPECT_GT(shown->minimumWidth(), list.right()) << "the page takes the room of its items";
        EXPECT_GT(shown->minimumHeight(), list.bottom());
    }
    QString stored;
    device->GetValue(QStringLiteral("TOPIC NAME"), stored);
    EXPECT_EQ(stored, QStringLiteral("Conveyor_Left"));
}

TEST_F(DeviceGeneralPage, ChangeEdsFileAsksFirstAndKeepsTheDeviceWhenNoFileIsChosen)
{
    static const bool installed = [] {
        InstallDevicePages();
        return true;
    }();
    (void)installed;
    SetUpDevice(12, 0);
    OpenSheet();
    QStringList dialogs;
    SetDeviceDialogRunner([&dialogs](QDialog& dialog) {
        dialogs.append(QString::fromLatin1(dialog.metaObject()->className()));
        dialog.reject();
        return 2;
    });
    const QString warning =
        QStringLiteral("Select an EDS corresponding to the device. The connections wil be lost. Do you want "
                       "to continue?");
    // Answer 2 declines the warning, and no dialog follows. Answer 1 goes on to one dialog, which
    // the runner rejects. Both ways must leave the device and the sheet as they were.
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer == 1 ? "OK, then the choice cancelled" : "Cancel");
        Boxes().clear();
        dialogs.clear();
        BoxAnswers() = {answer};
        Click(11159);
        EXPECT_EQ(Boxes(), QStringList{warning});
        EXPECT_EQ(dialogs.size(), answer == 1 ? 1 : 0) << dialogs.join(u',').toStdString();
        EXPECT_FALSE(sheet->IsFinished()) << "the sheet stays open";
        EXPECT_EQ(device->GetParent(), scene.root()) << "the device stays";
    }
    // The runner refers to the local list dialogs, so it is replaced before that list goes out of
    // scope.
    SetDeviceDialogRunner(DeviceDialogRunner());
}

TEST_F(DeviceGeneralPage, OfflineThePingControlsAreDisabledAndDoNothing)
{
    SetUpDevice(12, 0);
    OpenSheet();
    for (unsigned id : {11121u, 11119u, 11120u, 11174u})
        EXPECT_FALSE(At<QWidget>(id)->isEnabled()) << id;
    // The handlers are called directly, past the disabled buttons, to show that they check the
    // online state themselves.
    general->OnPing();
    general->OnLoop();
    QCoreApplication::processEvents();
    EXPECT_EQ(pings.count, 0);
    EXPECT_EQ(PingLines(), 0);
}

TEST_F(DeviceGeneralPage, TheListKeepsTheLast501PingLines)
{
    SetUpDevice(12, 0);
    SetOnline(1);
    OpenSheet();
    EXPECT_EQ(At<QTreeWidget>(13606)->headerItem()->text(0), QStringLiteral("Ping Result"));
    for (int ping = 0; ping < 600; ++ping)
        Click(11121);
    // Lets events still queued by the pings arrive before the lines are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(pings.count, 600);
    ASSERT_EQ(PingLines(), 501);
    // Of 600 lines the first 99 were dropped, 600 less 501, so row 0 holds ping 100 and row 500
    // holds ping 600.
    EXPECT_TRUE(At<QTreeWidget>(13606)->topLevelItem(0)->text(0).startsWith(QStringLiteral("ping 100 of ")));
    EXPECT_EQ(At<QTreeWidget>(13606)->topLevelItem(500)->text(0), QStringLiteral("ping 600 of 0701a8c0: ok"))
        << "the address as stored, first octet lowest";
    EXPECT_TRUE(At<QPushButton>(11121)->isEnabled());
    Click(11174);
    EXPECT_EQ(PingLines(), 0);
}

TEST_F(DeviceGeneralPage, StopOnErrorEndsTheLoopAtTheFirstFailedPing)
{
    SetUpDevice(12, 0);
    SetOnline(1);
    OpenSheet();
    pings.failAt = 3;
    // Stop on Error is ticked before the loop starts, so it already holds when ping 3 fails. The
    // list then ends with that ping as its third line.
    Click(11120);
    Click(11119);
    EXPECT_FALSE(At<QPushButton>(11121)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!At<QCheckBox>(11119)->isChecked(), 30000);
    // The box is cleared and the worker ends at separate moments, so both are waited for before
    // the count is taken as final.
    QTRY_VERIFY_WITH_TIMEOUT(general->IsPingRunning() == 0, 30000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(At<QPushButton>(11121)->isEnabled());
    EXPECT_EQ(pings.count, 3);
    ASSERT_EQ(PingLines(), 3);
    EXPECT_TRUE(At<QTreeWidget>(13606)->topLevelItem(2)->text(0).endsWith(QStringLiteral("lost")));
}

TEST_F(DeviceGeneralPage, CancelDuringALoopEndsTheWorkerBeforeTheSheetCloses)
{
    SetUpDevice(12, 0);
    SetOnline(1);
    OpenSheet();
    Click(11119);
    ASSERT_EQ(general->IsPingRunning(), 1);
    // Two pings prove that the worker is repeating, so Cancel meets a loop in progress.
    QTRY_VERIFY_WITH_TIMEOUT(pings.count >= 2, 30000);
    sheet->OnCommand(CNextPrevSheet::ID_CANCEL);
    EXPECT_EQ(sheet->IsFinished(), 1);
    EXPECT_EQ(sheet->Result(), CNextPrevSheet::END_CANCEL);
    EXPECT_EQ(general->IsPingRunning(), 0) << "the worker ended before the sheet did";
    const int count = pings.count;
    EXPECT_FALSE(At<QCheckBox>(11119)->isChecked());
    // The wait gives a worker that had survived time to ping again, which would raise the count.
    QTest::qWait(300);
    EXPECT_EQ(pings.count, count);
}

// Tries two ways out of a running loop, clicking the loop box again and switching to the other
// page. Neither check waits, so the worker must have ended by the time the click or the switch
// returns.
TEST_F(DeviceGeneralPage, LeavingThePageEndsTheLoopToo)
{
    SetUpDevice(12, 0);
    SetOnline(1);
    OpenSheet();
    Click(11119);
    QTRY_VERIFY_WITH_TIMEOUT(pings.count >= 1, 30000);
    Click(11119);
    EXPECT_EQ(general->IsPingRunning(), 0);
    EXPECT_TRUE(At<QPushButton>(11121)->isEnabled());
    Click(11119);
    ASSERT_EQ(general->IsPingRunning(), 1);
    sheet->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(general->IsPingRunning(), 0);
}

TEST_F(DeviceGeneralPage, OneRealPingOfALoopbackDeviceAddress)
{
    SetUpDevice(12, 0);
    // An empty function puts the real ping back in place of the scripted one.
    CPageDeviceGeneral::SetPingFunction(DevicePingFunction());
    CAppParam* param = nullptr;
    ASSERT_TRUE(device->GetAt<CAppParam>(QStringLiteral("NET_IPADDR"), param));
    // The length of 4 is needed because the address holds zero bytes; without it the text would
    // end after 127. The device is unlinked, so opening the page does not write the number over
    // the last octet.
    dynamic_cast<CAppParamArray*>(param)->SetData(QByteArray("\x7F\x00\x00\x01", 4));
    SetOnline(1);
    OpenSheet();
    Click(11121);
    QCoreApplication::processEvents();
    ASSERT_EQ(PingLines(), 1);
    const QString line = At<QTreeWidget>(13606)->topLevelItem(0)->text(0);
    // A system may deny the socket a ping needs, which says nothing about the page, so the test is
    // skipped then. Leaving out the first letter matches the word with a capital or a small one.
    if (line.contains(QStringLiteral("not permitted")) || line.contains(QStringLiteral("ermission")))
        GTEST_SKIP() << "no ICMP socket may be opened here: " << line.toStdString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Try 127.000.000.001: Success."))) << line.toStdString();
}

} // namespace
