/*
 * Turns a mouse drag into a new border between two panes. A press stores the bar's geometry, each
 * move only shifts a separate outline widget, and the release limits the position to the range,
 * moves the bar and fits the panes to it. Both orientations share this code through Along, Leading
 * and Trailing, which pick the coordinate of the drag axis. Create comes first and sets a range
 * from the parent, which SetPanes replaces with one from the panes.
 */
#include "CSplitterBar.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The halftone drag rectangle the outline is drawn as: filled, since its
// border is as thick as the rectangle itself.
class SplitterOutline : public QWidget
{
public:
    explicit SplitterOutline(QWidget* parent) : QWidget(parent)
    {
        // The outline lies under the mouse during a drag and must not catch the bar's events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("splitter outline"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

} // namespace

CSplitterBar::CSplitterBar() = default;

CSplitterBar::~CSplitterBar()
{
    // The outline is a child of the bar's parent, so it does not go with the bar. If the parent
    // has already deleted it, the pointer is null and this does nothing.
    delete m_pOutline.data();
}

bool CSplitterBar::Create(QWidget* parent, const QRect& rect, unsigned id, bool horizontal)
{
    if (!parent)
        return false;
    m_bHorizontal = horizontal;
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(rect);
    setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    m_StartRect = geometry();
    raise();
    SetRangeToParent();
    show();
    return true;
}

void CSplitterBar::SetRangeToParent()
{
    // Without a parent the rectangle is empty and the range becomes 0 to 0.
    const QRect client = parentWidget() ? parentWidget()->rect() : QRect();
    m_nMinimum = Leading(client);
    m_nMaximum = Trailing(client);
}

void CSplitterBar::SetPanes(QWidget* first, QWidget* second)
{
    m_pFirst = first;
    m_pSecond = second;
    if (!first || !second)
        return;
    // For a first pane at left 0 and 100 wide, the bar starts at 98 and is 4 wide. LayoutPanes
    // then makes the pane 99 wide and starts the second at 101, so each overlaps the bar by one
    // pixel.
    const QRect pane = first->geometry();
    QRect bar;
    if (m_bHorizontal) {
        const int edge = Trailing(pane);
        bar = QRect(pane.left(), edge - kHalfWidth, pane.width(), 2 * kHalfWidth);
    } else {
        const int edge = Trailing(pane);
        bar = QRect(edge - kHalfWidth, pane.top(), 2 * kHalfWidth, pane.height());
    }
    setGeometry(bar);
    LayoutPanes();
    m_nMinimum = Leading(m_pFirst->geometry());
    m_nMaximum = Trailing(m_pSecond->geometry());
}

void CSplitterBar::LayoutPanes()
{
    if (!m_pFirst || !m_pSecond)
        return;
    const QRect bar = geometry();
    QRect first = m_pFirst->geometry();
    QRect second = m_pSecond->geometry();
    // The far end of the second pane is noted before its near edge moves, since only the border
    // between the panes may shift. Sizes stop at 0 when the bar passes a pane's outer edge.
    const int secondEnd = Trailing(second);
    if (m_bHorizontal) {
        first.setHeight(qMax(0, Leading(bar) + kBorder - first.top()));
        second.setTop(Trailing(bar) - kBorder);
        second.setHeight(qMax(0, secondEnd - second.top()));
    } else {
        first.setWidth(qMax(0, Leading(bar) + kBorder - first.left()));
        second.setLeft(Trailing(bar) - kBorder);
        second.setWidth(qMax(0, secondEnd - second.left()));
    }
    m_pFirst->setGeometry(first);
    m_pSecond->setGeometry(second);
    // The bar stays above the panes it overlaps.
    raise();
    if (parentWidget())
        parentWidget()->update();
}

QRect CSplitterBar::MovedTo(int leading) const
{
    // Size and position across the drag axis come from the start rectangle, so sideways mouse
    // movement has no effect.
    QRect moved = m_StartRect;
    if (m_bHorizontal)
        moved.moveTop(leading);
    else
        moved.moveLeft(leading);
    return moved;
}

QRect CSplitterBar::GetOutline() const
{
    return m_bDragging ? m_NewOutline : QRect();
}

void CSplitterBar::DrawOutline(const QPoint& parentPoint)
{
    m_LastOutline = m_NewOutline;
    // The outline follows the mouse without regard to the range; the limit is applied on release.
    m_NewOutline = MovedTo(Along(parentPoint));
    if (!parentWidget())
        return;
    // Created at the first drag and then reused, since the release only hides it.
    if (!m_pOutline)
        m_pOutline = new SplitterOutline(parentWidget());
    m_pOutline->setGeometry(m_NewOutline);
    m_pOutline->raise();
    m_pOutline->show();
}

void CSplitterBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    // SetPanes or an earlier drag may have moved the bar since Create, so the start is taken anew
    // at each press.
    m_StartRect = geometry();
    m_LastOutline = QRect();
    m_NewOutline = QRect();
    DrawOutline(mapToParent(event->position().toPoint()));
}

void CSplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    DrawOutline(mapToParent(event->position().toPoint()));
}

void CSplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bDragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = mapToParent(event->position().toPoint());
    DrawOutline(point);
    // qBound needs a minimum no greater than the maximum, which the qMax ensures. With a range of
    // 0 to 300, a release at 320 puts the leading edge at 300.
    const int leading = qBound(m_nMinimum, Along(point), qMax(m_nMinimum, m_nMaximum));
    setGeometry(MovedTo(leading));
    // Cleared before Dragged is emitted, so that receivers find the drag over and the bar and
    // panes in their final places.
    m_bDragging = false;
    if (m_pOutline)
        m_pOutline->hide();
    // Reads the bar's geometry, so it must follow setGeometry.
    LayoutPanes();
    emit Dragged();
    QWidget::mouseReleaseEvent(event);
}

void CSplitterBar::paintEvent(QPaintEvent*)
{
    // The bar draws nothing but its frame.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // A one pixel pen draws drawRect one pixel beyond the width and height, hence the reduction by
    // one to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
