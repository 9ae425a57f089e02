// The status bar in a test main window: panes painted in their colours and
// texts for both states (read back from grab() pixels), the indicator's own
// text for empty texts, the grip only while not maximised, the hit test, the
// mouse events that reach the owner first and the lock-key indicators.

#include "XStatusBar.h"

#include "CAppLog.h"
#include "COutputInfoInterface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

#include <stdexcept>

namespace {

// The order fixes the pane numbers used throughout: 0 is the stretching pane, 1 the pane the tests
// colour and label, and 2, 3 and 4 are the caps, num and scroll lock indicators.
const unsigned kIndicators[] = {XStatusBar::ID_SEPARATOR, XStatusBar::ID_SEPARATOR,
                                XStatusBar::ID_INDICATOR_CAPS, XStatusBar::ID_INDICATOR_NUM,
                                XStatusBar::ID_INDICATOR_SCRL};

// The frame: records the mouse events that reach it, in order.
class RecordingFrame : public QMainWindow
{
public:
    std::vector<std::pair<QEvent::Type, QPointF>> events;

protected:
    // Recording happens before the base class handles the event, so the list shows the order of
    // arrival whatever becomes of the event. The cast is valid because all four types tested are
    // delivered as QMouseEvent.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
            event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove)
            events.emplace_back(event->type(), static_cast<QMouseEvent*>(event)->position());
        return QMainWindow::event(event);
    }
};

// A sink that keeps the boxes it was asked to show.
class BoxRecorder : public COutputInfoInterface
{
public:
    void AddMessage(QString, int) override {}
    void AddDebugMessage(QString) override {}
    int ShowMessageBox(const QString& text, unsigned) override
    {
        boxes << text;
        return 1;
    }
    QStringList boxes;
};

class StatusBarTest : public testing::Test
{
protected:
    // The lock source is set before Create, so the indicators depend on the test and not on the
    // keyboard of the machine. The lambda copies capsOn because the bar keeps calling it after
    // this function has returned. Num lock reads as off and scroll lock as unreadable.
    void Build(XStatusBar& bar, bool capsOn = true)
    {
        frame.setCentralWidget(new QLabel(QStringLiteral("central")));
        frame.resize(640, 200);
        bar.SetLockKeySource([capsOn] { return korvo::platform::LockKeyState{capsOn, false, std::nullopt}; });
        ASSERT_TRUE(bar.Create(&frame, kIndicators, 5));
        // Pane 1 is a separator without a text of its own, so it needs a fixed width to have an
        // area worth painting and counting in.
        bar.SetPaneWidth(1, 120);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }

    QImage Grab(XStatusBar& bar) { return bar.grab().toImage(); }

    // A pixel of the pane's inside, away from its text (its top-left corner).
    QColor Background(XStatusBar& bar, int pane)
    {
        // The pane's rectangle is in the bar's coordinates and is used directly as an image
        // position, which holds while the device pixel ratio is 1.
        QRect rect = bar.GetItemRect(pane);
        return QColor::fromRgb(Grab(bar).pixel(rect.left() + 2, rect.top() + 2));
    }

    // Only exact matches count, so the blended pixels at the rim of smoothed letters are left out.
    // QRect's right and bottom are still inside the area, hence the <= in both loops.
    int CountPixels(const QImage& image, const QRect& area, const QColor& colour)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
        return count;
    }

    // Outlives the bars, which are locals of the tests. A main window owns its status bar, so the
    // bar has to be gone before the frame is destroyed.
    RecordingFrame frame;
};

TEST_F(StatusBarTest, CreatesItsPanesWithTheirIndicatorTexts)
{
    XStatusBar bar;
    Build(bar);
    EXPECT_EQ(bar.objectName(), QStringLiteral("59393"));
    EXPECT_EQ(frame.statusBar(), &bar);
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetPaneText(2), QStringLiteral("MAJ"));
    EXPECT_EQ(bar.GetPaneText(3), QStringLiteral("NUM"));
    EXPECT_EQ(bar.GetPaneText(4), QStringLiteral("DEF"));
    EXPECT_EQ(bar.GetPaneStyle(0) & XStatusBar::SBPS_STRETCH, XStatusBar::SBPS_STRETCH);
    EXPECT_EQ(bar.GetXPaneInfoEx(1).m_nMode, 0x00100000u);
    // Valid pane numbers run from 0 to 4 here, so the first one past each end is tried.
    EXPECT_THROW(bar.GetXPaneInfoEx(5), std::invalid_argument);
    EXPECT_THROW(bar.GetXPaneInfoEx(-1), std::invalid_argument);
}

TEST_F(StatusBarTest, CreationFailsWithItsBox)
{
    BoxRecorder boxes;
    // The sink is global and points to a local object, so it has to be reset before the test ends
    // or later messages would go to a dead recorder.
    CAppLog::SetPtr(&boxes);
    XStatusBar bar;
    const unsigned unknown[] = {XStatusBar::ID_SEPARATOR, 12345};
    // Both ways to fail are covered, an identifier that is no known indicator and a count of 0,
    // and each shows the same box once.
    EXPECT_FALSE(bar.Create(&frame, unknown, 2));
    EXPECT_FALSE(bar.Create(&frame, unknown, 0));
    CAppLog::SetPtr(nullptr);
    EXPECT_EQ(boxes.boxes, QStringList({"Unable to create Statusbar.", "Unable to create Statusbar."}));
}

TEST_F(StatusBarTest, DefaultPaneColours)
{
    XPaneInfo info;
    // Index 0 of the colour pairs is the disabled state and index 1 the enabled one. The disabled
    // text is half the button face in each channel, rounded down: a face of 239 gives 119.
    QColor face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(info.m_crText[0], QColor(face.red() / 2, face.green() / 2, face.blue() / 2));
    EXPECT_EQ(info.m_crBack[0], face);
    EXPECT_EQ(info.m_crBack[1], face);
    EXPECT_TRUE(info.IsTextPane());
}

TEST_F(StatusBarTest, PanesPaintTheirColoursAndTextsForEachState)
{
    XStatusBar bar;
    Build(bar);
    // This is a reference into the bar, so the assignments below change the pane itself.
    XPaneInfo& info = bar.GetXPaneInfoEx(1);
    info.m_crText[1] = QColor(255, 255, 255);
    info.m_crText[0] = QColor(255, 255, 0);
    // Large bold strokes contain pixels in the pure text colour, without which the exact count
    // could find nothing.
    info.m_font.setPixelSize(14);
    info.m_font.setBold(true);
    bar.SetMode(1, 0x00100005);
    // The first colour is the enabled background and the second the disabled one, as the two
    // Background checks show.
    bar.SetBgColor(1, QColor(200, 0, 0), QColor(0, 0, 160));
    bar.SetText(1, QStringLiteral("ONLINE"), QStringLiteral("OFF"));

    // One pixel is taken off each side to keep the pane's border out of the counts.
    QRect inside = bar.GetItemRect(1).adjusted(1, 1, -1, -1);
    EXPECT_EQ(Background(bar, 1), QColor(200, 0, 0));
    QImage enabled = Grab(bar);
    EXPECT_GT(CountPixels(enabled, inside, QColor(255, 255, 255)), 10);
    EXPECT_EQ(CountPixels(enabled, inside, QColor(255, 255, 0)), 0);

    bar.SetPaneStyle(1, XStatusBar::SBPS_DISABLED);
    EXPECT_EQ(Background(bar, 1), QColor(0, 0, 160));
    QImage disabled = Grab(bar);
    EXPECT_GT(CountPixels(disabled, inside, QColor(255, 255, 0)), 10);
    EXPECT_EQ(CountPixels(disabled, inside, QColor(255, 255, 255)), 0);
    // The disabled text is shorter: fewer text pixels.
    EXPECT_LT(CountPixels(disabled, inside, QColor(255, 255, 0)),
              CountPixels(enabled, inside, QColor(255, 255, 255)));

    // Without a second colour the disabled background is the button face.
    bar.SetBgColor(1, QColor(200, 0, 0));
    EXPECT_EQ(Background(bar, 1).rgb(), QApplication::palette().color(QPalette::Button).rgb());
}

TEST_F(StatusBarTest, EmptyTextsShowTheIndicatorsOwnText)
{
    XStatusBar bar;
    Build(bar);
    QRect caps = bar.GetItemRect(2);
    // The indicator's own text is compared as pixels with the same text set explicitly. The XYZ
    // step then proves that a different text does change the picture, so the equality means
    // something.
    QImage own = Grab(bar).copy(caps);
    bar.SetText(2, QStringLiteral("MAJ"), QStringLiteral("MAJ"));
    QImage explicitText = Grab(bar).copy(caps);
    EXPECT_EQ(own, explicitText);
    bar.SetText(2, QStringLiteral("XYZ"), QStringLiteral("XYZ"));
    EXPECT_NE(Grab(bar).copy(caps), own);
    // The separator pane has no text at all: only its background.
    QRect separator = bar.GetItemRect(1).adjusted(1, 1, -1, -1);
    QImage image = Grab(bar);
    // Every pixel has to be background, so the count must equal the whole area.
    EXPECT_EQ(CountPixels(image, separator, bar.GetXPaneInfoEx(1).m_crBack[1]),
              separator.width() * separator.height());
}

TEST_F(StatusBarTest, LockIndicatorsAreEnabledWhileTheLockIsOn)
{
    XStatusBar bar;
    Build(bar, true);
    // Caps lock is on, so its disabled bit is clear, while num lock is off and has the bit set.
    EXPECT_EQ(bar.GetPaneStyle(2) & XStatusBar::SBPS_DISABLED, 0u);
    EXPECT_NE(bar.GetPaneStyle(3) & XStatusBar::SBPS_DISABLED, 0u);
    EXPECT_NE(bar.GetPaneStyle(4) & XStatusBar::SBPS_DISABLED, 0u); // unreadable
    bar.SetLockKeySource([] { return korvo::platform::LockKeyState{false, true, true}; });
    // Reads the new source and turns the states round: caps goes off, num and scroll come on.
    bar.UpdateLockIndicators();
    EXPECT_NE(bar.GetPaneStyle(2) & XStatusBar::SBPS_DISABLED, 0u);
    EXPECT_EQ(bar.GetPaneStyle(3) & XStatusBar::SBPS_DISABLED, 0u);
    EXPECT_EQ(bar.GetPaneStyle(4) & XStatusBar::SBPS_DISABLED, 0u);
    // A disabled indicator is painted in the disabled text colour.
    bar.GetXPaneInfoEx(2).m_crText[0] = QColor(0, 255, 0);
    bar.GetXPaneInfoEx(2).m_crText[1] = QColor(0, 255, 0);
    bar.GetXPaneInfoEx(2).m_font.setPixelSize(14);
    QImage image = Grab(bar);
    EXPECT_GT(CountPixels(image, bar.GetItemRect(2), QColor(0, 255, 0)), 5);
}

TEST_F(StatusBarTest, GripOnlyWhileNotMaximised)
{
    XStatusBar bar;
    Build(bar);
    QColor light = bar.palette().color(QPalette::Light);
    QColor shadow = bar.palette().color(QPalette::Dark);
    QColor face = bar.palette().color(QPalette::Button);
    QImage normal = Grab(bar);
    int right = normal.width() - 1;
    int bottom = normal.height() - 1;
    // The grip is sampled along the bottom row, i pixels left of the corner. In an image 640 wide,
    // i = 1, 3 and 5 are x = 638, 636 and 634, alternating light and shadow with the plain face
    // between the lines.
    EXPECT_EQ(normal.pixel(right - 1, bottom), light.rgb());  // i = 1
    EXPECT_EQ(normal.pixel(right - 3, bottom), shadow.rgb()); // i = 3
    EXPECT_EQ(normal.pixel(right - 5, bottom), light.rgb());  // i = 5
    EXPECT_EQ(normal.pixel(right - 2, bottom), face.rgb());   // i = 2 is skipped

    frame.showMaximized();
    // Maximising takes effect through events, so the state and the new layout need a moment before
    // the grab.
    QTest::qWait(50);
    ASSERT_TRUE(frame.isMaximized());
    QImage maximised = Grab(bar);
    // The maximised bar has another size, so the corner has to be measured again.
    right = maximised.width() - 1;
    bottom = maximised.height() - 1;
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(maximised.pixel(right - i, bottom), face.rgb()) << "grip line " << i;
}

TEST_F(StatusBarTest, HitTestFindsThePaneOrNone)
{
    XStatusBar bar;
    Build(bar);
    for (int pane = 0; pane < bar.GetCount(); ++pane)
        EXPECT_EQ(bar.HitTest(bar.GetItemRect(pane).center()), pane);
    EXPECT_EQ(bar.HitTest(QPoint(-5, -5)), -1);
    EXPECT_EQ(bar.HitTest(QPoint(bar.width() - 2, bar.height() / 2)), -1);  // the grip's corner
    EXPECT_EQ(bar.HitTest(QPoint(bar.GetItemRect(1).center().x(), 0)), -1); // the top border
}

TEST_F(StatusBarTest, InADialogTheHitTestTakesTheDialogsPoints)
{
    QDialog dialog;
    dialog.resize(500, 120);
    XStatusBar bar;
    bar.SetLockKeySource([] { return korvo::platform::LockKeyState{}; });
    ASSERT_TRUE(bar.Create(&dialog, kIndicators, 5));
    // A dialog does not place a status bar as a main window does, so the test puts it at y = 80
    // itself.
    bar.setGeometry(0, 80, 500, 24);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Item rectangles are relative to the bar, and adding the bar's y of 80 turns the point into
    // the dialog's coordinates.
    QPoint inDialog = bar.GetItemRect(3).center() + QPoint(0, 80);
    EXPECT_EQ(bar.HitTest(inDialog), 3);
    // In the bar's own coordinates y = 10 would lie inside its height of 24, so only a hit test
    // that takes dialog points answers -1.
    EXPECT_EQ(bar.HitTest(QPoint(inDialog.x(), 10)), -1);
}

TEST_F(StatusBarTest, MouseEventsReachTheOwnerFirst)
{
    XStatusBar bar;
    Build(bar);
    // Drops whatever arrived while the window was being shown, so that index 0 is the press sent
    // below.
    frame.events.clear();
    QPoint point = bar.GetItemRect(3).center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, point);
    QTest::mouseRelease(&bar, Qt::RightButton, {}, point);
    // At least two, because the events may reach the frame more than once; fatal, because the list
    // is indexed next.
    ASSERT_GE(frame.events.size(), 2u);
    EXPECT_EQ(frame.events[0].first, QEvent::MouseButtonPress);
    // The position is still relative to the bar. Qt's usual passing on to a parent would have
    // added the bar's offset in the frame, and the hit test below would miss pane 3.
    EXPECT_EQ(frame.events[0].second, QPointF(point));
    EXPECT_EQ(frame.events[1].first, QEvent::MouseButtonRelease);
    EXPECT_EQ(bar.HitTest(frame.events[0].second.toPoint()), 3);
}

} // namespace
