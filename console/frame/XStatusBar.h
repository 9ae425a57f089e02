#pragma once
// The main frame's status bar. Its panes are laid out like the platform's
// indicator panes (an id, a text, a width and a style each) and painted by
// the bar itself from one XPaneInfo per pane. Mouse events over the bar go to
// the owner first, which shows the tooltip of the pane under the mouse. The
// key indicators (MAJ, NUM, DEF) are enabled while their lock is on.

#include "XPaneInfo.h"

#include "LockKeys.h"

#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <vector>

class XStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    // Pane styles of the platform's status bar.
    static constexpr quint32 SBPS_NORMAL = 0x0000;
    static constexpr quint32 SBPS_NOBORDERS = 0x0100;
    static constexpr quint32 SBPS_POPOUT = 0x0200;
    static constexpr quint32 SBPS_DISABLED = 0x04000000;
    static constexpr quint32 SBPS_STRETCH = 0x08000000;

    static constexpr unsigned AFX_IDW_STATUS_BAR = 59393;
    static constexpr unsigned ID_SEPARATOR = 0;
    static constexpr unsigned ID_INDICATOR_CAPS = 59137;
    static constexpr unsigned ID_INDICATOR_NUM = 59138;
    static constexpr unsigned ID_INDICATOR_SCRL = 59139;

    using LockKeySource = std::function<korvo::platform::LockKeyState()>;

    explicit XStatusBar(QWidget* parent = nullptr);
    ~XStatusBar() override;

    // Makes the bar the owner's child with these indicators and pane 0's
    // style; on failure shows "Unable to create Statusbar." and returns false.
    bool Create(QWidget* owner, const unsigned* indicators, int count, quint32 pane0Style = SBPS_STRETCH);
    // One pane per id, its text the id's string (none for a separator); every
    // pane gets the default XPaneInfo. False when an id has no string.
    virtual bool SetIndicators(const unsigned* indicators, int count);

    int GetCount() const { return static_cast<int>(m_panes.size()); }
    // The pane's drawing; an index outside the panes throws std::invalid_argument.
    XPaneInfo& GetXPaneInfoEx(int index);
    void SetMode(int index, quint32 mode);
    // An invalid disabled colour stands for the button face.
    void SetBgColor(int index, const QColor& enabled, const QColor& disabled = QColor());
    void SetText(int index, const QString& enabled, const QString& disabled);

    // The platform's pane data.
    unsigned GetItemID(int index) const;
    quint32 GetPaneStyle(int index) const;
    void SetPaneStyle(int index, quint32 style);
    QString GetPaneText(int index) const;
    void SetPaneText(int index, const QString& text);
    void SetPaneWidth(int index, int width);
    QRect GetItemRect(int index) const;

    // The pane under a point of the bar (of the owner, when the owner is a
    // dialog); -1 over no pane.
    int HitTest(const QPoint& point) const;

    // Reads the lock keys and enables or disables their indicators; an
    // unreadable state leaves the indicator disabled.
    void UpdateLockIndicators();
    void SetLockKeySource(LockKeySource source) { m_lockKeySource = std::move(source); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pane
    {
        unsigned id = ID_SEPARATOR;
        quint32 style = SBPS_NORMAL;
        int width = 0;
        QString text;
        QRect rect;
    };

    const Pane& PaneAt(int index) const;
    void LayoutPanes();
    void PaintPane(QPainter& painter, int index);
    void PaintGrip(QPainter& painter);
    bool IsOwnerMaximized() const;
    void ForwardToOwner(QMouseEvent* event);

    std::vector<XPaneInfo> m_paneInfo;
    std::vector<Pane> m_panes;
    QPointer<QWidget> m_pOwner;
    int m_nState = 1;
    LockKeySource m_lockKeySource;
    QTimer m_lockTimer;
};
