#pragma once
// "Choose an EDS" (dialog 11491): the device library's EDS files of
// devices (EDS type 2; an entry without a type, or with one that is no
// number, counts as a device), each under its catalog number or its
// product name as the display option "DISPLAY_CATALOG_PRODUCT" asks, in
// the order of the library's list. The first is selected.

#include "CDeviceDialog.h"

struct QRNXML_ELEMENT;
class QListWidget;

class CDlgChooseEDS : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 11491;
    static constexpr unsigned kListId = 11490;

    explicit CDlgChooseEDS(QWidget* parent = nullptr);
    ~CDlgChooseEDS() override;

    // The index chosen, and its entry of the library's list (null: none).
    int m_nSelection = 0;
    QRNXML_ELEMENT* m_pResult = nullptr;

    void OnInitDialog() override;
    void OnOK();

    QListWidget* GetList() const { return m_pList; }

private:
    QListWidget* m_pList;
};
