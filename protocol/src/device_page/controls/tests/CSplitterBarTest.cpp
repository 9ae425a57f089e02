// The splitter bar between two panes of a page, vertical and horizontal:
// the panes glued one border inside it, the drag outline that follows the
// mouse past the range, the bar stopped at the range's ends, and one
// notice to the parent for every drag.

#include "CSplitterBar.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kBorder = CSplitterBar::kBorder;

// Runs each test for both directions; the parameter true means horizontal. The two layouts mirror
// each other, so the same numbers hold along the drag axis: the first pane from 10 to 110, a gap
// of 2, the second pane from 112 to 312.
class Splitter : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        page.resize(400, 400);
        first = new QWidget(&page);
        second = new QWidget(&page);
        if (horizontal()) {
            first->setGeometry(10, 10, 300, 100);
            second->setGeometry(10, 112, 300, 200);
        } else {
            first->setGeometry(10, 10, 100, 300);
            second->setGeometry(112, 10, 200, 300);
        }
        ASSERT_TRUE(bar.Create(&page, QRect(0, 0, 4, 4), 1200, horizontal()));
        // Connected before the panes are set, so a notice sent for the mere placing would be
        // counted too and upset the test that expects exactly one.
        QObject::connect(&bar, &CSplitterBar::Dragged, [this] { ++drags; });
        bar.SetPanes(first, second);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    bool horizontal() const { return GetParam(); }
    int along(const QRect& rect) const { return horizontal() ? rect.top() : rect.left(); }
    // Start plus size, because QRect's right() and bottom() lie one less: a pane at 10 with size
    // 100 ends at 110, not 109.
    int end(const QRect& rect) const
    {
        return horizontal() ? rect.top() + rect.height() : rect.left() + rect.width();
    }
    // A point of the parent at the coordinate along the drag axis, inside
    // the bar across it.
    QPoint at(int coordinate) const
    {
        const QRect rect = bar.geometry();
        return horizontal() ? QPoint(rect.center().x(), coordinate) : QPoint(coordinate, rect.center().y());
    }
    // The tests reckon in the page's coordinates, while mouse events need the bar's own.
    QPoint inBar(int coordinate) const { return bar.mapFromParent(at(coordinate)); }

    QWidget page;
    QWidget* first = nullptr;
    QWidget* second = nullptr;
    // Declared after the page and therefore destroyed before it. The bar is the page's child, and
    // a page destroyed first would try to delete this member.
    CSplitterBar bar;
    int drags = 0;
};

TEST_P(Splitter, ThePanesEndOneBorderInsideTheBar)
{
    EXPECT_EQ(bar.objectName(), QStringLiteral("1200"));
    EXPECT_EQ(bar.IsHorizontal(), horizontal());
    const QRect rect = bar.geometry();
    EXPECT_EQ(along(rect), 110 - CSplitterBar::kHalfWidth) << "the bar stands on the first pane's edge";
    EXPECT_EQ(end(first->geometry()), along(rect) + kBorder);
    EXPECT_EQ(along(second->geometry()), end(rect) - kBorder);
    EXPECT_EQ(end(second->geometry()), 312) << "the second pane keeps its far edge";
    // The range runs from the near edge of the first pane to the far edge of the second.
    EXPECT_EQ(bar.GetMinimum(), 10);
    EXPECT_EQ(bar.GetMaximum(), 312);
}

TEST_P(Splitter, ADragPastTheRangeStopsAtItsEndWhileTheOutlineFollowsTheMouse)
{
    struct Case
    {
        int to;
        int stop;
    };
    // The bar is not put back between the cases: it starts the second drag at 312 and the third at
    // 10.
    for (const Case& c : {Case{380, 312}, Case{-30, 10}, Case{200, 200}}) {
        SCOPED_TRACE(c.to);
        const int before = drags;
        QTest::mousePress(&bar, Qt::LeftButton, {}, inBar(along(bar.geometry()) + 1));
        // Built by hand so that the event carries the left button as held down during the move.
        QMouseEvent move(QEvent::MouseMove, QPointF(inBar(c.to)), bar.mapToGlobal(QPointF(inBar(c.to))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
        EXPECT_TRUE(bar.IsDragging());
        EXPECT_EQ(along(bar.GetOutline()), c.to) << "the outline is not held to the range";
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, inBar(c.to));
        EXPECT_FALSE(bar.IsDragging());
        EXPECT_TRUE(bar.GetOutline().isEmpty());
        EXPECT_EQ(along(bar.geometry()), c.stop);
        EXPECT_EQ(end(first->geometry()), c.stop + kBorder);
        EXPECT_EQ(along(second->geometry()), end(bar.geometry()) - kBorder);
        EXPECT_EQ(drags, before + 1);
    }
}

TEST_P(Splitter, APressAndReleaseWithoutMovingStillMovesTheBarAndTellsTheParent)
{
    // Pressing three past the leading edge moves the bar by three, as the grab offset is not kept.
    const int pressed = along(bar.geometry()) + 3;
    QTest::mousePress(&bar, Qt::LeftButton, {}, inBar(pressed));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, inBar(pressed));
    EXPECT_EQ(along(bar.geometry()), pressed) << "the leading edge goes to the press point";
    EXPECT_EQ(drags, 1);
    QTest::mouseClick(&bar, Qt::RightButton, {}, inBar(pressed));
    EXPECT_EQ(drags, 1) << "only the left button drags";
}

INSTANTIATE_TEST_SUITE_P(BothDirections, Splitter, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& direction) {
                             return direction.param ? "Horizontal" : "Vertical";
                         });

TEST(SplitterCreate, NeedsAParent)
{
    CSplitterBar bar;
    EXPECT_FALSE(bar.Create(nullptr, QRect(0, 0, 4, 100), 1, false));
}

} // namespace
