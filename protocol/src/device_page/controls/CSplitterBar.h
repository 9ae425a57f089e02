#pragma once
// A thin bar between two sibling windows of a page (its panes) that moves
// the border between them with the mouse: the panes stay glued to the
// bar's sides (one border width inside it), a drag outline follows the
// mouse, and on release the bar and the panes move and the parent hears of
// it through Dragged(). A vertical bar (first pane left, second right) is
// dragged left and right, a horizontal one (first above, second below) up
// and down.

#include <QPointer>
#include <QRect>
#include <QWidget>

class CSplitterBar : public QWidget
{
    Q_OBJECT

public:
    // The border of the panes inside the bar, and half the bar's width.
    static constexpr int kBorder = 1;
    static constexpr int kHalfWidth = 2;

    CSplitterBar();
    ~CSplitterBar() override;

    // A child of the parent at the rectangle (parent coordinates) with the
    // id as objectName; the range is the parent's client area along the
    // drag axis.
    bool Create(QWidget* parent, const QRect& rect, unsigned id, bool horizontal);
    // Binds the panes (not owned), places the bar on the first pane's right
    // (bottom) edge and lays the panes out; the range then runs from the
    // first pane's left (top) to the second pane's right (bottom).
    void SetPanes(QWidget* first, QWidget* second);

    bool IsHorizontal() const { return m_bHorizontal; }
    bool IsDragging() const { return m_bDragging; }
    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }
    // The drag outline, in parent coordinates (empty when not dragging).
    QRect GetOutline() const;

signals:
    // A drag ended (the parent's message 2024).
    void Dragged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Coordinates along the drag axis.
    int Along(const QPoint& point) const { return m_bHorizontal ? point.y() : point.x(); }
    int Leading(const QRect& rect) const { return m_bHorizontal ? rect.top() : rect.left(); }
    int Trailing(const QRect& rect) const
    {
        return m_bHorizontal ? rect.top() + rect.height() : rect.left() + rect.width();
    }
    // The start rectangle moved so that its leading edge is at the
    // coordinate (parent coordinates).
    QRect MovedTo(int leading) const;
    void SetRangeToParent();
    void LayoutPanes();
    void DrawOutline(const QPoint& parentPoint);

    bool m_bHorizontal = false;
    QPointer<QWidget> m_pFirst;
    QPointer<QWidget> m_pSecond;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    QRect m_StartRect;
    QRect m_LastOutline;
    QRect m_NewOutline;
    bool m_bDragging = false;
    // The outline drawn over the parent while dragging.
    QPointer<QWidget> m_pOutline;
};
