/*
 * Shows a path parameter's bytes in a dump editor with 16 bytes per row. OnUserInit loads the
 * bytes, then applies the entry's own maximum and minimum length, leaving out either one that
 * equals kNoLimit. It finishes with CAppLnkWnd's start instead of that of its direct base.
 */
#include "CUserLnkParamPath.h"

#include "EdsParamEditorTools.h"

#include "UserParamPath.h"

#include "CAppCtrlEditDump.h"
#include "CAppEmptyProfile.h"

using namespace edseditor;

KEL_IMPLEMENT_DYNCREATE(CUserLnkParamPath, CAppLnkParamArray)

CUserLnkParamPath::CUserLnkParamPath() = default;

CUserLnkParamPath::~CUserLnkParamPath() = default;

int CUserLnkParamPath::OnUserInit()
{
    auto* path = GetUserParamAs<CUserParamPath>();
    auto* dump = AddLinkedCtrl(*this, kValueId, new CAppCtrlEditDump(1));
    QByteArray bytes;
    path->GetData(bytes);
    dump->SetData(bytes);
    dump->SetBPR(16);
    dump->SetOptions(1, 1, 0, 0);
    if (path->GetMaxSizePath() != kNoLimit)
        dump->SetMaxLength(path->GetMaxSizePath());
    if (path->GetMinSizePath() != kNoLimit)
        dump->SetMinLength(path->GetMinSizePath());
    // The array page's own start would put the array's size limit back.
    return CAppLnkWnd::OnUserInit();
}

KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkParamPath)
