#pragma once
// The sheet of a chassis module: its OK has the active page accept being
// left, ends the sheet, and then lets the module's general page (the first
// page) move the module to the slot the user chose on it.

#include "CNextPrevSheet.h"

// What the module's general page offers the sheet: the slot chosen on it
// applied once the sheet has ended with OK.
class CModuleSlotPage
{
public:
    virtual void ApplyModuleSlot() = 0;

protected:
    ~CModuleSlotPage() = default;
};

class CModuleSheet : public CNextPrevSheet
{
public:
    explicit CModuleSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CModuleSheet() override;

protected:
    void OnOK() override;
};
