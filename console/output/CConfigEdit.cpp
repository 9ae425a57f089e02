// The output list view: columns, rows, sorting, copy and clear.

#include "CConfigEdit.h"

#include "COutputInfo.h"

#include "ConsoleStrings.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kMsgDateColumn = 232;
constexpr unsigned kMsgLevelColumn = 233;
constexpr unsigned kMsgEventColumn = 234;
constexpr int kDateWidth = 150;
constexpr int kLevelWidth = 100;
constexpr int kEventWidth = 755;
// The event column has index 2 only when date and level are both shown. With fewer columns there
// is no index 2, so the code tests columnCount() first and the event column keeps its fixed width.
constexpr int kAutoSizedColumn = 2;

// Sort codes: below 100 ascending, 100 and above descending, by kind.
constexpr int kDescending = 100;

// Marks the items that are OutputRow, so that lineOf and ForgetContentWidth can check the type
// before their static_cast.
constexpr int kRowType = QTreeWidgetItem::UserType + 1;

// A row and the sink's line it shows (owned by the sink).
class OutputRow : public QTreeWidgetItem
{
public:
    OutputRow(st_line* line, const QStringList& texts) : QTreeWidgetItem(texts, kRowType), m_line(line) {}
    st_line* line() const { return m_line; }
    // The width its text needs in the auto-sized column; -1 when unmeasured.
    int contentWidth() const { return m_contentWidth; }
    void setContentWidth(int width) { m_contentWidth = width; }

private:
    // Not owned: the row has to go before the sink deletes the line, or this pointer dangles.
    st_line* m_line;
    int m_contentWidth = -1;
};

st_line* lineOf(const QTreeWidgetItem* item)
{
    return item && item->type() == kRowType ? static_cast<const OutputRow*>(item)->line() : nullptr;
}

// The first and second sort code of a column kind's clicks.
std::pair<int, int> sortCodesOf(CConfigEdit::ColumnKind kind)
{
    // The first code applies when the click comes from another column. Dates start descending
    // (100, then 0), the others ascending (1, then 101; 2, then 102).
    switch (kind) {
    case CConfigEdit::KindDate:
        return {kDescending + CConfigEdit::KindDate, CConfigEdit::KindDate};
    case CConfigEdit::KindLevel:
        return {CConfigEdit::KindLevel, kDescending + CConfigEdit::KindLevel};
    default:
        return {CConfigEdit::KindEvent, kDescending + CConfigEdit::KindEvent};
    }
}

const QString* sortText(const st_line& line, int kind)
{
    switch (kind) {
    case CConfigEdit::KindDate:
        return &line.m_strDate;
    case CConfigEdit::KindLevel:
        return &line.m_strLevel;
    case CConfigEdit::KindEvent:
        return &line.m_strText;
    default:
        return nullptr;
    }
}

// Negative, zero or positive as the first row goes before, with or after
// the second under the sort code; an unknown code finds all rows equal.
int compareLines(const st_line& first, const st_line& second, int sortCode)
{
    // Code 101 becomes kind 1, the level, with the result negated below. Equal texts stay at 0 in
    // both directions, so the stable sort leaves them in their order.
    int kind = sortCode >= kDescending ? sortCode - kDescending : sortCode;
    const QString* firstText = sortText(first, kind);
    const QString* secondText = sortText(second, kind);
    if (!firstText || !secondText)
        return 0;
    int order = QString::compare(*firstText, *secondText, Qt::CaseInsensitive);
    return sortCode >= kDescending ? -order : order;
}

// A text without a line feed has no second part and gives an empty title.
QString commandTitle(unsigned id)
{
    // A command's text is its status line, then a line feed and its tip.
    return ConsoleString(id).section(QLatin1Char('\n'), 1);
}

} // namespace

CConfigEdit::CConfigEdit(COutputInfo& outputInfo, QWidget* parent)
    : QTreeWidget(parent), m_outputInfo(outputInfo)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last section would override the widths set by AddColumn and FitAutoSizedColumn.
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CConfigEdit::OnColumnClick);
    BuildColumns();
    // Attached last: once the sink has a view it appends rows to it, and by then the columns must
    // exist. The sink is held by reference and has to outlive the view.
    m_outputInfo.SetOutputView(this);
}

CConfigEdit::~CConfigEdit()
{
    // Another list may have attached itself since; its registration is left alone.
    if (m_outputInfo.GetOutputView() == this)
        m_outputInfo.SetOutputView(nullptr);
}

void CConfigEdit::AddColumn(unsigned titleId, int width, ColumnKind kind)
{
    int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, ConsoleString(titleId));
    headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(column, width);
    // m_columnKinds has three places, which is enough because BuildColumns adds at most three
    // columns after resetting the count to 0.
    m_columnKinds[static_cast<size_t>(column)] = kind;
}

// The columns stand in the order date, level, event, the same in which COutputInfo::ShowLine lists
// its texts. With the date off, level is column 0, event column 1, and place 2 stays KindNone.
void CConfigEdit::BuildColumns()
{
    m_columnKinds.fill(KindNone);
    setColumnCount(0);
    if (m_outputInfo.GetAddDate())
        AddColumn(kMsgDateColumn, kDateWidth, KindDate);
    if (m_outputInfo.GetAddLevel())
        AddColumn(kMsgLevelColumn, kLevelWidth, KindLevel);
    AddColumn(kMsgEventColumn, kEventWidth, KindEvent);
}

void CConfigEdit::SetOptions(qint32 addDate, qint32 addLevel)
{
    if (addDate == m_outputInfo.GetAddDate() && addLevel == m_outputInfo.GetAddLevel())
        return;
    // The order matters: BuildColumns reads the new options from the sink, the old rows must be
    // gone before the columns change, and only then does the sink fill the list from its kept
    // lines. The rows come back in order of arrival, while m_nSortCode keeps its value.
    m_outputInfo.SetAddDate(addDate);
    m_outputInfo.SetAddLevel(addLevel);
    DeleteAllRows();
    BuildColumns();
    m_outputInfo.ShowAllLines();
}

CConfigEdit::ColumnKind CConfigEdit::GetColumnKind(int column) const
{
    return column >= 0 && column < static_cast<int>(m_columnKinds.size())
               ? m_columnKinds[static_cast<size_t>(column)]
               : KindNone;
}

int CConfigEdit::GetRowCount() const
{
    return topLevelItemCount();
}

// The tree takes ownership of the row, which goes to the bottom whatever the current sort.
void CConfigEdit::AppendRow(st_line* line, const QStringList& columnTexts)
{
    auto* row = new OutputRow(line, columnTexts);
    addTopLevelItem(row);
    if (columnCount() > kAutoSizedColumn) {
        // Measured only after the row is in the tree, since ContentWidth needs its model index.
        row->setContentWidth(ContentWidth(row));
        m_autoSizedWidths.insert(row->contentWidth());
        FitAutoSizedColumn();
    }
    scrollToItem(row);
    viewport()->update();
}

// The auto-sized column fits its widest row, as the list control's
// auto-size did. Each row is measured once, when it is added, so that a new
// row does not measure the 400 before it.
int CConfigEdit::ContentWidth(QTreeWidgetItem* row) const
{
    QStyleOptionViewItem option;
    // Fills in the view's font and style, without which the delegate would measure with other
    // settings than it paints with.
    initViewItemOption(&option);
    QModelIndex index = indexFromItem(row, kAutoSizedColumn);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}

void CConfigEdit::FitAutoSizedColumn()
{
    // The set is ordered, so its last entry is the widest row. The column can also shrink: when
    // the widest row has been taken out, the next AppendRow ends here with the smaller maximum.
    if (!m_autoSizedWidths.empty() && columnWidth(kAutoSizedColumn) != *m_autoSizedWidths.rbegin())
        setColumnWidth(kAutoSizedColumn, *m_autoSizedWidths.rbegin());
}

void CConfigEdit::ForgetContentWidth(const QTreeWidgetItem* row)
{
    if (row && row->type() == kRowType) {
        // Erases through the iterator to drop a single entry; erasing by value would forget every
        // row of that width, say both of two rows 420 wide. An unmeasured row (-1) is not found
        // and changes nothing.
        auto found = m_autoSizedWidths.find(static_cast<const OutputRow*>(row)->contentWidth());
        if (found != m_autoSizedWidths.end())
            m_autoSizedWidths.erase(found);
    }
}

// Takes the topmost row as displayed, which after a sort need not be the oldest. The row is
// deleted on return, but the line lives on until the sink deletes it.
const st_line* CConfigEdit::TakeFirstRow()
{
    std::unique_ptr<QTreeWidgetItem> row(takeTopLevelItem(0));
    ForgetContentWidth(row.get());
    return lineOf(row.get());
}

void CConfigEdit::DeleteAllRows()
{
    clear();
    // clear() keeps the header but not the rows, so their widths must go too, or the column would
    // keep fitting a deleted row.
    m_autoSizedWidths.clear();
}

const st_line* CConfigEdit::GetRowLine(int row) const
{
    return lineOf(topLevelItem(row));
}

QString CConfigEdit::GetRowText(int row) const
{
    QString text;
    if (const QTreeWidgetItem* item = topLevelItem(row)) {
        // No separator is added between the columns; the date text brings its own trailing spaces
        // from the sink.
        for (int column = 0; column < columnCount(); ++column)
            text += item->text(column);
    }
    return text;
}

void CConfigEdit::OnColumnClick(int column)
{
    ColumnKind kind = GetColumnKind(column);
    if (kind == KindNone)
        return;
    auto [first, second] = sortCodesOf(kind);
    // A click on the current column flips its direction, one on another column takes that column's
    // first code. The code starts at 2, so a first click on the event column gives 102 and the
    // next one 2.
    m_nSortCode = m_nSortCode == first ? second : first;
    SortRows(m_nSortCode);
}

void CConfigEdit::SortRows(int sortCode)
{
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<size_t>(topLevelItemCount()));
    // Rows taken out belong to nobody but this vector until they are added again below. They stay
    // the same objects, so their measured widths remain valid.
    while (topLevelItemCount() > 0)
        rows.push_back(takeTopLevelItem(0));
    std::stable_sort(
        rows.begin(), rows.end(), [sortCode](const QTreeWidgetItem* first, const QTreeWidgetItem* second) {
            const st_line* firstLine = lineOf(first);
            const st_line* secondLine = lineOf(second);
            return firstLine && secondLine && compareLines(*firstLine, *secondLine, sortCode) < 0;
        });
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
}

void CConfigEdit::OnCopy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Emptied first, so copying an empty list leaves an empty clipboard instead of its former
    // content. The sink then reads the rows back from its view, in the order shown.
    clipboard->clear();
    QString text;
    m_outputInfo.CopyLines(text);
    if (!text.isEmpty())
        clipboard->setText(text);
}

void CConfigEdit::OnClear()
{
    // The rows go before the lines they point to.
    DeleteAllRows();
    m_outputInfo.ClearLines();
    if (columnCount() > kAutoSizedColumn)
        setColumnWidth(kAutoSizedColumn, kEventWidth);
    viewport()->update();
}

QMenu* CConfigEdit::CreateContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(kContextMenuId));
    // Each action carries its command number as object name, such as "32795" for Copy, and the
    // part of its text before the line feed as status tip.
    auto addCommand = [menu](unsigned id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setStatusTip(ConsoleString(id).section(QLatin1Char('\n'), 0, 0));
        return action;
    };
    connect(addCommand(ID_COPY, commandTitle(ID_COPY)), &QAction::triggered, this, &CConfigEdit::OnCopy);
    connect(addCommand(ID_CLEAR, commandTitle(ID_CLEAR)), &QAction::triggered, this, &CConfigEdit::OnClear);
    connect(addCommand(ID_CONFIGURATION, QStringLiteral("Configuration...")), &QAction::triggered, this,
            &CConfigEdit::configurationRequested);
    return menu;
}

void CConfigEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepting Escape keeps the event from travelling on to the parent widget.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CConfigEdit::contextMenuEvent(QContextMenuEvent* event)
{
    // exec returns once the menu has closed, so the menu can be deleted at the end of this
    // function instead of staying a child of the list.
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}
