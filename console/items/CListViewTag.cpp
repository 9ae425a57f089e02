// The item lists of a channel window: rows, columns, sorting and the
// rename and delete commands.

#include "CListViewTag.h"

#include "CDocTag.h"
#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "ContextMenu.h"
#include "ItemImages.h"
#include "ItemRecords.h"
#include "ItemTexts.h"
#include "ItemTypes.h"
#include "MessageBoxes.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

// Shows one direction's items of the selected module as rows and carries out the commands on them.
// ShowNodeItems leads to Fill, which finds the module, adds a row per matching item, then sorts
// and fits the columns. Each row carries a bare pointer to its record in the module's list, so a
// row must not outlive its record. Menu, keys and double click meet in OnCommand. While the code
// itself writes to rows, m_bFilling keeps OnItemChanged from taking the change for a rename.
constexpr int kBitColumn = 4;
constexpr int kBitColumnWidth = 35;
constexpr int kMinColumnWidth = 10;
constexpr unsigned kFirstTooltipText = 6065;
constexpr unsigned kDeleteAskText = 7035;
constexpr unsigned kSomeKeptText = 180;
constexpr char16_t kCannotRenameText[] = u"This item cannot be renamed";

// The first title is null because OnInitialUpdate words it by direction.
const char* const kColumnTitles[] = {nullptr,           "Data type", "Offset/equip.", "Offset/module",
                                     "Bit in the byte", "Format",    "Min.",          "Max.",
                                     "Deadband",        "Pitch",     "Constant"};
const char* const kColumnTips[] = {"Item Name", "Data type", "Offset in the device", "Offset in the module",
                                   "Bit in the byte"};

// The two sort codes of a column; none for 4, 6 and 7.
bool SortCodesOf(int column, int& ascending, int& descending)
{
    // A code of 100 or more sorts descending, and its remainder by 100 is the sort key, so 107 is
    // key 7 descending. 109 is the exception: SortRows turns its 9 into key 8, the name.
    switch (column) {
    case 0:
        ascending = 8, descending = 109;
        return true;
    case 1:
        ascending = 7, descending = 107;
        return true;
    case 5:
        ascending = 1, descending = 101;
        return true;
    case 8:
        ascending = 4, descending = 104;
        return true;
    case 2:
    case 3:
    case 9:
    case 10:
        ascending = 0, descending = 100;
        return true;
    default:
        return false;
    }
}

// Compares two items by a sort code's key: <0, 0, >0.
int CompareItems(const st_tag& left, const st_tag& right, int key)
{
    auto order = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // An item with no format set compares as 0, whatever its format field holds.
    auto format = [](const st_tag& item) {
        const ST_ITEM_PROPS& props = item.desc.Props();
        return (props.dwFlags & kItemFormatSet) ? quint32(props.dwFormat) : 0u;
    };
    switch (key) {
    case 0:
        return order(ItemFirstBit(left), ItemFirstBit(right));
    case 1:
        return order(format(left), format(right));
    case 4:
        return order(float(left.desc.Props().fDeadband), float(right.desc.Props().fDeadband));
    case 7:
        return order(left.dwDataType, right.dwDataType);
    case 8:
        return left.strName.compare(right.strName, Qt::CaseInsensitive);
    default:
        return 0;
    }
}

QString ValueText(const st_tag& item, const ITEM_VALUE& value, bool upper)
{
    // A real is read from fValue. For other types the upper limit prints as unsigned, while the
    // remaining values print as signed.
    if (item.dwDataType == kItemReal)
        return QString::number(double(value.fValue), 'g', 6);
    return upper ? QString::number(quint32(value.dwValue)) : QString::number(qint32(value.lValue));
}

} // namespace

CListViewTag::CListViewTag(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Clicks and keys never open the editor by themselves; OnRenameItem does it through editItem.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setColumnCount(kColumnCount);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CListViewTag::OnColumnClick);
    // This signal also fires when code changes a row, which is why such changes are made under
    // m_bFilling.
    connect(this, &QTreeWidget::itemChanged, this, &CListViewTag::OnItemChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnCommand(kItemProperties); });
    OnInitialUpdate();
}

// Runs in the constructor and again on each Fill, so the interface and the header follow a
// document and direction set later.
void CListViewTag::OnInitialUpdate()
{
    if (m_pDocument)
        m_pItems = m_pDocument->GetInterfaceTag();
    QStringList titles;
    for (int column = 0; column < kColumnCount; ++column)
        titles.append(column == 0 ? (m_nDirection == Output ? QStringLiteral("Output Item Name")
                                                            : QStringLiteral("Input Item Name"))
                                  : QString::fromLatin1(kColumnTitles[column]));
    setHeaderLabels(titles);
    QTreeWidgetItem* headerRow = headerItem();
    // Columns from 5 on take their tips from consecutive string numbers: column 5 uses 6065,
    // column 10 uses 6070.
    for (int column = 0; column < kColumnCount; ++column)
        headerRow->setToolTip(column, column < 5 ? QString::fromLatin1(kColumnTips[column])
                                                 : ConsoleString(kFirstTooltipText + unsigned(column - 5)));
    m_bStarted = true;
}

st_tag* CListViewTag::ItemOf(const QTreeWidgetItem* row)
{
    return row ? reinterpret_cast<st_tag*>(row->data(0, kItemRole).value<quintptr>()) : nullptr;
}

void CListViewTag::Empty()
{
    m_bFilling = true;
    clear();
    m_bFilling = false;
}

void CListViewTag::ShowNodeItems(const CTreeNode* node)
{
    const auto* module =
        node && node->GetType() == kTreeNodeModule ? dynamic_cast<const CModuleNode*>(node) : nullptr;
    // Goes by the node type alone, whereas filling the list also needs the cast above to succeed.
    m_pNode = node && node->GetType() == kTreeNodeModule ? node : nullptr;
    if (module) {
        Fill(module->m_nDeviceNumber, module->m_nIndex);
    } else {
        Empty();
        m_pDevice = nullptr;
        m_pModule = nullptr;
        m_pItemList = nullptr;
        m_nModuleIndex = -1;
    }
    viewport()->update();
}

void CListViewTag::Fill(int deviceNumber, int moduleIndex)
{
    OnInitialUpdate();
    Empty();
    m_pDevice = nullptr;
    m_pModule = nullptr;
    m_pItemList = nullptr;
    if (m_pDocument)
        for (const auto& device : m_pDocument->GetDeviceMap().Devices())
            if (device->nEquip == deviceNumber) {
                // An index outside the device leaves both pointers null, so device and module are
                // set together or not at all.
                if (moduleIndex >= 0 && moduleIndex < int(device->modules.size())) {
                    m_pDevice = device.get();
                    m_pModule = device->modules[size_t(moduleIndex)].get();
                }
                break;
            }
    if (!m_pModule) {
        FitColumns();
        return;
    }
    m_nModuleIndex = moduleIndex;
    m_pItemList = &m_pModule->items;
    // Must be known before rows are added, since RowTexts adds it to each item's place.
    m_nModuleByteOffset = CUseTag::GetModuleByteOffset(*m_pDevice, *m_pModule, m_nDirection);
    m_bFilling = true;
    // The module's list holds both directions; this pane shows its own.
    for (const auto& item : *m_pItemList)
        if (item->dwDirection == m_nDirection)
            AddRow(*item);
    m_bFilling = false;
    SortRows();
    FitColumns();
}

QStringList CListViewTag::RowTexts(const st_tag& item) const
{
    QStringList texts(kColumnCount);
    texts[0] = item.strName;
    texts[1] = ItemDataTypeText(item);
    // Counted in bits for a bit item and in bytes for other types. Bit place 19 in a module at
    // byte offset 100 shows 102 in the device, 2 in the module and bit 3.
    const quint32 place = item.desc.dwPlace;
    if (item.dwDataType == kItemBit) {
        texts[2] = QString::number(m_nModuleByteOffset + qint64(place / 8));
        texts[3] = QString::number(place / 8);
        texts[4] = QString::number(place % 8);
        return texts;
    }
    const ST_ITEM_PROPS& props = item.desc.Props();
    const quint32 flags = props.dwFlags;
    texts[2] = QString::number(m_nModuleByteOffset + qint64(place));
    texts[3] = QString::number(place);
    texts[8] = QString::number(double(props.fDeadband), 'g', 6);
    texts[5] = (flags & kItemFormatSet) ? FormatName(props.dwFormat) : FormatName(kFormatDefault);
    // The limits, pitch and constant stay blank when no format is set, even if their own flags are
    // on. The deadband is already filled by then.
    if (!(flags & kItemFormatSet))
        return texts;
    const ITEM_VALUE lower = props.lower, upper = props.upper, scaling = props.scaling,
                     constant = props.constant;
    if (flags & kItemLowerSet)
        texts[6] = ValueText(item, lower, false);
    if (flags & kItemUpperSet)
        texts[7] = ValueText(item, upper, true);
    if (flags & kItemScalingSet)
        texts[9] = ValueText(item, scaling, false);
    if (flags & kItemConstantSet)
        texts[10] = ValueText(item, constant, false);
    return texts;
}

// Call with m_bFilling set: storing the pointer and the flags signals a change while the row's
// text is still empty, and OnItemChanged would treat that as a rename to an empty name.
void CListViewTag::AddRow(st_tag& item)
{
    auto* row = new QTreeWidgetItem(this);
    row->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    RefreshRow(row);
}

void CListViewTag::RefreshRow(QTreeWidgetItem* row)
{
    const st_tag* item = ItemOf(row);
    if (!item)
        return;
    // Restored at the end instead of cleared, because Fill calls this through AddRow with the flag
    // already set and still needs it for the following rows.
    const bool wasFilling = m_bFilling;
    m_bFilling = true;
    const QStringList texts = RowTexts(*item);
    for (int column = 0; column < kColumnCount; ++column)
        row->setText(column, texts.at(column));
    // An unknown data type keeps image 0. Otherwise the data type is the offset into the array or
    // single item images.
    int image = 0;
    if (item->dwDataType < kItemTypeCount)
        image = int(item->dwDataType) +
                (item->desc.dwKind == kItemKindArray ? kArrayItemImage : kSingleItemImage);
    row->setData(0, kImageRole, image);
    row->setIcon(0, ItemImage(image));
    m_bFilling = wasFilling;
}

void CListViewTag::SortRows()
{
    const int code = m_nSortCode;
    const int key = code % 100 == 9 ? 8 : code % 100;
    const bool descending = code >= 100;
    // A code with no known key leaves the rows as they are.
    if (key != 0 && key != 1 && key != 4 && key != 7 && key != 8)
        return;
    // From here until addTopLevelItems the list owns the rows, so leaving in between would leak
    // them. Taking them out also drops the selection.
    QList<QTreeWidgetItem*> rows;
    while (topLevelItemCount() > 0)
        rows.append(takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* left, QTreeWidgetItem* right) {
        const int order = CompareItems(*ItemOf(left), *ItemOf(right), key);
        // Descending reverses the test, not the sorted result, so equal items keep their previous
        // order in both directions.
        return descending ? order > 0 : order < 0;
    });
    m_bFilling = true;
    addTopLevelItems(rows);
    m_bFilling = false;
}

void CListViewTag::OnColumnClick(int column)
{
    int ascending = 0;
    int descending = 0;
    if (!SortCodesOf(column, ascending, descending))
        return;
    // The first click on a column sorts ascending, the next one flips. Columns that share codes
    // flip each other: clicking 2 and then 3 gives 0 and then 100.
    m_nSortCode = m_nSortCode == ascending ? descending : ascending;
    SortRows();
}

void CListViewTag::FitColumns()
{
    const QFontMetrics metrics = header()->fontMetrics();
    for (int column = 0; column < kColumnCount; ++column) {
        if (column == kBitColumn) {
            setColumnWidth(column, kBitColumnWidth);
            continue;
        }
        resizeColumnToContents(column);
        const int headerWidth = metrics.horizontalAdvance(headerItem()->text(column)) + 16;
        // The widest of contents, header text plus 16 and the minimum wins: contents of 50 under a
        // header text of 60 give 76.
        setColumnWidth(column, std::max({columnWidth(column), headerWidth, kMinColumnWidth}));
    }
    viewport()->update();
}

bool CListViewTag::CanAddItems() const
{
    // Input and output sizes both count, whatever this pane's direction: a module with inputs only
    // also allows adding from the output pane.
    return m_pDevice && m_pModule && (m_pModule->nInputSize > 0 || m_pModule->nOutputSize > 0);
}

// One item that is not read-only is enough; OnDeleteItems passes over the read-only ones in a
// mixed selection.
bool CListViewTag::CanEditSelection() const
{
    for (QTreeWidgetItem* row : selectedItems())
        if (const st_tag* item = ItemOf(row); item && !item->byReadOnly)
            return true;
    return false;
}

bool CListViewTag::CanShowProperties() const
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.size() == 1)
        return true;
    if (rows.isEmpty())
        return false;
    // Several rows qualify only when they share one data type other than bit: two words do, a word
    // and a byte do not.
    const quint32 dataType = ItemOf(rows.front())->dwDataType;
    if (dataType == kItemBit)
        return false;
    return std::all_of(rows.begin(), rows.end(),
                       [dataType](QTreeWidgetItem* row) { return ItemOf(row)->dwDataType == dataType; });
}

bool CListViewTag::IsCommandEnabled(unsigned id) const
{
    switch (id) {
    case kAddItems:
        return CanAddItems();
    case kDeleteItems:
    case kRenameItem:
        return CanEditSelection();
    case kItemProperties:
        return CanShowProperties();
    case kSelectAll:
        return topLevelItemCount() > 0;
    default:
        return false;
    }
}

// True means the id is one of this list's commands, even if its condition failed and nothing ran.
// Conditions are tested again here or in the handlers, because keys and double clicks do not pass
// through IsCommandEnabled.
bool CListViewTag::OnCommand(unsigned id)
{
    switch (id) {
    case kAddItems:
        if (CanAddItems())
            OnAddItems();
        return true;
    case kDeleteItems:
        OnDeleteItems();
        return true;
    case kRenameItem:
        OnRenameItem();
        return true;
    case kItemProperties:
        if (CanShowProperties())
            OnItemProperties();
        return true;
    case kSelectAll:
        selectAll();
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QMenu> CListViewTag::BuildContextMenu()
{
    std::unique_ptr<QMenu> menu = LoadContextMenu(CResourceModule::Console(), kContextMenu, this,
                                                  [this](unsigned id) { OnCommand(id); });
    if (!menu)
        return nullptr;
    // The command id is read back from each action's object name. An id this list does not know
    // ends up disabled.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(IsCommandEnabled(action->objectName().toUInt()));
    return menu;
}

void CListViewTag::contextMenuEvent(QContextMenuEvent* event)
{
    if (std::unique_ptr<QMenu> menu = BuildContextMenu())
        menu->exec(event->globalPos());
}

void CListViewTag::keyPressEvent(QKeyEvent* event)
{
    // These keys stop here, so the tree widget's own handling of them, such as Space acting on the
    // selection, does not run.
    switch (event->key()) {
    case Qt::Key_Insert:
        OnCommand(kAddItems);
        return;
    case Qt::Key_Delete:
        if (!selectedItems().isEmpty())
            OnCommand(kDeleteItems);
        return;
    case Qt::Key_F2:
        OnCommand(kRenameItem);
        return;
    case Qt::Key_Space:
        OnCommand(kItemProperties);
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CListViewTag::SetItemsModified()
{
    if (m_pDocument)
        m_pDocument->SetItemsModified();
}

CListViewTag* CListViewTag::OtherPane() const
{
    if (!m_pDocument)
        return nullptr;
    return m_nDirection == Input ? m_pDocument->GetOutputView() : m_pDocument->GetInputView();
}

void CListViewTag::OnRenameItem()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.size() != 1 || !CanEditSelection())
        return;
    // Only opens the editor, which the editable flag set in AddRow permits. The rename itself
    // happens in OnItemChanged once the text is committed.
    editItem(rows.front(), 0);
}

bool CListViewTag::AcceptsName(const st_tag& item, const QString& name)
{
    if (name.isEmpty())
        return false;
    if (m_pItems && !m_pItems->CheckName(name, 0, 0))
        return false;
    if (item.byReadOnly) {
        m_ui.Show(QString::fromUtf16(kCannotRenameText), mb::kOk | mb::kIconError);
        return false;
    }
    // Passes the item being renamed, so the lookup can tell its own record from the others.
    if (m_pDevice && CUseTag::IsItemNameUsed(&item, name, m_pDevice->modules)) {
        m_ui.Show(ConsoleString(kItemNameExistsText), mb::kOk | mb::kIconError);
        return false;
    }
    return true;
}

void CListViewTag::OnItemChanged(QTreeWidgetItem* row, int column)
{
    // Only the name column can be a rename by the user; changes made under m_bFilling come from
    // the code.
    if (m_bFilling || column != 0)
        return;
    st_tag* item = ItemOf(row);
    if (!item)
        return;
    const QString name = row->text(0);
    // Committing the editor without a change must not mark the items modified.
    if (name == item->strName)
        return;
    if (!AcceptsName(*item, name)) {
        // The refused text is already in the cell, so the stored name is written back over it.
        RefreshRow(row);
        return;
    }
    // The record changes only after the checks pass. The rows are not sorted again, so a renamed
    // item keeps its place until the next sort.
    item->strName = name;
    SetItemsModified();
    RefreshRow(row);
    resizeColumnToContents(0);
}

void CListViewTag::OnDeleteItems()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.isEmpty() || !m_pItemList)
        return;
    if (m_ui.Show(ConsoleString(kDeleteAskText), mb::kYesNo | mb::kIconQuestion) != mb::kIdYes)
        return;
    bool skipped = false;
    int lastDeleted = -1;
    for (QTreeWidgetItem* row : rows) {
        st_tag* item = ItemOf(row);
        // Finds the owning list entry, which the erase below needs; the row itself has only the
        // bare pointer.
        const auto held = std::find_if(m_pItemList->begin(), m_pItemList->end(),
                                       [item](const auto& candidate) { return candidate.get() == item; });
        if (held == m_pItemList->end())
            break;
        if (item->byReadOnly) {
            skipped = true;
            continue;
        }
        // Taken before the row goes, and counted after earlier deletions. Of rows 0 to 4, deleting
        // 1 and then 3 records index 2 for the second, so old row 2, now at index 1, gets
        // selected.
        lastDeleted = indexOfTopLevelItem(row);
        // The row goes before its record, so it never points to an erased one. Deleting it also
        // takes it out of the tree.
        delete row;
        m_pItemList->erase(held);
    }
    if (skipped)
        m_ui.Show(ConsoleString(kSomeKeptText), mb::kOk | mb::kIconInformation);
    SetItemsModified();
    FitColumns();
    // Only read-only items were met, so the selection stays as it was.
    if (lastDeleted < 0)
        return;
    clearSelection();
    // The row above the last one deleted, else the one below; none when
    // every row went.
    const int count = topLevelItemCount();
    if (count == 0)
        return;
    // Deleting the top row selects index 0, the row that moved up into its place.
    const int next = lastDeleted > 0 ? qMin(lastDeleted - 1, count - 1) : 0;
    QTreeWidgetItem* target = topLevelItem(next);
    target->setSelected(true);
    setCurrentItem(target);
}
