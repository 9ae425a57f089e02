#pragma once
// A link that is one page of a property sheet: the sheet it belongs to
// (its index in the sheet is the link index). The editor pages derive from
// it and are created by class name.

#include "CAppLnkWnd.h"
#include "KORVO_Kel_export.h"

class CAppSheet;

class KORVO_KEL_EXPORT CAppLnkSheet : public CAppLnkWnd
{
    KEL_DECLARE_DYNCREATE(CAppLnkSheet)

public:
    CAppLnkSheet();
    ~CAppLnkSheet() override;

    // Joins the sheet as its next page; null raises "Bad pointer".
    void SetSheet(CAppSheet* sheet);
    CAppSheet* GetSheet() const { return m_pSheet; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppSheet* m_pSheet = nullptr;
};
