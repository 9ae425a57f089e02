/*
 * Implements a table whose cells take short typed texts, with an item delegate between the table
 * and its line editor. When an edit ends, the delegate hands the text to the grid, whose validator
 * decides whether the cell takes it; with no validator set, every edit is dropped. An accepted
 * text that differs is stored together with a mark in the item's data, which can be queried and
 * cleared later. Editing starts switched off.
 */
#include "CGridCtrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// Hands the editor's text to the grid instead of writing it into the cell.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    explicit GridCellDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return new CInPlaceEdit(parent);
    }
    // The cell's text when the edit opens; a refresh of the cell while the
    // user types leaves the typed text alone.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* edit = dynamic_cast<CInPlaceEdit*>(editor);
        if (edit && !edit->isModified())
            edit->setText(index.data(Qt::DisplayRole).toString().left(CInPlaceEdit::kMaxCharacters));
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = dynamic_cast<CInPlaceEdit*>(editor))
            m_grid->OnEndEditCell(index.row(), index.column(), edit->text());
    }

private:
    CGridCtrl* m_grid;
};

} // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kMaxCharacters);
    setAlignment(Qt::AlignCenter);
    // Typed letters show in upper case, as the edit style of the grid's
    // editor asks.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = cursorPosition();
        // setText moves the cursor and clears the modified flag, so both are put back; without the
        // flag, setEditorData would overwrite the typed text at the next refresh. It emits no
        // textEdited, so this handler does not call itself.
        setText(upper);
        setModified(true);
        setCursorPosition(cursor);
    });
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The view does not own its delegate; the grid passed as parent deletes it.
    setItemDelegate(new GridCellDelegate(this));
    SetEditable(0);
}

void CGridCtrl::SetEditable(int editable)
{
    m_bEditable = editable ? 1 : 0;
    setEditTriggers(m_bEditable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
}

QColor CGridCtrl::FromColorRef(quint32 value)
{
    // Red is the lowest byte: 0xFF0000 gives red 0, green 0 and blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

bool CGridCtrl::IsMarked(const QTableWidgetItem* item)
{
    return item && item->data(kMarkRole).toInt() == kModifiedMark;
}

void CGridCtrl::Unmark(QTableWidgetItem* item, const QColor& textColour)
{
    QFont font = item->font();
    font.setWeight(QFont::Normal);
    item->setFont(font);
    item->setForeground(textColour);
    item->setData(kMarkRole, QVariant());
}

void CGridCtrl::OnEndEditCell(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    quint8 value = 0;
    if (!cell || !m_validator || !m_validator(text, value))
        return;
    // Leaving before the mark is set keeps a cell that was opened and closed unchanged from
    // counting as typed.
    if (text == cell->text())
        return;
    cell->setData(kMarkRole, kModifiedMark);
    cell->setText(text);
    cell->setForeground(FromColorRef(kModifiedText));
    QFont font = cell->font();
    font.setWeight(QFont::Bold);
    cell->setFont(font);
}
