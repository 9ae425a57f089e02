// The trees of the device library and of the network: their images, the
// "Not available." item, clearing and the drag onto a channel tree.

#include "CWorkspaceTreeView.h"

#include "CResourceModule.h"
#include "WorkspaceMenu.h"
#include "CTreeViewChan.h"
#include "ConsoleStrings.h"
#include "WorkspaceHost.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Fills a tree from image strips and runs a mouse-driven drag from it onto a channel tree. A left
// press remembers the item, moving far enough turns it into a drag, and the release ends it and
// reports a drop to the derived class. The derived class decides which items can be dragged and
// whether the cursor shows where a drop is possible. Items and the node behind the "not available"
// item are released together by ClearTree.
constexpr unsigned kNotAvailableText = 33030;
constexpr int kTreeImageWidth = 16;
const QColor kMagenta(255, 0, 255);

QList<QPixmap> Strip(unsigned bitmap, int width, const QColor& transparent)
{
    QPixmap strip = QPixmap::fromImage(CResourceModule::Console().LoadBitmap(bitmap));
    QList<QPixmap> images;
    if (strip.isNull())
        return images;
    // Pixels of the transparent colour are masked out before cutting, so each copied image carries
    // its own part of the mask.
    strip.setMask(strip.createMaskFromColor(transparent));
    // Only whole images are cut: a strip 40 pixels wide with a width of 16 gives images at 0 and
    // 16, and the last 8 pixels are dropped.
    for (int x = 0; x + width <= strip.width(); x += width)
        images.append(strip.copy(x, 0, width, strip.height()));
    return images;
}

} // namespace

// Climbs the parents because the widget found under the pointer is usually an inner child, such as
// the tree's viewport. Null gives false.
bool IsChannelTree(QWidget* widget)
{
    for (QWidget* at = widget; at; at = at->parentWidget()) {
        if (qobject_cast<CTreeViewChan*>(at))
            return true;
    }
    return false;
}

CWorkspaceTreeView::CWorkspaceTreeView(WorkspaceHost& host, unsigned imageBitmap, QColor transparent,
                                       QWidget* parent)
    : QTreeWidget(parent), m_host(host), m_control(this)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false);
    QList<QIcon> icons;
    for (const QPixmap& image : Strip(imageBitmap, kTreeImageWidth, transparent))
        icons.append(QIcon(image));
    m_control.SetImages(icons);
    m_dragImages = Strip(kDragBitmap, kDragImageWidth, kMagenta);
}

CWorkspaceTreeView::~CWorkspaceTreeView()
{
    // Must run here, while the node that an item may point to still exists; the base class would
    // delete leftover items only after this class's members are gone.
    ClearTree();
}

void CWorkspaceTreeView::ClearTree()
{
    // Keeps deletions from emitting selection signals to handlers that would see a half-emptied
    // tree.
    const QSignalBlocker quiet(this);
    while (QTreeWidgetItem* item = topLevelItem(0))
        delete item;
    m_pNotAvailable = nullptr;
    // Freed after the items, since the item's data holds this node's bare address.
    m_notAvailableNode.reset();
    m_pDragged = m_pPressed = nullptr;
}

void CWorkspaceTreeView::ShowNotAvailable(bool withNode)
{
    TVINSERTSTRUCT insert;
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.text = ConsoleString(kNotAvailableText);
    if (withNode) {
        m_notAvailableNode = std::make_unique<CTreeNode>();
        insert.item.mask |= TVIF_PARAM;
        // The item stores only the address; m_notAvailableNode keeps ownership.
        insert.item.lParam = reinterpret_cast<quintptr>(m_notAvailableNode.get());
    }
    m_pNotAvailable = TreeCtrlControl::Item(m_control.InsertItem(insert));
    if (m_showCombo)
        m_showCombo(false);
}

void CWorkspaceTreeView::ExpandRoot(bool select)
{
    if (QTreeWidgetItem* root = topLevelItem(0)) {
        root->setExpanded(true);
        if (select)
            setCurrentItem(root);
    }
}

quintptr CWorkspaceTreeView::SelectedData() const
{
    return TreeCtrlControl::DataOf(currentItem());
}

std::unique_ptr<QMenu> CWorkspaceTreeView::BuildMenu(unsigned menuId)
{
    return BuildViewMenu(m_host, *this, this, menuId);
}

void CWorkspaceTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (!hit)
            return;
        // Selects the clicked item first, so that the menu's commands and their states apply to
        // it. A right press on empty space shows no menu.
        setCurrentItem(hit);
        // The object name holds the menu's resource number as text.
        if (std::unique_ptr<QMenu> menu = BuildMenu(objectName().toUInt()))
            menu->exec(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mousePressEvent(event);
    m_pPressed = event->button() == Qt::LeftButton ? hit : nullptr;
    m_pressPoint = event->position().toPoint();
}

void CWorkspaceTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_splitterHover && m_splitterHover())
        viewport()->setCursor(Qt::ArrowCursor);
    const QPoint global = event->globalPosition().toPoint();
    if (m_bDragging) {
        MoveDrag(global);
        return;
    }
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // starts the drag.
    if (m_pPressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        QTreeWidgetItem* item = m_pPressed;
        // Forgotten before the attempt, so an item that refuses to be dragged is not tried again
        // on every further move.
        m_pPressed = nullptr;
        BeginDrag(item, global);
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CWorkspaceTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pPressed = nullptr;
    if (m_bDragging && event->button() == Qt::LeftButton)
        EndDrag(event->globalPosition().toPoint());
    QTreeWidget::mouseReleaseEvent(event);
}

void CWorkspaceTreeView::BeginDrag(QTreeWidgetItem* item, const QPoint& globalPoint)
{
    setCurrentItem(item);
    const int image = DragImageOf(item);
    if (image < 0)
        return;
    m_pDragged = item;
    m_pDragImage = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Without a matching image the label stays blank, but the drag still goes on.
    if (image < m_dragImages.size())
        m_pDragImage->setPixmap(m_dragImages.at(image));
    m_pDragImage->move(globalPoint - QPoint(8, 8));
    m_pDragImage->show();
    m_bDragging = true;
    m_pDropTarget = viewport();
    // The grab brings moves and the release here even when the pointer is over other windows;
    // EndDrag must release it.
    viewport()->grabMouse();
    m_oldCursor = viewport()->cursor();
}

void CWorkspaceTreeView::MoveDrag(const QPoint& globalPoint)
{
    if (m_pDragImage) {
        // The label lies under the pointer, so it is hidden during the lookup; otherwise widgetAt
        // could find the label instead of the window below.
        m_pDragImage->hide();
        m_pDropTarget = QApplication::widgetAt(globalPoint);
        m_pDragImage->move(globalPoint - QPoint(8, 8));
        m_pDragImage->show();
    } else {
        m_pDropTarget = QApplication::widgetAt(globalPoint);
    }
    if (ChoosesCursor())
        viewport()->setCursor(IsChannelTree(m_pDropTarget) ? m_oldCursor : QCursor(Qt::ForbiddenCursor));
}

void CWorkspaceTreeView::EndDrag(const QPoint& globalPoint)
{
    // Removed before the lookup below for the same reason as in MoveDrag.
    m_pDragImage.reset();
    viewport()->releaseMouse();
    m_bDragging = false;
    viewport()->setCursor(m_oldCursor);
    m_pDropTarget = QApplication::widgetAt(globalPoint);
    QTreeWidgetItem* dragged = m_pDragged;
    // The drag state is cleared before OnDrop runs, so the handler finds the drag already over.
    // ClearTree during a drag leaves this null, and then nothing is dropped.
    m_pDragged = nullptr;
    if (dragged && IsChannelTree(m_pDropTarget))
        OnDrop(dragged);
    if (parentWidget())
        parentWidget()->update();
}
