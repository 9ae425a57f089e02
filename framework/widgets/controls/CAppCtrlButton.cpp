/*
 * A push button that paints itself: background, edges, icon and caption, in an active or an
 * inactive set of colours. paintEvent decides the state once and hands it to the drawing helpers
 * in order; the icon helper cuts its own room out of the caption rectangle before the text is
 * drawn. A flat button also reacts to the pointer: the mouse, leave and focus handlers keep
 * m_bMouseOnButton and ask for a repaint when it changes. Outside the KORVO_CTRL_MFC_BUILD variant
 * a click is reported as a change, and CAppCtrlButton adds its control id and read-only handling.
 */
#include "CAppCtrlButton.h"

#include "CAppIconTable.h"

#if !defined(KORVO_CTRL_MFC_BUILD)
#include "CAppEmptyProfile.h"
#endif

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

constexpr int kIconGap = 3;
constexpr int kFocusInset = 3;

// The system colours of the raised and sunken edges.
QColor highlightColour(const QWidget* button)
{
    return button->palette().color(QPalette::Light);
}
QColor lightColour(const QWidget* button)
{
    return button->palette().color(QPalette::Midlight);
}
QColor shadowColour(const QWidget* button)
{
    return button->palette().color(QPalette::Dark);
}
QColor darkShadowColour(const QWidget* button)
{
    return button->palette().color(QPalette::Shadow);
}

// The top and left edges in one colour, the bottom and right in another,
// inset by the given number of pixels.
void drawEdge(QPainter& painter, const QRect& rect, int inset, const QColor& topLeft,
              const QColor& bottomRight)
{
    const QRect r = rect.adjusted(inset, inset, -inset, -inset);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the bottom left and top right corner pixels, which both pairs share, take
    // this colour.
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlButton)
#endif

KEL_CTRL_BUTTON::KEL_CTRL_BUTTON()
{
    // The defaults are copied from the palette as it is now; 0 because there is nothing on screen
    // to repaint yet.
    SetDefaultInactiveBgColor(0);
    SetDefaultInactiveFgColor(0);
    SetDefaultActiveBgColor(0);
    SetDefaultActiveFgColor(0);
    // Without tracking, Qt sends move events only while a mouse button is held, and a flat button
    // would not notice the pointer passing over.
    setMouseTracking(true);
#if !defined(KORVO_CTRL_MFC_BUILD)
    connect(this, &QPushButton::clicked, this, [this] { ReportChange(); });
#endif
}

KEL_CTRL_BUTTON::~KEL_CTRL_BUTTON() = default;

// Only exactly 1 repaints; with another value the setters store the colour and it shows at the
// next paint.
void KEL_CTRL_BUTTON::Repaint(int repaint)
{
    if (repaint == 1)
        update();
}

void KEL_CTRL_BUTTON::SetActiveBgColor(const QColor& color, int repaint)
{
    m_crActiveBg = color;
    Repaint(repaint);
}

void KEL_CTRL_BUTTON::SetActiveFgColor(const QColor& color, int repaint)
{
    m_crActiveFg = color;
    Repaint(repaint);
}

void KEL_CTRL_BUTTON::SetInactiveBgColor(const QColor& color, int repaint)
{
    m_crInactiveBg = color;
    Repaint(repaint);
}

void KEL_CTRL_BUTTON::SetInactiveFgColor(const QColor& color, int repaint)
{
    m_crInactiveFg = color;
    Repaint(repaint);
}

void KEL_CTRL_BUTTON::SetDefaultActiveBgColor(int repaint)
{
    SetActiveBgColor(palette().color(QPalette::Button), repaint);
}

void KEL_CTRL_BUTTON::SetDefaultInactiveBgColor(int repaint)
{
    SetInactiveBgColor(palette().color(QPalette::Button), repaint);
}

void KEL_CTRL_BUTTON::SetDefaultActiveFgColor(int repaint)
{
    SetActiveFgColor(palette().color(QPalette::ButtonText), repaint);
}

void KEL_CTRL_BUTTON::SetDefaultInactiveFgColor(int repaint)
{
    SetInactiveFgColor(palette().color(QPalette::ButtonText), repaint);
}

void KEL_CTRL_BUTTON::SetAlign(int align)
{
    // 0 puts the icon to the left of the caption, 1 above it; another value leaves the alignment
    // as it was.
    if (align == 0 || align == 1)
        m_nAlign = align;
    update();
}

void KEL_CTRL_BUTTON::SetFlat(int flat)
{
    m_bIsFlat = flat;
    update();
}

void KEL_CTRL_BUTTON::SetShowText(int show)
{
    m_bShowText = show;
    update();
}

void KEL_CTRL_BUTTON::SetIcon(int activeIcon, int inactiveIcon, quint8 width, quint8 height)
{
    m_hIconActive = kel::widgets::FindIcon(static_cast<unsigned>(activeIcon));
    // With 0 for the inactive icon, the active one serves for both states.
    m_hIconInactive =
        inactiveIcon == 0 ? m_hIconActive : kel::widgets::FindIcon(static_cast<unsigned>(inactiveIcon));
    m_cxIcon = width;
    m_cyIcon = height;
}

// The look follows from two questions, pressed and flat. A raised button has a two-pixel edge at
// rest and a single dark frame when pressed. A flat one has an edge only if m_bDrawBorder is 1:
// sunken when pressed, raised while the pointer is on it, none otherwise.
void KEL_CTRL_BUTTON::DrawEdges(QPainter& painter, QRect& rect, bool pressed, bool focused)
{
    if (pressed && !m_bIsFlat) {
        painter.setPen(shadowColour(this));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so both are cut by one to stay inside.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else if (pressed && m_bDrawBorder == 1) {
        drawEdge(painter, rect, 0, shadowColour(this), highlightColour(this));
    } else if (!pressed && !m_bIsFlat) {
        drawEdge(painter, rect, 0, highlightColour(this), darkShadowColour(this));
        drawEdge(painter, rect, 1, lightColour(this), shadowColour(this));
    } else if (!pressed && m_bMouseOnButton == 1 && m_bDrawBorder == 1) {
        drawEdge(painter, rect, 0, highlightColour(this), shadowColour(this));
    }
    if (!m_bIsFlat && focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// Places the icon and shrinks caption, which the caller then passes to DrawTheText, by the room
// the icon takes. On a button 100 by 30 with a 16 by 16 icon and alignment 0, the icon goes to (3,
// 7) and the caption starts at 19 instead of 0. With alignment 1 the icon is centred at the top
// and the caption keeps the lower 14 rows.
void KEL_CTRL_BUTTON::DrawTheIcon(QPainter& painter, QRect& caption, bool active, bool pressed, bool hasText)
{
    const QRect item = rect();
    QPoint place = item.topLeft();
    const int centredLeft = item.left() + (item.width() - m_cxIcon) / 2;
    const int centredTop = item.top() + (item.height() - m_cyIcon) / 2;
    // Without a caption there is nothing to make room for, so the icon is centred both ways under
    // either alignment.
    if ((m_nAlign == 0 || m_nAlign == 1) && !hasText) {
        place = QPoint(centredLeft, centredTop);
    } else if (m_nAlign == 0) {
        place = QPoint(item.left() + kIconGap, centredTop);
        caption.setLeft(caption.left() + m_cxIcon + kIconGap);
    } else if (m_nAlign == 1) {
        place = QPoint(centredLeft, item.top());
        caption.setTop(caption.top() + m_cyIcon);
    }
    // A pressed button's icon moves one pixel down and right, as the text does, so the two sink
    // together.
    if (pressed)
        place += QPoint(1, 1);
    const QIcon& icon = active ? m_hIconActive : m_hIconInactive;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap(place, icon.pixmap(QSize(m_cxIcon, m_cyIcon), mode));
}

void KEL_CTRL_BUTTON::DrawTheText(QPainter& painter, QRect caption, const QString& text, bool active,
                                  bool pressed)
{
    // caption is a copy, so the shift stays within this call.
    if (pressed)
        caption.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (!isEnabled()) {
        // Embossed: a light copy one pixel down and right under a grey one.
        painter.setPen(highlightColour(this));
        painter.drawText(caption.translated(1, 1), flags, text);
        painter.setPen(shadowColour(this));
        painter.drawText(caption, flags, text);
        return;
    }
    painter.setPen(active ? m_crActiveFg : m_crInactiveFg);
    painter.drawText(caption, flags, text);
}

void KEL_CTRL_BUTTON::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A checked button is drawn as if held down.
    const bool pressed = isDown() || isChecked();
    const bool focused = hasFocus();
    const bool active = m_bMouseOnButton == 1 || pressed;
    QRect area = rect();
    // A raised button with the focus gets a black frame, and background and edges move one pixel
    // inwards. Icon and caption are still placed by the full rect(), so they do not jump when the
    // focus comes or goes.
    if (!m_bIsFlat && focused) {
        painter.setPen(Qt::black);
        painter.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    painter.fillRect(area, active ? m_crActiveBg : m_crInactiveBg);
    DrawEdges(painter, area, pressed, focused);
    // Hidden text counts as no text, which also makes the icon centre itself.
    const QString caption = m_bShowText ? text() : QString();
    QRect captionRect = rect();
    // The active icon decides for both states: while it is null, no icon is drawn.
    if (!m_hIconActive.isNull())
        DrawTheIcon(painter, captionRect, active, pressed, !caption.isEmpty());
    if (!caption.isEmpty())
        DrawTheText(painter, captionRect, caption, active, pressed);
}

void KEL_CTRL_BUTTON::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    // Raised buttons have no pointer look. With the left button held, the pointer can still put
    // the look out by leaving, but coming back does not light it again until the button is
    // released.
    if (!m_bIsFlat || ((event->buttons() & Qt::LeftButton) && !m_bMouseOnButton))
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (!m_bMouseOnButton && inside && window()) {
        m_bMouseOnButton = 1;
        update();
    } else if (!inside && m_bMouseOnButton) {
        m_bMouseOnButton = 0;
        update();
    }
}

// A fast pointer can go without a last move event outside the button, so leaving clears the state
// as well.
void KEL_CTRL_BUTTON::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = 0;
        update();
    }
}

// Losing the focus also drops the pointer look, even with the pointer still on the button; the
// next move over it brings it back.
void KEL_CTRL_BUTTON::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    if (m_bIsFlat && m_bMouseOnButton) {
        m_bMouseOnButton = 0;
        update();
    }
}

#if !defined(KORVO_CTRL_MFC_BUILD)
void CAppCtrlButton::PreSubclassWindow()
{
    RecordCtrlId(this);
}

bool CAppCtrlButton::event(QEvent* event)
{
    // AnswerReadOnly sees the event first; what it answers with true does not reach QPushButton.
    return kel::widgets::AnswerReadOnly(this, event) || QPushButton::event(event);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlButton)
#endif
