#pragma once
// The protocol library's list sorter: orders the rows of a list (a table
// of full rows) by the text of one column, case ignored, or by its number.
// Each row moves whole, so its own item data and its selection stay with
// it.

#include <QString>
#include <QVariant>

#include <vector>

class QTableWidget;
class QTableWidgetItem;

class CSortClass
{
public:
    // Takes every row's own item data (Qt::UserRole of its first cell) and
    // the column's text; numeric non-zero compares the texts as numbers.
    CSortClass(QTableWidget* list, int column, int numeric = 0);
    // Puts the rows' own item data back.
    ~CSortClass();
    CSortClass(const CSortClass&) = delete;
    CSortClass& operator=(const CSortClass&) = delete;

    // Only the low byte of the flag counts: non-zero ascending.
    void Sort(int ascending);

private:
    struct CSortItem
    {
        QVariant data;
        QString text;
        std::vector<QTableWidgetItem*> cells;
        bool selected = false;
    };
    bool Before(const CSortItem& first, const CSortItem& second) const;

    QTableWidget* m_pList;
    int m_nColumn;
    int m_bNumeric;
    std::vector<CSortItem> m_items;
};
