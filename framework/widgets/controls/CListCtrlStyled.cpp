/*
 * Implements a flat list on a tree widget in which rows, columns and single cells can carry their
 * own colours and fonts, with a second set for the selected state. Each row item owns its style
 * records and m_ColumnStyles holds one optional record per column. The setters write into these
 * through Reach, and the delegate asks ResolveStyle for the combined look whenever it paints a
 * cell. Inserting or deleting a column has to change the tree's columns, m_ColumnStyles and the
 * cell records of every row together, since all three are addressed by column number.
 */
#include "CListCtrlStyled.h"

#include "CAppEmptyProfile.h"
#include "CAppWidgetsImageList.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <stdexcept>

// One record in five roles: the row record (the row's user data and the
// style of its column 0, with the cell records of the further columns), a
// cell record, the row style record of a row, the style record of a column,
// and the record used instead of any of these while its row is selected.
struct CListCtrlStyled::iLS_item
{
    quintptr dwData = 0;
    // Set once a value was given with LVIF_PARAM. Until then GetItemData reports 0, SetItemData
    // refuses and FindItem skips the row, so a stored 0 differs from no value.
    bool bHasData = false;
    quint32 dwStyle = 0;
    // Set by the font setter, or by a style that has a font bit; a style without one clears it. In
    // a selected record it decides whether that record or the normal one supplies the font.
    bool bFontSet = false;
    // Both colours count only while dwStyle has the matching colour bit; storing a colour alone
    // changes nothing on screen.
    QColor crText;
    QColor crBack;
    // Column n has its record in slot n - 1, because column 0 uses the row record itself. The
    // slots are filled with blank records and are not left null.
    std::vector<std::unique_ptr<iLS_item>> aSubItems;
    // Used in row records only, and null until a row setter first needs it.
    std::unique_ptr<iLS_item> pRowStyle;
    std::unique_ptr<iLS_item> pSelected;
    // The font given by a setter (the caller's), or the one made from the
    // style bits (owned).
    const QFont* pFont = nullptr;
    bool bOwnFont = false;
    std::unique_ptr<QFont> ownFont;
    // The blend of the cell, row and column fonts, kept in the cell's record by ResolveStyle when
    // at least two of them apply.
    std::unique_ptr<QFont> pMergedFont;

    // A font given by a caller is only forgotten here, not deleted. pFont may point into ownFont,
    // so the two are cleared together, and the blend built from them goes as well.
    void FreeFonts()
    {
        pFont = nullptr;
        bOwnFont = false;
        ownFont.reset();
        pMergedFont.reset();
    }
};

namespace {

using Record = CListCtrlStyled::iLS_item;
// The image index has a role of its own rather than the decoration role, so the base delegate
// ignores it and initStyleOption can turn it into a picture.
constexpr int kStyledImageRole = Qt::UserRole + 1;

// A row of the list with the record behind it.
class RowItem : public QTreeWidgetItem
{
public:
    RowItem() : record(std::make_unique<Record>()) {}
    // Owned by the item, so the records follow the row through a sort and are freed when the item
    // is deleted.
    std::unique_ptr<Record> record;
};

RowItem* rowItem(QTreeWidgetItem* item)
{
    // Null for a null item as well as for a tree item that is not a RowItem, so callers need only
    // one test.
    return dynamic_cast<RowItem*>(item);
}

std::unique_ptr<Record> blankRecord()
{
    return std::make_unique<Record>();
}

void checkSlot(size_t index, size_t count)
{
    // Callers turn a negative column into the count before the cast to size_t, so it fails here as
    // well: column -1 of 3 arrives as index 3 with count 3 and throws.
    if (index >= count)
        throw std::invalid_argument("column index out of range");
}

QFont fontFromBits(const QFont& base, quint32 style)
{
    QFont font = base;
    // Family and size come from the base, but the four style attributes are set both ways: with
    // only STYLE_ITALIC, a bold base gives an italic font of normal weight.
    font.setWeight(style & CListCtrlStyled::STYLE_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(style & CListCtrlStyled::STYLE_ITALIC);
    font.setUnderline(style & CListCtrlStyled::STYLE_UNDERLINE);
    font.setStrikeOut(style & CListCtrlStyled::STYLE_STRIKEOUT);
    return font;
}

// Copies onto the target every field of the font that differs from the base.
void overlayFont(QFont& target, const QFont& font, const QFont& base)
{
    // A field equal to the base counts as not set, so it leaves alone what an earlier overlay put
    // there: a bold column font stays bold under a cell font that only adds italic.
    if (font.family() != base.family())
        target.setFamily(font.family());
    // A font sized in pixels reports a point size of -1, and one sized in points a pixel size of
    // -1. The tests for more than 0 keep such a value from being set.
    if (font.pointSizeF() != base.pointSizeF() && font.pointSizeF() > 0)
        target.setPointSizeF(font.pointSizeF());
    if (font.pixelSize() != base.pixelSize() && font.pixelSize() > 0)
        target.setPixelSize(font.pixelSize());
    if (font.weight() != base.weight())
        target.setWeight(font.weight());
    if (font.italic() != base.italic())
        target.setItalic(font.italic());
    if (font.underline() != base.underline())
        target.setUnderline(font.underline());
    if (font.strikeOut() != base.strikeOut())
        target.setStrikeOut(font.strikeOut());
    if (font.fixedPitch() != base.fixedPitch())
        target.setFixedPitch(font.fixedPitch());
    if (font.stretch() != base.stretch())
        target.setStretch(font.stretch());
    if (font.capitalization() != base.capitalization())
        target.setCapitalization(font.capitalization());
}

// Tells which levels may add to the cell's own style; both do unless a record switches one off.
struct Switches
{
    bool row = true;
    bool column = true;
};

Switches switchesOf(const Record* cell, const Record* rowStyle, const Record* columnStyle)
{
    Switches on;
    // The cell decides first, then the row, then the column, and each later step runs only while
    // both switches are still on. If the row style has STYLE_NO_COLUMN, the column is off and its
    // own STYLE_NO_ROW is not looked at, so the two cannot switch each other off.
    if (cell) {
        on.column = !(cell->dwStyle & CListCtrlStyled::STYLE_NO_COLUMN);
        on.row = !(cell->dwStyle & CListCtrlStyled::STYLE_NO_ROW);
    }
    if (rowStyle && on.row && on.column)
        on.column = !(rowStyle->dwStyle & CListCtrlStyled::STYLE_NO_COLUMN);
    if (columnStyle && on.row && on.column)
        on.row = !(columnStyle->dwStyle & CListCtrlStyled::STYLE_NO_ROW);
    return on;
}

// The first colour that applies: cell, row (when on), column (when on).
QColor pickColour(QColor start, quint32 bit, QColor Record::*field, const Record* cell,
                  const Record* rowStyle, const Record* columnStyle, const Switches& on)
{
    // The style bit decides, not the colour's content. The field pointer lets one search serve
    // both crText and crBack.
    if (cell && (cell->dwStyle & bit))
        return cell->*field;
    if (rowStyle && on.row && (rowStyle->dwStyle & bit))
        return rowStyle->*field;
    if (columnStyle && on.column && (columnStyle->dwStyle & bit))
        return columnStyle->*field;
    return start;
}

// The record's font, made from its style bits when it has none; created
// tells that a font was made now.
const QFont* fontOf(Record* record, const QFont& base, bool& created)
{
    if (!record)
        return nullptr;
    // A font given by a setter needs no style bit and wins over the bits, unlike the colours,
    // which need theirs.
    if (record->pFont)
        return record->pFont;
    if (!(record->dwStyle & CListCtrlStyled::STYLE_FONT_BITS))
        return nullptr;
    // The made font is stored in the record, so later calls find it through pFont until FreeFonts
    // drops it. The flag is only raised, never lowered, which lets ResolveStyle pass one flag
    // through several calls.
    record->ownFont = std::make_unique<QFont>(fontFromBits(base, record->dwStyle));
    record->pFont = record->ownFont.get();
    record->bOwnFont = true;
    created = true;
    return record->pFont;
}

Record* selectedOf(Record* record)
{
    // Null when the record has no selected look; for colours the caller then falls through to the
    // next level or the highlight colour.
    return record ? record->pSelected.get() : nullptr;
}

// In the selected state a record that defines no font gives way to its
// normal record.
Record* fontRecord(Record* selected, Record* normal)
{
    return selected && selected->bFontSet ? selected : normal;
}

} // namespace

// Paints each cell with the colours and font its records resolve to.
class CListCtrlStyledDelegate : public QStyledItemDelegate
{
public:
    explicit CListCtrlStyledDelegate(CListCtrlStyled* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The first paint may be the first use of the base font, so it is recorded before any
        // style is resolved against it.
        m_list->CaptureBaseFont(option.font);
        QStyleOptionViewItem styled(option);
        const bool selected = option.state & QStyle::State_Selected;
        // ResolveStyle throws for a row or cell without a record. The exception has to end here,
        // because it must not travel through Qt's event handling.
        try {
            const CListCtrlStyled::ResolvedStyle resolved =
                m_list->ResolveStyle(index.row(), index.column(), selected);
            // The resolved colours already contain the selected look. With these flags left on,
            // the style would draw its own highlight over them.
            styled.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
            // Fills the whole cell before the base class draws text and icon on top, including the
            // parts that neither of them covers.
            painter->fillRect(option.rect, resolved.back);
            styled.palette.setColor(QPalette::Text, resolved.text);
            styled.palette.setColor(QPalette::WindowText, resolved.text);
            styled.backgroundBrush = resolved.back;
            if (resolved.hasFont)
                styled.font = resolved.font;
        } catch (...) {
            // A cell without its record is drawn plainly.
            styled = option;
        }
        QStyledItemDelegate::paint(painter, styled, index);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base paint calls this on its copy of the option, and the base version may replace
        // the font by one from the item's data. Keeping and restoring it preserves the font that
        // paint chose.
        const QFont font = option->font;
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = font;
        // Only column 0 shows a picture, and only when the image list is the graphical kind, since
        // the plain CAppImageList is not asked for a QIcon. Without the HasDecoration flag the
        // style would not draw the icon.
        if (index.column() == 0 && m_list->m_pImageList) {
            if (auto* images = dynamic_cast<CAppWidgetsImageList*>(m_list->m_pImageList)) {
                const QVariant image = index.data(kStyledImageRole);
                const QIcon icon = image.isValid() ? images->GetQIcon(image.toInt()) : QIcon();
                if (!icon.isNull()) {
                    option->icon = icon;
                    option->features |= QStyleOptionViewItem::HasDecoration;
                }
            }
        }
    }

private:
    CListCtrlStyled* m_list;
};

KEL_IMPLEMENT_ROOT_DYNCREATE(CListCtrlStyled)

CListCtrlStyled::CListCtrlStyled()
{
    // A tree widget starts with one column; the list must start with none, because InsertColumn
    // adds each one together with its style slot.
    setColumnCount(0);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    // Rows share one height, so a larger font in the style of a single row does not make that row
    // taller.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    // The view does not take ownership of a delegate; the list is passed as its parent so that it
    // is freed with the list.
    setItemDelegate(new CListCtrlStyledDelegate(this));
    // The highlight colours are copied here, while ResolveStyle reads the normal text and base
    // colours from the palette on each call.
    m_crHighlight = palette().color(QPalette::Highlight);
    m_crHighlightText = palette().color(QPalette::HighlightedText);
}

CListCtrlStyled::~CListCtrlStyled()
{
    // Deletes the rows, with the records they own, while the members of this class still exist.
    clear();
}

void CListCtrlStyled::CaptureBaseFont(const QFont& font)
{
    // The first font wins. Fonts made from style bits and the overlay comparison both refer to it,
    // so it has to stay the same for all of them.
    if (m_bBaseFontCaptured)
        return;
    m_bBaseFontCaptured = true;
    m_BaseFont = font;
}

QFont CListCtrlStyled::GetBaseFont()
{
    // Takes the widget's font only when no paint has recorded one yet.
    CaptureBaseFont(font());
    return m_BaseFont;
}

CListCtrlStyled::iLS_item* CListCtrlStyled::RowRecord(int row) const
{
    // Null for a negative row, a row past the end or an item without a record; the callers take
    // null as no such row.
    RowItem* item = row >= 0 ? rowItem(topLevelItem(row)) : nullptr;
    return item ? item->record.get() : nullptr;
}

CListCtrlStyled::iLS_item* CListCtrlStyled::ColumnSlot(int column) const
{
    checkSlot(static_cast<size_t>(column < 0 ? m_ColumnStyles.size() : column), m_ColumnStyles.size());
    // May be null: a column gets a record only when one of its styles is first set.
    return m_ColumnStyles[static_cast<size_t>(column)].get();
}

namespace {

// The texts and roles of a cell that move when a column goes.
constexpr int kMovedRoles[] = {Qt::DisplayRole, Qt::TextAlignmentRole, Qt::ToolTipRole, kStyledImageRole};

void moveCell(QTreeWidgetItem* item, int from, int to)
{
    // This copies, so the source cell keeps its values until the caller overwrites or clears them.
    // A new kind of per-cell data must be added to kMovedRoles, or it stays behind when columns
    // shift.
    for (int role : kMovedRoles)
        item->setData(to, role, item->data(from, role));
}

} // namespace

// Rows and columns.

int CListCtrlStyled::InsertItem(const LVITEM& description)
{
    auto* item = new RowItem;
    // Column 0 is styled by the row record, so a row in a list of 3 columns gets 2 cell records.
    // Without columns the count is -1 and the loop does not run.
    const int cells = GetColumnCount() - 1;
    for (int i = 0; i < cells; ++i)
        item->record->aSubItems.push_back(blankRecord());
    if (description.mask & LVIF_PARAM) {
        item->record->dwData = description.lParam;
        item->record->bHasData = true;
    }
    if (description.mask & LVIF_TEXT)
        item->setText(0, description.pszText);
    if (description.mask & LVIF_IMAGE)
        item->setData(0, kStyledImageRole, description.iImage);
    // Positions outside the list are moved to the nearest end: with 4 rows, 100 becomes 4 and -1
    // becomes 0. The caller gets back the row really used.
    const int row = std::clamp(description.iItem, 0, GetItemCount());
    insertTopLevelItem(row, item);
    // Done after the insertion, because an item that is not yet in a tree cannot be selected.
    if ((description.mask & LVIF_STATE) && (description.stateMask & LVIS_SELECTED))
        item->setSelected(description.state & LVIS_SELECTED);
    return row;
}

int CListCtrlStyled::InsertItem(int row, const QString& text)
{
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text;
    return InsertItem(item);
}

int CListCtrlStyled::InsertItem(int row, const QString& text, int image)
{
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = text;
    item.iImage = image;
    return InsertItem(item);
}

int CListCtrlStyled::InsertItem(unsigned mask, int row, const QString& text, unsigned state,
                                unsigned stateMask, int image, quintptr lParam)
{
    LVITEM item;
    item.mask = mask;
    item.iItem = row;
    item.pszText = text;
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = lParam;
    return InsertItem(item);
}

int CListCtrlStyled::InsertColumn(int column, const LVCOLUMN& description)
{
    // A position past the last column appends, a negative one inserts in front; the result tells
    // which column it became.
    const int at = std::clamp(column, 0, GetColumnCount());
    InsertViewColumn(at);
    // A null slot means no column style. It goes in at the same index, so the styles of the later
    // columns keep belonging to them.
    m_ColumnStyles.insert(m_ColumnStyles.begin() + at, nullptr);
    // Inserting at column 3 puts the blank record in slot 2. At column 0 the row record stays
    // where it is, since it also holds the row's data, and the blank one goes to slot 0.
    const size_t cell = at == 0 ? 0 : static_cast<size_t>(at - 1);
    for (int row = 0; row < GetItemCount(); ++row) {
        Record* record = RowRecord(row);
        // The minimum keeps the position within a row that has fewer cell records than the column
        // number suggests; the record is then appended.
        record->aSubItems.insert(record->aSubItems.begin() +
                                     static_cast<std::ptrdiff_t>(std::min(cell, record->aSubItems.size())),
                                 blankRecord());
    }
    QTreeWidgetItem* head = headerItem();
    head->setText(at, (description.mask & LVCF_TEXT) ? description.pszText : QString());
    if (description.mask & LVCF_FMT) {
        const Qt::Alignment alignment = description.fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                        : description.fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft;
        head->setTextAlignment(at, alignment | Qt::AlignVCenter);
    }
    if (description.mask & LVCF_WIDTH)
        setColumnWidth(at, description.cx);
    return at;
}

int CListCtrlStyled::InsertColumn(int column, const QString& heading, int format, int width, int subItem)
{
    LVCOLUMN description;
    description.mask = LVCF_FMT | LVCF_TEXT;
    description.fmt = format;
    description.pszText = heading;
    // A width or subItem of -1 means not given. Its mask bit then stays off and, for the width,
    // the column keeps what the view gave it.
    if (width != -1) {
        description.mask |= LVCF_WIDTH;
        description.cx = width;
    }
    if (subItem != -1) {
        description.mask |= LVCF_SUBITEM;
        description.iSubItem = subItem;
    }
    return InsertColumn(column, description);
}

bool CListCtrlStyled::DeleteItem(int row)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    // takeTopLevelItem passes ownership to the caller, so the delete frees the item and all
    // records below it.
    delete takeTopLevelItem(row);
    return true;
}

bool CListCtrlStyled::DeleteAllItems()
{
    const int rows = GetItemCount();
    // Row 0 each time, because the remaining rows move up after every deletion.
    for (int i = 0; i < rows; ++i)
        DeleteItem(0);
    clear();
    return true;
}

bool CListCtrlStyled::DeleteColumn(int column)
{
    // Unlike DeleteItem, which returns false, a column out of range throws here, before anything
    // has been changed.
    checkSlot(static_cast<size_t>(column < 0 ? m_ColumnStyles.size() : column), m_ColumnStyles.size());
    m_ColumnStyles.erase(m_ColumnStyles.begin() + column);
    if (column == 0 && GetColumnCount() < 1) {
        // The only column goes with every row.
        DeleteAllItems();
    } else {
        // Deleting column 3 drops slot 2. Column 0 has no slot of its own, so slot 0 goes and the
        // row record stays with the row's data; either way each row ends with one cell record
        // less.
        const size_t cell = column == 0 ? 0 : static_cast<size_t>(column - 1);
        for (int row = 0; row < GetItemCount(); ++row) {
            Record* record = RowRecord(row);
            if (cell < record->aSubItems.size())
                record->aSubItems.erase(record->aSubItems.begin() + static_cast<std::ptrdiff_t>(cell));
        }
    }
    // The view's column goes last, once the style slot and the cell records no longer include it.
    RemoveViewColumn(column);
    return true;
}

void CListCtrlStyled::InsertViewColumn(int column)
{
    // The columns from this one on move up by one, through a new last one.
    const int columns = GetColumnCount();
    setColumnCount(columns + 1);
    // Runs from the last column down, so that no cell is overwritten before it was copied. With 3
    // columns and an insertion at 1, column 2 goes to 3 and then 1 to 2.
    for (int to = columns; to > column; --to) {
        moveCell(headerItem(), to - 1, to);
        for (int row = 0; row < GetItemCount(); ++row)
            moveCell(topLevelItem(row), to - 1, to);
        setColumnWidth(to, columnWidth(to - 1));
    }
    // The column at the insertion point still holds the copied cells' old contents, so the heading
    // and every row are emptied there.
    for (int role : kMovedRoles) {
        headerItem()->setData(column, role, QVariant());
        for (int row = 0; row < GetItemCount(); ++row)
            topLevelItem(row)->setData(column, role, QVariant());
    }
}

void CListCtrlStyled::RemoveViewColumn(int column)
{
    // The tree's model cannot remove a column: the later ones move down by
    // one, and the last goes.
    const int columns = columnCount();
    if (column < 0 || column >= columns)
        return;
    // Runs upwards, the opposite of the insertion, for the same reason. Removing column 1 of 4
    // copies 2 to 1 and 3 to 2, and the now duplicate column 3 is cut off by the smaller count.
    for (int to = column; to + 1 < columns; ++to) {
        moveCell(headerItem(), to + 1, to);
        for (int row = 0; row < GetItemCount(); ++row)
            moveCell(topLevelItem(row), to + 1, to);
        setColumnWidth(to, columnWidth(to + 1));
    }
    setColumnCount(columns - 1);
}

bool CListCtrlStyled::GetItem(LVITEM& description) const
{
    QTreeWidgetItem* item = topLevelItem(description.iItem);
    Record* record = RowRecord(description.iItem);
    if (!item || !record)
        return false;
    if (description.mask & LVIF_TEXT)
        description.pszText = item->text(description.iSubItem);
    // The picture belongs to the row, so it is read from column 0 whatever iSubItem says; -1
    // stands for none.
    if (description.mask & LVIF_IMAGE)
        description.iImage =
            item->data(0, kStyledImageRole).isValid() ? item->data(0, kStyledImageRole).toInt() : -1;
    if (description.mask & LVIF_STATE)
        description.state = GetItemState(description.iItem, description.stateMask);
    // The mask is also a result: LVIF_PARAM is set or cleared by whether the row has a value, not
    // by what the caller asked, so a missing value can be told from a stored 0.
    if (record->bHasData) {
        description.mask |= LVIF_PARAM;
        description.lParam = record->dwData;
    } else {
        description.mask &= ~LVIF_PARAM;
        description.lParam = 0;
    }
    return true;
}

bool CListCtrlStyled::SetItem(const LVITEM& description)
{
    QTreeWidgetItem* item = topLevelItem(description.iItem);
    Record* record = RowRecord(description.iItem);
    // The minimum of 1 lets sub-item 0 be set even while the list has no columns.
    if (!item || !record || description.iSubItem < 0 || description.iSubItem >= qMax(1, GetColumnCount()))
        return false;
    // The value belongs to the row, whichever sub-item the call names, and giving it here also
    // makes a later SetItemData work.
    if (description.mask & LVIF_PARAM) {
        record->dwData = description.lParam;
        record->bHasData = true;
    }
    if (description.mask & LVIF_TEXT)
        item->setText(description.iSubItem, description.pszText);
    // A picture for another sub-item is ignored, and the call still returns true.
    if ((description.mask & LVIF_IMAGE) && description.iSubItem == 0)
        item->setData(0, kStyledImageRole, description.iImage);
    if (description.mask & LVIF_STATE)
        SetItemState(description.iItem, description.state, description.stateMask);
    return true;
}

bool CListCtrlStyled::SetItem(int row, int subItem, unsigned mask, const QString& text, int image,
                              unsigned state, unsigned stateMask, quintptr lParam)
{
    LVITEM description;
    description.mask = mask;
    description.iItem = row;
    description.iSubItem = subItem;
    description.pszText = text;
    description.iImage = image;
    description.state = state;
    description.stateMask = stateMask;
    description.lParam = lParam;
    return SetItem(description);
}

bool CListCtrlStyled::SetItemText(int row, int subItem, const QString& text)
{
    // The mask names the text alone, so the zeros after it are not read.
    return SetItem(row, subItem, LVIF_TEXT, text, 0, 0, 0, 0);
}

QString CListCtrlStyled::GetItemText(int row, int subItem) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(subItem) : QString();
}

bool CListCtrlStyled::SetItemState(int row, unsigned state, unsigned stateMask)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    // The mask says which states to touch and the state gives their new value, so selection can be
    // set and cleared.
    if (stateMask & LVIS_SELECTED)
        item->setSelected(state & LVIS_SELECTED);
    // The focus can only be given, not taken away: a request to clear it does nothing. NoUpdate
    // moves the current row without changing the selection.
    if ((stateMask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    return true;
}

unsigned CListCtrlStyled::GetItemState(int row, unsigned stateMask) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return 0;
    unsigned state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (currentItem() == item)
        state |= LVIS_FOCUSED;
    return state & stateMask;
}

quintptr CListCtrlStyled::GetItemData(int row) const
{
    Record* record = RowRecord(row);
    return record && record->bHasData ? record->dwData : 0;
}

bool CListCtrlStyled::SetItemData(int row, quintptr userData)
{
    Record* record = RowRecord(row);
    // Only replaces a value that exists. A row inserted without LVIF_PARAM must first get one
    // through SetItem.
    if (!record || !record->bHasData)
        return false;
    record->dwData = userData;
    return true;
}

int CListCtrlStyled::FindItem(const LVFINDINFO& find, int start) const
{
    if (find.flags & LVFI_PARAM) {
        // The search for a value starts after the given row and ends at the last one, without
        // wrapping; a start of -1 covers the whole list.
        for (int row = std::max(start + 1, 0); row < GetItemCount(); ++row) {
            Record* record = RowRecord(row);
            if (record->bHasData && record->dwData == find.lParam)
                return row;
        }
        return -1;
    }
    // A text search from the row after start, wrapping round once.
    const int rows = GetItemCount();
    // With 5 rows and start 3 the order is 4, 0, 1, 2, 3, so the start row itself is tried last.
    // In an empty list the loop does not run, and the remainder by 0 is not computed.
    for (int step = 1; step <= rows; ++step) {
        const int row = (std::max(start, -1) + step) % rows;
        const QString text = GetItemText(row, 0);
        const bool match = (find.flags & LVFI_PARTIAL) ? text.startsWith(find.psz, Qt::CaseInsensitive)
                                                       : text.compare(find.psz, Qt::CaseInsensitive) == 0;
        if (match)
            return row;
    }
    return -1;
}

namespace {
// The comparison of the sort that runs (one at a time).
CListCtrlStyled::PFNLVCOMPARE sortCompare = nullptr;
quintptr sortData = 0;
} // namespace

bool CListCtrlStyled::SortItems(PFNLVCOMPARE compare, quintptr userData)
{
    if (!compare)
        return false;
    // The ordering below reads the callback and its data from these two variables, so the callback
    // must not start another sort.
    sortCompare = compare;
    sortData = userData;
    std::vector<QTreeWidgetItem*> rows;
    // Taken rows belong to nobody but this vector until they are added back; each keeps its
    // records, so styles and values move with it.
    while (topLevelItemCount() > 0)
        rows.push_back(takeTopLevelItem(0));
    // Stable, so rows that the callback calls equal keep their order. The callback sees the rows'
    // values, not their texts, and a row without a value takes part with 0.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        const Record* a = rowItem(first)->record.get();
        const Record* b = rowItem(second)->record.get();
        return sortCompare(a->dwData, b->dwData, sortData) < 0;
    });
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
    sortCompare = nullptr;
    return true;
}

bool CListCtrlStyled::SetColumnOrderArray(int count, const int* order)
{
    // The array must name every column, so a partial order is refused before anything moves.
    if (!order || count != GetColumnCount())
        return false;
    std::vector<std::unique_ptr<iLS_item>> reordered(m_ColumnStyles.size());
    for (int i = 0; i < count; ++i) {
        checkSlot(static_cast<size_t>(order[i] < 0 ? count : order[i]), m_ColumnStyles.size());
        reordered[static_cast<size_t>(i)] = std::move(m_ColumnStyles[static_cast<size_t>(order[i])]);
    }
    m_ColumnStyles = std::move(reordered);
    // Fills the positions from the left. The section wanted at a position lies there or further
    // right, so a move does not disturb those already placed. The current place is looked up each
    // time, because earlier moves shift the rest.
    for (int visual = 0; visual < count; ++visual)
        header()->moveSection(header()->visualIndex(order[visual]), visual);
    return true;
}

void CListCtrlStyled::SetImageList(CAppImageList* images)
{
    // The pointer is read again whenever column 0 is drawn, so the image list must stay alive
    // until another one is set.
    m_pImageList = images;
    viewport()->update();
}

// Styles.

CListCtrlStyled::iLS_item* CListCtrlStyled::Reach(Target target, int row, int column, bool selected)
{
    Record* record = nullptr;
    if (target == Target::Col) {
        // A missing column throws, whereas a missing row further down gives null, which Set
        // silently ignores.
        checkSlot(static_cast<size_t>(column < 0 ? m_ColumnStyles.size() : column), m_ColumnStyles.size());
        std::unique_ptr<iLS_item>& slot = m_ColumnStyles[static_cast<size_t>(column)];
        if (!slot)
            slot = blankRecord();
        record = slot.get();
    } else {
        Record* rowRecord = RowRecord(row);
        if (!rowRecord)
            return nullptr;
        if (target == Target::Row) {
            // Records are made on first use, so rows and columns without styles of their own cost
            // no extra ones.
            if (!rowRecord->pRowStyle)
                rowRecord->pRowStyle = blankRecord();
            record = rowRecord->pRowStyle.get();
        } else if (column <= 0) {
            // A cell style for column 0 is written into the row record. It still affects that one
            // cell only; a style for the whole row goes into pRowStyle.
            record = rowRecord;
        } else {
            checkSlot(static_cast<size_t>(column - 1), rowRecord->aSubItems.size());
            record = rowRecord->aSubItems[static_cast<size_t>(column - 1)].get();
        }
    }
    if (selected) {
        // A blank selected record has no bits and no font set, so creating it does not change the
        // look by itself.
        if (!record->pSelected)
            record->pSelected = blankRecord();
        record = record->pSelected.get();
    }
    return record;
}

void CListCtrlStyled::Set(Target target, bool selected, Property property, int row, int column,
                          const SetterValue& value, bool redraw)
{
    Record* record = Reach(target, row, column, selected);
    if (!record)
        return;
    switch (property) {
    case Property::Style:
        // Replaces all bits at once and drops the record's font, so a caller that wants both must
        // set the style first and the font after it.
        record->dwStyle = value.style;
        record->bFontSet = (value.style & STYLE_FONT_BITS) != 0;
        record->FreeFonts();
        break;
    case Property::TxtColor:
        record->crText = value.color;
        break;
    case Property::BgColor:
        record->crBack = value.color;
        break;
    case Property::Font:
        record->FreeFonts();
        // Only the pointer is kept: the font must live until the record gets another font or
        // style, or goes away. A null font leaves the choice to the style bits again.
        record->pFont = value.font;
        record->bFontSet = true;
        break;
    }
    if (!redraw)
        return;
    // A column style can show in every visible row, so the whole view is repainted; a row or cell
    // style repaints just its row.
    if (target == Target::Col) {
        viewport()->update();
        return;
    }
    if (QTreeWidgetItem* item = topLevelItem(row))
        viewport()->update(visualItemRect(item));
}

// Makes the twelve setters of one state: style, text colour, background colour and font, each for
// a row, a column and a cell. Each passes on a value with one field filled, the one that Set reads
// for that property; row or column numbers that do not apply are passed as 0 or -1.
#define KEL_STYLE_SETTERS(Name, Selected)                                                                    \
    void CListCtrlStyled::SetRow##Name##Style(int row, quint32 style, bool redraw)                           \
    {                                                                                                        \
        Set(Target::Row, Selected, Property::Style, row, 0, {style, {}, nullptr}, redraw);                   \
    }                                                                                                        \
    void CListCtrlStyled::SetRow##Name##TxtColor(int row, const QColor& color, bool redraw)                  \
    {                                                                                                        \
        Set(Target::Row, Selected, Property::TxtColor, row, 0, {0, color, nullptr}, redraw);                 \
    }                                                                                                        \
    void CListCtrlStyled::SetRow##Name##BgColor(int row, const QColor& color, bool redraw)                   \
    {                                                                                                        \
        Set(Target::Row, Selected, Property::BgColor, row, 0, {0, color, nullptr}, redraw);                  \
    }                                                                                                        \
    void CListCtrlStyled::SetRow##Name##Font(int row, const QFont* font, bool redraw)                        \
    {                                                                                                        \
        Set(Target::Row, Selected, Property::Font, row, 0, {0, {}, font}, redraw);                           \
    }                                                                                                        \
    void CListCtrlStyled::SetCol##Name##Style(int column, quint32 style, bool redraw)                        \
    {                                                                                                        \
        Set(Target::Col, Selected, Property::Style, -1, column, {style, {}, nullptr}, redraw);               \
    }                                                                                                        \
    void CListCtrlStyled::SetCol##Name##TxtColor(int column, const QColor& color, bool redraw)               \
    {                                                                                                        \
        Set(Target::Col, Selected, Property::TxtColor, -1, column, {0, color, nullptr}, redraw);             \
    }                                                                                                        \
    void CListCtrlStyled::SetCol##Name##BgColor(int column, const QColor& color, bool redraw)                \
    {                                                                                                        \
        Set(Target::Col, Selected, Property::BgColor, -1, column, {0, color, nullptr}, redraw);              \
    }                                                                                                        \
    void CListCtrlStyled::SetCol##Name##Font(int column, const QFont* font, bool redraw)                     \
    {                                                                                                        \
        Set(Target::Col, Selected, Property::Font, -1, column, {0, {}, font}, redraw);                       \
    }                                                                                                        \
    void CListCtrlStyled::SetItem##Name##Style(int row, int column, quint32 style, bool redraw)              \
    {                                                                                                        \
        Set(Target::Item, Selected, Property::Style, row, column, {style, {}, nullptr}, redraw);             \
    }                                                                                                        \
    void CListCtrlStyled::SetItem##Name##TxtColor(int row, int column, const QColor& color, bool redraw)     \
    {                                                                                                        \
        Set(Target::Item, Selected, Property::TxtColor, row, column, {0, color, nullptr}, redraw);           \
    }                                                                                                        \
    void CListCtrlStyled::SetItem##Name##BgColor(int row, int column, const QColor& color, bool redraw)      \
    {                                                                                                        \
        Set(Target::Item, Selected, Property::BgColor, row, column, {0, color, nullptr}, redraw);            \
    }                                                                                                        \
    void CListCtrlStyled::SetItem##Name##Font(int row, int column, const QFont* font, bool redraw)           \
    {                                                                                                        \
        Set(Target::Item, Selected, Property::Font, row, column, {0, {}, font}, redraw);                     \
    }

// The empty name gives SetRowStyle and its kin for the normal state, the second use
// SetRowSelectedStyle and its kin for the selected one.
KEL_STYLE_SETTERS(, false)
KEL_STYLE_SETTERS(Selected, true)
#undef KEL_STYLE_SETTERS

CListCtrlStyled::ResolvedStyle CListCtrlStyled::ResolveStyle(int row, int column, bool selected)
{
    Record* rowRecord = RowRecord(row);
    // Painting catches this and draws the cell plainly; any other caller must pass an existing row
    // and column.
    if (!rowRecord)
        throw std::invalid_argument("row index out of range");
    Record* normalCell = rowRecord;
    if (column > 0) {
        checkSlot(static_cast<size_t>(column - 1), rowRecord->aSubItems.size());
        normalCell = rowRecord->aSubItems[static_cast<size_t>(column - 1)].get();
    }
    Record* normalRow = rowRecord->pRowStyle.get();
    Record* normalColumn = ColumnSlot(column);
    // For colours a selected cell looks at selected records alone. A row with a red background but
    // no selected style therefore shows the highlight colour while selected, not red.
    Record* cell = selected ? selectedOf(normalCell) : normalCell;
    Record* rowStyle = selected ? selectedOf(normalRow) : normalRow;
    Record* columnStyle = selected ? selectedOf(normalColumn) : normalColumn;

    Switches on = switchesOf(cell, rowStyle, columnStyle);
    ResolvedStyle resolved;
    const QColor textStart = selected ? m_crHighlightText : palette().color(QPalette::Text);
    const QColor backStart = selected ? m_crHighlight : palette().color(QPalette::Base);
    resolved.text = pickColour(textStart, STYLE_TEXT_COLOR, &Record::crText, cell, rowStyle, columnStyle, on);
    resolved.back = pickColour(backStart, STYLE_BACK_COLOR, &Record::crBack, cell, rowStyle, columnStyle, on);

    // Fonts, unlike colours, fall back to the normal record. If the selected cell record sets only
    // a background, the normal cell supplies the font, and the switches are worked out again
    // because its bits now count.
    if (selected) {
        cell = fontRecord(cell, normalCell);
        rowStyle = fontRecord(rowStyle, normalRow);
        columnStyle = fontRecord(columnStyle, normalColumn);
        on = switchesOf(cell, rowStyle, columnStyle);
    }
    const QFont base = GetBaseFont();
    bool created = false;
    const QFont* cellFont = fontOf(cell, base, created);
    // A level that is switched off is not asked at all, so no font is made for it either.
    const QFont* rowFont = on.row ? fontOf(rowStyle, base, created) : nullptr;
    const QFont* columnFont = on.column ? fontOf(columnStyle, base, created) : nullptr;
    const int present = (cellFont ? 1 : 0) + (rowFont ? 1 : 0) + (columnFont ? 1 : 0);
    if (present == 0)
        return resolved;
    // A font made just now from style bits is newer than the stored blend, which therefore has to
    // be built again.
    if (cell->pMergedFont && created)
        cell->pMergedFont.reset();
    resolved.hasFont = true;
    // A single font is used whole, without comparing it to the base, and needs no stored blend.
    if (present == 1) {
        resolved.font = cellFont ? *cellFont : rowFont ? *rowFont : *columnFont;
        return resolved;
    }
    if (!cell->pMergedFont) {
        QFont merged = base;
        // From the weakest level to the strongest, so the cell has the last word. On a plain 9
        // point base, a bold column, an italic row and a 12 point cell font give 12 point bold
        // italic.
        for (const QFont* font : {columnFont, rowFont, cellFont}) {
            if (font)
                overlayFont(merged, *font, base);
        }
        cell->pMergedFont = std::make_unique<QFont>(merged);
    }
    // Returned as a copy, so the caller's result does not depend on the stored blend staying in
    // place.
    resolved.font = *cell->pMergedFont;
    return resolved;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CListCtrlStyled)
