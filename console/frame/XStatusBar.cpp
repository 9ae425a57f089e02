// Panes, layout, painting, hit test, mouse forwarding and key indicators of
// the status bar.

#include "XStatusBar.h"

#include "ConsoleStrings.h"

#include "CAppTools.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace {

// Keeps a row of panes, lays them out across the bar and paints each from two parallel lists:
// m_panes holds id, text, width, style and rectangle, m_paneInfo the colours, font and alternative
// texts. Create builds both through SetIndicators, attaches the bar to its owner and starts the
// timer that polls the lock keys. Changes of style or width pass through LayoutPanes, which alone
// computes the rectangles that painting and HitTest use. Mouse events are copied to the owner
// before the bar handles them.
constexpr unsigned kMessageBoxOk = 0;
const QString kCreateFailed = QStringLiteral("Unable to create Statusbar.");

constexpr int kTopBorder = 2;
constexpr int kBottomBorder = 1;
constexpr int kLeftBorder = 0;
constexpr int kPaneGap = 2;
constexpr int kPanePadding = 4;
constexpr int kGripSize = 17;
constexpr int kLockPollMs = 250;

QColor faceColour(const QWidget& widget)
{
    return widget.palette().color(QPalette::Button);
}

// A 3D frame: first colour on the top and left, second on the bottom and right.
void drawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    // Drawn last, so the top right and bottom left corners, which both pairs of lines share, take
    // this second colour.
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

XStatusBar::XStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // The bar draws its own grip in PaintGrip, so Qt's is turned off.
    setSizeGripEnabled(false);
    // Without tracking, Qt sends move events only while a button is down, and the owner would see
    // no plain hovering to show a tooltip for.
    setMouseTracking(true);
    m_lockTimer.setInterval(kLockPollMs);
    connect(&m_lockTimer, &QTimer::timeout, this, &XStatusBar::UpdateLockIndicators);
}

XStatusBar::~XStatusBar() = default;

bool XStatusBar::Create(QWidget* owner, const unsigned* indicators, int count, quint32 pane0Style)
{
    // Stored before SetIndicators runs, because the layout done there asks the owner's window
    // whether it is maximised.
    m_pOwner = owner;
    setObjectName(QString::number(AFX_IDW_STATUS_BAR));
    if (!owner || !SetIndicators(indicators, count)) {
        CAppTools::MessageBoxW(kCreateFailed, kMessageBoxOk);
        return false;
    }
    if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
        frame->setStatusBar(this);
    } else {
        setParent(owner);
        // Needed because setParent hides the widget.
        show();
    }
    SetPaneStyle(0, pane0Style);
    // Read once right away, so that the key indicators are correct before the first timer tick.
    UpdateLockIndicators();
    m_lockTimer.start();
    return true;
}

bool XStatusBar::SetIndicators(const unsigned* indicators, int count)
{
    if (!indicators || count < 1)
        return false;
    // Built aside and moved in only when each id has its text; on failure the bar keeps the panes
    // it had.
    std::vector<Pane> panes(static_cast<size_t>(count));
    QFontMetrics metrics(QApplication::font());
    for (int i = 0; i < count; ++i) {
        Pane& pane = panes[static_cast<size_t>(i)];
        pane.id = indicators[i];
        if (pane.id != ID_SEPARATOR) {
            pane.text = ConsoleString(pane.id);
            if (pane.text.isEmpty())
                return false;
            // The bare text width; LayoutPanes adds the padding of 4 on either side. A separator
            // stays at width 0.
            pane.width = metrics.horizontalAdvance(pane.text);
        }
    }
    m_panes = std::move(panes);
    // Both lists must have the same length, since one index serves both. A repeated call therefore
    // resets colours, texts, styles and widths to their defaults.
    m_paneInfo.assign(m_panes.size(), XPaneInfo());
    LayoutPanes();
    update();
    return true;
}

const XStatusBar::Pane& XStatusBar::PaneAt(int index) const
{
    if (index < 0 || index >= GetCount())
        throw std::invalid_argument("status bar pane index out of range");
    return m_panes[static_cast<size_t>(index)];
}

XPaneInfo& XStatusBar::GetXPaneInfoEx(int index)
{
    // Called for its range check alone. The returned reference is good until the next
    // SetIndicators, which refills the list.
    PaneAt(index);
    return m_paneInfo[static_cast<size_t>(index)];
}

void XStatusBar::SetMode(int index, quint32 mode)
{
    GetXPaneInfoEx(index).m_nMode = mode;
}

void XStatusBar::SetBgColor(int index, const QColor& enabled, const QColor& disabled)
{
    XPaneInfo& info = GetXPaneInfoEx(index);
    info.m_crBack[1] = enabled;
    // The button face is looked up at this call and stored, so a later change of palette does not
    // alter it.
    info.m_crBack[0] = disabled.isValid() ? disabled : faceColour(*this);
}

void XStatusBar::SetText(int index, const QString& enabled, const QString& disabled)
{
    XPaneInfo& info = GetXPaneInfoEx(index);
    info.m_strText[1] = enabled;
    info.m_strText[0] = disabled;
}

unsigned XStatusBar::GetItemID(int index) const
{
    return PaneAt(index).id;
}

quint32 XStatusBar::GetPaneStyle(int index) const
{
    return PaneAt(index).style;
}

void XStatusBar::SetPaneStyle(int index, quint32 style)
{
    PaneAt(index);
    Pane& pane = m_panes[static_cast<size_t>(index)];
    // UpdateLockIndicators comes through here on each timer tick; leaving early on an unchanged
    // style spares a layout and a repaint four times a second.
    if (pane.style == style)
        return;
    pane.style = style;
    LayoutPanes();
    update();
}

QString XStatusBar::GetPaneText(int index) const
{
    return PaneAt(index).text;
}

void XStatusBar::SetPaneText(int index, const QString& text)
{
    PaneAt(index);
    // The pane keeps its width, however long the new text is; SetPaneWidth changes that.
    m_panes[static_cast<size_t>(index)].text = text;
    update();
}

void XStatusBar::SetPaneWidth(int index, int width)
{
    PaneAt(index);
    m_panes[static_cast<size_t>(index)].width = std::max(0, width);
    LayoutPanes();
    update();
}

QRect XStatusBar::GetItemRect(int index) const
{
    return PaneAt(index).rect;
}

QSize XStatusBar::sizeHint() const
{
    // With a font 16 high this gives 16 + 8 + 2 + 1 = 27.
    int height = QFontMetrics(QApplication::font()).height() + 2 * kPanePadding + kTopBorder + kBottomBorder;
    return QSize(QStatusBar::sizeHint().width(), height);
}

QSize XStatusBar::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool XStatusBar::IsOwnerMaximized() const
{
    const QWidget* frame = m_pOwner ? m_pOwner->window() : window();
    return frame && frame->isMaximized();
}

// Panes run from the left, a gap between them; stretch panes share the width
// that the others leave, less the grip's corner while the frame is not
// maximised.
void XStatusBar::LayoutPanes()
{
    // For example, a bar 400 wide on a frame that is not maximised, with one stretch pane and two
    // of width 30: 400 - 17 = 383, less three gaps is 377, less twice 38 leaves 301 for the
    // stretch pane. The panes then start at 0, 303 and 343. When the fixed panes need more than
    // there is, stretch panes shrink to 0 and the others run past the edge.
    int available = width() - kLeftBorder - (IsOwnerMaximized() ? 0 : kGripSize);
    int stretchCount = 0;
    for (const Pane& pane : m_panes) {
        available -= kPaneGap;
        if (pane.style & SBPS_STRETCH)
            ++stretchCount;
        else
            available -= pane.width + 2 * kPanePadding;
    }
    int stretchWidth = stretchCount > 0 ? std::max(0, available / stretchCount) : 0;
    int x = kLeftBorder;
    int paneHeight = std::max(0, height() - kTopBorder - kBottomBorder);
    for (Pane& pane : m_panes) {
        int paneWidth = (pane.style & SBPS_STRETCH) ? stretchWidth : pane.width + 2 * kPanePadding;
        pane.rect = QRect(x, kTopBorder, paneWidth, paneHeight);
        x += paneWidth + kPaneGap;
    }
}

void XStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    LayoutPanes();
}

int XStatusBar::HitTest(const QPoint& point) const
{
    QPoint local = point;
    if (m_pOwner && qobject_cast<const QDialog*>(m_pOwner.data()))
        local = mapFromGlobal(m_pOwner->mapToGlobal(point));
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[static_cast<size_t>(i)].rect.contains(local))
            return i;
    }
    return -1;
}

void XStatusBar::paintEvent(QPaintEvent*)
{
    // The layout depends on the frame's maximised state as well as on the bar's size, so it is
    // computed afresh here, in step with the test that decides on the grip below.
    LayoutPanes();
    // Painted off screen first, then copied in one go.
    QImage canvas(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // Lets the painting code keep to the widget's logical coordinates: at a ratio of 2, a bar of
    // 400 by 24 has a canvas of 800 by 48 pixels.
    canvas.setDevicePixelRatio(devicePixelRatio());
    {
        // The inner block ends this painter before the canvas is drawn onto the bar.
        QPainter painter(&canvas);
        painter.fillRect(rect(), faceColour(*this));
        for (int i = 0; i < GetCount(); ++i)
            PaintPane(painter, i);
        if (!IsOwnerMaximized())
            PaintGrip(painter);
    }
    QPainter(this).drawImage(0, 0, canvas);
}

void XStatusBar::PaintPane(QPainter& painter, int index)
{
    const Pane& pane = m_panes[static_cast<size_t>(index)];
    const XPaneInfo& info = m_paneInfo[static_cast<size_t>(index)];
    // Light above and shadow below makes a pop-out pane look raised; the reverse makes a normal
    // one look sunken. Pop-out is tested first, so it wins over the no-borders flag.
    QColor light = palette().color(QPalette::Light);
    QColor shadow = palette().color(QPalette::Dark);
    if (pane.style & SBPS_POPOUT)
        drawFrame(painter, pane.rect, light, shadow);
    else if (!(pane.style & SBPS_NOBORDERS))
        drawFrame(painter, pane.rect, shadow, light);
    // The state is the index into the colour and text pairs: 0 disabled, 1 enabled.
    m_nState = (pane.style & SBPS_DISABLED) ? 0 : 1;
    QRect inner = pane.rect.adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return;
    painter.save();
    painter.fillRect(inner, info.m_crBack[m_nState]);
    painter.setClipRect(inner);
    // A text set through SetText for this state replaces the pane's own text; an empty one falls
    // back to it.
    QString text = info.m_strText[m_nState].isEmpty() ? pane.text : info.m_strText[m_nState];
    if (info.IsTextPane() && !text.isEmpty()) {
        painter.setFont(info.m_font);
        painter.setPen(info.m_crText[m_nState]);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.drawText(inner, info.TextFlags(), text);
    }
    painter.restore();
}

void XStatusBar::PaintGrip(QPainter& painter)
{
    QColor light = palette().color(QPalette::Light);
    QColor shadow = palette().color(QPalette::Dark);
    int right = width() - 1;
    int bottom = height() - 1;
    for (int i = 1; i <= kGripSize; ++i) {
        // Diagonals from the bottom edge to the right edge in groups of four: offset 1 is light, 2
        // is left blank, 3 and 4 are shadow, 5 is light again, up to 17.
        if (i % 4 == 2)
            continue;
        painter.setPen(i % 4 == 1 ? light : shadow);
        painter.drawLine(right - i, bottom, right, bottom - i);
    }
}

void XStatusBar::UpdateLockIndicators()
{
    korvo::platform::LockKeyState state =
        m_lockKeySource ? m_lockKeySource() : korvo::platform::readLockKeyState();
    for (int i = 0; i < GetCount(); ++i) {
        std::optional<bool> on;
        switch (m_panes[static_cast<size_t>(i)].id) {
        case ID_INDICATOR_CAPS:
            on = state.capsLock;
            break;
        case ID_INDICATOR_NUM:
            on = state.numLock;
            break;
        case ID_INDICATOR_SCRL:
            on = state.scrollLock;
            break;
        default:
            continue;
        }
        // Only the disabled bit is changed; the pane's other style bits are carried over.
        quint32 style = m_panes[static_cast<size_t>(i)].style & ~SBPS_DISABLED;
        SetPaneStyle(i, on.value_or(false) ? style : style | SBPS_DISABLED);
    }
}

// The owner gets its copy directly; the bar's own event then stops here, so
// that it does not reach the owner a second time as the bar's parent.
void XStatusBar::ForwardToOwner(QMouseEvent* event)
{
    if (!m_pOwner)
        return;
    // The copy keeps the position in the bar's coordinates, which is what HitTest takes when the
    // owner is not a dialog.
    QMouseEvent copy(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(m_pOwner, &copy);
}

void XStatusBar::mousePressEvent(QMouseEvent* event)
{
    ForwardToOwner(event);
    QStatusBar::mousePressEvent(event);
    // Must come after the base handler, because QWidget's default handling ignores the event and
    // would let it travel on to the parent. The other mouse handlers keep the same order.
    event->accept();
}

void XStatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    ForwardToOwner(event);
    QStatusBar::mouseReleaseEvent(event);
    event->accept();
}

void XStatusBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    ForwardToOwner(event);
    QStatusBar::mouseDoubleClickEvent(event);
    event->accept();
}

void XStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    ForwardToOwner(event);
    QStatusBar::mouseMoveEvent(event);
    event->accept();
}
