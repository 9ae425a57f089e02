/*
 * Ties a page link to its property sheet: SetSheet refuses null before anything changes, keeps a
 * borrowed pointer and registers the link as a page.
 */
#include "CAppLnkSheet.h"

#include "CAppException.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"
#include "CAppSheet.h"

KEL_IMPLEMENT_DYNCREATE(CAppLnkSheet, CAppLnkWnd)

CAppLnkSheet::CAppLnkSheet() = default;

CAppLnkSheet::~CAppLnkSheet() = default;

void CAppLnkSheet::SetSheet(CAppSheet* sheet)
{
    if (!sheet)
        KEL_THROW(kel::detail::kBadPointerText);
    m_pSheet = sheet;
    sheet->AddPage(this);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkSheet)
