/*
 * Keeps a tree whose items carry a value, an image number and an object pointer in data roles,
 * with a map from key to item beside it. In callback mode text and icon are not taken from the
 * item: each time Qt asks TreeItem::data for them, the tree asks the link. Selections, Space and
 * double clicks set m_OnChangeType and then call ReportChange. Each item calls ForgetItem when
 * destroyed, so that neither the map nor m_hCurrentItem keeps a pointer to it.
 */
#include "CAppCtrlTree.h"

#include "CAppCtrlMessages.h"
#include "CAppEmptyProfile.h"
#include "CAppWidgetsImageList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

namespace {

constexpr int kValueRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kObjectRole = Qt::UserRole + 2;

// An item that asks its tree what it shows, and leaves the tree's key map
// when it goes away.
class TreeItem : public QTreeWidgetItem
{
public:
    TreeItem(CAppCtrlTree* tree, const QString& key) : m_tree(tree), m_key(key) {}
    ~TreeItem() override
    {
        // The QPointer turns null when the tree is gone, so an item that outlives its tree does
        // not call into it.
        if (m_tree)
            m_tree->ForgetItem(this, m_key);
    }
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    QVariant data(int column, int role) const override
    {
        if (column == 0 && m_tree && role == Qt::DisplayRole && m_tree->IsCallbackMode())
            return m_tree->ItemText(this);
        if (column == 0 && m_tree && role == Qt::DecorationRole) {
            // A null icon is answered with an invalid variant, which tells Qt that the item has no
            // decoration.
            const QIcon icon = m_tree->ItemIcon(this);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    QPointer<CAppCtrlTree> m_tree;
    QString m_key;
};

} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlTree)

CAppCtrlTree::CAppCtrlTree(int callbackMode, InsertAfter insertAfter)
    : m_hInsertAfter(insertAfter), m_bCallbackMode(callbackMode)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelectionChanged(current); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnProperties(); });
}

CAppCtrlTree::~CAppCtrlTree()
{
    // The items go before the map they would leave.
    m_KeyMap.clear();
    // Clearing can change the current item; with signals blocked the link hears nothing of the
    // teardown.
    blockSignals(true);
    clear();
}

void CAppCtrlTree::InsertItem(QTreeWidgetItem* parent, QTreeWidgetItem* item)
{
    const int siblings = parent ? parent->childCount() : topLevelItemCount();
    // TVI_FIRST puts the item before its siblings; any other setting but TVI_SORT appends it.
    int index = m_hInsertAfter == TVI_FIRST ? 0 : siblings;
    if (m_hInsertAfter == TVI_SORT) {
        const QString text = item->text(0);
        index = 0;
        // Stops at the first sibling that sorts after the new text, which relies on the siblings
        // being in order already. Adding "b" to "a", "c" gives index 1; a second "b" gives 2,
        // behind its equal.
        while (index < siblings) {
            QTreeWidgetItem* sibling = parent ? parent->child(index) : topLevelItem(index);
            if (QString::localeAwareCompare(sibling->text(0), text) > 0)
                break;
            ++index;
        }
    }
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
}

QTreeWidgetItem* CAppCtrlTree::AddItem(quint32 value, const QString& key, QTreeWidgetItem* parent,
                                       const QString& text, int image)
{
    auto* item = new TreeItem(this, key);
    // The value is stored before the insertion, because in callback mode a sorted insertion
    // already asks the link for this item's text.
    item->setData(0, kValueRole, QVariant::fromValue(value));
    if (!m_bCallbackMode) {
        item->setText(0, text);
        item->setData(0, kImageRole, image);
    }
    InsertItem(parent, item);
    // With a duplicate key the later item takes the place of the earlier one in the map, while
    // both stay in the tree. An item with an empty key cannot be found by FindNode.
    if (!key.isEmpty())
        m_KeyMap.insert(key, item);
    return item;
}

void CAppCtrlTree::SetItemPtr(QTreeWidgetItem* item, void* object)
{
    // Only the address is stored; the tree does not delete the object with the item.
    if (item)
        item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

void* CAppCtrlTree::GetItemPtr(const QTreeWidgetItem* item)
{
    return item ? reinterpret_cast<void*>(item->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

void CAppCtrlTree::ForgetItem(const QTreeWidgetItem* item, const QString& key)
{
    if (m_hCurrentItem == item)
        m_hCurrentItem = nullptr;
    const auto found = m_KeyMap.constFind(key);
    // The entry goes only if it still names this item. If a second item took over the key,
    // deleting the first leaves the second findable.
    if (found != m_KeyMap.constEnd() && found.value() == item)
        m_KeyMap.remove(key);
}

QTreeWidgetItem* CAppCtrlTree::FindNode(const QString& key) const
{
    return m_KeyMap.value(key, nullptr);
}

QTreeWidgetItem* CAppCtrlTree::SelectNode(const QString& key)
{
    QTreeWidgetItem* item = FindNode(key);
    if (item)
        setCurrentItem(item);
    // The tree takes the focus even when the key is unknown.
    setFocus();
    return item;
}

void CAppCtrlTree::ExpandNode(QTreeWidgetItem* item, int recursive)
{
    if (!item)
        return;
    if (recursive) {
        // The children are opened before the item itself, so the branch is already unfolded when
        // it shows.
        for (int i = 0; i < item->childCount(); ++i)
            ExpandNode(item->child(i), recursive);
    }
    item->setExpanded(true);
}

QTreeWidgetItem* CAppCtrlTree::GetNextItem(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    // Past the last sibling Qt returns null for the index, so no check of the upper end is needed.
    return parent ? parent->child(index + 1) : topLevelItem(index + 1);
}

QTreeWidgetItem* CAppCtrlTree::GetPreviousItem(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    // Covers the first sibling and also -1, an item that was not found.
    if (index <= 0)
        return nullptr;
    return parent ? parent->child(index - 1) : topLevelItem(index - 1);
}

quint32 CAppCtrlTree::GetValue(QTreeWidgetItem* item) const
{
    // A null item stands for the remembered current item; if there is none either, the value is 0.
    QTreeWidgetItem* target = item ? item : m_hCurrentItem;
    return target ? target->data(0, kValueRole).value<quint32>() : 0;
}

void CAppCtrlTree::SetValue(quint32 value, QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* target = item ? item : m_hCurrentItem)
        target->setData(0, kValueRole, QVariant::fromValue(value));
}

void CAppCtrlTree::SetText(const QString& text, QTreeWidgetItem* item)
{
    // In callback mode the text is stored, but the display still shows what the link answers.
    if (QTreeWidgetItem* target = item ? item : m_hCurrentItem)
        target->setText(0, text);
}

void CAppCtrlTree::SetImageIndex(int image, QTreeWidgetItem* item)
{
    // Unlike SetValue and SetText, this does not fall back to the current item for null.
    if (item)
        item->setData(0, kImageRole, image);
}

void CAppCtrlTree::SetImageList(CAppImageList* images)
{
    m_pImageList = images;
    viewport()->update();
}

int CAppCtrlTree::SetCurrentItem(QTreeWidgetItem* item)
{
    setCurrentItem(item ? item : m_hCurrentItem);
    return 1;
}

void CAppCtrlTree::RemoveAll()
{
    // The map is emptied first, so the items find nothing left to remove from it as they are
    // destroyed.
    m_KeyMap.clear();
    m_hCurrentItem = nullptr;
    clear();
}

QString CAppCtrlTree::ItemText(const QTreeWidgetItem* item) const
{
    CAppLnkWnd* link = GetLink();
    if (!link)
        return QString();
    // A link that refuses the item must not take the painting down with it.
    try {
        // The text is cut to one character less than kTextBufferSize.
        return link->OnUserGetNodeName(const_cast<QTreeWidgetItem*>(item)).left(kTextBufferSize - 1);
    } catch (...) {
        return QString();
    }
}

QIcon CAppCtrlTree::ItemIcon(const QTreeWidgetItem* item) const
{
    // Gives null for a missing list and for one of another kind; the items then show no icons.
    auto* images = dynamic_cast<CAppWidgetsImageList*>(m_pImageList);
    if (!images)
        return QIcon();
    if (m_bCallbackMode) {
        CAppLnkWnd* link = GetLink();
        try {
            return link ? images->GetQIcon(
                              static_cast<int>(link->OnUserGetNodeIcon(const_cast<QTreeWidgetItem*>(item))))
                        : QIcon();
        } catch (...) {
            return QIcon();
        }
    }
    // The qualified call reads the stored number straight from the base class, bypassing
    // TreeItem::data, which led here.
    const QVariant image = item->QTreeWidgetItem::data(0, kImageRole);
    return image.isValid() ? images->GetQIcon(image.toInt()) : QIcon();
}

void CAppCtrlTree::OnProperties()
{
    m_OnChangeType = CAppLnkWnd::OPERATION_PROPERTIES;
    ReportChange();
}

void CAppCtrlTree::OnSelectionChanged(QTreeWidgetItem* current)
{
    if (LinkActivating())
        return;
    // Set before the report, so that a link calling GetValue without an item gets the new
    // selection. It may be null when nothing is current any more.
    m_hCurrentItem = current;
    m_OnChangeType = CAppLnkWnd::OPERATION_SELECT;
    ReportChange();
}

void CAppCtrlTree::PreSubclassWindow()
{
    // Buttons, lines and lines at the root, a border, a tab stop, and the
    // selection shown also without the focus.
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    RecordCtrlId(this);
}

bool CAppCtrlTree::event(QEvent* event)
{
    quintptr unused = 0;
    if (kel::widgets::IsCtrlMessage(event, wmCtrlBeginActivate, unused)) {
        // Painting is off while the link fills the tree, which also spares the callbacks for text
        // and icons that painting would cause.
        setUpdatesEnabled(false);
        return true;
    }
    if (kel::widgets::IsCtrlMessage(event, wmCtrlEndActivate, unused)) {
        setUpdatesEnabled(true);
        viewport()->update();
        return true;
    }
    // Read-only disables the whole tree, so it takes no selection or key from the user until it is
    // enabled again.
    return kel::widgets::AnswerReadOnly(this, event) || QTreeWidget::event(event);
}

void CAppCtrlTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Space acts as a double click does and is kept from the base class.
        OnProperties();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CAppCtrlTree::startDrag(Qt::DropActions)
{
    // The drag is left to the link, and no Qt drag starts here; without a link nothing happens.
    if (CAppLnkWnd* link = GetLink())
        link->OnUserBeginMove(GetCtrlId());
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlTree)
