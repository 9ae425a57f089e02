/*
 * A label that passes its text through CAppTools::FormatReturn; a value set before the link is
 * lost, so SetLink has to come first.
 */
#include "CAppCtrlStatic.h"

#include "CAppEmptyProfile.h"
#include "CAppTools.h"

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlStatic)

CAppCtrlStatic::CAppCtrlStatic() = default;

CAppCtrlStatic::~CAppCtrlStatic() = default;

void CAppCtrlStatic::SetValue(const QString& text)
{
    if (GetLink())
        setText(CAppTools::FormatReturn(text));
}

void CAppCtrlStatic::SetTextColor(const QColor&) {}

void CAppCtrlStatic::PreSubclassWindow()
{
    RecordCtrlId(this);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlStatic)
