// The workspace bar driven offscreen: the layout table, the splitter drag
// at both limits, the logo's folders, the tabs and the filter combo box.

#include "CAccessDLL.h"
#include "CMainConfigView.h"
#include "CMyBitmapButton.h"
#include "CSizingTabCtrlBar.h"
#include "ProtocolBindingHost.h"
#include "TestBindingHost.h"
#include "WorkspaceTestSupport.h"

#include "QtTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

namespace {

// Fixture for a bar docked in a real main window. MakeBar builds it, and Mouse then feeds the
// splitter the events of a drag.
class WorkspaceBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layout test dereferences the logo button, so the bitmap must be in place before the
        // bar is created. copy_file throws if the source is missing or the target already exists,
        // which fails the test at once.
        std::filesystem::copy_file(std::filesystem::path(KORVO_BIN_DIR) / "KORVO_Logo.bmp",
                                   host.dir / "program" / "KORVO_Logo.bmp");
    }
    // Not done in SetUp, because some tests must set host.binding first and the logo test builds
    // its own bars. EXPECT is used because gtest's fatal assertions cannot stand in a function
    // that returns a value.
    CSizingTabCtrlBar* MakeBar()
    {
        bar = new CSizingTabCtrlBar(host, &frame);
        EXPECT_TRUE(bar->Create(&frame, QSize(360, 200), CSizingTabCtrlBar::kBarId, Qt::LeftDockWidgetArea));
        frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
        library = new QWidget;
        network = new QWidget;
        bar->AddView(QStringLiteral("Device Library"), library);
        bar->AddView(QStringLiteral("Network Detection"), network);
        frame.resize(800, 700);
        // isVisible() is false for any child of a hidden window, so the visibility checks need the
        // frame shown and its events processed.
        frame.show();
        korvo::test::processEvents();
        return bar;
    }
    // Takes y in the bar's coordinates, the ones Layout works in, and converts it to the
    // splitter's own. With the splitter at 154, y = 156 becomes local 2. The splitter moves during
    // a drag, so its position is read afresh for every event.
    void Mouse(QEvent::Type type, int y, Qt::MouseButtons buttons)
    {
        QToolButton* splitter = bar->GetSplitterButton();
        const QPoint local(10, y - splitter->y());
        // Qt reports a move with no causing button; the held buttons travel separately in the
        // buttons argument.
        QMouseEvent event(type, local, splitter->mapToGlobal(local),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &event);
    }

    // Declared before the frame, so it is destroyed after the frame and the bar that was given a
    // reference to it.
    FakeWorkspaceHost host{kOneBoard};
    QMainWindow frame;
    // Owned by the frame through Qt's parent chain, so the fixture does not delete it.
    CSizingTabCtrlBar* bar = nullptr;
    QWidget* library = nullptr;
    QWidget* network = nullptr;
};

TEST_F(WorkspaceBar, LaysItsControlsOutByTheTable)
{
    MakeBar();
    struct Case
    {
        int cx, cy;
    };
    // Docked left: the usable height is cy - 18.
    for (const Case& c : {Case{300, 618}, Case{360, 218}, Case{250, 1018}}) {
        // For 300 x 618: h = 600 and sixth = 100, so the configuration view spans 52 to 152, the
        // splitter starts at 154, the tab area starts at 192 and is 600 - 100 - 82 = 418 high, and
        // the views inside it are 392 high. For a height of 1018 the division truncates, giving
        // 1000 / 6 = 166.
        bar->Layout(c.cx, c.cy);
        const int h = c.cy - 18;
        const int sixth = h / 6;
        EXPECT_EQ(bar->GetLogoButton()->geometry(), QRect(177, 2, 200, 70)) << c.cy;
        EXPECT_EQ(bar->GetConfigToolBar()->geometry(), QRect(7, 7, 160, 30)) << c.cy;
        EXPECT_EQ(bar->GetConfigView()->geometry(), QRect(7, 52, c.cx - 14, sixth)) << c.cy;
        EXPECT_EQ(bar->GetSplitterButton()->geometry(), QRect(7, sixth + 54, c.cx - 14, 5)) << c.cy;
        EXPECT_EQ(bar->GetTabToolBar()->geometry(), QRect(7, sixth + 62, 167, 30)) << c.cy;
        EXPECT_EQ(bar->GetCombo()->geometry().topLeft(), QPoint(180, sixth + 66)) << c.cy;
        EXPECT_EQ(bar->GetCombo()->width(), 166) << c.cy;
        EXPECT_EQ(bar->GetTabArea()->geometry(), QRect(7, sixth + 92, c.cx - 14, h - sixth - 82)) << c.cy;
        EXPECT_EQ(library->geometry(), QRect(9, sixth + 94, c.cx - 19, h - sixth - 108)) << c.cy;
        EXPECT_EQ(network->geometry(), library->geometry()) << c.cy;
    }
}

// A drag moves height from one pane to the other, and the result is kept until Layout receives a
// different height.
TEST_F(WorkspaceBar, TheDraggedSplitSurvivesAWidthChangeButNotAHeightChange)
{
    MakeBar();
    bar->Layout(300, 618); // the configuration view: 100 high
    Mouse(QEvent::MouseButtonPress, 156, Qt::LeftButton);
    // Thirty pixels down: the configuration view grows from 100 to 130, the tab area shrinks from
    // 418 to 388, and the splitter moves from 154 to 184. The panes still add up to 518.
    Mouse(QEvent::MouseMove, 186, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, 186, Qt::NoButton);
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(bar->GetConfigView()->height(), 130);
    EXPECT_EQ(bar->GetSplitterButton()->y(), 184);
    EXPECT_EQ(bar->GetTabArea()->geometry(), QRect(7, 222, 286, 388));
    EXPECT_EQ(library->geometry(), QRect(9, 224, 281, 362));
    bar->Layout(340, 618);
    EXPECT_EQ(bar->GetConfigView()->geometry(), QRect(7, 52, 326, 130));
    EXPECT_EQ(bar->GetTabArea()->geometry(), QRect(7, 222, 326, 388));
    // The new height drops the dragged split and returns to the sixth: 602 / 6 = 100.
    bar->Layout(340, 620);
    EXPECT_EQ(bar->GetConfigView()->height(), (620 - 18) / 6);
}

// The limit is tested against the height before a move, not the height the move would produce. One
// move may therefore overshoot, and the next in the same direction is refused.
TEST_F(WorkspaceBar, DragsStopAfterTheMoveThatCrossesALimit)
{
    MakeBar();
    bar->Layout(300, 618);
    // Up: 100 - 95 = 5 crosses 20 and is applied; the next move up is refused.
    Mouse(QEvent::MouseButtonPress, 156, Qt::LeftButton);
    EXPECT_TRUE(bar->IsDragging());
    Mouse(QEvent::MouseMove, 61, Qt::LeftButton);
    EXPECT_EQ(bar->GetConfigView()->height(), 5);
    Mouse(QEvent::MouseMove, 51, Qt::LeftButton);
    EXPECT_EQ(bar->GetConfigView()->height(), 5);
    // Down again: the tab control (now 513 high) crosses 50 once.
    Mouse(QEvent::MouseMove, 461, Qt::LeftButton);
    EXPECT_EQ(bar->GetTabArea()->height(), 113);
    EXPECT_EQ(bar->GetConfigView()->height(), 405);
    Mouse(QEvent::MouseMove, 561, Qt::LeftButton);
    EXPECT_EQ(bar->GetTabArea()->height(), 13);
    // Refused because the tab area, at 13, is already below 50.
    Mouse(QEvent::MouseMove, 581, Qt::LeftButton);
    EXPECT_EQ(bar->GetTabArea()->height(), 13);
    EXPECT_EQ(bar->GetConfigView()->height(), 505);
    // Up still works from there.
    Mouse(QEvent::MouseMove, 551, Qt::LeftButton); // the refused move left the start at 561
    EXPECT_EQ(bar->GetTabArea()->height(), 23);
    Mouse(QEvent::MouseButtonRelease, 551, Qt::NoButton);
    EXPECT_FALSE(bar->IsDragging());
}

TEST_F(WorkspaceBar, LogoFromTheStoredDataThenTheProgramFolder)
{
    struct Case
    {
        bool stored, program;
        bool logo;
    };
    for (const Case& c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        // A fresh host per case, since the fixture's own host already has the bitmap in its
        // program folder.
        FakeWorkspaceHost other(kOneBoard);
        const std::filesystem::path source = std::filesystem::path(KORVO_BIN_DIR) / "KORVO_Logo.bmp";
        if (c.stored)
            std::filesystem::copy_file(source, other.dir / "data" / "KORVO_Logo.bmp");
        if (c.program)
            std::filesystem::copy_file(source, other.dir / "program" / "KORVO_Logo.bmp");
        // Declared after the host, so the window and the bar it owns go first at the end of each
        // pass.
        QMainWindow window;
        CSizingTabCtrlBar* made = new CSizingTabCtrlBar(other, &window);
        ASSERT_TRUE(made->Create(&window, QSize(360, 200), 158, Qt::LeftDockWidgetArea));
        EXPECT_EQ(made->GetLogoButton() != nullptr, c.logo) << c.stored << c.program;
        if (c.logo) {
            EXPECT_EQ(made->GetLogoButton()->iconSize(), QSize(200, 70));
        }
        // The configuration view and the splitter are there in every case.
        EXPECT_NE(made->GetConfigView(), nullptr);
        EXPECT_NE(made->GetSplitterButton(), nullptr);
    }
}

// The combo box is decided when a tab is selected: it is still hidden after MakeBar although the
// library is current, and appears once the library tab is selected again.
TEST_F(WorkspaceBar, TabsSwitchViewsToolbarsAndTheFilterCombo)
{
    TestBindingHost pluginHost;
    CAccessDLL binding(pluginHost, QStringLiteral("KorvoTestProtocol.dll"));
    ASSERT_EQ(binding.Init(false), 1);
    host.binding = &binding;
    MakeBar();
    EXPECT_EQ(bar->GetTabControl()->count(), 2);
    EXPECT_EQ(bar->GetTabTitle(1), QStringLiteral("Network Detection"));
    EXPECT_FALSE(bar->GetTabControl()->tabIcon(1).isNull());
    EXPECT_EQ(bar->GetCurrentView(), library);
    EXPECT_FALSE(network->isVisible());
    EXPECT_FALSE(bar->GetCombo()->isVisible());

    // Switches through the tab control here and through SelectTab below. Both routes must leave
    // the tab index, view, toolbar and combo box in agreement.
    bar->GetTabControl()->setCurrentIndex(1);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    EXPECT_EQ(bar->GetCurrentView(), network);
    EXPECT_TRUE(network->isVisible());
    EXPECT_FALSE(library->isVisible());
    EXPECT_FALSE(library->isEnabled());
    EXPECT_EQ(bar->GetTabToolBarId(), 166u);
    // Toolbar actions are found by object name, which is the command number as text.
    EXPECT_NE(bar->GetTabToolBar()->findChild<QObject*>(QStringLiteral("32788")), nullptr);
    EXPECT_FALSE(bar->GetCombo()->isVisible());

    bar->SelectTab(0);
    EXPECT_EQ(bar->GetTabToolBarId(), 164u);
    EXPECT_EQ(bar->GetTabControl()->currentIndex(), 0);
    EXPECT_TRUE(bar->GetCombo()->isVisible());

    // A library without EquipListShowCombo leaves the combo box hidden.
    CAccessDLL plain(pluginHost, QStringLiteral("KorvoTestNoOptional.dll"));
    ASSERT_EQ(plain.Init(false), 1);
    host.binding = &plain;
    // Leaving the library tab and returning makes the bar consult the newly bound library.
    bar->SelectTab(1);
    bar->SelectTab(0);
    EXPECT_FALSE(bar->GetCombo()->isVisible());
    // Both libraries are locals and die before the fixture's bar, so the host must not keep a
    // pointer to one.
    host.binding = nullptr;
}

TEST_F(WorkspaceBar, TabTitlesKeepThirtyOneCharacters)
{
    MakeBar();
    auto* third = new QWidget;
    // Forty characters are cut to 31. The new view stays hidden because adding it does not select
    // it, and a null view is refused with false.
    ASSERT_TRUE(bar->AddView(QString(40, u't'), third));
    EXPECT_EQ(bar->GetTabTitle(2), QString(31, u't'));
    EXPECT_FALSE(third->isVisible());
    EXPECT_FALSE(bar->AddView(QStringLiteral("none"), nullptr));
}

} // namespace
