// The window members of the link: its views, the controls registered on
// them, the exchangers, the description and name controls, and the
// registered messages it sends to the controls.

#include "CAppLnkWnd.h"

#include "CAppCtrlMessages.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "CAppSheet.h"
#include "CAppTools.h"
#include "CAppToolsLnk.h"
#include "CAppWndTools.h"

#include <QWidget>

namespace {
// Ids of the texts reported when a dialog item is missing, a rule's key is not in its group, or a
// control cannot take the place of an item.
constexpr unsigned kViewsBadPointerText = 57811;
constexpr unsigned kParamNotFoundText = 13682;
constexpr unsigned kSubclassErrorText = 57871;
} // namespace

CAppLnkWnd::CAppLnkWnd() = default;

CAppLnkWnd::~CAppLnkWnd()
{
    // The link frees its two statics itself. Deleting null does nothing, so a link whose page had
    // neither item needs no test here.
    delete m_pDescription.data();
    delete m_pName.data();
}

// Tells the active view's registered controls that an activation begins (which is 0) or ends (any
// other value, so 1 and -1 both mean the end). Without an active view nothing is sent.
void CAppLnkWnd::SendToCtrls(int which)
{
    CAppToolsLnk::View* view = GetActiveView();
    if (!view)
        return;
    const int message = which == 0 ? wmCtrlBeginActivate : wmCtrlEndActivate;
    for (unsigned i = 0; i < view->GetCtrlChildCount(); ++i)
        kel::widgets::SendCtrlMessage(view->GetCtrlChildAt(i), message, 0);
}

// Fills the controls from the parameters by running the active view's exchangers in index order.
// RefreshParams is the way back.
void CAppLnkWnd::ExchangersToCtrls()
{
    CAppToolsLnk::View* view = GetActiveView();
    if (!view)
        return;
    for (unsigned i = 0; i < view->GetExchDataCount(); ++i)
        view->GetExchDataAt(i)->ParamToCtrl();
}

// Reads the controls back into their parameters. A read-only link stops before the loop, so
// whatever the controls hold, its parameters stay as they were.
void CAppLnkWnd::RefreshParams()
{
    CAppToolsLnk::View* view = GetActiveView();
    if (IsFlagsEnable(FLAG_READ_ONLY) || !view)
        return;
    for (unsigned i = 0; i < view->GetExchDataCount(); ++i)
        view->GetExchDataAt(i)->CtrlToParam();
}

namespace {

// A static of the link in the place of the page's item, or null when the
// page has none.
CAppCtrlStatic* AttachStatic(QWidget* page, unsigned controlId, CAppLnkWnd* link)
{
    // The item is looked for first, so a page without it costs no control and gives null rather
    // than an error.
    if (!kel::widgets::GetDlgItem(page, controlId))
        return nullptr;
    auto* control = new CAppCtrlStatic;
    // Until the control has taken the item's place it belongs to this function, which must delete
    // it on failure.
    if (!kel::widgets::SubclassDlgItem(page, controlId, control)) {
        delete control;
        return nullptr;
    }
    control->SetLink(link);
    return control;
}

} // namespace

// Looks for the description and name items on the active view's page, each on its own: a page may
// have both, one or none. A former static is deleted only once its successor is in place, so the
// member is not left pointing at a freed one.
void CAppLnkWnd::AttachDescription()
{
    CAppToolsLnk::View* view = GetActiveView();
    if (!view)
        return;
    QWidget* page = view->GetCtrlParent();
    if (CAppCtrlStatic* description = AttachStatic(page, kDescriptionCtrlId, this)) {
        // The description box holds lines of text, as a multi-line edit.
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        delete m_pDescription.data();
        m_pDescription = description;
    }
    if (CAppCtrlStatic* name = AttachStatic(page, kNameCtrlId, this)) {
        delete m_pName.data();
        m_pName = name;
    }
}

void CAppLnkWnd::_AddView(QWidget* pageWindow)
{
    m_Views.push_back(std::make_unique<CAppToolsLnk::View>(pageWindow));
}

// Puts the control in the place of the page's item and registers it with the active view, which is
// what lets SendToCtrls and DisableAllCtrl reach it. The caller gives the control away: when there
// is no view or no such place, it is deleted here before the throw and must not be used again.
QWidget* CAppLnkWnd::_AddCtrl(unsigned controlId, QWidget* control)
{
    CAppToolsLnk::View* view = GetActiveView();
    if (!control)
        RaiseBadPointer();
    if (!view || !kel::widgets::SubclassDlgItem(view->GetCtrlParent(), controlId, control)) {
        delete control;
        KEL_THROW(kSubclassErrorText);
    }
    view->AddCtrlChild(control);
    return control;
}

// Binds an exchanger to a parameter and hands it to the active view. With an empty key the binding
// is to param itself; with a key, param only leads to its group and the binding is to the group's
// parameter under that key. An unknown key shows a message and returns without throwing, and the
// exchanger is freed.
void CAppLnkWnd::AddRule(CAppToolsLnk::RuleExchData* exchanger, CAppParam* param, const QString& key)
{
    if (!exchanger || !param)
        RaiseBadPointer();
    // Held until the view takes it, so that a refused binding frees it.
    std::unique_ptr<CAppToolsLnk::RuleExchData> held(exchanger);
    CAppParam* bound = param;
    if (!key.isEmpty()) {
        CAppParamGroup* group = param->GetGroup();
        if (!group)
            RaiseBadPointer();
        // bound still holds param at this point, so the null test below relies on GetAt
        // overwriting it when the key is unknown.
        group->GetAt<CAppParam>(key, bound);
        if (!bound) {
            CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(kParamNotFoundText), key,
                                                   group->GetKey(), group->GetName()));
            return;
        }
    }
    CAppToolsLnk::View* view = GetActiveView();
    if (!view)
        RaiseBadPointer();
    // The parameter is set before the view gets the exchanger, so an exchanger in the view's list
    // is already bound.
    held->SetParam(bound);
    view->AddExchData(held.release());
}

// Finds an item on the active view's page and throws when there is no view or no such item.
// Callers can therefore use the result without a null test.
QWidget* CAppLnkWnd::_GetDlgItem(unsigned controlId)
{
    CAppToolsLnk::View* view = GetActiveView();
    QWidget* item = view ? kel::widgets::GetDlgItem(view->GetCtrlParent(), controlId) : nullptr;
    if (!item)
        KEL_THROW(kViewsBadPointerText);
    return item;
}

QWidget* CAppLnkWnd::_GetRegisteredCtrl(unsigned controlId)
{
    QWidget* item = _GetDlgItem(controlId);
    // GetActiveView needs no test here, as _GetDlgItem has already thrown if there was none. Null
    // means that the item exists but was not registered through the view.
    return GetActiveView()->HasCtrlChild(item) ? item : nullptr;
}

void CAppLnkWnd::ShowWindow(unsigned controlId, int show)
{
    // Any value but 0 shows the item; show is not told apart further.
    _GetDlgItem(controlId)->setVisible(show != 0);
}

void CAppLnkWnd::SetWindowTextW(unsigned controlId, const QString& text)
{
    kel::widgets::SetWindowText(_GetDlgItem(controlId), text);
}

void CAppLnkWnd::SetReadOnly(QWidget* control, int readOnly)
{
    if (!control)
        RaiseBadPointer();
    kel::widgets::SendCtrlMessage(control, wmReadOnly, readOnly ? 1 : 0);
}

void CAppLnkWnd::DisableAllCtrl(int readOnly)
{
    CAppToolsLnk::View* view = GetActiveView();
    if (!view)
        return;
    for (unsigned i = 0; i < view->GetCtrlChildCount(); ++i) {
        // An empty place is skipped because SetReadOnly treats a null control as an error.
        if (QWidget* control = view->GetCtrlChildAt(i))
            SetReadOnly(control, readOnly);
    }
}

// Shows the parameter's help and name in the two statics. A null parameter empties both, so no
// text of the former one stays behind.
void CAppLnkWnd::SetDescription(CAppParam* param)
{
    SetHelpValue(param ? param->GetHelp() : QString());
    SetNameValue(param ? param->GetName(m_pResources, 1) : QString());
}

void CAppLnkWnd::SetNameValue(const QString& text)
{
    if (m_pName)
        m_pName->SetValue(text);
}

void CAppLnkWnd::SetHelpValue(const QString& text)
{
    if (m_pDescription)
        m_pDescription->SetValue(text);
}
