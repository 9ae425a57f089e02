#pragma once
// The slot list of a chassis page as the placement of modules sees it: one
// row per slot, the text of column 1 and the module group the row holds.
// The chassis page gives a table (CSlotListTable); tests give a fake.

#include <QString>

class CAppParamGroup;

class ISlotListView
{
public:
    virtual ~ISlotListView() = default;

    // The module group row's item data holds, or null (also past the end).
    virtual CAppParamGroup* GetRowModule(int row) const = 0;
    // Column 1 of the row gets the text, its item data the module group.
    virtual void SetRow(int row, const QString& text, CAppParamGroup* module) = 0;
    // Selects the row and gives it the focus.
    virtual void SelectRow(int row) = 0;
    // Sizes both columns to their headers and texts.
    virtual void FitColumns() = 0;
};
