#pragma once
// A docking bar that the user resizes by dragging its own sizing edge, the
// 6-pixel strip on the side that faces the rest of the frame. A rubber band
// shows the new edge while dragging; the bar keeps one size for docking at
// the top or bottom (its height), one for the left or right (its width) and
// one for floating. Its body neither drags nor floats it.

#include <QDockWidget>
#include <QPointer>
#include <QRect>
#include <QSize>

class QMainWindow;
class QRubberBand;

class CSizingControlBar : public QDockWidget
{
    Q_OBJECT

public:
    static constexpr int kEdgeWidth = 6;

    explicit CSizingControlBar(QWidget* parent = nullptr);
    ~CSizingControlBar() override;

    // Gives the bar its frame, its default size (for every docking) and its
    // control id (as objectName), and the dock areas it may sit in.
    virtual bool Create(QMainWindow* frame, const QSize& defaultSize, unsigned controlId,
                        Qt::DockWidgetAreas allowedAreas = Qt::AllDockWidgetAreas);

    // The size the frame lays the bar out with: horizontal docking takes the
    // height of the horizontal size, vertical docking the width of the
    // vertical one, floating the floating size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QSize GetMinimumSize() const { return m_szMin; }
    QSize GetHorzSize() const { return m_szHorz; }
    QSize GetVertSize() const { return m_szVert; }
    QSize GetFloatSize() const { return m_szFloat; }
    // The dock area the bar sits in; NoDockWidgetArea while floating.
    Qt::DockWidgetArea GetDockBarId() const { return m_nDockBarID; }
    bool IsHorzDocked() const;
    bool IsTracking() const { return m_bTracking; }
    // The sizing edge in the bar's coordinates; empty while floating.
    QRect GetEdgeRect() const;
    // The rubber band's rectangle in the frame while dragging.
    QRect GetTrackerRect() const { return m_rectTracker; }

    // The area beside the edge, where a derived bar places its windows.
    QWidget* GetClient() const { return m_pClient; }

protected:
    // The client area got a new size.
    virtual void OnClientResized(const QSize& size) { (void)size; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutBody();
    void OnDockLocationChanged(Qt::DockWidgetArea area);
    void OnTopLevelChanged(bool floating);
    bool EdgeEvent(QEvent* event);
    void StartTracking(const QPoint& globalPoint);
    void MoveTracking(const QPoint& globalPoint);
    void StopTracking(bool acceptNewSize);
    void ApplySize();
    int Displacement() const;

    QSize m_szMin{32, 32};
    QSize m_szHorz{200, 200};
    QSize m_szVert{200, 200};
    QSize m_szFloat{200, 200};
    QRect m_rectTracker;
    QRect m_rectTrackerStart;
    Qt::DockWidgetArea m_nDockBarID = Qt::NoDockWidgetArea;
    QPoint m_ptOld;
    bool m_bTracking = false;
    int m_cxEdge = kEdgeWidth;

    QPointer<QMainWindow> m_pFrame;
    QWidget* m_pBody = nullptr;
    QWidget* m_pEdge = nullptr;
    QWidget* m_pClient = nullptr;
    QRubberBand* m_pTracker = nullptr;
};
