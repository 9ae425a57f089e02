// The ping page in its sheet window, offscreen: a ping to the test
// device's loopback address, a failing one inside a network namespace the
// test makes, the loop with and without "Stop on Error", the list kept at
// the newest rows, the page closed while its worker loops, and the address
// the page opens with.

#include "CUserLnkPing.h"

#include "LinkPageWindow.h"
#include "OnlinePageFixture.h"

#include "CAppCtrlList.h"
#include "CAppMaskAddrCtl.h"

#include "OwnNetwork.h"
#include "QtTextPrinters.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

// Clicks the page's buttons by control id and reads the outcome from the rows of list 13606. A
// test calls open, sets the address and clicks: 11121 pings once and has its row in place when the
// click returns, while 11119 toggles a loop whose worker adds rows only as events are processed.
// Loop tests therefore use waitForRows or waitForWorkerEnd before they count. PingFailureTest
// reuses these helpers inside its own network.
class PingPageTest : public korvo::test::OnlinePageFixture
{
protected:
    void open() { window = std::make_unique<korvo::test::LinkPageWindow<CUserLnkPing>>(); }
    // Puts the most significant byte first: 0x0A000001 is shifted by 24, 16, 8 and 0 and gives 0A
    // 00 00 01.
    void setAddress(quint32 hostOrder)
    {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((hostOrder >> (24 - 8 * i)) & 0xFF);
        window->Control<CAppMaskAddrCtl>(11225)->SetData(bytes);
    }
    QAbstractButton* button(unsigned id) const { return window->Control<QAbstractButton>(id); }
    CAppCtrlList* list() const { return window->Control<CAppCtrlList>(13606); }
    int rows() const { return list()->GetCount(); }
    CUserLnkPing& link() const { return *window->link; }
    // Waits for both signs of the end: the worker has stopped, and the page has enabled the loop
    // button again.
    bool waitForWorkerEnd()
    {
        return korvo::test::LinkPageWindow<CUserLnkPing>::ProcessUntil(
            [this] { return !link().IsWorkerRunning() && button(11119)->isEnabled(); });
    }
    bool waitForRows(int count)
    {
        return korvo::test::LinkPageWindow<CUserLnkPing>::ProcessUntil(
            [this, count] { return rows() >= count; });
    }

    // Null until open is called. After Close its link is null, so link() must not be used from
    // then on.
    std::unique_ptr<korvo::test::LinkPageWindow<CUserLnkPing>> window;
};

TEST_F(PingPageTest, OfflineThePingButtonDoesNothing)
{
    open();
    setAddress(korvo::test::OwnLoopback(0x7F006502u));
    button(11121)->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(list()->headerItem()->text(0), u"Ping Result");
    QApplication::processEvents();
    EXPECT_TRUE(window->Page()->rect().contains(list()->geometry())) << "the sheet cuts its page";
}

TEST_F(PingPageTest, ThePageOpensOnTheModulesNetwork)
{
    open();
    QByteArray none;
    ASSERT_TRUE(window->Control<CAppMaskAddrCtl>(11225)->GetData(none));
    EXPECT_EQ(none, QByteArray(4, '\0')) << "no node selected and no module address";
    window.reset();
    ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), 0xC0A80511u));
    open();
    QByteArray shown;
    ASSERT_TRUE(window->Control<CAppMaskAddrCtl>(11225)->GetData(shown));
    // The length is given because the last byte is zero, and a plain C string would end before it.
    EXPECT_EQ(shown, QByteArray("\xC0\xA8\x05\x00", 4));
}

TEST_F(PingPageTest, APingOfTheDeviceIsListed)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(101));
    open();
    setAddress(deviceIp);
    button(11121)->click();
    ASSERT_EQ(rows(), 1);
    const QString dotted = QStringLiteral("%1.%2.%3.%4")
                               .arg(deviceIp >> 24, 3, 10, QChar(u'0'))
                               .arg((deviceIp >> 16) & 0xFF, 3, 10, QChar(u'0'))
                               .arg((deviceIp >> 8) & 0xFF, 3, 10, QChar(u'0'))
                               .arg(deviceIp & 0xFF, 3, 10, QChar(u'0'));
    EXPECT_TRUE(
        list()->GetItemText(0, 0).startsWith(QStringLiteral("Try ") + dotted + QStringLiteral(": Success.")))
        << list()->GetItemText(0, 0).toStdString();
    EXPECT_TRUE(button(11119)->isEnabled());
    button(11174)->click();
    EXPECT_EQ(rows(), 0) << "Clear";
}

TEST_F(PingPageTest, TheListKeepsTheNewestRows)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(102));
    open();
    setAddress(deviceIp);
    for (int i = 0; i < 505; ++i)
        button(11121)->click();
    // 505 clicks add one row apiece, so the four oldest must have been dropped.
    EXPECT_EQ(rows(), 501);
    QTreeWidgetItem* newest = list()->topLevelItem(rows() - 1);
    EXPECT_TRUE(list()->viewport()->rect().intersects(list()->visualItemRect(newest)))
        << "the newest row is in view";
}

TEST_F(PingPageTest, TheLoopListsUntilItIsUnchecked)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(103));
    open();
    setAddress(deviceIp);
    button(11119)->click();
    EXPECT_TRUE(link().IsWorkerRunning());
    EXPECT_FALSE(button(11121)->isEnabled());
    ASSERT_TRUE(waitForRows(2));
    button(11119)->click();
    ASSERT_TRUE(waitForWorkerEnd());
    EXPECT_TRUE(button(11121)->isEnabled());
    // Counted only after the worker has ended, because a ping under way at the second click may
    // still add its row.
    const int listed = rows();
    // The condition is never true, so events run for the whole limit and a late row gets its
    // chance to appear.
    korvo::test::LinkPageWindow<CUserLnkPing>::ProcessUntil([] { return false; }, 20);
    EXPECT_EQ(rows(), listed) << "nothing comes after the loop ended";
}

TEST_F(PingPageTest, ClosingThePageWhileLoopingEndsTheWorkerFirst)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(104));
    open();
    setAddress(deviceIp);
    button(11119)->click();
    ASSERT_TRUE(waitForRows(1));
    window->Close();
    EXPECT_EQ(window->link, nullptr);
    // Results the worker had queued go with the page.
    korvo::test::LinkPageWindow<CUserLnkPing>::ProcessUntil([] { return false; }, 10);
}

// Inside a namespace of the test's own only its loopback exists: any other
// address fails at once.
class PingFailureTest : public PingPageTest
{
protected:
    void SetUp() override
    {
        // The namespace comes before the base SetUp and the session, which are to run inside it.
        // After a skip TearDown still runs, with window still null.
        network = std::make_unique<korvo::test::OwnNetwork>();
        if (!network->Ready())
            GTEST_SKIP() << "no network namespace of the test's own: " << network->Error();
        PingPageTest::SetUp();
        // Takes network order, unlike setAddress, which takes host order.
        SetSelectedAdapterIp(htonl(0x7F000001u));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << boxes().join(u'|').toStdString();
        open();
        setAddress(0x0A000001u);
    }
    void TearDown() override
    {
        // Undone in the reverse of SetUp: the page, the base fixture, then the network both ran
        // in.
        window.reset();
        PingPageTest::TearDown();
        network.reset();
    }
    std::unique_ptr<korvo::test::OwnNetwork> network;
};

TEST_F(PingFailureTest, AFailedPingIsListed)
{
    button(11121)->click();
    ASSERT_EQ(rows(), 1);
    EXPECT_TRUE(list()->GetItemText(0, 0).startsWith(u"Try 010.000.000.001: Device not found."))
        << list()->GetItemText(0, 0).toStdString();
}

TEST_F(PingFailureTest, StopOnErrorEndsTheLoopWithoutARow)
{
    // Checked before the loop starts, so the first failure already ends it.
    button(11120)->click();
    button(11119)->click();
    // There is no second click on 11119: the loop has to end and uncheck its button by itself.
    ASSERT_TRUE(waitForWorkerEnd());
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(button(11119)->isChecked());
    EXPECT_TRUE(button(11121)->isEnabled());
}

TEST_F(PingFailureTest, WithoutStopOnErrorFailuresAreListedAndTheLoopGoesOn)
{
    button(11119)->click();
    // A second row shows that the loop went past its first failure.
    ASSERT_TRUE(waitForRows(2));
    EXPECT_TRUE(link().IsWorkerRunning());
    button(11119)->click();
    ASSERT_TRUE(waitForWorkerEnd());
}

} // namespace
