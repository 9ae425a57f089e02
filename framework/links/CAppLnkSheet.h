#pragma once
// A link whose views are pages of a property sheet: each AddView makes a
// page on the sheet from a dialog template (its index in the sheet is the
// link index). The editor pages derive from it and are created by class
// name. The page operations are built with the widgets.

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
    unsigned GetPageCount() const { return m_nPageCount; }

    // A page on the sheet for the dialog id; without a sheet "Bad pointer".
    // The link profile's "SYS_PAGE_<count>" group, when there is one,
    // becomes the profile and names the page.
    unsigned AddView(unsigned dialogId, const QString& name) override;
    void EndDialog(int result) override;
    void EnableHelp(int enable) override;
    // Locks (1) or unlocks (0) the sheet's closing buttons.
    void OnUserError(unsigned controlId, int error) override;
    void NextCtrl() override;
    void PrevCtrl() override;
    // The view of the page on screen.
    unsigned GetActiveIndex() override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppSheet* m_pSheet = nullptr;
    unsigned m_nPageCount = 0;
};
