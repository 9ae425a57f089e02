// The protocol library's list sorter: rows ordered by one column's text,
// case ignored, or by number; rows move whole with their data and
// selection; only the flag's low byte counts.
#include "CSortClass.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Rows of (text, number), each row's data its first position.
void Fill(QTableWidget& list, const QStringList& texts, const QStringList& numbers)
{
    list.setColumnCount(2);
    list.setRowCount(int(texts.size()));
    for (int row = 0; row < texts.size(); ++row) {
        auto* first = new QTableWidgetItem(texts.at(row));
        // The position before the sort travels with the row and later tells which row it was.
        first->setData(Qt::UserRole, row);
        // The table takes ownership of the items, so nothing has to be deleted here.
        list.setItem(row, 0, first);
        list.setItem(row, 1, new QTableWidgetItem(numbers.at(row)));
    }
}

QStringList Column(const QTableWidget& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts.append(list.item(row, column)->text());
    return texts;
}

// The original positions in their present order; after a sort they show how the rows were moved.
QList<int> Data(const QTableWidget& list)
{
    QList<int> data;
    for (int row = 0; row < list.rowCount(); ++row)
        data.append(list.item(row, 0)->data(Qt::UserRole).toInt());
    return data;
}

struct SortCase
{
    int column;
    int numeric;
    // An int and not a bool, so that a value such as 0x100 can be passed: its low byte is 0, which
    // sorts descending.
    int ascending;
    // Column 0 is enough to name the expected order, even when column 1 was sorted, because its
    // four texts differ.
    QStringList firstColumn;
};

TEST(CSortClass, OrdersRowsWholeByTextOrNumber)
{
    const SortCase cases[] = {
        {0, 0, 1, {"alpha", "Beta", "gamma", "Zulu"}},     {0, 0, 0, {"Zulu", "gamma", "Beta", "alpha"}},
        {0, 0, 0x100, {"Zulu", "gamma", "Beta", "alpha"}}, // only the low byte counts
        {1, 0, 1, {"Beta", "Zulu", "alpha", "gamma"}},     // "10" < "2" < "30" < "9" as texts
        {1, 1, 1, {"Zulu", "gamma", "Beta", "alpha"}},     // 2 < 9 < 10 < 30 as numbers
        {1, 1, 0, {"alpha", "Beta", "gamma", "Zulu"}},
    };
    for (const SortCase& sortCase : cases) {
        SCOPED_TRACE(testing::Message() << "column " << sortCase.column << " numeric " << sortCase.numeric
                                        << " ascending " << sortCase.ascending);
        QTableWidget list;
        Fill(list, {"gamma", "Beta", "Zulu", "alpha"}, {"9", "10", "2", "30"});
        {
            // The sorter lives in its own block and is gone before the checks, so the order must
            // be in the table itself.
            CSortClass sorter(&list, sortCase.column, sortCase.numeric);
            sorter.Sort(sortCase.ascending);
        }
        EXPECT_EQ(Column(list, 0), sortCase.firstColumn);
        // Each row keeps its own data and its other cells.
        const QStringList original{"gamma", "Beta", "Zulu", "alpha"};
        const QStringList numbers{"9", "10", "2", "30"};
        for (int row = 0; row < list.rowCount(); ++row) {
            // With column 0 ascending, row 0 is "alpha" and carries 3. Entry 3 of both original
            // lists is "alpha" and "30", so the row moved whole.
            const int data = Data(list).at(row);
            EXPECT_EQ(list.item(row, 0)->text(), original.at(data));
            EXPECT_EQ(list.item(row, 1)->text(), numbers.at(data));
        }
    }
}

TEST(CSortClass, EqualTextsKeepTheirOrderAndTheSelectionMoves)
{
    QTableWidget list;
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ignoring case there are two pairs of equals. Ascending puts "A" before "a" and "b" before
    // "B", as they stood, which gives 2, 3, 1, 4 in the second column.
    Fill(list, {"b", "A", "a", "B"}, {"1", "2", "3", "4"});
    list.selectRow(3);
    CSortClass sorter(&list, 0);
    sorter.Sort(1);
    EXPECT_EQ(Column(list, 1), QStringList({"2", "3", "1", "4"}));
    // One selected row of two columns gives two selected items; more would mean that a second row
    // was selected on the way.
    ASSERT_EQ(list.selectedItems().size(), 2);
    EXPECT_EQ(list.selectedItems().constFirst()->row(), 3);
    // The selected row must still be the one with "4", not just whichever row now stands at that
    // position.
    EXPECT_EQ(list.item(3, 1)->text(), "4");
}

TEST(CSortClass, AnEmptyListOrNoListIsLeftAlone)
{
    QTableWidget list(0, 3);
    CSortClass(&list, 1).Sort(1);
    // Both the constructor and Sort must accept a null list; there is nothing to check afterwards
    // except that the call returns.
    CSortClass(nullptr, 0).Sort(0);
    EXPECT_EQ(list.rowCount(), 0);
}

} // namespace
