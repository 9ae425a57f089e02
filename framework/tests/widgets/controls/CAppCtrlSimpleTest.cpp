/*
 * Exercises the button, check box, slider and static text controls, both on their own and joined
 * to a link, the object that hears of user changes. Tests that need reports build a page, attach
 * it to a ChangeLink, place a control under an id and then call SetLink, after which user actions
 * arrive in the recorded list. The icon and colour tests instead grab the widget into an image and
 * look at its pixels. Table-driven tests build a fresh control for each row, so no control state
 * passes between rows.
 */
#include "KelWidgetsTestSupport.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlMessages.h"
#include "CAppCtrlSlider.h"
#include "CAppCtrlStatic.h"
#include "CAppDynamic.h"
#include "CAppIconTable.h"
#include "CAppLnkWnd.h"
#include "CAppResources.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A link that writes down the changes its controls report.
class ChangeLink : public CAppLnkWnd
{
public:
    int OnUserChange(unsigned id) override
    {
        // Keeps the ids in order and with repeats, so a test that compares the whole list also
        // catches a change reported twice.
        changes.append(id);
        return 1;
    }
    QList<unsigned> changes;
};

TEST(KelControls, EveryControlIsCreatedByNameWithItsProfile)
{
    for (const char* name : {"CAppCtrlButton", "CAppCtrlCheck", "CAppCtrlStatic", "CAppCtrlSlider"}) {
        SCOPED_TRACE(name);
        CAppResources resources;
        resources.Init();
        CAppParamGroup* profile = nullptr;
        EXPECT_EQ(resources.GetAt<CAppParamGroup>(QString::fromLatin1(name), profile), 1);
    }
    CAppCtrlCheck* check = nullptr;
    // CreateByName hands over a new object through its first argument, and the caller deletes it.
    // ASSERT ends the test on failure, before the pointer is used.
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppCtrlCheck>(check, QStringLiteral("CAppCtrlCheck")));
    delete check;
    CAppCtrlSlider* slider = nullptr;
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppCtrlSlider>(slider, QStringLiteral("CAppCtrlSlider")));
    EXPECT_EQ(slider->GetSpan(), 0u);
    delete slider;
}

struct SliderCase
{
    quint32 minimum;
    quint32 maximum;
    // The span is maximum minus minimum, or half of that when halved, because a Qt slider position
    // is a signed int and cannot exceed 0x7FFFFFFF.
    quint32 span;
    int halved;
    int position;
    quint32 value;
};

TEST(KelSlider, PositionsStandForValuesTopDown)
{
    // Position 0 is the top and stands for the maximum: in 10..20, position 4 gives 20 - 4 = 16.
    // In the full unsigned range each step counts double, so position 1 gives (0x7FFFFFFF - 1) * 2
    // = 0xFFFFFFFC. Position 0 still gives 0xFFFFFFFF and not the doubled 0xFFFFFFFE, so the true
    // maximum can be reached. The last row is the widest range that fits without halving.
    const SliderCase cases[] = {
        {0, 0xFFFFFFFF, 0x7FFFFFFF, 1, 0, 0xFFFFFFFF},
        {0, 0xFFFFFFFF, 0x7FFFFFFF, 1, 0x7FFFFFFF, 0},
        {0, 0xFFFFFFFF, 0x7FFFFFFF, 1, 1, 0xFFFFFFFC},
        {10, 20, 10, 0, 10, 10},
        {10, 20, 10, 0, 0, 20},
        {10, 20, 10, 0, 4, 16},
        {0, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position);
        CAppCtrlSlider slider;
        ASSERT_EQ(slider.SetLimit(c.minimum, c.maximum, 0), 1);
        EXPECT_EQ(slider.GetSpan(), c.span);
        EXPECT_EQ(slider.IsHalved(), c.halved);
        slider.setSliderPosition(c.position);
        EXPECT_EQ(slider.GetValue(), c.value);
        // The way back from value to position is checked only without halving, where one value
        // matches exactly one position; a halved step covers two values.
        if (!c.halved) {
            slider.SetValue(c.value);
            EXPECT_EQ(slider.sliderPosition(), c.position);
        }
    }
}

TEST(KelSlider, InvertedLimitsAreRefusedAndTheRangeKept)
{
    CAppCtrlSlider slider;
    ASSERT_EQ(slider.SetLimit(10, 20, 0), 1);
    EXPECT_EQ(slider.SetLimit(5, 3, 0), 0);
    EXPECT_EQ(slider.GetMinimum(), 10u);
    // maximum() is Qt's own position limit, so it holds the span 20 - 10 = 10 and not the upper
    // value 20.
    EXPECT_EQ(slider.maximum(), 10);
    // -1 below 3 when signed.
    EXPECT_EQ(slider.SetLimit(0xFFFFFFFF, 3, 1), 1);
    // With 0 as the third argument the same bits compare as unsigned, 4294967295 against 3, so the
    // limits count as inverted.
    EXPECT_EQ(slider.SetLimit(0xFFFFFFFF, 3, 0), 0);
    // The constructor stores without the check.
    CAppCtrlSlider unchecked(8, 4);
    EXPECT_EQ(unchecked.GetMinimum(), 8u);
}

TEST(KelSlider, UserMovesGoStraightToTheLinkHook)
{
    auto page = kel::test::MakePage({300});
    ChangeLink link;
    link._AddView(page.get());
    auto* slider = new CAppCtrlSlider(0, 100);
    link._AddCtrl(300, slider);
    slider->SetLink(&link);
    EXPECT_EQ(slider->maximum(), 100);
    // Even while the link fills its page: the slider does not go through
    // OnChange.
    link.ModifyFlags(0, CAppLnkWnd::FLAG_ACTIVATING);
    // triggerAction makes the same step as an arrow key, so the move counts as the user's.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(link.changes, QList<unsigned>({300}));
}

struct ReadOnlyCase
{
    const char* name;
    // Builds the control only when its row runs; the test takes ownership of the result.
    std::function<QWidget*()> make;
    bool answers;
};

TEST(KelControls, ReadOnlyDisablesAndEnablesEveryControlButTheStatic)
{
    const ReadOnlyCase cases[] = {
        {"button", [] { return static_cast<QWidget*>(new CAppCtrlButton); }, true},
        {"check", [] { return static_cast<QWidget*>(new CAppCtrlCheck); }, true},
        {"slider", [] { return static_cast<QWidget*>(new CAppCtrlSlider(0, 9)); }, true},
        {"static", [] { return static_cast<QWidget*>(new CAppCtrlStatic); }, false},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> control(c.make());
        CAppLnkWnd::SetReadOnly(control.get(), 1);
        // A control that answers is disabled while read-only; the static ignores the request and
        // stays enabled, hence the negation.
        EXPECT_EQ(control->isEnabled(), !c.answers);
        CAppLnkWnd::SetReadOnly(control.get(), 0);
        EXPECT_TRUE(control->isEnabled());
    }
}

TEST(KelCheck, StateAndClicksReachTheLink)
{
    auto page = kel::test::MakePage<QCheckBox>({400});
    ChangeLink link;
    link._AddView(page.get());
    auto* check = new CAppCtrlCheck;
    link._AddCtrl(400, check);
    EXPECT_EQ(check->GetCtrlId(), 400u);
    check->click();
    EXPECT_TRUE(link.changes.isEmpty()); // no link set yet
    check->SetLink(&link);
    // Starts from a known state, so the click below must give 1. SetValue itself reports nothing:
    // the list ends up with 400 once, for the click.
    check->SetValue(0);
    check->click();
    EXPECT_EQ(check->GetValue(), 1u);
    EXPECT_EQ(link.changes, QList<unsigned>({400}));
    // 2 is a third state beside off and on, and must come back as 2 rather than as 1.
    check->SetValue(2);
    EXPECT_EQ(check->GetValue(), 2u);
    check->SetValue(0);
    EXPECT_EQ(check->GetValue(), 0u);
}

TEST(KelStatic, ShowsTextOnlyOnceLinked)
{
    CAppCtrlStatic text;
    text.SetValue(QStringLiteral("first\nsecond"));
    EXPECT_EQ(text.text(), "");
    CAppLnkWnd link;
    text.SetLink(&link);
    text.SetValue(QStringLiteral("first\nsecond"));
    // The bare line feed becomes a carriage return and line feed pair, yet splitting at the line
    // feed still gives two lines.
    EXPECT_EQ(text.text(), "first\r\nsecond");
    EXPECT_EQ(text.text().split(u'\n').size(), 2);
}

// A 16 x 16 icon of one colour.
QIcon plainIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The bounding box of the pixels of one colour.
QRect areaOf(const QImage& image, QColor colour)
{
    // Starts as a null rectangle; uniting that with the first hit gives the hit itself, and with
    // no matching pixel the null rectangle is returned. The match is exact, so blended edge pixels
    // do not count.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

struct IconCase
{
    const char* name;
    int align;
    int showText;
    QPoint topLeft;
};

TEST(KelButton, IconsArePlacedAsTheAlignmentAsks)
{
    const QColor red(255, 0, 0);
    // Registered once for all rows and taken out after the loop. The checks inside are EXPECT, so
    // a failed row still reaches that cleanup.
    kel::widgets::RegisterIcon(9001, plainIcon(red));
    // Button 100 x 40, icon 16 x 16.
    const IconCase cases[] = {
        {"left of the text", 0, 1, QPoint(3, 12)},
        {"alone, centred", 0, 0, QPoint(42, 12)},
        {"above the text", 1, 1, QPoint(42, 0)},
        {"above but alone, centred", 1, 0, QPoint(42, 12)},
    };
    // Centring gives x = (100 - 16) / 2 = 42 and y = (40 - 16) / 2 = 12. Beside the text the icon
    // starts 3 pixels from the left edge, and above the text it sits at y = 0. With the text
    // hidden, both alignments centre it.
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAppCtrlButton button;
        button.setText(QStringLiteral("Go"));
        button.resize(100, 40);
        button.SetIcon(9001, 0, 16, 16);
        button.SetAlign(c.align);
        button.SetShowText(c.showText);
        const QImage image = button.grab().toImage();
        EXPECT_EQ(areaOf(image, red), QRect(c.topLeft, QSize(16, 16)));
    }
    kel::widgets::UnregisterIcon(9001);
}

void moveMouse(QWidget* widget, QPoint at)
{
    // Sent straight to the widget, so the result does not depend on where the real pointer is, and
    // the handler has run when the function returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(KelButton, ColoursAlignmentAndHover)
{
    CAppCtrlButton button;
    EXPECT_EQ(button.GetInactiveBgColor(), button.palette().color(QPalette::Button));
    EXPECT_EQ(button.GetActiveFgColor(), button.palette().color(QPalette::ButtonText));
    EXPECT_EQ(CAppCtrlButton::GetVersionC(), "2.2");
    EXPECT_EQ(CAppCtrlButton::GetVersionI(), 22);
    button.SetAlign(1);
    // 2 is not taken as an alignment, so the earlier 1 stays.
    button.SetAlign(2);
    EXPECT_EQ(button.GetAlign(), 1);
    const QColor green(0, 200, 0);
    const QColor blue(0, 0, 200);
    button.SetInactiveBgColor(green, 0);
    button.SetActiveBgColor(blue, 0);
    button.resize(60, 30);
    button.SetFlat(1);
    button.show();
    // (30, 15) is the middle of the 60 x 30 button. It has no text or icon, so the pixel shows
    // plain background.
    EXPECT_EQ(button.grab().toImage().pixelColor(30, 15), green);
    moveMouse(&button, QPoint(30, 15));
    EXPECT_EQ(button.IsHover(), 1);
    EXPECT_EQ(button.grab().toImage().pixelColor(30, 15), blue);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.IsHover(), 0);
    // A button that is not flat never hovers.
    button.SetFlat(0);
    moveMouse(&button, QPoint(20, 10));
    EXPECT_EQ(button.IsHover(), 0);
}

TEST(KelButton, ClicksAreReportedWithTheId)
{
    auto page = kel::test::MakePage<QPushButton>({500});
    ChangeLink link;
    link._AddView(page.get());
    auto* button = new CAppCtrlButton;
    link._AddCtrl(500, button);
    button->SetLink(&link);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(link.changes, QList<unsigned>({500}));
}

} // namespace
