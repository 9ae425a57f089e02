#pragma once
// The slot list of a chassis page over its table: column 0 names the slot,
// column 1 shows what occupies it, and the first cell of a row keeps the
// module group of the row as its item data.

#include "ISlotListView.h"

class QTableWidget;

class CSlotListTable : public ISlotListView
{
public:
    explicit CSlotListTable(QTableWidget* table) : m_pTable(table) {}

    CAppParamGroup* GetRowModule(int row) const override;
    void SetRow(int row, const QString& text, CAppParamGroup* module) override;
    void SelectRow(int row) override;
    void FitColumns() override;

private:
    QTableWidget* m_pTable;
};
