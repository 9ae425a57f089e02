// The library's view of a Qt tree.

#include "TreeCtrlControl.h"

#include "CAppImageList.h"
#include "CAppIconTable.h"

#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

// Lets the library work on a Qt tree through item handles and Win32-style tree calls. Items
// register with the control when built and leave it when destroyed, and IsOwn checks handles
// against that live set before they are used as pointers. Text and images marked as callbacks are
// fetched through the sources from SetSources each time Qt asks for them. The library's node
// pointer is kept as item data, from which NodeTypeOf reads the type.
constexpr int kDataRole = Qt::UserRole;

} // namespace

LibraryTreeItem::LibraryTreeItem(TreeCtrlControl& control, const TVITEM& item) : m_pControl(&control)
{
    m_pControl->Remember(this);
    if (item.mask & TVIF_TEXT) {
        m_bTextCallback = item.textCallback;
        if (!item.textCallback)
            setText(0, item.text);
    }
    if (item.mask & TVIF_IMAGE)
        m_nImage = item.image;
    // Without a selected image of its own the item uses the normal one in both states: image 3
    // alone gives 3 and 3.
    m_nSelectedImage = item.mask & TVIF_SELECTEDIMAGE ? item.selectedImage : m_nImage;
    if (item.mask & TVIF_PARAM)
        setData(0, kDataRole, QVariant::fromValue(item.lParam));
}

LibraryTreeItem::~LibraryTreeItem()
{
    // The pointer is null once the control has gone first and detached its items.
    if (m_pControl)
        m_pControl->Forget(this);
}

QVariant LibraryTreeItem::data(int column, int role) const
{
    // Qt asks through a const method, while the control's handles are made from non-const items.
    auto* self = const_cast<LibraryTreeItem*>(this);
    if (column == 0 && role == Qt::DisplayRole && m_bTextCallback && m_pControl)
        return m_pControl->Text(self);
    // The image comes from the control as long as the item is attached, so an icon set on the item
    // itself would not show.
    if (column == 0 && role == Qt::DecorationRole && m_pControl)
        return m_pControl->Image(self, isSelected());
    return QTreeWidgetItem::data(column, role);
}

TreeCtrlControl::~TreeCtrlControl()
{
    // Items can outlive the control; detaching them keeps their destructors from calling Forget on
    // a destroyed object.
    for (const QTreeWidgetItem* item : std::as_const(m_live)) {
        if (auto* own = dynamic_cast<LibraryTreeItem*>(const_cast<QTreeWidgetItem*>(item)))
            own->Detach();
    }
}

void TreeCtrlControl::SetSources(TextSource text, ImageSource image)
{
    m_text = std::move(text);
    m_image = std::move(image);
}

QString TreeCtrlControl::Text(QTreeWidgetItem* item) const
{
    return m_text ? m_text(Handle(item)) : QString();
}

QIcon TreeCtrlControl::Image(QTreeWidgetItem* item, bool selected) const
{
    auto* own = dynamic_cast<LibraryTreeItem*>(item);
    if (!own)
        return QIcon();
    int index = selected ? own->m_nSelectedImage : own->m_nImage;
    // The callback mark is replaced before the range check, so an index from the source is checked
    // too. One outside the list gives an empty icon.
    if (index == I_IMAGECALLBACK)
        index = m_image ? m_image(Handle(item), selected) : 0;
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

bool TreeCtrlControl::IsOwn(HTREEITEM item) const
{
    // The special handles are not item pointers and are ruled out first. The lookup compares
    // addresses only, so a handle to a deleted item can be refused without reading it.
    return item && item != TVI_ROOT && item != TVI_FIRST && item != TVI_LAST && m_live.contains(Item(item));
}

QTreeWidgetItem* TreeCtrlControl::ChildAt(HTREEITEM parent, int index) const
{
    if (!parent || parent == TVI_ROOT)
        return m_pTree->topLevelItem(index);
    // Qt returns null for an index past the end, so asking a leaf for its first child gives null.
    return IsOwn(parent) ? Item(parent)->child(index) : nullptr;
}

HTREEITEM TreeCtrlControl::InsertItem(const TVINSERTSTRUCT& insert)
{
    const bool atRoot = !insert.hParent || insert.hParent == TVI_ROOT;
    // Refused before the item is created, so there is nothing to free.
    if (!atRoot && !IsOwn(insert.hParent))
        return nullptr;
    QTreeWidgetItem* parent = atRoot ? m_pTree->invisibleRootItem() : Item(insert.hParent);
    auto* item = new LibraryTreeItem(*this, insert.item);
    // Appending is the default, and also serves TVI_LAST and a predecessor that is unknown or sits
    // under another parent. Inserting after the child at index 2 gives index 3. Qt reports null as
    // the parent of a top-level item, hence the comparison with null at the root.
    int index = parent->childCount();
    if (insert.hInsertAfter == TVI_FIRST)
        index = 0;
    else if (IsOwn(insert.hInsertAfter) && Item(insert.hInsertAfter)->parent() == (atRoot ? nullptr : parent))
        index = parent->indexOfChild(Item(insert.hInsertAfter)) + 1;
    parent->insertChild(index, item);
    // Must follow the insertion, because Qt ignores setExpanded on an item that is in no tree. The
    // bit counts only when set in both state and mask.
    if ((insert.item.mask & TVIF_STATE) && (insert.item.state & insert.item.stateMask & TVIS_EXPANDED))
        item->setExpanded(true);
    return Handle(item);
}

bool TreeCtrlControl::DeleteItem(HTREEITEM item)
{
    if (item == TVI_ROOT) {
        m_pTree->clear();
        return true;
    }
    if (!IsOwn(item))
        return false;
    // Qt's destructor takes the item out of the tree and deletes its children, and the library's
    // items among them leave the live set in their own destructors.
    delete Item(item);
    return true;
}

HTREEITEM TreeCtrlControl::GetRootItem()
{
    return Handle(m_pTree->topLevelItem(0));
}

HTREEITEM TreeCtrlControl::GetChildItem(HTREEITEM item)
{
    return Handle(ChildAt(item, 0));
}

HTREEITEM TreeCtrlControl::GetNextSiblingItem(HTREEITEM item)
{
    if (!IsOwn(item))
        return nullptr;
    QTreeWidgetItem* own = Item(item);
    // Top-level items have no parent in Qt, so the invisible root stands in to give them siblings.
    QTreeWidgetItem* parent = own->parent() ? own->parent() : m_pTree->invisibleRootItem();
    // After the last sibling the index is one past the end, for which Qt returns null.
    return Handle(parent->child(parent->indexOfChild(own) + 1));
}

HTREEITEM TreeCtrlControl::GetPrevSiblingItem(HTREEITEM item)
{
    if (!IsOwn(item))
        return nullptr;
    QTreeWidgetItem* own = Item(item);
    QTreeWidgetItem* parent = own->parent() ? own->parent() : m_pTree->invisibleRootItem();
    const int index = parent->indexOfChild(own);
    return index > 0 ? Handle(parent->child(index - 1)) : nullptr;
}

HTREEITEM TreeCtrlControl::GetParentItem(HTREEITEM item)
{
    return IsOwn(item) ? Handle(Item(item)->parent()) : nullptr;
}

quintptr TreeCtrlControl::DataOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kDataRole).value<quintptr>() : 0;
}

int TreeCtrlControl::NodeTypeOf(const QTreeWidgetItem* item)
{
    const auto* node = reinterpret_cast<const CTreeNode*>(DataOf(item));
    // -1 marks a missing item or one without node data.
    return node ? node->GetType() : -1;
}

quintptr TreeCtrlControl::GetItemData(HTREEITEM item)
{
    return IsOwn(item) ? DataOf(Item(item)) : 0;
}

bool TreeCtrlControl::SetItemText(HTREEITEM item, const QString& text)
{
    if (!IsOwn(item))
        return false;
    if (auto* own = dynamic_cast<LibraryTreeItem*>(Item(item)))
        own->m_bTextCallback = false;
    Item(item)->setText(0, text);
    return true;
}

HTREEITEM TreeCtrlControl::GetSelectedItem()
{
    return Handle(m_pTree->currentItem());
}

bool TreeCtrlControl::SelectItem(HTREEITEM item)
{
    if (!item) {
        m_pTree->setCurrentItem(nullptr);
        return true;
    }
    if (!IsOwn(item))
        return false;
    m_pTree->setCurrentItem(Item(item));
    return true;
}

bool TreeCtrlControl::Expand(HTREEITEM item, unsigned code)
{
    if (!IsOwn(item))
        return false;
    QTreeWidgetItem* own = Item(item);
    if (code == TVE_EXPAND)
        own->setExpanded(true);
    else if (code == TVE_COLLAPSE)
        own->setExpanded(false);
    else if (code == TVE_TOGGLE)
        own->setExpanded(!own->isExpanded());
    else
        return false;
    return true;
}

bool TreeCtrlControl::SortChildren(HTREEITEM item)
{
    if (item == TVI_ROOT || !item) {
        // Qt compares display text, which it reads through data(), so callback labels sort by what
        // the source returns.
        m_pTree->invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
        return true;
    }
    if (!IsOwn(item))
        return false;
    Item(item)->sortChildren(0, Qt::AscendingOrder);
    return true;
}

void TreeCtrlControl::SetRedraw(bool redraw)
{
    m_pTree->setUpdatesEnabled(redraw);
}

void TreeCtrlControl::UpdateWindow(bool)
{
    // Repaints immediately; the argument makes no difference.
    m_pTree->viewport()->repaint();
}

void TreeCtrlControl::SetImageList(CAppImageList* images)
{
    // A null list therefore leaves the tree without images.
    m_images.clear();
    if (!images)
        return;
    for (int index = 0; index < images->GetImageCount(); ++index) {
        const CAppIcon icon = images->GetIcon(index);
        // An icon by number is one of the loaded libraries' icons.
        m_images.append(icon.m_strFile.isEmpty() ? kel::widgets::FindIcon(icon.m_nResource)
                                                 : QIcon(icon.m_strFile));
    }
}

void TreeCtrlControl::SetFocus()
{
    m_pTree->setFocus();
}

unsigned TreeCtrlControl::GetItemState(HTREEITEM item, unsigned stateMask)
{
    if (!IsOwn(item))
        return 0;
    // Expansion is the only state reported; a mask without that bit gives 0.
    return Item(item)->isExpanded() ? TVIS_EXPANDED & stateMask : 0;
}

bool TreeCtrlControl::SortChildrenCB(HTREEITEM item, ItemCompare compare, quintptr context)
{
    if (!compare || (item && item != TVI_ROOT && !IsOwn(item)))
        return false;
    QTreeWidgetItem* parent = !item || item == TVI_ROOT ? m_pTree->invisibleRootItem() : Item(item);
    // The view forgets the expanded state of items taken out of it.
    QList<QTreeWidgetItem*> expanded;
    // Walks the whole subtree with a list instead of recursion, since taking out the children also
    // removes everything below them from the view.
    QList<QTreeWidgetItem*> pending{parent};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* current = pending.takeLast();
        for (int index = 0; index < current->childCount(); ++index) {
            pending.append(current->child(index));
            if (current->child(index)->isExpanded())
                expanded.append(current->child(index));
        }
    }
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    // The comparison gets the node data, not the handles, and a negative result puts the first
    // node ahead. Nodes that compare equal keep their order.
    std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        return compare(DataOf(first), DataOf(second), context) < 0;
    });
    parent->addChildren(children);
    // Runs only after the children are back in the tree, where setExpanded takes effect again.
    for (QTreeWidgetItem* again : expanded)
        again->setExpanded(true);
    return true;
}

bool TreeCtrlControl::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    auto* own = IsOwn(item) ? dynamic_cast<LibraryTreeItem*>(Item(item)) : nullptr;
    if (!own)
        return false;
    own->m_nImage = image;
    own->m_nSelectedImage = selectedImage;
    own->Changed();
    return true;
}
