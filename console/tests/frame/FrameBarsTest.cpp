// The docking bars in a test main window: the sizing edge on the side facing
// the frame, the size rules of a drag, the output bar's pages and tabs.

#include "CSizingControlBar.h"
#include "CSizingEditBar.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QTest>

namespace {

// The bars under test are locals of the test body, so they are destroyed before the fixture's
// frame. That order matters because a docked bar is a child of the frame, and a frame destroyed
// first would delete an object that lives on the stack.
class BarTest : public testing::Test
{
protected:
    BarTest()
    {
        frame.setCentralWidget(new QLabel(QStringLiteral("central")));
        frame.resize(800, 600);
    }

    // The assertions in here return from this helper only, not from the test that called it. The
    // 150 by 150 given to Create is the old size from which the expected results of the drag tests
    // are counted.
    void Dock(CSizingControlBar& bar, Qt::DockWidgetArea area)
    {
        ASSERT_TRUE(bar.Create(&frame, QSize(150, 150), 59422));
        frame.addDockWidget(area, &bar);
        frame.show();
        // The dock layout gives the bar its final geometry only once the window is shown and its
        // events have run, so edges and sizes must not be read earlier.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(20);
    }

    // Drags the sizing edge by the offset (from its centre) and lets the frame
    // lay its docks out.
    void DragEdge(CSizingControlBar& bar, QPoint offset)
    {
        // Looking the edge up by position also proves that the mouse can reach it: a client widget
        // lying over the edge would be found instead and the press would start no drag.
        QWidget* edge = bar.childAt(bar.GetEdgeRect().center());
        ASSERT_NE(edge, nullptr);
        QPoint start = edge->rect().center();
        QTest::mousePress(edge, Qt::LeftButton, {}, start);
        EXPECT_TRUE(bar.IsTracking());
        // The move is built by hand because it must carry the held left button, which belongs in
        // the buttons argument; a move event has no button of its own. It is sent straight to the
        // edge, so the point may lie far outside the widget, as with the offsets of 5000.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + offset),
                         edge->mapToGlobal(QPointF(start + offset)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(edge, &move);
        // The release is at the same point as the move, so it ends the drag without adding another
        // step.
        QTest::mouseRelease(edge, Qt::LeftButton, {}, start + offset);
        EXPECT_FALSE(bar.IsTracking());
        QTest::qWait(20);
    }

    QMainWindow frame;
};

struct EdgeCase
{
    const char* name;
    Qt::DockWidgetArea area;
    bool edgeAtEnd; // the edge lies at the bar's bottom or right
    bool horizontal;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const EdgeCase& test, std::ostream* out)
{
    *out << test.name;
}

class SizingEdge : public BarTest, public testing::WithParamInterface<EdgeCase>
{
};

TEST_P(SizingEdge, FacesTheFrame)
{
    const EdgeCase& test = GetParam();
    CSizingControlBar bar;
    Dock(bar, test.area);
    EXPECT_EQ(bar.GetDockBarId(), test.area);
    EXPECT_EQ(bar.IsHorzDocked(), test.horizontal);
    QRect edge = bar.GetEdgeRect();
    // The body's geometry is relative to the bar, as the edge rectangle is, so the two can be
    // compared directly.
    QRect body = bar.widget()->geometry();
    if (test.horizontal) {
        EXPECT_EQ(edge.height(), 6);
        EXPECT_EQ(edge.width(), body.width());
        // QRect's bottom and right are the last pixel inside (top + height - 1) on both sides of
        // the comparison, so equal values mean that the edge is flush with the body.
        EXPECT_EQ(test.edgeAtEnd ? edge.bottom() : edge.top(), test.edgeAtEnd ? body.bottom() : body.top());
    } else {
        EXPECT_EQ(edge.width(), 6);
        EXPECT_EQ(edge.height(), body.height());
        EXPECT_EQ(test.edgeAtEnd ? edge.right() : edge.left(), test.edgeAtEnd ? body.right() : body.left());
    }
    // The client's geometry is relative to the body, so the edge is moved from the bar's
    // coordinates into the body's first. With a body starting at y = 20, an edge at y = 20 becomes
    // y = 0.
    EXPECT_FALSE(bar.GetClient()->geometry().intersects(edge.translated(-body.topLeft())));
}

// The edge lies opposite the docked side: a bar at the top has it at its bottom, a bar at the
// right has it at its left. The case names become part of the test names, so they must be unique
// and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Areas, SizingEdge,
                         testing::Values(EdgeCase{"Top", Qt::TopDockWidgetArea, true, true},
                                         EdgeCase{"Bottom", Qt::BottomDockWidgetArea, false, true},
                                         EdgeCase{"Left", Qt::LeftDockWidgetArea, true, false},
                                         EdgeCase{"Right", Qt::RightDockWidgetArea, false, false}),
                         [](const testing::TestParamInfo<EdgeCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

struct DragCase
{
    const char* name;
    Qt::DockWidgetArea area;
    QPoint offset;
    int expected; // -1: old size plus the frame's client size
};

void PrintTo(const DragCase& test, std::ostream* out)
{
    *out << test.name;
}

class EdgeDrag : public BarTest, public testing::WithParamInterface<DragCase>
{
};

TEST_P(EdgeDrag, FollowsTheSizeRules)
{
    const DragCase& test = GetParam();
    CSizingControlBar bar;
    Dock(bar, test.area);
    bool horizontal = bar.IsHorzDocked();
    // Read before the drag, because the expected size of a drag past the frame builds on it. A
    // frame 600 high gives 150 + 600 = 750.
    int frameSize = horizontal ? frame.height() : frame.width();
    DragEdge(bar, test.offset);
    int stored = horizontal ? bar.GetHorzSize().height() : bar.GetVertSize().width();
    int expected = test.expected < 0 ? 150 + frameSize : test.expected;
    EXPECT_EQ(stored, expected);
    // The stored size is checked in every case, the laid out one only where the frame has room for
    // it. The fixed results end at 210, while the cases marked -1 exceed what a frame with a
    // central widget can give a bar.
    if (expected < 300) {
        // The frame lays the bar out at that size.
        EXPECT_EQ(horizontal ? bar.height() : bar.width(), expected);
    }
}

// A drag towards the frame's centre grows the bar and one away from it shrinks it: at the bottom
// -50 gives 150 + 50 = 200 and +40 gives 150 - 40 = 110, while at the right -20 gives 170.
// Shrinking stops at 32.
INSTANTIATE_TEST_SUITE_P(
    Drags, EdgeDrag,
    testing::Values(DragCase{"BottomUp", Qt::BottomDockWidgetArea, QPoint(0, -50), 200},
                    DragCase{"BottomDown", Qt::BottomDockWidgetArea, QPoint(0, 40), 110},
                    DragCase{"BottomBelowMinimum", Qt::BottomDockWidgetArea, QPoint(0, 5000), 32},
                    DragCase{"BottomPastTheFrame", Qt::BottomDockWidgetArea, QPoint(0, -5000), -1},
                    DragCase{"TopDown", Qt::TopDockWidgetArea, QPoint(0, 30), 180},
                    DragCase{"LeftRight", Qt::LeftDockWidgetArea, QPoint(60, 0), 210},
                    DragCase{"LeftPastTheFrame", Qt::LeftDockWidgetArea, QPoint(5000, 0), -1},
                    DragCase{"RightLeft", Qt::RightDockWidgetArea, QPoint(-20, 0), 170},
                    DragCase{"RightBelowMinimum", Qt::RightDockWidgetArea, QPoint(5000, 0), 32}),
    [](const testing::TestParamInfo<DragCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(BarTest, BodyNeitherDragsNorFloatsTheBar)
{
    CSizingControlBar bar;
    Dock(bar, Qt::BottomDockWidgetArea);
    EXPECT_EQ(bar.features(), QDockWidget::NoDockWidgetFeatures);
    QTest::mouseDClick(bar.GetClient(), Qt::LeftButton);
    QTest::mouseDClick(bar.widget(), Qt::LeftButton);
    EXPECT_FALSE(bar.isFloating());
    EXPECT_EQ(bar.GetDockBarId(), Qt::BottomDockWidgetArea);
}

TEST_F(BarTest, EscapeCancelsADrag)
{
    CSizingControlBar bar;
    Dock(bar, Qt::BottomDockWidgetArea);
    QWidget* edge = bar.childAt(bar.GetEdgeRect().center());
    ASSERT_NE(edge, nullptr);
    QTest::mousePress(edge, Qt::LeftButton, {}, edge->rect().center());
    // This has to be fatal: if no drag had begun, the check after Escape would pass without the
    // key having done anything.
    ASSERT_TRUE(bar.IsTracking());
    QTest::keyClick(edge, Qt::Key_Escape);
    EXPECT_FALSE(bar.IsTracking());
    EXPECT_EQ(bar.GetHorzSize().height(), 150);
}

TEST_F(BarTest, OutputBarHasOnePageAboveItsTabs)
{
    CSizingEditBar bar;
    Dock(bar, Qt::BottomDockWidgetArea);
    QTabBar* tabs = bar.GetTabControl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("482"));
    EXPECT_EQ(tabs->shape(), QTabBar::RoundedSouth);
    ASSERT_EQ(bar.GetImages().size(), 1);
    EXPECT_EQ(bar.GetImages().front().width(), 16);

    // The factory creates the page below the parent that the bar hands it, so the page belongs to
    // that widget and the test must not delete it.
    QLabel* page = nullptr;
    EXPECT_TRUE(bar.AddView(QStringLiteral("Output Message View"), [&page](QWidget* parent) {
        page = new QLabel(QStringLiteral("messages"), parent);
        return page;
    }));
    // A factory that returns null makes AddView fail and leaves no tab behind, which the count of
    // 1 below confirms.
    EXPECT_FALSE(bar.AddView(QStringLiteral("never"), [](QWidget*) { return nullptr; }));
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Output Message View"));
    EXPECT_EQ(bar.GetActiveView(), page);
    EXPECT_TRUE(page->isVisible());

    QSize client = bar.GetClient()->size();
    // The tab control's area is the client inset by 7 on each side. For a client of 400 by 150
    // that is 386 by 136, and the page is 381 by 110 at (9, 9), which leaves the strip below it
    // for the tabs.
    EXPECT_EQ(page->geometry(), QRect(9, 9, client.width() - 19, client.height() - 14 - 26));
    // The tabs run along the bottom of the tab control's area.
    EXPECT_EQ(tabs->geometry().bottom(), 7 + client.height() - 14 - 1);
    EXPECT_EQ(tabs->geometry().left(), 7);
    EXPECT_EQ(tabs->geometry().width(), client.width() - 14);
}

TEST_F(BarTest, SelectingATabShowsItsPage)
{
    CSizingEditBar bar;
    Dock(bar, Qt::BottomDockWidgetArea);
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    bar.AddView(QStringLiteral("A name longer than thirty-one characters"),
                [&first](QWidget* parent) { return first = new QWidget(parent); });
    bar.AddView(QStringLiteral("Second"),
                [&second](QWidget* parent) { return second = new QWidget(parent); });
    // The name has 40 characters and the tab keeps the first 31.
    EXPECT_EQ(bar.GetTabControl()->tabText(0).size(), 31);
    // Adding a page does not activate it: the first one stays in front, and the waiting one is
    // disabled as well as hidden.
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(second->isEnabled());
    // The change is made on the tab control itself, so the bar has to follow its tabs and not just
    // its own SetActiveView.
    bar.GetTabControl()->setCurrentIndex(1);
    EXPECT_EQ(bar.GetActiveIndex(), 1);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(first->isEnabled());
    // An index outside the pages is ignored and the current page stays.
    bar.SetActiveView(-1);
    EXPECT_EQ(bar.GetActiveIndex(), 1);
}

} // namespace
