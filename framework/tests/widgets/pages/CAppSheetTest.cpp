// The framework's property sheet in its window: the buttons, the end of a
// sheet over its pages, the exit rule, the remembered place, the locks and
// the pages' tooltips. Sheets are shown without a modal loop and ended by
// their buttons.

#include "KelWidgetsTestSupport.h"

#include "CAppCtrlMessages.h"
#include "CAppException.h"
#include "CAppLnkSheet.h"
#include "CAppMaskAddrCtl.h"
#include "CAppPage.h"
#include "CAppPageBuilders.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "CAppWidgetsHost.h"
#include "KelTestHost.h"

#include <QApplication>
#include <QButtonGroup>
#include <QTabBar>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Items are later found by object name, which is the decimal id: a search for "61001" yields the
// tip item of a page.
constexpr unsigned kTestDialog = 61000;
constexpr unsigned kTipItem = 61001;
constexpr unsigned kAddressItem = 61002;

// A sheet link with one page that writes down what its page asks of it.
class KelSheetLink : public CAppLnkSheet
{
public:
    // The link writes into a list it does not own, so the list has to outlive it. In the fixture
    // `events` is declared before `links` and is therefore destroyed after them.
    KelSheetLink(QString name, QStringList& events) : m_strName(std::move(name)), m_Events(events) {}

    // Creation is not logged, so a log starts with "init" even though this hook runs before the
    // window exists.
    void OnUserCreate() override { AddView(kTestDialog, m_strName); }
    int OnUserInit() override
    {
        m_Events.append(QStringLiteral("init ") + m_strName);
        return 1;
    }
    void OnUserActive() override { m_Events.append(QStringLiteral("active ") + m_strName); }
    // The call is logged before the answer is given, so a refused exit appears in the log just
    // like an accepted one. Returning 0 refuses, 1 accepts.
    int OnUserExit() override
    {
        m_Events.append(QStringLiteral("exit ") + m_strName);
        return refuseExit ? 0 : 1;
    }
    void OnCancel() override { m_Events.append(QStringLiteral("cancel ") + m_strName); }
    QString OnUserToolTips(unsigned controlId) override
    {
        return controlId == kTipItem ? toolTip : QString();
    }

    // Read anew on each exit, so a test may flip it while the window is open.
    bool refuseExit = false;
    QString toolTip;

private:
    QString m_strName;
    QStringList& m_Events;
};

// Answers 0, a refusal, to every question and counts how often it was asked.
class RefusingExitRule : public CAppRuleCheckParam
{
public:
    int IsValid() override
    {
        ++asked;
        return 0;
    }
    int asked = 0;
};

// A sheet of named pages, each made by its link, and its window.
struct SheetFixture
{
    explicit SheetFixture(std::initializer_list<const char*> names)
    {
        // Every fixture registers its builder under the same id, and its destructor unregisters
        // that id. Tests that hold two fixtures at once open both before either is destroyed, so
        // no page has to be built after the id is gone.
        kel::widgets::RegisterPageBuilder(kTestDialog, [](QWidget* page) {
            kel::widgets::AddDialogItem(page, kTipItem, QStringLiteral("STATIC"), QRect(10, 10, 100, 20),
                                        QStringLiteral("tip"));
            kel::widgets::AddDialogItem(page, kAddressItem, QStringLiteral("MaskAddr16"),
                                        QRect(10, 40, 180, 22));
        });
        resources.Init();
        for (const char* name : names) {
            auto link = std::make_unique<KelSheetLink>(QString::fromUtf8(name), events);
            // The link is given addresses of the fixture's own members, so the fixture has to stay
            // where it was built.
            link->SetResources(&resources);
            link->SetUserParam(&param);
            link->SetProfile(&profile);
            link->SetSheet(&sheet);
            // The links stand in the order of the names, so `links[2]` answers for the third page.
            links.push_back(std::move(link));
        }
    }
    ~SheetFixture()
    {
        // The window goes first, then the sheet is emptied while the links still exist. Left to
        // the members' own destruction, the links would be gone before the sheet.
        window.reset();
        sheet.RemoveAll();
        sheet.RemovePages();
        kel::widgets::UnregisterPageBuilder(kTestDialog);
    }
    // The pages made and the window shown on the first of them.
    void Open(QWidget* parent = nullptr)
    {
        // Making the pages here and not in the constructor lets a test set flags, refusals and
        // tooltips first. It also allows a second run, once the old window is reset and the sheet
        // emptied.
        for (auto& link : links)
            link->OnUserCreate();
        window = std::make_unique<CAppSheetDialog>(sheet, parent);
        window->Open();
    }
    QPushButton* Button(unsigned id) { return window->GetButton(id); }
    // The click is delivered before the call returns, so a test can check the outcome on its next
    // line.
    void Press(unsigned id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

    CAppResources resources;
    CAppParamValue param{QStringLiteral("Pump")};
    CAppParamGroup profile{QStringLiteral("LINK PROFILE")};
    QStringList events;
    CAppSheet sheet;
    std::vector<std::unique_ptr<KelSheetLink>> links;
    std::unique_ptr<CAppSheetDialog> window;
};

TEST(KelSheet, ButtonsFollowTheSheetsFlags)
{
    // `walkShown` covers buttons 1000 and 1001 together: with only Next enabled both are visible,
    // and 1000 is merely disabled. `ok` is the id of the button that ends the sheet, 1 or 1002;
    // the other one has to be hidden.
    struct Case
    {
        const char* name;
        std::function<void(CAppSheet&)> setUp;
        bool disableCancel;
        bool walkShown, previousEnabled, nextEnabled, cancelShown, cancelEnabled;
        QString okText;
        unsigned ok;
    };
    const Case cases[] = {
        {"plain", [](CAppSheet&) {}, false, false, false, false, true, true, QStringLiteral("&OK"), 1},
        {"Next only", [](CAppSheet& s) { s.EnableNext(1); }, false, true, false, true, true, true,
         QStringLiteral("&OK"), 1},
        {"close mode", [](CAppSheet& s) { s.EnableClose(1); }, false, false, false, false, false, true,
         QStringLiteral("&Close"), 1},
        {"online action", [](CAppSheet& s) { s.SetOnlineAction(); }, false, false, false, false, true, true,
         QStringLiteral("&OK"), 1002},
        {"Cancel disabled", [](CAppSheet&) {}, true, false, false, false, true, false, QStringLiteral("&OK"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This setting is static and belongs to no sheet yet, so it is made before the fixture,
        // while `setUp` needs the finished sheet.
        if (c.disableCancel)
            CAppSheet::DisableCancel();
        SheetFixture f({"General"});
        c.setUp(f.sheet);
        f.Open();
        EXPECT_EQ(f.Button(1000)->isVisible(), c.walkShown);
        EXPECT_EQ(f.Button(1001)->isVisible(), c.walkShown);
        EXPECT_EQ(f.Button(1000)->isEnabled(), c.previousEnabled);
        EXPECT_EQ(f.Button(1001)->isEnabled(), c.nextEnabled);
        EXPECT_EQ(f.Button(2)->isVisible(), c.cancelShown);
        // Enabled and visible are checked apart because Qt keeps them apart: in close mode Cancel
        // is hidden and still reports itself enabled.
        EXPECT_EQ(f.Button(2)->isEnabled(), c.cancelEnabled);
        EXPECT_EQ(f.Button(c.ok)->text(), c.okText);
        EXPECT_TRUE(f.Button(c.ok)->isVisible());
        EXPECT_FALSE(f.Button(c.ok == 1 ? 1002 : 1)->isVisible());
        EXPECT_EQ(f.Button(1004)->text(), QStringLiteral("&Help"));
        EXPECT_TRUE(f.Button(1004)->isEnabled()) << "the page's activation enables Help";
    }
}

TEST(KelSheet, DisableCancelHoldsForOneSheet)
{
    // The first sheet lives in its own block, so it is gone before the second one is made without
    // another call to DisableCancel.
    CAppSheet::DisableCancel();
    {
        SheetFixture f({"General"});
        f.Open();
        EXPECT_FALSE(f.Button(2)->isEnabled());
        // Three ways to cancel are tried in turn: the Escape key, closing the window and command
        // 2. None of them may end the sheet or reach the page's cancel hook.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        f.window->close();
        f.window->OnCommand(2);
        EXPECT_FALSE(f.window->IsFinished());
        EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(f.events.contains(QStringLiteral("cancel General")));
    }
    SheetFixture next({"General"});
    next.Open();
    EXPECT_TRUE(next.Button(2)->isEnabled());
    // The same key that was ignored above now ends the sheet with result 2, which shows that the
    // setting did not carry over.
    QTest::keyClick(next.window.get(), Qt::Key_Escape);
    EXPECT_TRUE(next.window->IsFinished());
    EXPECT_EQ(next.window->Result(), 2);
    EXPECT_TRUE(next.events.contains(QStringLiteral("cancel General")));
}

TEST(KelSheet, OkVisitsThePagesNeverShownInOrder)
{
    struct Case
    {
        const char* name;
        bool readOnly;
        bool thirdRefuses;
        QStringList afterOk;
        bool finished;
        int activeTab;
    };
    // OK first asks the active page to exit, then runs init, active and exit on each page not yet
    // shown. When the third page refuses, the log is the same, but the sheet stays open on tab 2,
    // counted from zero. A read-only sheet asks only the active page, so the third page's refusal
    // is never heard and the tab stays at 0.
    const Case cases[] = {
        {"all accept",
         false,
         false,
         {"exit One", "init Two", "active Two", "exit Two", "init Three", "active Three", "exit Three"},
         true,
         2},
        {"the third refuses",
         false,
         true,
         {"exit One", "init Two", "active Two", "exit Two", "init Three", "active Three", "exit Three"},
         false,
         2},
        {"read-only: the active page only", true, true, {"exit One"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFixture f({"One", "Two", "Three"});
        f.sheet.SetReadOnly(c.readOnly);
        f.links[2]->refuseExit = c.thirdRefuses;
        f.Open();
        // Opening initialises only the first page; the others wait until they are shown.
        EXPECT_EQ(f.events, QStringList({"init One", "active One"}));
        // Cleared so that the comparison below holds only what OK itself caused.
        f.events.clear();
        f.Press(1);
        EXPECT_EQ(f.events, c.afterOk);
        EXPECT_EQ(f.window->IsFinished() != 0, c.finished);
        EXPECT_EQ(f.window->GetTabs()->currentIndex(), c.activeTab);
        if (c.finished) {
            EXPECT_EQ(f.window->Result(), 1);
        }
    }
}

TEST(KelSheet, ReadOnlyCancelCallsNoCancelHook)
{
    SheetFixture f({"One", "Two"});
    f.sheet.SetReadOnly(1);
    f.Open();
    f.Press(2);
    EXPECT_EQ(f.window->Result(), 2);
    EXPECT_FALSE(f.events.contains(QStringLiteral("cancel One")));
    SheetFixture editable({"One", "Two"});
    // The editable sheet is the counterpart: its Cancel reaches both pages, including "Two", which
    // was never shown.
    editable.Open();
    editable.Press(2);
    EXPECT_TRUE(editable.events.contains(QStringLiteral("cancel One")));
    EXPECT_TRUE(editable.events.contains(QStringLiteral("cancel Two")));
}

TEST(KelSheet, PreviousEndsWith500AndTheNextRunStandsInTheSamePlace)
{
    SheetFixture f({"One"});
    f.sheet.EnablePrevious(1);
    f.Open();
    // A position picked by the test, so that a match in the second run is unlikely to be chance.
    f.window->move(137, 91);
    const QRect place = f.window->geometry();
    f.Press(1000);
    ASSERT_TRUE(f.window->IsFinished());
    EXPECT_EQ(f.window->Result(), 500);
    EXPECT_TRUE(f.sheet.IsPlaceRemembered());
    EXPECT_EQ(f.sheet.GetCurrentPageName(), QStringLiteral("One"));
    // The window is destroyed but the sheet object is kept, so the place has to survive outside
    // the window. The pages are removed because Open makes them again.
    f.window.reset();
    f.sheet.RemoveAll();
    f.Open();
    // The left and bottom edges are compared, so the lower left corner is the point that has to
    // stay put.
    EXPECT_EQ(f.window->geometry().left(), place.left());
    EXPECT_EQ(f.window->geometry().bottom(), place.bottom());
}

TEST(KelSheet, ASheetOpenedFromASheetCascades)
{
    SheetFixture parent({"One"});
    parent.Open();
    parent.window->move(100, 100);
    // Declared after the parent so that it is destroyed first. A Qt parent deletes its children,
    // and the child window is also held by its own fixture.
    SheetFixture child({"Two"});
    child.Open(parent.window.get());
    EXPECT_EQ(child.window->GetParentSheet(), parent.window.get());
    // The child is offset by 20 pixels to the right and 20 down, measured at the same lower left
    // corner.
    EXPECT_EQ(child.window->geometry().left(), parent.window->geometry().left() + 20);
    EXPECT_EQ(child.window->geometry().bottom(), parent.window->geometry().bottom() + 20);
}

TEST(KelSheet, AnExitRuleThatRefusesKeepsTheSheet)
{
    SheetFixture f({"One"});
    // The pointer is kept to read the count after the rule was handed to the sheet; the test does
    // not delete it.
    auto* rule = new RefusingExitRule;
    f.sheet.SetRuleExit(rule);
    f.Open();
    f.Press(1);
    EXPECT_EQ(rule->asked, 1);
    EXPECT_FALSE(f.window->IsFinished());
    f.Press(2);
    EXPECT_EQ(rule->asked, 1) << "Cancel asks no exit rule";
    EXPECT_EQ(f.window->Result(), 2);
}

TEST(KelSheet, OnErrorLocksAndAnyOtherValueUnlocks)
{
    SheetFixture f({"One"});
    f.sheet.EnableNext(1);
    f.Open();
    // A value of 1 locks OK and Next but leaves Cancel usable, so the user can still get out.
    f.links[0]->OnUserError(100, 1);
    EXPECT_FALSE(f.Button(1)->isEnabled());
    EXPECT_FALSE(f.Button(1001)->isEnabled());
    EXPECT_TRUE(f.Button(2)->isEnabled());
    // The value 2, sent as a message directly to the window, unlocks just as 0 does below: only 1
    // locks.
    kel::widgets::SendCtrlMessage(f.window.get(), wmOnError, 2);
    EXPECT_TRUE(f.Button(1)->isEnabled());
    EXPECT_TRUE(f.Button(1001)->isEnabled());
    // Locked again first, so that the 0 has something to undo.
    f.links[0]->OnUserError(100, 1);
    f.links[0]->OnUserError(100, 0);
    EXPECT_TRUE(f.Button(1)->isEnabled());
}

TEST(KelSheet, F1OpensTheHelpDocument)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile document(folder.filePath(QStringLiteral("EtherNetIP.pdf")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    // An empty file is enough, since the test compares only the path that the viewer records.
    document.close();
    kel::test::RecordingViewer viewer(folder.path());
    SheetFixture f({"One"});
    f.resources.SetHelpPath(folder.path());
    f.Open();
    f.window->activateWindow();
    // Activation may take a few turns of the event loop, so the key is sent only once the window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_F1);
    EXPECT_EQ(viewer.WaitForPaths(), folder.filePath(QStringLiteral("EtherNetIP.pdf")));
    EXPECT_FALSE(f.window->IsFinished());
}

TEST(KelSheet, ToolTipsAreCutTo79CharactersAndAnEmptyOneShowsNone)
{
    SheetFixture f({"One"});
    // 100 characters go in and 79 come out, so the last 21 are dropped.
    f.links[0]->toolTip = QString(100, u'x');
    f.Open();
    CAppPage* page = f.sheet.GetAppPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ToolTipText(kTipItem), QString(79, u'x'));
    QWidget* item = page->findChild<QWidget*>(QString::number(kTipItem));
    ASSERT_NE(item, nullptr);
    QHelpEvent asked(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns whether the event was handled, so this checks that the item's tooltip
    // request is answered and not just that the text is right.
    EXPECT_TRUE(QApplication::sendEvent(item, &asked));
    f.links[0]->toolTip.clear();
    EXPECT_TRUE(page->ToolTipText(kTipItem).isEmpty());
}

TEST(KelSheet, PagesTakeTheirProfileGroupAndTheirTemplate)
{
    SheetFixture f({"Unnamed"});
    auto* pageGroup = new CAppParamGroup(QStringLiteral("Addresses"));
    auto* wait = new CAppParamValue(QStringLiteral("SYS_WAIT_ACTIVE"));
    wait->SetVariant(CAppVariant(qint32(0)));
    pageGroup->SetAt(QStringLiteral("SYS_WAIT_ACTIVE"), wait);
    // The group is stored under the page's index before AddView runs. Page 0 then takes the
    // group's name "Addresses" instead of the given "ignored", the link's profile becomes that
    // group, and SYS_WAIT_ACTIVE turns waiting off.
    f.profile.SetAt(QStringLiteral("SYS_PAGE_0"), pageGroup);
    // AddView returns the index of the new page: 0 here and 1 for the second call. No window is
    // needed for this test.
    EXPECT_EQ(f.links[0]->AddView(kTestDialog, QStringLiteral("ignored")), 0u);
    EXPECT_EQ(f.links[0]->GetProfile(), pageGroup);
    CAppPage* page = f.sheet.GetAppPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), QStringLiteral("Addresses"));
    EXPECT_EQ(page->IsWaitActive(), 0);
    EXPECT_NE(dynamic_cast<CAppMaskAddrCtl*>(page->findChild<QWidget*>(QString::number(kAddressItem))),
              nullptr)
        << "the template's MaskAddr16 item is an address control";
    // Without a page group: the given name, or "Value" for none.
    EXPECT_EQ(f.links[0]->AddView(kTestDialog, QString()), 1u);
    EXPECT_EQ(f.sheet.GetAppPage(1)->GetName(), QStringLiteral("Value"));
    // Nothing was set for this page, so waiting is on by default.
    EXPECT_EQ(f.sheet.GetAppPage(1)->IsWaitActive(), 1);
    EXPECT_EQ(f.sheet.GetLnkIndex(1), 1u);
    // This link was given no sheet, resources or profile, and AddView throws instead of making a
    // page.
    CAppLnkSheet lone;
    EXPECT_THROW(lone.AddView(kTestDialog, QStringLiteral("x")), CAppException);
}

TEST(KelSheet, MultiLineModeShowsTheTabsAsRowsOfButtons)
{
    CAppSheet::SetModeMultiLine(1);
    SheetFixture f({"First page", "Second page", "Third page", "Fourth page", "Fifth page", "Sixth page"});
    f.links[0]->refuseExit = true;
    f.Open();
    // The mode is static, so it is reset as soon as the window stands. Doing this before the first
    // ASSERT keeps an early return from leaving it on for later tests.
    CAppSheet::SetModeMultiLine(0);
    QButtonGroup* rows = f.window->GetTabRows();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->buttons().size(), 6);
    EXPECT_FALSE(f.window->GetTabs()->tabBar()->isVisible());
    EXPECT_GT(rows->button(5)->y(), rows->button(0)->y()) << "the tabs wrap onto a second row";
    QTest::mouseClick(rows->button(2), Qt::LeftButton);
    EXPECT_EQ(f.window->GetTabs()->currentIndex(), 0) << "the first page refuses to be left";
    // A click moves the check mark in an exclusive button group by itself, so after a refusal the
    // mark has to be back on the page that is still shown.
    EXPECT_TRUE(rows->button(0)->isChecked());
    f.links[0]->refuseExit = false;
    QTest::mouseClick(rows->button(2), Qt::LeftButton);
    EXPECT_EQ(f.window->GetTabs()->currentIndex(), 2);
    EXPECT_TRUE(f.events.contains(QStringLiteral("active Third page")));
    EXPECT_TRUE(rows->button(2)->isChecked());

    // With the mode off again, the sheet has no rows and shows the ordinary tab bar.
    SheetFixture single({"One", "Two"});
    single.Open();
    EXPECT_EQ(single.window->GetTabRows(), nullptr);
    EXPECT_TRUE(single.window->GetTabs()->tabBar()->isVisible());
}

TEST(KelSheet, EscapeInAnAddressOfAPageCancelsTheSheet)
{
    SheetFixture f({"One"});
    f.Open();
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    auto* address = f.sheet.GetAppPage(0)->findChild<CAppMaskAddrCtl*>(QString::number(kAddressItem));
    ASSERT_NE(address, nullptr);
    // The key goes to an inner edit field of the address control, so it has to travel from there
    // up to the sheet to cancel it.
    address->GetEditControl(1)->setFocus();
    QTest::keyClick(address->GetEditControl(1), Qt::Key_Escape);
    EXPECT_TRUE(f.window->IsFinished());
    EXPECT_EQ(f.window->Result(), 2);
}

TEST(KelSheet, TheWidgetsHostRunsTheSheetModally)
{
    SheetFixture f({"One"});
    // The pages are made by hand because Open would also create a window, while DoModal shows its
    // own through the host.
    for (auto& link : f.links)
        link->OnUserCreate();
    CAppWidgetsHost host;
    CAppHostInterface::SetPtr(&host);
    // DoModal does not return until the sheet ends, so the command is queued beforehand and runs
    // inside the modal loop. Command 1 does the same as pressing OK.
    QTimer::singleShot(0, [] {
        if (auto* shown = dynamic_cast<CAppSheetDialog*>(QApplication::activeModalWidget()))
            shown->OnCommand(1);
    });
    EXPECT_EQ(f.sheet.DoModal(), 1);
    // The host is a local object, so the global pointer is cleared before it goes out of scope.
    CAppHostInterface::SetPtr(nullptr);
    EXPECT_EQ(f.sheet.GetAppPageCount(), 0) << "the pages are deleted once the sheet ran";
    EXPECT_EQ(f.events, QStringList({"init One", "active One", "exit One"}));
}

} // namespace
