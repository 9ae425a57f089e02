// The explicit-message test page in its sheet window, offscreen, against
// the test device: the service table and the path the fields build, the
// requests as the device logged them byte for byte (sent once and
// repeated), the class 3 connection with the page's Forward_Open values,
// the repeat driven tick by tick by a timer of the test's own, stopping on
// a refused request and when the page closes.

#include "CUserLnkEIPOnlineAction.h"

#include "LinkPageWindow.h"
#include "LoopbackCapture.h"
#include "LoggedRequests.h"
#include "OnlinePageFixture.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlStatic.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppToolsXML.h"
#include "CBaseLnkConfig.h"
#include "BaseGlobalEntry.h"

#include "QtTextPrinters.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>

#include <condition_variable>
#include <mutex>

namespace {

using korvo::test::Bytes;
using korvo::test::fromHex;
using Window = korvo::test::LinkPageWindow<CUserLnkEIPOnlineAction>;

// The repeat's period, one tick at a time.
class SteppedTimer : public EipRepeatTimer
{
public:
    // Called by the repeat's worker between two requests. It blocks until the test grants a tick
    // or the stop signal is set, uses up one tick if there is one, and returns true when the
    // repeat has to end.
    bool Pause(EipStopSignal& stop) override
    {
        std::unique_lock lock(m_Mutex);
        // Setting the stop signal does not wake this condition variable, so the wait ends every 5
        // ms to look at the signal again. Without the time limit a stopped worker could wait
        // forever for a tick.
        while (m_nTicks == 0 && !stop.IsSet())
            m_Ticked.wait_for(lock, std::chrono::milliseconds(5));
        if (m_nTicks > 0)
            --m_nTicks;
        return stop.IsSet();
    }
    // Ticks are counted, not just signalled: one granted before the worker reaches Pause() is
    // kept, and two in a row allow two more requests.
    void Tick()
    {
        {
            const std::lock_guard lock(m_Mutex);
            ++m_nTicks;
        }
        m_Ticked.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Ticked;
    int m_nTicks = 0;
};

// Gives each test a page in its window, the stepped timer in place of real time, and helpers that
// reach the controls by their numeric ids. Tests that talk to a device call startLogged() before
// open(), since open() puts the device's address into the page.
class OnlineActionTest : public korvo::test::OnlinePageFixture
{
protected:
    void SetUp() override
    {
        OnlinePageFixture::SetUp();
        CUserLnkEIPOnlineAction::SetRepeatTimer(&timer);
    }
    void TearDown() override
    {
        // The page goes first, while the timer its repeat may be waiting on is still installed.
        // Only then is the timer taken away and the base fixture, with the device and the session,
        // torn down.
        window.reset();
        CUserLnkEIPOnlineAction::SetRepeatTimer(nullptr);
        OnlinePageFixture::TearDown();
    }
    void startLogged(quint32 block, const std::string& arguments = std::string())
    {
        startDevice(block, "--log " + log().string() + " " + arguments);
    }
    std::filesystem::path log() const { return folder.path() / "requests.log"; }
    std::vector<Bytes> sent() const { return korvo::test::loggedRequests(log()); }
    void open()
    {
        window = std::make_unique<Window>();
        QByteArray bytes(4, '\0');
        // Highest byte first: 0x7F006F02 becomes 7F 00 6F 02, the order in which the address
        // control holds its bytes.
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((deviceIp >> (24 - 8 * i)) & 0xFF);
        window->Control<CAppMaskAddrCtl>(11225)->SetData(bytes);
    }
    template <typename T> T* control(unsigned id) const { return window->Control<T>(id); }
    // Typed into the field, which reports each change.
    void setNumber(unsigned id, const QString& text) { control<CAppCtrlEditNumeric>(id)->setText(text); }
    void chooseService(int index)
    {
        auto* combo = control<CAppCtrlCombo>(13475);
        combo->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not for setCurrentIndex(), so the
        // signal is sent by hand to make the page react to the choice.
        emit combo->activated(index);
    }
    QByteArray dump(unsigned id) const
    {
        QByteArray bytes;
        control<CAppCtrlEditDump>(id)->GetData(bytes);
        return bytes;
    }
    void setData(const QByteArray& data)
    {
        QByteArray bytes = data;
        control<CAppCtrlEditDump>(13473)->SetData(bytes);
    }
    // The request of the fields: service index, class, instance, attribute
    // (none: "").
    void compose(int service, const QString& classId, const QString& instance, const QString& attribute)
    {
        chooseService(service);
        setNumber(13484, classId);
        setNumber(13487, instance);
        // A click toggles the box, so it is clicked only when its state differs from what is
        // wanted. With the box already checked and attribute "7" both sides are true and no click
        // happens; clicking regardless would remove the attribute from the path.
        auto* check = control<CAppCtrlCheck>(11109);
        if ((check->GetValue() != 0) != !attribute.isEmpty())
            check->click();
        if (!attribute.isEmpty())
            setNumber(13490, attribute);
    }
    QString status() const { return control<CAppCtrlEditString>(11095)->GetValue(); }
    QString counter() const { return control<CAppCtrlStatic>(11196)->text(); }
    // Tests read the log and the reply field right after this call without running the event loop,
    // so a single send has to be complete when click() returns.
    void send() { control<QAbstractButton>(13492)->click(); }
    // The driver sends the Forward_Close from its own thread once the page
    // has let the connection go: whether the device counted that many.
    bool forwardCloses(long count) const
    {
        // The wait accepts a count that is reached or passed, and the comparison after it then
        // rejects one close too many.
        return Window::ProcessUntil([this, count] { return stat("forward_close") >= count; }) &&
               stat("forward_close") == count;
    }

    korvo::test::ScopedTempDir folder;
    // Declared before the window and so destroyed after it: the page must not outlive the timer it
    // was given.
    SteppedTimer timer;
    std::unique_ptr<Window> window;
};

TEST_F(OnlineActionTest, TheServiceTableAndThePath)
{
    open();
    QApplication::processEvents();
    EXPECT_TRUE(window->Page()->rect().contains(control<QWidget>(11095)->geometry()))
        << "the sheet cuts its page";
    auto* combo = control<CAppCtrlCombo>(13475);
    ASSERT_EQ(combo->count(), 19);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->itemText(0), u"Customer Service");
    EXPECT_EQ(combo->itemText(18), u"No Operation (NOP)");
    auto* service = control<CAppCtrlEditNumeric>(13481);
    // The service code can be typed only with entry 0, Customer Service, which starts at 0. The
    // other entries tried here show their fixed code in a disabled field, 0x0E for entry 1 and
    // 0x11 for entry 17.
    EXPECT_FALSE(service->isEnabled());
    EXPECT_EQ(service->GetValue().ToULong(), 0x0Eu);
    chooseService(0);
    EXPECT_TRUE(service->isEnabled());
    EXPECT_EQ(service->GetValue().ToULong(), 0u);
    chooseService(17);
    EXPECT_FALSE(service->isEnabled());
    EXPECT_EQ(service->GetValue().ToULong(), 0x11u);

    compose(1, "4660", "1", "7");
    // 4660 is 0x1234, too large for a one-byte segment, so it goes out as 21 00 and then 34 12.
    // Class 1 in the next check needs only 20 01.
    EXPECT_EQ(dump(11105).toHex(' ').toStdString(), "21 00 34 12 24 01 30 07") << "a 16-bit class segment";
    compose(1, "1", "1", "");
    EXPECT_EQ(dump(11105).toHex(' ').toStdString(), "20 01 24 01") << "no attribute segment";
    EXPECT_FALSE(control<CAppCtrlEditNumeric>(13490)->isEnabled());

    // Out of range: the message, and nothing else changes.
    struct Case
    {
        unsigned id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {13484, "70000", "The class must be included in the [0,65535] interval."},
        {13487, "65536", "The instance must be included in the [0,65535] interval."},
    };
    for (const Case& c : cases) {
        boxes().clear();
        setNumber(c.id, QLatin1String(c.text));
        // Comparing with a list of one entry also fails if the same input brings up the message
        // twice.
        EXPECT_EQ(boxes(), QStringList{QLatin1String(c.message)}) << c.text;
        // Typing a valid number back keeps one case from affecting the next, and lets the path
        // check after the loop expect the path from before.
        setNumber(c.id, QStringLiteral("1"));
    }
    EXPECT_EQ(dump(11105).toHex(' ').toStdString(), "20 01 24 01");
}

TEST_F(OnlineActionTest, ThePageOpensOnTheSelectedNodeOrTheAddressLastUsed)
{
    const auto shown = [this] {
        QByteArray bytes;
        window->Control<CAppMaskAddrCtl>(11225)->GetData(bytes);
        return bytes.toHex(' ').toStdString();
    };
    // The last used address outlives the window and the test, which is why the test sets it to
    // zeros at its end.
    SetLastMessageAddress({10, 1, 2, 3});
    window = std::make_unique<Window>();
    EXPECT_EQ(shown(), "0a 01 02 03") << "no node selected";
    // Changes the last byte from 3 to 9, so the check after OK can tell the newly entered address
    // from the one the page opened with.
    window->Control<CAppMaskAddrCtl>(11225)->SetData(QByteArray("\x0A\x01\x02\x09", 4));
    window->window->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
    window.reset();
    EXPECT_EQ(GetLastMessageAddress(), (IpAddressBytes{10, 1, 2, 9})) << "OK keeps the address";

    // The network list's description is the link tests' own.
    korvo::test::LinkScene& links = scene.links;
    // The configuration path is global. It is changed only for this one open and put back before
    // the assertion, so that a failed open does not leave it changed for later tests.
    const QString configXml = CAppToolsXML::GetPath();
    CAppToolsXML::SetPath(korvo::test::LinkScene::fixtureFolder());
    const bool opened = links.open(links.network(), links.networkTree, 0, QStringLiteral("lnk_net"));
    CAppToolsXML::SetPath(configXml);
    ASSERT_TRUE(opened) << links.lastError.toStdString();
    auto* node = new CAppParamGroup(QStringLiteral("Detected"), QStringLiteral("\\"));
    auto* address = new CAppParamAddress(QStringLiteral("NET_IPADDR"));
    address->SetData(QByteArray("\xC0\xA8\x05\x11", 4));
    node->SetAt(QStringLiteral("NET_IPADDR"), address);
    ASSERT_EQ(links.network()->AddParam(node), 1);
    CAppCtrlTreeViewNode& tree = links.network()->GetTreeViewNode();
    tree.SelectItem(tree.FindParamItem(node));
    // The last used address is still 0a 01 02 09 at this point, so seeing c0 a8 05 11 proves that
    // the selected node takes precedence over it.
    window = std::make_unique<Window>();
    EXPECT_EQ(shown(), "c0 a8 05 11");
    window.reset();
    SetLastMessageAddress({0, 0, 0, 0});
}

TEST_F(OnlineActionTest, RequestsAsTheDeviceReceivesThem)
{
    ASSERT_NO_FATAL_FAILURE(startLogged(111, "--product-name Pump"));
    // The device is given an attribute of 1000 zero bytes to match, so the large write replaces a
    // value of its own size.
    const QByteArray large(1000, '\x5A');
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x64 instance=1 attribute=3 hex=" + QByteArray(1000, '\0').toHex().toStdString()));
    open();
    struct Case
    {
        const char* label;
        int service;
        const char* classId;
        const char* attribute;
        // Null for services whose code comes from the table. Otherwise it is typed in decimal:
        // "75" is 0x4B, the first byte of the request expected.
        const char* customCode;
        QByteArray data;
        std::string request;
        // The data the page shows, without the reply header. The product name comes with its
        // length in front: 04, then the four letters of Pump.
        std::string reply;
        const char* status;
    };
    const Case cases[] = {
        {"Get_Attribute_Single of the product name",
         1,
         "1",
         "7",
         nullptr,
         {},
         "0E 03 20 01 24 01 30 07",
         "04 50 75 6d 70",
         "CIP Status: 0x0. "},
        {"a customer service", 0, "100", "", "75", {}, "4B 02 20 64 24 01", "", "CIP Status: 0x8. "},
        {"a 1000-byte Set_Attribute_Single", 2, "100", "3", nullptr, large,
         "10 03 20 64 24 01 30 03 " + large.toHex(' ').toStdString(), "", "CIP Status: 0x0. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // compose() has to come before the custom code is typed, because choosing the service is
        // what enables that field and sets its value.
        compose(c.service, QLatin1String(c.classId), QStringLiteral("1"), QLatin1String(c.attribute));
        if (c.customCode)
            control<CAppCtrlEditNumeric>(13481)->setText(QLatin1String(c.customCode));
        setData(c.data);
        send();
        ASSERT_FALSE(sent().empty());
        EXPECT_EQ(sent().back(), fromHex(c.request));
        EXPECT_EQ(dump(13426).toHex(' ').toStdString(), c.reply);
        EXPECT_TRUE(status().startsWith(QLatin1String(c.status))) << status().toStdString();
    }
    // The customer service was refused with status 0x8, yet no message box is expected: the page
    // reports a device's refusal in its status field only.
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();

    // The repeat sends the same bytes as the single send.
    const size_t before = sent().size();
    control<QAbstractButton>(11119)->click();
    EXPECT_FALSE(control<QAbstractButton>(13492)->isEnabled());
    // The first request of a repeat goes out at once, before any tick. The two ticks that follow
    // bring the counter to 3.
    ASSERT_TRUE(Window::ProcessUntil([this] { return counter() == u"1"; })) << counter().toStdString();
    timer.Tick();
    timer.Tick();
    ASSERT_TRUE(Window::ProcessUntil([this] { return counter() == u"3"; })) << counter().toStdString();
    control<QAbstractButton>(11119)->click();
    // Clearing the box only asks the worker to stop. The log is read after the worker has ended,
    // so the count of three requests is final.
    ASSERT_TRUE(Window::ProcessUntil([] { return EipRepeatRunning() == 0; }));
    const std::vector<Bytes> requests = sent();
    ASSERT_EQ(requests.size(), before + 3);
    for (size_t i = before; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], fromHex(cases[2].request)) << i;
    EXPECT_TRUE(control<QAbstractButton>(13492)->isEnabled());
}

TEST_F(OnlineActionTest, ARepeatStopsByItselfWhenTheDeviceRefuses)
{
    ASSERT_NO_FATAL_FAILURE(startLogged(112));
    open();
    compose(1, "1", "1", "7");
    control<QAbstractButton>(11119)->click();
    ASSERT_TRUE(Window::ProcessUntil([this] { return counter() == u"1"; }));
    EXPECT_FALSE(dump(13426).isEmpty());
    // Both commands arrive while the worker waits for its tick, so the first request has already
    // been answered and the second meets a device that no longer answers.
    ASSERT_NO_FATAL_FAILURE(script("set silent=1"));
    ASSERT_NO_FATAL_FAILURE(script("set close_after=0"));
    timer.Tick();
    ASSERT_TRUE(Window::ProcessUntil([] { return EipRepeatRunning() == 0; }, 3000));
    // The failed request is counted as well, which takes the counter from 1 to 2.
    ASSERT_TRUE(Window::ProcessUntil([this] { return counter() == u"2"; }));
    EXPECT_TRUE(status().startsWith(u"Status = ")) << status().toStdString();
    // A device's answer is shown as "CIP Status", a failed exchange as "Status". The blank after
    // the zero limits the match to a status of exactly 0.
    EXPECT_FALSE(status().startsWith(u"Status = 0 ")) << status().toStdString();
    // The data of the first, successful reply must not stay visible beside the status of a failed
    // request.
    EXPECT_TRUE(dump(13426).isEmpty());
    EXPECT_TRUE(control<QAbstractButton>(11119)->isChecked()) << "the box stays until the user clears it";
}

TEST_F(OnlineActionTest, ClosingDuringARepeatEndsTheWorkerFirst)
{
    ASSERT_NO_FATAL_FAILURE(startLogged(113));
    open();
    control<QAbstractButton>(11119)->click();
    ASSERT_TRUE(Window::ProcessUntil([this] { return counter() == u"1"; }));
    EXPECT_EQ(EipRepeatRunning(), 1);
    window->Close();
    // Checked without waiting: Close() may return only after the worker has ended, since the
    // worker must not go on using a page that is gone.
    EXPECT_EQ(EipRepeatRunning(), 0);
    const size_t count = sent().size();
    // The condition never holds, so this simply runs the event loop for a short while and gives a
    // late request the chance to appear in the log.
    Window::ProcessUntil([] { return false; }, 5);
    EXPECT_EQ(sent().size(), count);
}

// The Forward_Open of the page's class 3 connection: its fixed fields.
struct ForwardOpen
{
    quint8 service = 0;
    quint8 tick = 0;
    quint8 ticks = 0;
    quint16 vendor = 0;
    quint32 serial = 0;
    quint32 otRpi = 0;
    // Two bytes on the wire in service 0x54 and four in 0x5B; the field is wide enough for both
    // forms.
    quint32 otParameters = 0;
    quint32 toRpi = 0;
    quint32 toParameters = 0;
    quint8 transport = 0;
    Bytes path;
};

// Builds a number from bytes sent low byte first: 34 12 gives 0x1234. Bytes past the end of the
// request count as zero, so a request that is too short gives a wrong value and not an error.
quint32 little(const Bytes& bytes, size_t at, size_t size)
{
    quint32 value = 0;
    for (size_t i = 0; i < size && at + i < bytes.size(); ++i)
        value |= quint32(bytes[at + i]) << (8 * i);
    return value;
}

// Reads a logged Forward_Open of either form. Single bytes are taken with at(), which throws on a
// request that is cut short and so fails the test.
ForwardOpen forwardOpenOf(const Bytes& request)
{
    ForwardOpen open;
    open.service = request.at(0);
    // The body follows the service byte, the size byte and the path. With a path of two words it
    // starts at 2 + 4 = 6.
    const size_t body = 2 + 2 * size_t(request.at(1));
    // Everything after the first set of parameters shifts with this size: the transport byte is at
    // body + 34 in the small form and at body + 38 in the large one.
    const size_t parameterSize = open.service == 0x5B ? 4 : 2;
    open.tick = request.at(body);
    open.ticks = request.at(body + 1);
    open.vendor = quint16(little(request, body + 12, 2));
    open.serial = little(request, body + 14, 4);
    // Skips the multiplier and three reserved bytes that follow the originator's serial number, at
    // body + 18 to body + 21.
    size_t at = body + 22;
    open.otRpi = little(request, at, 4);
    open.otParameters = little(request, at + 4, parameterSize);
    at += 4 + parameterSize;
    open.toRpi = little(request, at, 4);
    open.toParameters = little(request, at + 4, parameterSize);
    at += 4 + parameterSize;
    open.transport = request.at(at);
    const size_t pathWords = request.at(at + 1);
    open.path.assign(request.begin() + long(at + 2), request.begin() + long(at + 2 + 2 * pathWords));
    return open;
}

TEST_F(OnlineActionTest, TheClassThreeConnectionOfThePage)
{
    ASSERT_NO_FATAL_FAILURE(startLogged(114));
    open();
    compose(1, "1", "1", "7");
    // Asked relative to the page, so the answer depends on the button's own state and not on
    // whether the window is on the screen.
    EXPECT_FALSE(control<QAbstractButton>(11110)->isVisibleTo(window->Page()));
    control<QRadioButton>(11168)->click();
    EXPECT_TRUE(control<QAbstractButton>(11110)->isVisibleTo(window->Page()));
    EXPECT_EQ(stat("forward_open"), 0) << "no connection before the first send";
    send();
    EXPECT_EQ(stat("forward_open"), 1);
    // The length 0e, 14, and then the 14 characters of "Test Adapter 1", read over the new
    // connection.
    EXPECT_EQ(dump(13426).toHex(' ').toStdString(), "0e 54 65 73 74 20 41 64 61 70 74 65 72 20 31")
        << status().toStdString();
    std::vector<Bytes> requests = sent();
    ASSERT_FALSE(requests.empty());
    // The last entry of the log after the send is the Forward_Open; the attribute read that
    // travelled over the connection does not follow it there.
    ForwardOpen plain = forwardOpenOf(requests.back());
    EXPECT_EQ(plain.service, 0x54);
    EXPECT_EQ(plain.tick, 7);
    EXPECT_EQ(plain.ticks, 0xEA);
    EXPECT_EQ(plain.vendor, 8);
    // 0xFFFFFFFF asks the driver for its own originator serial number.
    EXPECT_NE(plain.serial, 0xFFFFFFFFu);
    EXPECT_NE(plain.serial, 0u);
    // The packet interval is given in microseconds, so this is ten seconds in each direction.
    EXPECT_EQ(plain.otRpi, 10000000u);
    EXPECT_EQ(plain.toRpi, 10000000u);
    // The low nine bits, 0x1FF, are the connection size of 511 bytes. The large form further down
    // keeps the size in its low 16 bits: 0x0586 is 1414.
    EXPECT_EQ(plain.otParameters, 0x43FFu);
    EXPECT_EQ(plain.toParameters, 0x43FFu);
    EXPECT_EQ(plain.transport, 0xA3);
    EXPECT_EQ(plain.path, fromHex("20 02 24 01"));
    send();
    EXPECT_EQ(stat("forward_open"), 1) << "the connection serves the next send";

    // Large Forward Open: the connection opens again with the large form
    // (the driver opens it with its first request).
    control<QAbstractButton>(11110)->click();
    // Switching the form drops the open connection at once, but the new one is opened only by the
    // send that follows.
    EXPECT_TRUE(forwardCloses(1));
    send();
    ASSERT_EQ(stat("forward_open"), 2) << boxes().join(u'|').toStdString();
    const ForwardOpen large = forwardOpenOf(sent().back());
    EXPECT_EQ(large.service, 0x5B);
    EXPECT_EQ(large.otParameters, 0x42000586u);
    EXPECT_EQ(large.toParameters, 0x42000586u);

    control<QRadioButton>(11169)->click();
    EXPECT_TRUE(forwardCloses(2));
    EXPECT_FALSE(window->link->IsConnected());
    send();
    // The count of opens stays at 2, so this request went out without a connection.
    EXPECT_EQ(stat("forward_open"), 2) << "unconnected again";
}

// The page's connection as an independent dissector reads it: the Forward
// Open, the request over the connection, the Large Forward Open and the
// Forward Close, each well formed.
TEST_F(OnlineActionTest, TsharkDecodesTheConnectionOfThePage)
{
    if (!korvo::test::haveProgram("tshark"))
        GTEST_SKIP() << "tshark not found; the requests are not decoded";
    // Needed before the device starts, because the capture has to be listening first. 0x73 is
    // block 115, and the assertion after startDevice(115) confirms the match.
    const quint32 address = korvo::test::OwnLoopback(0x7F007302u);
    const std::string file = (folder.path() / "connection.pcapng").string();
    korvo::test::LoopbackCapture capture("host " + korvo::test::Ipv4Text(address) + " and tcp port 44818", 30,
                                         file);
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    ASSERT_NO_FATAL_FAILURE(startDevice(115));
    ASSERT_EQ(deviceIp, address);
    open();
    compose(1, "1", "1", "7");
    control<QRadioButton>(11168)->click();
    send();
    control<QAbstractButton>(11110)->click();
    send();
    control<QRadioButton>(11169)->click();
    // The closes come from the driver's thread. Finishing the capture before the device has
    // counted both could leave the Forward Close out of the file.
    EXPECT_TRUE(forwardCloses(2));
    ASSERT_TRUE(capture.Finish());

    const std::string decoded = korvo::test::DecodeCapture(file, "-V -Y cip");
    for (const char* seen : {"Forward Open", "Large Forward Open", "Forward Close", "Get Attribute Single",
                             "Attribute: 7", "Test Adapter 1"})
        EXPECT_NE(decoded.find(seen), std::string::npos) << seen << "\n" << decoded;
    EXPECT_EQ(korvo::test::CaptureComplaints(decoded), "") << decoded;
}

} // namespace
