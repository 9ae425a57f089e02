/*
 * Reorders the rows of a table by moving their cells, not copying them. The constructor records
 * each row's sort text and user data, Sort orders these records together with the cells, and the
 * destructor writes the user data back by position. Records and rows are matched by index, so the
 * rows must not change in between.
 */
#include "CSortClass.h"

#include <QTableWidget>

#include <algorithm>

CSortClass::CSortClass(QTableWidget* list, int column, int numeric)
    : m_pList(list), m_nColumn(column), m_bNumeric(numeric)
{
    const int rows = m_pList ? m_pList->rowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        const QTableWidgetItem* first = m_pList->item(row, 0);
        const QTableWidgetItem* cell = m_pList->item(row, m_nColumn);
        m_items.push_back(
            {first ? first->data(Qt::UserRole) : QVariant(), cell ? cell->text() : QString(), {}});
    }
}

CSortClass::~CSortClass()
{
    for (std::size_t row = 0; m_pList && row < m_items.size(); ++row) {
        if (QTableWidgetItem* first = m_pList->item(int(row), 0))
            first->setData(Qt::UserRole, m_items[row].data);
    }
}

bool CSortClass::Before(const CSortItem& first, const CSortItem& second) const
{
    if (m_bNumeric) {
        const double left = first.text.trimmed().toDouble();
        const double right = second.text.trimmed().toDouble();
        // Equal numbers fall through to the text, so "1" comes before "1.0"; text that is no
        // number counts as 0.
        if (left != right)
            return left < right;
    }
    return QString::compare(first.text, second.text, Qt::CaseInsensitive) < 0;
}

void CSortClass::Sort(int ascending)
{
    if (!m_pList || m_items.empty())
        return;
    const int columns = m_pList->columnCount();
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        m_items[row].cells.clear();
        const QTableWidgetItem* first = m_pList->item(int(row), 0);
        m_items[row].selected = first && first->isSelected();
        // takeItem gives up the table's ownership, so every cell taken here must be set again
        // below.
        for (int column = 0; column < columns; ++column)
            m_items[row].cells.push_back(m_pList->takeItem(int(row), column));
    }
    // A flag of 0x100 has a zero low byte and sorts descending.
    const bool up = (ascending & 0xFF) != 0;
    std::stable_sort(m_items.begin(), m_items.end(),
                     [this, up](const CSortItem& first, const CSortItem& second) {
                         // Swapping the arguments instead of negating the result keeps equal rows
                         // in their present order in both directions.
                         return up ? Before(first, second) : Before(second, first);
                     });
    m_pList->clearSelection();
    for (std::size_t row = 0; row < m_items.size(); ++row) {
        for (int column = 0; column < columns; ++column)
            m_pList->setItem(int(row), column, m_items[row].cells[std::size_t(column)]);
        m_items[row].cells.clear();
        if (m_items[row].selected)
            m_pList->selectRow(int(row));
    }
}
