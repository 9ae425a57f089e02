/*
 * Keeps the slot table's rows: the first cell carries the slot and, as hidden item data, the raw
 * pointer to the row's module group, and the second cell shows the occupant. SetRow stores the
 * pointer that GetRowModule later hands back; no group is owned or deleted here. Without a table
 * the calls do nothing or give null.
 */
#include "CSlotListTable.h"

#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

constexpr int kSlotColumn = 0;
constexpr int kOccupantColumn = 1;
constexpr int kModuleRole = Qt::UserRole;

} // namespace

CAppParamGroup* CSlotListTable::GetRowModule(int row) const
{
    QTableWidgetItem* item = m_pTable ? m_pTable->item(row, kSlotColumn) : nullptr;
    // The cast from void* is valid only because SetRow stores exactly a CAppParamGroup pointer
    // converted to void*; both sides must change together.
    return item ? static_cast<CAppParamGroup*>(item->data(kModuleRole).value<void*>()) : nullptr;
}

// A row the table does not have is left alone: the page makes one row per
// slot of the chassis.
void CSlotListTable::SetRow(int row, const QString& text, CAppParamGroup* module)
{
    // The column check comes before any write, so a table lacking the occupant column never gets a
    // half-filled row.
    if (!m_pTable || row < 0 || row >= m_pTable->rowCount() || m_pTable->columnCount() <= kOccupantColumn)
        return;
    QTableWidgetItem* slot = m_pTable->item(row, kSlotColumn);
    if (!slot) {
        slot = new QTableWidgetItem;
        // The table takes ownership of the new item; later calls reuse it and leave the slot
        // cell's text alone.
        m_pTable->setItem(row, kSlotColumn, slot);
    }
    slot->setData(kModuleRole, QVariant::fromValue(static_cast<void*>(module)));
    QTableWidgetItem* occupant = m_pTable->item(row, kOccupantColumn);
    if (!occupant) {
        occupant = new QTableWidgetItem;
        m_pTable->setItem(row, kOccupantColumn, occupant);
    }
    occupant->setText(text);
}

void CSlotListTable::SelectRow(int row)
{
    if (!m_pTable || row < 0 || row >= m_pTable->rowCount())
        return;
    m_pTable->selectRow(row);
    m_pTable->setCurrentCell(row, kSlotColumn);
    m_pTable->setFocus();
}

void CSlotListTable::FitColumns()
{
    if (!m_pTable)
        return;
    m_pTable->resizeColumnToContents(kSlotColumn);
    m_pTable->resizeColumnToContents(kOccupantColumn);
}
