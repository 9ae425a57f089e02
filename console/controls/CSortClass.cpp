// Sorting a list by the text of a column.

#include "CSortClass.h"

#include <QTreeWidget>

#include <algorithm>
#include <vector>

// Takes the rows out of the list, sorts the pointers and puts the same items back; SortListColumn
// flips the caller's flag first.
CSortClass::CSortClass(QTreeWidget* list, int column) : m_pList(list), m_nColumn(column) {}

CSortClass::~CSortClass() = default;

void CSortClass::Sort(int ascending)
{
    if (!m_pList || m_pList->topLevelItemCount() == 0)
        return;
    // 0x100 has a zero low byte, so it sorts descending.
    const bool up = (ascending & 0xFF) != 0;
    std::vector<QTreeWidgetItem*> rows;
    while (m_pList->topLevelItemCount() > 0)
        rows.push_back(m_pList->takeTopLevelItem(0));
    // Rows with equal text keep their order in both directions, which std::sort would not promise.
    std::stable_sort(rows.begin(), rows.end(), [this, up](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        const int order =
            QString::compare(first->text(m_nColumn), second->text(m_nColumn), Qt::CaseInsensitive);
        return up ? order < 0 : order > 0;
    });
    for (QTreeWidgetItem* row : rows)
        m_pList->addTopLevelItem(row);
}

void SortListColumn(int& ascending, QTreeWidget* list, int column)
{
    ascending = ascending == 1 ? 0 : 1;
    CSortClass sorter(list, column);
    sorter.Sort(ascending);
}
