// The sizing edge, its drag with the rubber band, and the size rules.

#include "CSizingControlBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>

#include <algorithm>

namespace {

// The strip the user drags: a raised 3D frame in the platform's colours.
class SizingEdge : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect area = rect();
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
};

// Stands in for the title bar: it takes no room, so there is nothing to drag.
class NoTitleBar : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

// The tracker of a bar docked left or right stops 4 pixels short at the bottom.
constexpr int kVerticalTrackerShortening = 4;

} // namespace

CSizingControlBar::CSizingControlBar(QWidget* parent) : QDockWidget(parent)
{
    // No title to drag it by, and no floating or closing from its body.
    setTitleBarWidget(new NoTitleBar(this));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    // Edge and client are siblings inside the body without a layout object; LayoutBody places both
    // by hand.
    m_pBody = new QWidget(this);
    m_pBody->setMinimumSize(0, 0);
    m_pEdge = new SizingEdge(m_pBody);
    m_pEdge->setFocusPolicy(Qt::ClickFocus);
    m_pClient = new QWidget(m_pBody);
    // All three widgets report to eventFilter, which sees their events before they do.
    m_pBody->installEventFilter(this);
    m_pEdge->installEventFilter(this);
    m_pClient->installEventFilter(this);
    setWidget(m_pBody);
    connect(this, &QDockWidget::dockLocationChanged, this, &CSizingControlBar::OnDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CSizingControlBar::OnTopLevelChanged);
}

CSizingControlBar::~CSizingControlBar() = default;

// Without a frame nothing is changed. The bar is not docked here: until the frame places it,
// m_nDockBarID stays NoDockWidgetArea and sizeHint returns the floating size. From here on the
// frame is the parent and owns the bar.
bool CSizingControlBar::Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                               Qt::DockWidgetAreas allowedAreas)
{
    if (!frame)
        return false;
    m_pFrame = frame;
    // The three sizes start equal. A drag later changes only the height of m_szHorz or the width
    // of m_szVert.
    m_szHorz = m_szVert = m_szFloat = defaultSize;
    setObjectName(QString::number(controlId));
    setAllowedAreas(allowedAreas);
    setParent(frame);
    return true;
}

bool CSizingControlBar::IsHorzDocked() const
{
    return m_nDockBarID == Qt::TopDockWidgetArea || m_nDockBarID == Qt::BottomDockWidgetArea;
}

QSize CSizingControlBar::sizeHint() const
{
    if (isFloating() || m_nDockBarID == Qt::NoDockWidgetArea)
        return m_szFloat;
    return IsHorzDocked() ? m_szHorz : m_szVert;
}

QSize CSizingControlBar::minimumSizeHint() const
{
    // The same minimum limits the drag in StopTracking, so the frame's layout and the drag agree
    // on the smallest size.
    return m_szMin;
}

QRect CSizingControlBar::GetEdgeRect() const
{
    // The edge's geometry is relative to the body, so the body's position is added. isVisible is
    // also false while a parent is hidden, so a bar not yet shown gives an empty rectangle too.
    return m_pEdge->isVisible() ? m_pEdge->geometry().translated(m_pBody->pos()) : QRect();
}

void CSizingControlBar::OnDockLocationChanged(Qt::DockWidgetArea area)
{
    // The area is stored first because LayoutBody and ApplySize both choose by it. The resize
    // waits for the event loop, so it runs after the frame has finished the placement that sent
    // this signal; it is dropped if the bar is destroyed first.
    m_nDockBarID = isFloating() ? Qt::NoDockWidgetArea : area;
    LayoutBody();
    QTimer::singleShot(0, this, &CSizingControlBar::ApplySize);
}

void CSizingControlBar::OnTopLevelChanged(bool floating)
{
    if (floating) {
        m_nDockBarID = Qt::NoDockWidgetArea;
        // Nothing but Create sets m_szFloat, so each time the bar starts floating it returns to
        // the default size.
        resize(m_szFloat);
    } else if (m_pFrame) {
        m_nDockBarID = m_pFrame->dockWidgetArea(this);
    }
    LayoutBody();
}

// The edge takes the strip facing the rest of the frame; the client the rest.
void CSizingControlBar::LayoutBody()
{
    QRect area = m_pBody->rect();
    QRect edge;
    switch (m_nDockBarID) {
    case Qt::TopDockWidgetArea:
        // QRect's bottom and right are inclusive, hence the +1 and -1. With a body 200 high and an
        // edge of 6, bottom is 199, the edge covers rows 194 to 199 and the client ends at row
        // 193.
        edge = QRect(area.left(), area.bottom() - m_cxEdge + 1, area.width(), m_cxEdge);
        area.setBottom(edge.top() - 1);
        break;
    case Qt::LeftDockWidgetArea:
        edge = QRect(area.right() - m_cxEdge + 1, area.top(), m_cxEdge, area.height());
        area.setRight(edge.left() - 1);
        break;
    case Qt::RightDockWidgetArea:
        edge = QRect(area.left(), area.top(), m_cxEdge, area.height());
        area.setLeft(edge.right() + 1);
        break;
    case Qt::BottomDockWidgetArea:
        edge = QRect(area.left(), area.top(), area.width(), m_cxEdge);
        area.setTop(edge.bottom() + 1);
        break;
    // Floating leaves the edge rectangle null, so the edge is hidden below and the client fills
    // the whole body.
    default:
        break;
    }
    // Hiding a visible edge sends it a Hide event, which EdgeEvent turns into a cancelled drag. A
    // bar that starts to float during a drag therefore drops the rubber band.
    m_pEdge->setVisible(!edge.isEmpty());
    m_pEdge->setGeometry(edge);
    m_pEdge->setCursor(IsHorzDocked() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    m_pClient->setGeometry(area);
}

bool CSizingControlBar::eventFilter(QObject* watched, QEvent* event)
{
    // A new body size leads to LayoutBody, which resizes the client, whose own Resize event then
    // calls OnClientResized. Neither event is consumed, so the widgets still handle them.
    if (watched == m_pBody && event->type() == QEvent::Resize) {
        LayoutBody();
    } else if (watched == m_pClient && event->type() == QEvent::Resize) {
        OnClientResized(m_pClient->size());
    } else if (watched == m_pEdge) {
        if (EdgeEvent(event))
            return true;
    } else if (watched == m_pBody &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // The body swallows the clicks that would drag or float the bar.
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

// The drag of the sizing edge; true for the events it consumed.
bool CSizingControlBar::EdgeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press while floating or during a drag starts nothing, but is still consumed so that it
        // does not reach the dock widget.
        if (mouse->button() == Qt::LeftButton && m_nDockBarID != Qt::NoDockWidgetArea && !m_bTracking)
            StartTracking(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (m_bTracking)
            MoveTracking(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_bTracking && mouse->button() == Qt::LeftButton) {
            // The new size is computed from the tracker rectangle, so the tracker is first brought
            // to the point of release, which may differ from the last move.
            MoveTracking(mouse->globalPosition().toPoint());
            StopTracking(true);
        }
        return true;
    }
    // Escape abandons the drag. Other keys are swallowed as well while the edge has the focus.
    case QEvent::KeyPress:
        if (m_bTracking && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            StopTracking(false);
        return true;
    // Losing the mouse or being hidden ends the drag without a new size; the event itself goes on
    // to its normal handling.
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        if (m_bTracking)
            StopTracking(false);
        return false;
    default:
        return false;
    }
}

void CSizingControlBar::StartTracking(const QPoint& globalPoint)
{
    if (!m_pFrame)
        return;
    m_bTracking = true;
    // The rubber band is a child of the frame, so the edge's corner is mapped through global into
    // frame coordinates.
    m_rectTrackerStart = QRect(m_pFrame->mapFromGlobal(m_pEdge->mapToGlobal(QPoint(0, 0))), m_pEdge->size());
    if (!IsHorzDocked())
        m_rectTrackerStart.setBottom(m_rectTrackerStart.bottom() - kVerticalTrackerShortening);
    m_rectTracker = m_rectTrackerStart;
    // The band is made at the first drag and reused; as its parent, the frame deletes it.
    if (!m_pTracker)
        m_pTracker = new QRubberBand(QRubberBand::Line, m_pFrame);
    m_pTracker->setGeometry(m_rectTracker.adjusted(-1, -1, 1, 1));
    m_pTracker->show();
    // Key events go to the focused widget, so without this Escape would not reach EdgeEvent during
    // the drag.
    m_pEdge->setFocus(Qt::MouseFocusReason);
    // The tracker follows the mouse from where the button went down.
    m_ptOld = globalPoint;
}

void CSizingControlBar::MoveTracking(const QPoint& globalPoint)
{
    // The offset is measured from the point of the press, and m_ptOld stays fixed during the drag,
    // so steps do not add up errors. Only movement across the edge counts: y for top and bottom, x
    // for left and right.
    QPoint offset = globalPoint - m_ptOld;
    QRect moved = IsHorzDocked() ? m_rectTrackerStart.translated(0, offset.y())
                                 : m_rectTrackerStart.translated(offset.x(), 0);
    if (moved == m_rectTracker)
        return;
    m_rectTracker = moved;
    if (m_pTracker)
        m_pTracker->setGeometry(m_rectTracker.adjusted(-1, -1, 1, 1));
}

// How far the tracker moved towards the frame's centre.
int CSizingControlBar::Displacement() const
{
    // Positive means the bar grows, whatever its side. For a bar on the right, an edge dragged
    // from x 600 to x 570 gives 600 - 570 = 30.
    switch (m_nDockBarID) {
    case Qt::TopDockWidgetArea:
        return m_rectTracker.top() - m_rectTrackerStart.top();
    case Qt::BottomDockWidgetArea:
        return m_rectTrackerStart.top() - m_rectTracker.top();
    case Qt::LeftDockWidgetArea:
        return m_rectTracker.left() - m_rectTrackerStart.left();
    case Qt::RightDockWidgetArea:
        return m_rectTrackerStart.left() - m_rectTracker.left();
    default:
        return 0;
    }
}

void CSizingControlBar::StopTracking(bool acceptNewSize)
{
    if (m_pTracker)
        m_pTracker->hide();
    m_bTracking = false;
    if (!acceptNewSize || !m_pFrame)
        return;
    bool horizontal = IsHorzDocked();
    int oldSize = horizontal ? m_szHorz.height() : m_szVert.width();
    int frameSize = horizontal ? m_pFrame->height() : m_pFrame->width();
    int minimum = horizontal ? m_szMin.height() : m_szMin.width();
    // The minimum is applied last and so wins. With an old size of 200 and a minimum of 32, a
    // displacement of 50 gives 250, while -180 gives 20, which is raised to 32.
    int newSize = std::max(minimum, std::min(oldSize + Displacement(), oldSize + frameSize));
    // Only the size for the current docking direction changes; the other one is kept for when the
    // bar moves there.
    if (horizontal)
        m_szHorz.setHeight(newSize);
    else
        m_szVert.setWidth(newSize);
    // The frame lays its docks out again once the drag's events are done.
    QTimer::singleShot(0, this, &CSizingControlBar::ApplySize);
}

void CSizingControlBar::ApplySize()
{
    // This runs from a timer, so the bar may have begun to float or the frame may be gone since it
    // was queued; m_pFrame is a QPointer and turns null in that case.
    if (!m_pFrame || isFloating())
        return;
    bool horizontal = IsHorzDocked();
    // For resizeDocks, Vertical means the number is a height and Horizontal that it is a width.
    m_pFrame->resizeDocks({this}, {horizontal ? m_szHorz.height() : m_szVert.width()},
                          horizontal ? Qt::Vertical : Qt::Horizontal);
}
