/*
 * Answers tree-control calls written against opaque handles by running them on a QTreeWidget. A
 * handle is simply the item's pointer recast, so it stays usable only while that item lives, and
 * the lookups cast it back before touching Qt. Insertion copies the caller's record into the new
 * item, and item data later hands out the address of that copy. Images go by index into a list
 * loaded once at construction, which insertion and later image changes share.
 */
#include "ConnectionPageTree.h"

#include <QFile>
#include <QTreeWidget>

#include <algorithm>

ConnectionTreeItem::ConnectionTreeItem(int kind, CAppParam* param, const QString& text, int image)
    : m_Record{kind, param}, m_nImage(image)
{
    setText(0, text);
}

ConnectionPageTree::ConnectionPageTree(QTreeWidget* tree) : m_pTree(tree), m_images(LoadImages()) {}

QList<QIcon> ConnectionPageTree::LoadImages()
{
    QList<QIcon> images;
    // A missing file still adds an empty icon, so the later images keep their index: without
    // 1.svg, image 2 is still found at position 2.
    for (int index = 0; index < 5; ++index) {
        const QString file = QStringLiteral(":/KORVO_Protocol/bitmap/298/%1.svg").arg(index);
        images.append(QFile::exists(file) ? QIcon(file) : QIcon());
    }
    return images;
}

ConnectionTreeItem* ConnectionPageTree::Item(HTREEITEM handle)
{
    // Gives null for a null handle and for an item of another class. TVI_ROOT is a marker and not
    // an item, so callers that accept it must test for it before coming here.
    return dynamic_cast<ConnectionTreeItem*>(reinterpret_cast<QTreeWidgetItem*>(handle));
}

HTREEITEM ConnectionPageTree::InsertItem(const TVINSERTSTRUCT& insert)
{
    const TVITEM& fields = insert.item;
    auto* item = new ConnectionTreeItem(0, nullptr, fields.mask & TVIF_TEXT ? fields.text : QString(),
                                        fields.mask & TVIF_IMAGE ? fields.image : 0);
    // The record is copied, so the caller's may go away after the call. Without TVIF_PARAM or with
    // a zero lParam, the item keeps kind 0 and a null parameter.
    if (fields.mask & TVIF_PARAM && fields.lParam)
        item->m_Record = *reinterpret_cast<const ConnectionPageItem*>(fields.lParam);
    SetItemImage(Handle(item), item->m_nImage, item->m_nImage);
    // The new item goes last among its siblings; a null, TVI_ROOT or unrecognised parent puts it
    // at the top level.
    QTreeWidgetItem* parent = insert.hParent && insert.hParent != TVI_ROOT ? Item(insert.hParent) : nullptr;
    if (parent)
        parent->addChild(item);
    else
        m_pTree->addTopLevelItem(item);
    return Handle(item);
}

bool ConnectionPageTree::DeleteItem(HTREEITEM item)
{
    ConnectionTreeItem* own = Item(item);
    if (!own)
        return false;
    // Deleting a tree item also takes it out of the tree and deletes its children, so handles and
    // item data of the whole branch become invalid.
    delete own;
    return true;
}

HTREEITEM ConnectionPageTree::GetRootItem()
{
    return m_pTree->topLevelItemCount() ? Handle(m_pTree->topLevelItem(0)) : nullptr;
}

HTREEITEM ConnectionPageTree::GetChildItem(HTREEITEM item)
{
    QTreeWidgetItem* own = Item(item);
    return own && own->childCount() ? Handle(own->child(0)) : nullptr;
}

QTreeWidgetItem* ConnectionPageTree::sibling(QTreeWidgetItem* item, int step) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : m_pTree->indexOfTopLevelItem(item);
    const int next = index + step;
    const int count = parent ? parent->childCount() : m_pTree->topLevelItemCount();
    // For the first item, step -1 gives next = -1; for the last of 3, step 1 gives 3. Both end in
    // null.
    if (index < 0 || next < 0 || next >= count)
        return nullptr;
    return parent ? parent->child(next) : m_pTree->topLevelItem(next);
}

HTREEITEM ConnectionPageTree::GetNextSiblingItem(HTREEITEM item)
{
    QTreeWidgetItem* next = sibling(Item(item), 1);
    return next ? Handle(next) : nullptr;
}

HTREEITEM ConnectionPageTree::GetPrevSiblingItem(HTREEITEM item)
{
    QTreeWidgetItem* previous = sibling(Item(item), -1);
    return previous ? Handle(previous) : nullptr;
}

quintptr ConnectionPageTree::GetItemData(HTREEITEM item)
{
    ConnectionTreeItem* own = Item(item);
    return own ? reinterpret_cast<quintptr>(&own->m_Record) : 0;
}

bool ConnectionPageTree::SetItemText(HTREEITEM item, const QString& text)
{
    ConnectionTreeItem* own = Item(item);
    if (own)
        own->setText(0, text);
    return own != nullptr;
}

HTREEITEM ConnectionPageTree::GetSelectedItem()
{
    QTreeWidgetItem* current = m_pTree->currentItem();
    return current ? Handle(current) : nullptr;
}

bool ConnectionPageTree::SelectItem(HTREEITEM item)
{
    ConnectionTreeItem* own = Item(item);
    m_pTree->setCurrentItem(own);
    // A null handle clears the current item and counts as success.
    return own != nullptr || !item;
}

bool ConnectionPageTree::Expand(HTREEITEM item, unsigned code)
{
    ConnectionTreeItem* own = Item(item);
    if (!own)
        return false;
    // Codes other than TVE_EXPAND and TVE_TOGGLE collapse the item.
    own->setExpanded(code == TVE_EXPAND || (code == TVE_TOGGLE && !own->isExpanded()));
    return true;
}

HTREEITEM ConnectionPageTree::GetParentItem(HTREEITEM item)
{
    QTreeWidgetItem* own = Item(item);
    return own && own->parent() ? Handle(own->parent()) : nullptr;
}

bool ConnectionPageTree::SortChildren(HTREEITEM item)
{
    QTreeWidgetItem* own = item && item != TVI_ROOT ? Item(item) : m_pTree->invisibleRootItem();
    if (!own)
        return false;
    own->sortChildren(0, Qt::AscendingOrder);
    return true;
}

bool ConnectionPageTree::SortChildrenCB(HTREEITEM item, ItemCompare compare, quintptr context)
{
    QTreeWidgetItem* own = item && item != TVI_ROOT ? Item(item) : m_pTree->invisibleRootItem();
    if (!own || !compare)
        return false;
    // The children are detached while they are sorted, so compare sees them without a parent and
    // should rely on the item data alone. The stable sort keeps equal items in their earlier
    // order.
    QList<QTreeWidgetItem*> children = own->takeChildren();
    std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        return compare(GetItemData(Handle(first)), GetItemData(Handle(second)), context) < 0;
    });
    own->addChildren(children);
    return true;
}

void ConnectionPageTree::SetRedraw(bool redraw)
{
    m_pTree->setUpdatesEnabled(redraw);
}

void ConnectionPageTree::UpdateWindow(bool)
{
    m_pTree->viewport()->update();
}

void ConnectionPageTree::SetFocus()
{
    m_pTree->setFocus();
}

unsigned ConnectionPageTree::GetItemState(HTREEITEM item, unsigned stateMask)
{
    QTreeWidgetItem* own = Item(item);
    return own && own->isExpanded() ? TVIS_EXPANDED & stateMask : 0;
}

bool ConnectionPageTree::SetItemImage(HTREEITEM item, int image, int)
{
    ConnectionTreeItem* own = Item(item);
    if (!own)
        return false;
    // The number is stored even when it lies outside the list; the item then shows no icon.
    own->m_nImage = image;
    own->setIcon(0, image >= 0 && image < m_images.size() ? m_images.at(image) : QIcon());
    return true;
}
