// The sheets of the device pages shown offscreen: Previous and Next by the
// neighbours, the calls each end makes on the active page (a refusal keeps
// the sheet open, Cancel and the close box stop the page's work), the page
// remembered from one sheet to the next, Help and F1, the device sheet that
// waits for its chassis, the module sheet that moves its module after OK,
// and the table of page factories.

#include "CEDSSheet.h"
#include "CHelpPage.h"
#include "CModuleSheet.h"
#include "CNextPrevSheet.h"
#include "DevicePageFactories.h"

#include "UserConnectionTestSupport.h"
#include "UserEdsTestSupport.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CBaseLnkConfig.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A page that records the sheet's calls and answers as told.
class RecordingPage : public CHelpPage
{
public:
    // The log is shared by reference between the pages of a test, so the order of calls across
    // pages can be checked. It must outlive them.
    RecordingPage(const QString& title, QStringList& log) : m_log(log) { SetTitle(title); }

    int OnInitDialog() override { return note(QStringLiteral("init")); }
    int OnSetActive() override { return note(QStringLiteral("active")); }
    // The call is noted before the answer is given, so refused attempts appear in the log too. A
    // leave of 0 keeps the page active.
    int OnKillActive() override
    {
        note(QStringLiteral("kill"));
        return leave;
    }
    // The argument goes into the log, so "data 1" is the call that takes the values out of the
    // page. A valid of 0 refuses them.
    int UpdateData(int save) override
    {
        note(QStringLiteral("data %1").arg(save));
        return valid;
    }
    void StopRunningWork() override { note(QStringLiteral("stop")); }

    int leave = 1;
    int valid = 1;

private:
    // Writes entries such as "A init", the page title first, and returns 1 so that init and
    // activation succeed.
    int note(const QString& what)
    {
        m_log.append(GetTitle() + u' ' + what);
        return 1;
    }
    QStringList& m_log;
};

// A second kind of page, remembered apart from the first.
class OtherPage : public RecordingPage
{
public:
    using RecordingPage::RecordingPage;
};

// Adds the slot interface that the module sheet looks for among its pages, and counts the calls
// rather than logging them.
class ModulePage : public RecordingPage, public CModuleSlotPage
{
public:
    using RecordingPage::RecordingPage;
    void ApplyModuleSlot() override { ++applied; }
    int applied = 0;
};

// Open builds a sheet, Show brings it up, and the tests then press its buttons and read the shared
// log. The host scope collects the message boxes, so none has to be answered.
class Sheets : public ::testing::Test
{
protected:
    // The sheet with a recording page of each title, shown.
    template <typename Sheet = CNextPrevSheet>
    std::unique_ptr<Sheet> Open(const QStringList& titles, int hasPrevious, int hasNext)
    {
        // The sheet comes back filled but not yet shown. A test can still set a remembered page or
        // the chassis condition before it calls Show.
        auto sheet = std::make_unique<Sheet>(QStringLiteral("Device"));
        for (const QString& title : titles) {
            // The first letter picks the class: "Other" and "Over" become OtherPage, while "A" or
            // "General" become RecordingPage. The sheet keeps the pages, so the tests do not
            // delete them.
            RecordingPage* page =
                title.startsWith(u'O') ? new OtherPage(title, log) : new RecordingPage(title, log);
            sheet->AddPage(page);
        }
        sheet->SetHasPrevious(hasPrevious);
        sheet->SetHasNext(hasNext);
        return sheet;
    }
    RecordingPage* Page(CNextPrevSheet& sheet, int index)
    {
        // The cast is valid because the tests add nothing but RecordingPage and classes derived
        // from it.
        return static_cast<RecordingPage*>(sheet.GetPage(index));
    }
    static void Show(CNextPrevSheet& sheet)
    {
        sheet.Open();
        sheet.activateWindow();
        // Simulated keys such as Escape and F1 need an active window, so the test does not go on
        // before the sheet has become one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    }

    usereds::test::HostScope host;
    QStringList log;
};

TEST_F(Sheets, PreviousAndNextShowOnlyWithANeighbourAndAreEnabledByIt)
{
    struct Case
    {
        int previous;
        int next;
        bool shown;
    };
    // One neighbour is enough to show both buttons, but each is enabled by its own: with previous
    // 0 and next 1 both are visible and Previous is disabled. The trace number reads as two
    // digits, 10 for previous without next.
    for (const Case& c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, true}, Case{1, 1, true}}) {
        SCOPED_TRACE(c.previous * 10 + c.next);
        auto sheet = Open({"A"}, c.previous, c.next);
        Show(*sheet);
        QPushButton* previous = sheet->GetButton(CNextPrevSheet::ID_PREVIOUS);
        QPushButton* next = sheet->GetButton(CNextPrevSheet::ID_NEXT);
        ASSERT_NE(previous, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(previous->isVisible(), c.shown);
        EXPECT_EQ(next->isVisible(), c.shown);
        EXPECT_EQ(previous->isEnabled(), c.previous == 1);
        EXPECT_EQ(next->isEnabled(), c.next == 1);
        EXPECT_EQ(previous->width(), CNextPrevSheet::kNavigationWidth);
        EXPECT_LT(previous->x(), sheet->GetButton(CNextPrevSheet::ID_OK)->x()) << "mirrored at the left";
        EXPECT_EQ(previous->text(), QStringLiteral("&Previous"));
        EXPECT_EQ(next->text(), QStringLiteral("&Next"));
        EXPECT_EQ(sheet->GetButton(CNextPrevSheet::ID_OK)->text(), QStringLiteral("&OK"));
        EXPECT_EQ(sheet->GetButton(CNextPrevSheet::ID_CANCEL)->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(sheet->GetButton(CNextPrevSheet::ID_HELP)->text(), QStringLiteral("&Help"));
        // Navigation can be switched off whatever the neighbours are; the round with both of them
        // shows it for both buttons.
        sheet->DisableNavigation();
        EXPECT_FALSE(previous->isEnabled());
        EXPECT_FALSE(next->isEnabled());
    }
}

TEST_F(Sheets, EveryEndButCancelHasThePageTakeItsDataAndAcceptBeingLeft)
{
    struct Case
    {
        int id;
        int end;
    };
    // For each of these buttons the sheet ends with the button's own id as result. Both neighbours
    // are set so that the navigation buttons can be clicked.
    for (const Case& c : {Case{1, 1}, Case{500, 500}, Case{501, 501}}) {
        SCOPED_TRACE(c.id);
        log.clear();
        auto sheet = Open({"A", "B"}, 1, 1);
        Show(*sheet);
        RecordingPage* page = Page(*sheet, 0);
        // The page refuses its data first, then being left, then nothing. A refused value stops
        // the sheet before it asks the page to be left, so the three clicks log "data 1", then
        // "data 1" and "kill", then both again.
        page->valid = 0;
        sheet->GetButton(c.id)->click();
        EXPECT_FALSE(sheet->IsFinished()) << "a value the page refuses keeps the sheet";
        page->valid = 1;
        page->leave = 0;
        sheet->GetButton(c.id)->click();
        EXPECT_FALSE(sheet->IsFinished()) << "a page that refuses being left keeps the sheet";
        page->leave = 1;
        sheet->GetButton(c.id)->click();
        EXPECT_TRUE(sheet->IsFinished());
        EXPECT_EQ(sheet->Result(), c.end);
        // Page B is missing from the log, since a page is initialised only when it is first shown.
        EXPECT_EQ(
            log, QStringList({"A init", "A active", "A data 1", "A data 1", "A kill", "A data 1", "A kill"}));
    }
}

TEST_F(Sheets, CancelTheCloseBoxAndEscapeStopThePagesWorkWithoutValidatingIt)
{
    // The ways are the Cancel button, the close box and the Escape key, in this order.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        log.clear();
        auto sheet = Open({"A", "B"}, 0, 1);
        Show(*sheet);
        ASSERT_TRUE(sheet->SetActivePage(1));
        // The active page would refuse both its data and being left, so the sheet can only end
        // here if it does not depend on either answer.
        Page(*sheet, 1)->valid = 0;
        Page(*sheet, 1)->leave = 0;
        if (way == 0)
            sheet->GetButton(CNextPrevSheet::ID_CANCEL)->click();
        else if (way == 1)
            sheet->close();
        else
            QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_TRUE(sheet->IsFinished());
        EXPECT_EQ(sheet->Result(), CNextPrevSheet::END_CANCEL);
        // The stop goes to page B, the active one, and is the last call any page gets.
        EXPECT_EQ(log.last(), QStringLiteral("B stop"));
        EXPECT_TRUE(log.filter(QStringLiteral("data")).isEmpty());
    }
}

TEST_F(Sheets, ClosingAPageClosesItsSheetAsCancel)
{
    auto sheet = Open({"A"}, 0, 0);
    Show(*sheet);
    Page(*sheet, 0)->close();
    // Lets pending events run, so that the closing has reached the sheet even if it is passed on
    // through the event queue.
    QApplication::processEvents();
    EXPECT_TRUE(sheet->IsFinished());
    EXPECT_EQ(sheet->Result(), CNextPrevSheet::END_CANCEL);
    EXPECT_NE(sheet->GetPage(0), nullptr) << "the page itself stays until the sheet goes";
}

TEST_F(Sheets, ARefusingPageKeepsItsTab)
{
    auto sheet = Open({"A", "B"}, 0, 0);
    Show(*sheet);
    Page(*sheet, 0)->leave = 0;
    // The tab widget switches at once by itself, so after a refusal the sheet has to put the tab
    // back: both indexes must read 0.
    sheet->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    EXPECT_EQ(sheet->GetTabs()->currentIndex(), 0);
    Page(*sheet, 0)->leave = 1;
    sheet->GetTabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    // The refused switch leaves one "A kill" and nothing from B. Only the accepted one initialises
    // B and then activates it.
    EXPECT_EQ(log, QStringList({"A init", "A active", "A kill", "A kill", "B init", "B active"}));
}

TEST_F(Sheets, TheNextSheetOpensOnThePageOfTheClassLastActive)
{
    auto first = Open({"A", "Other"}, 0, 1);
    Show(*first);
    first->SetActivePage(1);
    first->GetButton(CNextPrevSheet::ID_NEXT)->click();
    ASSERT_TRUE(first->IsFinished());
    const QString remembered = first->GetRememberedPage();
    // The page is remembered by its class name with the namespace, not by title or position. So
    // "Other" at index 1 of the first sheet leads to "Over" at index 2 of the second.
    EXPECT_EQ(remembered, QStringLiteral("(anonymous namespace)::OtherPage"));

    auto second = Open({"C", "D", "Over"}, 1, 0);
    // Has to be set before the sheet is shown, since the first active page is chosen on opening.
    second->SetRememberedPage(remembered);
    Show(*second);
    EXPECT_EQ(second->GetActiveIndex(), 2);
    auto third = Open({"E"}, 0, 0);
    third->SetRememberedPage(remembered);
    Show(*third);
    EXPECT_EQ(third->GetActiveIndex(), 0) << "no page of the class: the first page";
}

TEST_F(Sheets, OKWithoutAPageKeepsTheSheetButCancelEndsIt)
{
    CNextPrevSheet sheet(QStringLiteral("Empty"));
    // A null page is refused with 0 and the sheet stays without pages. OK then has no page to take
    // data from and must not end the sheet, while Cancel needs none.
    EXPECT_EQ(sheet.AddPage(nullptr), 0);
    Show(sheet);
    sheet.OnCommand(CNextPrevSheet::ID_OK);
    EXPECT_FALSE(sheet.IsFinished());
    sheet.OnCommand(CNextPrevSheet::ID_CANCEL);
    EXPECT_TRUE(sheet.IsFinished());
    EXPECT_EQ(sheet.Result(), CNextPrevSheet::END_CANCEL);
}

// The help viewer that the library's help runs: a script that notes every
// document it is given.
class HelpViewer
{
public:
    HelpViewer()
    {
        // The script appends its first argument as one line to viewed.txt in the same folder. The
        // folder is in single quotes so that the shell takes a path with spaces as one word.
        korvo::test::writeFileText(m_folder / "view.sh", "#!/bin/sh\necho \"$1\" >> '" +
                                                             (m_folder / "viewed.txt").string() + "'\n");
        // The file must be executable to be started as a program.
        QFile::setPermissions(path("view.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The variable holds for the whole process, so the destructor removes it again. Copying is
        // ruled out, as the end of one copy would take the viewer away from the other.
        qputenv("KORVO_OPEN_PROGRAM", path("view.sh").toUtf8());
    }
    ~HelpViewer() { qunsetenv("KORVO_OPEN_PROGRAM"); }
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // The documents viewed once the viewer has noted that many (at most
    // five seconds of waiting for the detached viewer).
    QStringList Viewed(int count) const
    {
        QElapsedTimer waited;
        waited.start();
        QStringList lines;
        // The viewer runs on its own, so its notes may come late. The file is read at least once
        // and then about every 20 ms. When the time is up, the lines found so far are returned, so
        // callers must check the count.
        do {
            if (QFile::exists(path("viewed.txt")))
                lines = QString::fromStdString(korvo::test::readFileText(m_folder / "viewed.txt"))
                            .split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
            QThread::msleep(20);
        } while (waited.elapsed() < 5000);
        return lines;
    }
    QString path(const char* name) const { return QString::fromStdString((m_folder / name).string()); }

private:
    // Holds the script and its notes, so the viewer object has to live until the last document has
    // been noted.
    korvo::test::ScopedTempDir m_folder;
};

TEST_F(Sheets, F1OnAPageOpensTheSameHelpAsTheHelpButton)
{
    // Help finds its folder through the resources of the library link, so a library with resources
    // has to be in place before the sheet asks for help.
    usereds::test::LinkScope library(0, new CAppParamGroup(QStringLiteral("library")));
    auto* resources = new CAppResources;
    GetEquipListLink()->SetResources(resources);
    HelpViewer viewer;
    const QString help = viewer.path("help");
    ASSERT_TRUE(QDir().mkpath(help));
    // The help folder gets a small document under the expected name, since the viewer is to be
    // given an existing file.
    korvo::test::writeFileText((help + QStringLiteral("/EtherNetIP.pdf")).toStdString(), "%PDF-1.4\n");
    resources->SetHelpPath(help);
    auto sheet = Open({"A", "B"}, 0, 0);
    Show(*sheet);
    sheet->GetButton(CNextPrevSheet::ID_HELP)->click();
    // F1 is pressed on the other page and sent to the page itself, not to the sheet, so the key
    // has to find its way up. Both requests must open the same document.
    sheet->SetActivePage(1);
    QTest::keyClick(sheet->GetPage(1), Qt::Key_F1);
    const QStringList viewed = viewer.Viewed(2);
    // Stops the test before the list is indexed if the viewer noted fewer than two documents in
    // time.
    ASSERT_EQ(viewed.size(), 2);
    EXPECT_EQ(viewed.at(0), help + QStringLiteral("/EtherNetIP.pdf"));
    EXPECT_EQ(viewed.at(1), viewed.at(0));
    EXPECT_FALSE(sheet->IsFinished());
}

TEST_F(Sheets, ANewModularDeviceWaitsForItsChassis)
{
    auto sheet = Open<CEDSSheet>({"General", "Chassis", "Connections"}, 0, 0);
    // While this is set, OK does not end the sheet: it reports the missing chassis in one box and
    // turns to the chassis page. Cleared, the same OK ends the sheet.
    sheet->SetChassisRequired(1);
    Show(*sheet);
    sheet->GetButton(CNextPrevSheet::ID_OK)->click();
    EXPECT_FALSE(sheet->IsFinished());
    EXPECT_EQ(host.sink.boxes, QStringList{"You must configure chassis."});
    EXPECT_EQ(host.sink.boxStyles.value(0), 0x40u) << "an information box";
    EXPECT_EQ(sheet->GetActiveIndex(), CEDSSheet::kChassisPageIndex);
    sheet->SetChassisRequired(0);
    sheet->GetButton(CNextPrevSheet::ID_OK)->click();
    EXPECT_TRUE(sheet->IsFinished());
    EXPECT_EQ(sheet->Result(), CNextPrevSheet::END_OK);
    // Still the one box from the first attempt, so the successful OK reported nothing.
    EXPECT_EQ(host.sink.boxes.size(), 1);
}

TEST_F(Sheets, TheModuleMovesToItsSlotOnlyAfterTheSheetEndedWithOK)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CModuleSheet sheet(QStringLiteral("Module"));
        // Kept by pointer to read its counter. The sheet is a local of the round, so the page is
        // still there when the counter is checked.
        auto* general = new ModulePage(QStringLiteral("General"), log);
        sheet.AddPage(general);
        sheet.AddPage(new RecordingPage(QStringLiteral("Connections"), log));
        Show(sheet);
        // The page with the slot is not the active one when the sheet ends, so the sheet has to
        // look for it among its pages. The active page refuses first, and that failed OK must not
        // move the module.
        sheet.SetActivePage(1);
        Page(sheet, 1)->leave = 0;
        sheet.GetButton(CNextPrevSheet::ID_OK)->click();
        EXPECT_EQ(general->applied, 0) << "the page kept the sheet";
        Page(sheet, 1)->leave = 1;
        sheet.GetButton(ok ? CNextPrevSheet::ID_OK : CNextPrevSheet::ID_CANCEL)->click();
        EXPECT_TRUE(sheet.IsFinished());
        // Each round has one refused OK and then the real end: Cancel gives 0 calls, OK exactly 1.
        EXPECT_EQ(general->applied, ok ? 1 : 0);
    }
}

TEST(DevicePageFactories, PagesAreMadeByClassNameWithTheNodeResourcesAndMode)
{
    CAppParamGroup node(QStringLiteral("node"));
    CAppResources resources;
    // Takes down what the factory was called with. The mode starts at -1, so a factory that never
    // ran cannot be mistaken for one called with mode 1 or 2.
    struct Seen
    {
        CAppParam* node = nullptr;
        CAppResources* resources = nullptr;
        int mode = -1;
    } seen;
    QStringList log;
    // The factory refers to locals of this test, so it must be unregistered before the test ends.
    RegisterDevicePage(QStringLiteral("CPageTest"), [&](CAppParam* at, CAppResources* with, int mode) {
        seen = {at, with, mode};
        return new RecordingPage(QStringLiteral("first"), log);
    });
    // A factory may decline by returning null. The caller gets the same null as for a name that
    // was never registered, and HasDevicePage tells the two apart.
    RegisterDevicePage(QStringLiteral("CPageNone"), [](CAppParam*, CAppResources*, int) { return nullptr; });
    EXPECT_TRUE(HasDevicePage(QStringLiteral("CPageTest")));
    EXPECT_FALSE(HasDevicePage(QStringLiteral("CPageMissing")));
    EXPECT_EQ(CreateDevicePage(QStringLiteral("CPageMissing"), &node, &resources), nullptr);
    EXPECT_EQ(CreateDevicePage(QStringLiteral("CPageNone"), &node, &resources), nullptr);

    // The created page belongs to the caller, here the smart pointer.
    std::unique_ptr<CHelpPage> page(CreateDevicePage(QStringLiteral("CPageTest"), &node, &resources, 2));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle(), QStringLiteral("first"));
    EXPECT_EQ(seen.node, &node);
    EXPECT_EQ(seen.resources, &resources);
    EXPECT_EQ(seen.mode, 2);
    // Without the last argument the mode is 1.
    page.reset(CreateDevicePage(QStringLiteral("CPageTest"), &node, &resources));
    EXPECT_EQ(seen.mode, 1) << "a device by default";

    // A later factory of the name replaces the first; the order stays.
    RegisterDevicePage(QStringLiteral("CPageTest"), [&](CAppParam*, CAppResources*, int) {
        return new RecordingPage(QStringLiteral("second"), log);
    });
    page.reset(CreateDevicePage(QStringLiteral("CPageTest"), &node, &resources));
    EXPECT_EQ(page->GetTitle(), QStringLiteral("second"));
    const QStringList names = RegisteredDevicePages();
    // CPageTest was registered before CPageNone and then again after it. It must still come first,
    // so a replacement keeps the place of the original.
    EXPECT_LT(names.indexOf(QStringLiteral("CPageTest")), names.indexOf(QStringLiteral("CPageNone")));
    // The table outlives the test, so both names are taken out again.
    UnregisterDevicePage(QStringLiteral("CPageTest"));
    UnregisterDevicePage(QStringLiteral("CPageNone"));
    EXPECT_FALSE(HasDevicePage(QStringLiteral("CPageTest")));
    EXPECT_FALSE(RegisteredDevicePages().contains(QStringLiteral("CPageNone")));
}

} // namespace
