// The cell geometry that the parameter lists built on the styled list
// share: column sizing, the row at the end, the hit test of the current
// row, where an in-place editor stands, the Tab walk over the cells and
// the option button.
#include "CListCtrlStyled.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {

constexpr int kEditorLeftInset = 4;
constexpr int kEditorRightInset = 3;
constexpr int kOptionButtonSize = 18;

} // namespace

CListCtrlStyled::COptionButton::COptionButton(const std::function<void()>& onClick)
{
    setText(QStringLiteral("..."));
    setObjectName(QString::number(kId));
    connect(this, &QPushButton::clicked, this, onClick);
}

CListCtrlStyled::COptionButton::~COptionButton() = default;

CListCtrlStyled::COptionButton* CListCtrlStyled::PlaceOptionButton(const std::function<void()>& onClick)
{
    // The button becomes a sibling of the list, since geometry() is given in the parent's
    // coordinates. The parent then owns it.
    if (!parentWidget())
        return nullptr;
    auto* button = new COptionButton(onClick);
    button->setParent(parentWidget());
    // QRect::right() is left + width - 1, so the added 1 sets the button flush: a list at x 10,
    // 100 wide, ends at 109 and the button starts at 110.
    button->setGeometry(geometry().right() + 1, geometry().top(), kOptionButtonSize, kOptionButtonSize);
    // setParent() hides a widget, so it has to be shown again.
    button->show();
    return button;
}

// Steps first and asks open afterwards, so the starting cell is not offered. Forward wraps to
// column 0; backward wraps from column 1 to lastColumn. With lastColumn 3, (2, 3) leads on to (3,
// 0) and (2, 1) leads back to (1, 3). Running off either end of the rows returns false.
bool CListCtrlStyled::WalkToEditableCell(int row, int column, bool backwards, int lastColumn,
                                         const std::function<bool(int row, int column)>& open)
{
    for (;;) {
        if (backwards) {
            if (column <= 1) {
                --row;
                column = lastColumn;
            } else {
                --column;
            }
        } else if (column >= lastColumn) {
            ++row;
            column = 0;
        } else {
            ++column;
        }
        if (row < 0 || row >= GetItemCount())
            return false;
        if (open(row, column))
            return true;
    }
}

void CListCtrlStyled::FitColumn(int column, int columns)
{
    if (column < 0 || column >= columns)
        return;
    resizeColumnToContents(column);
    const int headerWidth = header()->sectionSizeHint(column);
    if (columnWidth(column) < headerWidth)
        setColumnWidth(column, headerWidth);
}

void CListCtrlStyled::WidenColumn(int column, int extra, int columns)
{
    if (column + 1 >= columns)
        return;
    setColumnWidth(column, columnWidth(column) + extra);
    FitColumn(column + 1, columns);
}

int CListCtrlStyled::AppendItem(quintptr userData, const QString& text, int image)
{
    const int count = GetItemCount();
    const int row = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, count, text, 0, 0, image, userData);
    // Any row but the one asked for counts as a failure.
    return row == count ? row : -1;
}

bool CListCtrlStyled::ScrollColumnIntoView(int column, bool partialOK)
{
    if (column < 0 || column >= header()->count())
        return true;
    const int left = header()->sectionPosition(column);
    const int right = left + header()->sectionSize(column);
    const int width = viewport()->width();
    QScrollBar* bar = horizontalScrollBar();
    const int offset = bar->value();
    if (partialOK && right - offset > 0 && left - offset < width)
        return true;
    if (right - left <= width && left - offset >= 0) {
        // Scrolls just far enough to show the right edge: a column from 250 to 330 in a viewport
        // 200 wide moves the bar to 130. A column that starts left of the view, or is wider than
        // it, is aligned by its left edge below.
        if (right - offset > width)
            bar->setValue(right - width);
        return true;
    }
    bar->setValue(left);
    return true;
}

// On a miss column stays 0, which is also a real column, so callers must go by the result. row is
// filled in even when it is not the current one.
int CListCtrlStyled::HitTestCurrentRow(const QPoint& point, int current, int& row, int& column)
{
    column = 0;
    QTreeWidgetItem* item = itemAt(point);
    row = item ? indexOfTopLevelItem(item) : -1;
    if (row < 0 || row != current)
        return 0;
    const int found = columnAt(point.x());
    if (found < 0)
        return 0;
    column = found;
    return 1;
}

QRect CListCtrlStyled::CellEditorRect(int row, int column, int columns, int leastWidth)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columns || isColumnHidden(column) ||
        columnWidth(column) <= leastWidth)
        return QRect();
    // Both scrolls come before the measuring, because the positions read below are relative to the
    // viewport and shift with it.
    ScrollColumnIntoView(column, false);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    const QRect cell = visualItemRect(item);
    const int left = header()->sectionViewportPosition(column) + kEditorLeftInset;
    const int right = qMin(left + columnWidth(column) - kEditorRightInset, viewport()->width() - 1);
    return QRect(QPoint(left, cell.top()), QPoint(right, cell.bottom()));
}
