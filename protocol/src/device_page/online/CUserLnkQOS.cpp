/*
 * Shows a parameter list that can be edited only while an enable flag in the same group is 1.
 * OnUserInit binds the check box to the flag, OnUserActive sets the list's state from the stored
 * value, and OnUserChange updates list and group when the box is clicked. The list colour saved on
 * activation is reused by later changes.
 */
#include "CUserLnkQOS.h"

#include "OnlinePageTemplates.h"

#include "BaseGlobalEntry.h"
#include "UserParamList.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlList.h"
#include "CAppEmptyProfile.h"
#include "CAppParamGroup.h"
#include "CAppToolsLnk.h"
#include "CAppToolsLnkExchangers.h"

#include <QPalette>

namespace {

const QString kEnableKey = QStringLiteral("ENABLE_QOS");

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserLnkQOS, CAppLnkParamList)
KEL_IMPLEMENT_REGISTER(CUserLnkQOS, u"Link QOS")
KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkQOS)

CUserLnkQOS::CUserLnkQOS() = default;

CUserLnkQOS::~CUserLnkQOS() = default;

void CUserLnkQOS::OnUserCreate()
{
    m_pGroup = GetUserParamAs<CAppParamGroup>();
    RegisterOnlinePageTemplates();
    AddView(kDialog, QString());
}

int CUserLnkQOS::OnUserInit()
{
    auto* check = static_cast<CAppCtrlCheck*>(_AddCtrl(kEnableId, new CAppCtrlCheck));
    check->SetLink(this);
    check->setText(QStringLiteral("Enable"));
    // The rule ties the box to ENABLE_QOS in the group, so it is added before the base class
    // initialises the page.
    AddRule(new CAppToolsLnk::CheckExchEnumSingle(check), m_pGroup, kEnableKey);
    return CAppLnkParamList::OnUserInit();
}

// Looks the control up on each call by its decimal id as object name, so no pointer can outlive
// the view. The const_cast is needed because GetActiveView is called on a non-const object.
CAppCtrlCheck* CUserLnkQOS::enableBox() const
{
    CAppToolsLnk::View* view = const_cast<CUserLnkQOS*>(this)->GetActiveView();
    QWidget* page = view ? view->GetCtrlParent() : nullptr;
    return page ? page->findChild<CAppCtrlCheck*>(QString::number(kEnableId)) : nullptr;
}

CAppCtrlList* CUserLnkQOS::paramList() const
{
    CAppToolsLnk::View* view = const_cast<CUserLnkQOS*>(this)->GetActiveView();
    QWidget* page = view ? view->GetCtrlParent() : nullptr;
    return page ? page->findChild<CAppCtrlList*>(QString::number(kListId)) : nullptr;
}

void CUserLnkQOS::OnUserActive()
{
    CAppLnkParamList::OnUserActive();
    CAppCtrlList* list = paramList();
    if (!list)
        return;
    // Taken before EnableParamList is called, which receives it in both states.
    m_ListColour = list->palette().color(QPalette::Base);
    quint32 enabled = 0;
    m_pGroup->GetValue(kEnableKey, enabled);
    CAppCtrlCheck* check = enableBox();
    // Diagnostic mode overrides the stored flag: the list is disabled even when the flag is 1.
    if (IsDiagnosticMode()) {
        EnableParamList(list, 0, m_ListColour);
        if (check)
            check->setEnabled(false);
        return;
    }
    // Only exactly 1 enables the list; 0 or 2 leaves it disabled.
    EnableParamList(list, enabled == 1 ? 1 : 0, m_ListColour);
}

int CUserLnkQOS::OnUserChange(unsigned controlId)
{
    CAppCtrlCheck* check = enableBox();
    CAppCtrlList* list = paramList();
    if (!check || !list)
        return 0;
    if (controlId == kEnableId) {
        const unsigned checked = check->GetValue();
        EnableParamList(list, checked ? 1 : 0, m_ListColour);
        // Any non-zero check state is stored as 1, the one value OnUserActive accepts as enabled.
        m_pGroup->SetValue(kEnableKey, quint32(checked ? 1 : 0));
    } else if (controlId == kListId && !check->GetValue()) {
        // An edit in the list while the box is clear stops here and never reaches the base class.
        return 0;
    }
    return CAppLnkParamList::OnUserChange(controlId);
}
