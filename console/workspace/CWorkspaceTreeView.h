#pragma once
// A workspace tree that the protocol library fills: the library view and
// the network view. It lends its tree to the library, shows "Not
// available." without one, and drags an item onto a channel tree by mouse
// capture.

#include "ConsoleViews.h"
#include "TreeCtrlControl.h"

#include <QCursor>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

class CAccessDLL;
class QLabel;
class QMenu;
class WorkspaceHost;

class CWorkspaceTreeView : public QTreeWidget, public WorkspaceView
{
    Q_OBJECT

public:
    static constexpr unsigned kDragBitmap = 171;
    static constexpr int kDragImageWidth = 32;

    CWorkspaceTreeView(WorkspaceHost& host, unsigned imageBitmap, QColor transparent, QWidget* parent);
    ~CWorkspaceTreeView() override;

    QWidget* Widget() override { return this; }
    CTreeCtrlInterface* TreeControl() override { return &m_control; }
    // Deletes every item, children before their parent.
    void ClearTree() override;

    QTreeWidgetItem* GetNotAvailableItem() const { return m_pNotAvailable; }
    const CTreeNode* NotAvailableNode() const { return m_notAvailableNode.get(); }
    bool IsDragging() const { return m_bDragging; }
    // The settings' workspace bar hover query, as the configuration view.
    void SetSplitterHoverQuery(std::function<bool()> query) { m_splitterHover = std::move(query); }
    void SetComboVisibility(std::function<void(bool)> show) { m_showCombo = std::move(show); }

protected:
    // The drag image of an item (-1: it cannot be dragged).
    virtual int DragImageOf(QTreeWidgetItem* item) = 0;
    // Dropped on a channel tree.
    virtual void OnDrop(QTreeWidgetItem* item) = 0;
    // Whether the cursor over a window shows the drop or no-drop cursor.
    virtual bool ChoosesCursor() const = 0;

    void ShowNotAvailable(bool withNode);
    void ExpandRoot(bool select);
    QTreeWidgetItem* SelectedItem() const { return currentItem(); }
    quintptr SelectedData() const;
    std::unique_ptr<QMenu> BuildMenu(unsigned menuId);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    WorkspaceHost& m_host;
    TreeCtrlControl m_control;
    std::function<void(bool)> m_showCombo;

private:
    void BeginDrag(QTreeWidgetItem* item, const QPoint& globalPoint);
    void MoveDrag(const QPoint& globalPoint);
    void EndDrag(const QPoint& globalPoint);

    QList<QPixmap> m_dragImages;
    QTreeWidgetItem* m_pNotAvailable = nullptr;
    std::unique_ptr<CTreeNode> m_notAvailableNode;
    bool m_bDragging = false;
    QTreeWidgetItem* m_pDragged = nullptr;
    QPointer<QWidget> m_pDropTarget;
    QCursor m_oldCursor;
    std::unique_ptr<QLabel> m_pDragImage;
    QPoint m_pressPoint;
    QTreeWidgetItem* m_pPressed = nullptr;
    std::function<bool()> m_splitterHover;
};

// The channel tree under a window (itself or its parents), or null.
bool IsChannelTree(QWidget* widget);
