// The label control: its looks, its link and its flashing.

#include "NxCLabel.h"

#include "ShellOpen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>

// Extends QLabel with chainable setters, a link mode and flashing. Colour setters store their
// value and have ApplyColours rebuild the palette, while font setters go through ChangeFont. One
// timer serves both kinds of flashing: UpdateTimer runs it while either is on, and OnTimer flips
// the shared m_bFlashState. The text is kept apart in m_strText because flashing blanks the one on
// display.
NxCLabel::NxCLabel(QWidget* parent)
    : QLabel(parent), m_textColour(palette().color(QPalette::WindowText)),
      m_backgroundColour(palette().color(QPalette::Button)), m_linkCursor(Qt::PointingHandCursor)
{
    setFont(QApplication::font());
    // A label does not fill its own background by default; without this the Window colour from
    // ApplyColours would not show.
    setAutoFillBackground(true);
    m_timer.setInterval(kFlashIntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, this, &NxCLabel::OnTimer);
    ApplyColours();
}

NxCLabel& NxCLabel::SetText(const QString& text)
{
    // OnTimer brings back this copy, so a text set through QLabel::setText alone would be lost at
    // the next flash.
    m_strText = text;
    setText(text);
    return *this;
}

NxCLabel& NxCLabel::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    ApplyColours();
    return *this;
}

NxCLabel& NxCLabel::SetBkColor(const QColor& colour)
{
    m_backgroundColour = colour;
    ApplyColours();
    return *this;
}

NxCLabel& NxCLabel::SetFontName(const QString& face)
{
    return ChangeFont([&](QFont& font) { font.setFamily(face); });
}

NxCLabel& NxCLabel::SetFontSize(int points)
{
    return ChangeFont([&](QFont& font) { font.setPointSize(points); });
}

NxCLabel& NxCLabel::SetFontBold(bool bold)
{
    return ChangeFont([&](QFont& font) { font.setWeight(bold ? QFont::Bold : QFont::Normal); });
}

NxCLabel& NxCLabel::SetFontItalic(bool italic)
{
    return ChangeFont([&](QFont& font) { font.setItalic(italic); });
}

NxCLabel& NxCLabel::SetFontUnderline(bool underline)
{
    return ChangeFont([&](QFont& font) { font.setUnderline(underline); });
}

NxCLabel& NxCLabel::SetBorder(bool border)
{
    setFrameShape(border ? QFrame::Box : QFrame::NoFrame);
    return *this;
}

NxCLabel& NxCLabel::SetSunken(bool sunken)
{
    // A shadow shows only on a frame with a shape, so sinking the label also gives it a panel.
    if (sunken)
        setFrameShape(QFrame::Panel);
    setFrameShadow(sunken ? QFrame::Sunken : QFrame::Plain);
    return *this;
}

NxCLabel& NxCLabel::SetLink(bool link)
{
    m_bLink = link;
    if (link)
        setCursor(m_linkCursor);
    else
        unsetCursor();
    return *this;
}

NxCLabel& NxCLabel::SetLinkCursor(const QCursor& cursor)
{
    m_linkCursor = cursor;
    // Without link mode the cursor is only remembered, until SetLink(true) applies it.
    if (m_bLink)
        setCursor(cursor);
    return *this;
}

NxCLabel& NxCLabel::FlashText(bool flash)
{
    m_bFlashText = flash;
    // Flashing may be stopped while the text is blanked, and no later tick would bring it back.
    if (!flash)
        setText(m_strText);
    UpdateTimer();
    return *this;
}

NxCLabel& NxCLabel::FlashBackground(bool flash)
{
    m_bFlashBackground = flash;
    UpdateTimer();
    return *this;
}

NxCLabel& NxCLabel::ChangeFont(const std::function<void(QFont&)>& change)
{
    // Changes a copy of the current font, so earlier settings survive: bold and then italic gives
    // both.
    QFont changed = font();
    change(changed);
    setFont(changed);
    return *this;
}

void NxCLabel::UpdateTimer()
{
    // Each change starts again from the normal phase, and starting a running timer begins a full
    // interval.
    m_bFlashState = false;
    ApplyColours();
    if (m_bFlashText || m_bFlashBackground)
        m_timer.start();
    else
        m_timer.stop();
}

void NxCLabel::OnTimer()
{
    // The first tick, after 500 ms, blanks the text or shows the plain background; the second, at
    // 1000 ms, restores it.
    m_bFlashState = !m_bFlashState;
    if (m_bFlashText)
        setText(m_bFlashState ? QString() : m_strText);
    if (m_bFlashBackground)
        ApplyColours();
}

void NxCLabel::ApplyColours()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, m_textColour);
    const bool plainBackground = m_bFlashBackground && m_bFlashState;
    colours.setColor(QPalette::Window,
                     plainBackground ? QApplication::palette().color(QPalette::Window) : m_backgroundColour);
    setPalette(colours);
}

void NxCLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the button outside the label does not count as a click.
    if (m_bLink && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // A click can fall into the blank phase of the flashing, when only m_strText still holds
        // the target.
        korvo::platform::openDocument(text().isEmpty() ? m_strText : text());
        return;
    }
    QLabel::mouseReleaseEvent(event);
}
