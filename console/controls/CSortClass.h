#pragma once
// Sorts the rows of a list control by the text of one column, case ignored,
// keeping each row's own item data (Qt::UserRole of its first column).

class QTreeWidget;

class CSortClass
{
public:
    // The rows move with their items, so their data stays with them.
    CSortClass(QTreeWidget* list, int column);
    ~CSortClass();
    CSortClass(const CSortClass&) = delete;
    CSortClass& operator=(const CSortClass&) = delete;

    // Only the low byte of the flag counts: non-zero ascending.
    void Sort(int ascending);

private:
    QTreeWidget* m_pList;
    int m_nColumn;
};

// Flips the direction (1 becomes 0, anything else 1) and sorts the list by
// the column's text in the new direction.
void SortListColumn(int& ascending, QTreeWidget* list, int column);
