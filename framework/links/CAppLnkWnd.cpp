/*
 * Runs an editing page over one parameter: the hosting page calls OnInit, OnActive, OnChange and
 * OnExit, which wrap overridable hooks and turn an exception into a failure code or an ended
 * dialog. The setters keep borrowed pointers to the parameter, profile and resources, and must run
 * before OnInit, because InitRules reads them to create the page rules. The initialisation rule
 * then serves OnUserInit and OnUserActive. OnProperties opens the sheet of a parameter that
 * IsEditable accepts and refills this page afterwards unless the sheet was cancelled.
 */
#include "CAppLnkWnd.h"

#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppHostInterface.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilter.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleParam.h"
#include "CAppSheet.h"
#include "CAppTools.h"

#include "NativePath.h"
#include "ShellOpen.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr quint32 kViewClassBits[] = {0x4, 0x8, 0x10, 0x20};
constexpr quint32 kParamNotEditable = 0x40;
constexpr quint32 kParamValueHidden = 0x4000;
constexpr quint32 kResourcesDeveloperView = 0x80;
constexpr unsigned kCancelled = 2;
constexpr unsigned kNameTitleText = 13511;
constexpr unsigned kValueTitleText = 13509;
constexpr unsigned kUnitTitleText = 13512;
const QString kHelpDocument = QStringLiteral("EtherNetIP.pdf");
// An exclamation box with OK, as the shell showed its faults.
constexpr unsigned kHelpFailedBoxStyle = 0x30;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppLnkWnd)

void CAppLnkWnd::RaiseBadPointer()
{
    KEL_THROW(kBadPointerText);
}

void CAppLnkWnd::RaiseNotACtrl()
{
    KEL_THROW(QStringLiteral("GetCtrl Given ptr not corresponding with Ctrl or not add with AddCtrl"));
}

void CAppLnkWnd::SetProfile(CAppParamGroup* profile)
{
    if (!profile)
        RaiseBadPointer();
    m_pProfile = profile;
}

void CAppLnkWnd::SetResources(CAppResources* resources)
{
    if (!resources)
        RaiseBadPointer();
    m_pResources = resources;
}

void CAppLnkWnd::SetUserParam(CAppParam* param)
{
    if (!param)
        RaiseBadPointer();
    m_pUserParam = param;
}

void CAppLnkWnd::SetOwnedSheet(std::unique_ptr<CAppSheet> sheet)
{
    // The link becomes the owner; a sheet it held before is deleted by this assignment.
    m_pSheet = std::move(sheet);
}

int CAppLnkWnd::CanShowParam(CAppParam* param, CAppRuleFilter* filter)
{
    if (!param || param->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        return 0;
    // Each class bit on the parameter must also be on the resources. A parameter with 0x4 and 0x10
    // is refused at 0x10 when the resources carry only 0x4; without resources, one such bit is
    // enough to refuse it.
    for (quint32 bit : kViewClassBits) {
        if (param->IsFlagsEnable(bit) && !(m_pResources && m_pResources->IsFlagsEnable(bit)))
            return 0;
    }
    if (filter && !filter->Find(param, 0))
        return 0;
    return 1;
}

void CAppLnkWnd::OnUserCreate() {}

int CAppLnkWnd::OnUserInit()
{
    if (m_pRuleInit)
        m_pRuleInit->InitializePage();
    return 1;
}

void CAppLnkWnd::OnUserActive()
{
    if (m_pRuleInit)
        m_pRuleInit->ActivePage();
}

int CAppLnkWnd::OnUserExit()
{
    return 1;
}

int CAppLnkWnd::OnUserChange(unsigned)
{
    return 1;
}

void CAppLnkWnd::EndDialog(int) {}
void CAppLnkWnd::OnUserBeginMove(unsigned) {}
void CAppLnkWnd::OnUserEndMove(unsigned) {}
void CAppLnkWnd::OnUserDelete(unsigned) {}

QString CAppLnkWnd::OnUserToolTips(unsigned)
{
    return QString();
}

QString CAppLnkWnd::OnUserGetNodeName(QTreeWidgetItem*)
{
    return QString();
}

unsigned CAppLnkWnd::OnUserGetNodeIcon(QTreeWidgetItem*)
{
    return 0;
}

void CAppLnkWnd::EnableHelp(int) {}

int CAppLnkWnd::GetCustomInPlaceParam(CAppParam*&, int, int, int)
{
    return 0;
}

void CAppLnkWnd::OnCancel() {}
void CAppLnkWnd::OnUserError(unsigned, int) {}
void CAppLnkWnd::NextCtrl() {}
void CAppLnkWnd::PrevCtrl() {}
void CAppLnkWnd::OnUserTimer() {}

CAppToolsLnk::View* CAppLnkWnd::GetActiveView()
{
    const unsigned index = GetActiveIndex();
    // The bounds test also covers a link without views: index 0 is not below size 0, so the result
    // is null.
    return index < m_Views.size() ? m_Views[index].get() : nullptr;
}

unsigned CAppLnkWnd::AddView(unsigned, const QString&)
{
    return 0;
}

void CAppLnkWnd::SetLinkIndex(unsigned index)
{
    m_nLinkIndex = index;
}

unsigned CAppLnkWnd::GetLinkIndex() const
{
    return m_nLinkIndex;
}

int CAppLnkWnd::GetInPlaceColumn()
{
    return 1;
}

void CAppLnkWnd::DefaultNameColumn(QStringList& titles)
{
    titles << CAppTools::LoadStringW(kNameTitleText) << CAppTools::LoadStringW(kValueTitleText)
           << CAppTools::LoadStringW(kUnitTitleText);
}

void CAppLnkWnd::DefaultValueColumn(QStringList& cells, CAppParam* param)
{
    if (!param)
        RaiseBadPointer();
    // The cells follow the title order of DefaultNameColumn. A hidden value still fills its cell,
    // with "###", so the unit stays in the third column.
    cells << param->GetName(nullptr, 1);
    cells << (param->IsFlagsEnable(kParamValueHidden) ? QStringLiteral("###")
                                                      : param->GetFmtValue(m_pResources));
    cells << param->GetUnit(m_pResources);
}

unsigned CAppLnkWnd::GetActiveIndex()
{
    return 0;
}

// A rule named under the key in the link profile, else in the user
// parameter's class profile; a key that yields none keeps the rule there is.
template <typename Rule> void CAppLnkWnd::FindPageRule(const QString& key, std::unique_ptr<Rule>& rule)
{
    if (!m_pResources)
        return;
    Rule* created = nullptr;
    if (m_pProfile)
        m_pResources->CreateRule<Rule>(created, key, m_pProfile);
    // The link profile takes precedence; the class profile is searched only when the first attempt
    // created nothing.
    if (!created) {
        CAppParamGroup* classProfile = nullptr;
        try {
            classProfile = m_pResources->FindProfile(m_pUserParam);
        } catch (const CAppException&) {
            classProfile = nullptr; // a parameter without a profile names no rule
        }
        if (classProfile)
            m_pResources->CreateRule<Rule>(created, key, classProfile);
    }
    if (!created)
        return;
    // The link takes ownership here and deletes a rule left from an earlier InitRules call. The
    // rule gets its parameter and link before a hook can run it.
    rule.reset(created);
    rule->SetParam(m_pUserParam);
    rule->SetLink(this);
}

void CAppLnkWnd::InitRules()
{
    if (!m_pUserParam)
        return;
    FindPageRule(QStringLiteral("SYS_INIT"), m_pRuleInit);
    FindPageRule(QStringLiteral("SYS_VALID"), m_pRuleValid);
}

int CAppLnkWnd::OnInit()
{
    try {
        // The rules have to exist before OnUserInit, which runs the initialisation rule. The
        // hook's result is passed on, so an override returning 0 reports a failed creation.
        InitRules();
        AttachDescription();
        return OnUserInit();
    } catch (...) {
        return 0;
    }
}

void CAppLnkWnd::OnActive()
{
    try {
        // The first argument removes bits and the second adds them. While the flag is set,
        // OnChange accepts notifications without calling OnUserChange, so filling the controls
        // does not count as user input.
        ModifyFlags(0, FLAG_ACTIVATING);
        SendToCtrls(0);
        ExchangersToCtrls();
        OnUserActive();
        ModifyFlags(FLAG_ACTIVATING, 0);
        SendToCtrls(1);
        EnableHelp(1);
    } catch (...) {
        // A page that could not be filled ends its dialog with the cancelled code instead of
        // staying open half filled.
        EndDialog(static_cast<int>(kCancelled));
    }
}

int CAppLnkWnd::OnChange(unsigned controlId)
{
    if (IsFlagsEnable(FLAG_ACTIVATING))
        return 1;
    try {
        return OnUserChange(controlId);
    } catch (...) {
        return 0;
    }
}

int CAppLnkWnd::OnExit()
{
    try {
        // The parameters take the control contents first, so that OnUserExit judges the values
        // just entered. An exception in either step returns 0 and the page stays.
        RefreshParams();
        return OnUserExit() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int CAppLnkWnd::OnClickHelp()
{
    RunHelp();
    return 1;
}

void CAppLnkWnd::RunHelp()
{
    const QString path =
        korvo::platform::joinPath(m_pResources ? m_pResources->GetHelpPath() : QString(), kHelpDocument);
    // A help document that is not installed, or no viewer, is said.
    const int result = korvo::platform::openDocument(path);
    if (result != 0)
        CAppTools::MessageBoxW(korvo::platform::shellErrorText(result, path), kHelpFailedBoxStyle);
}

int CAppLnkWnd::IsEditable(CAppParam* param)
{
    if (!param)
        RaiseBadPointer();
    // Editing is the default: without resources, a class profile or an edit rule the answer is 1,
    // and only a rule that was created can refuse.
    if (!m_pResources)
        return 1;
    CAppParamGroup* classProfile = nullptr;
    try {
        classProfile = m_pResources->FindProfile(param);
    } catch (const CAppException&) {
        return 1;
    }
    CAppRuleParam* created = nullptr;
    if (!classProfile ||
        !m_pResources->CreateRule<CAppRuleParam>(created, QStringLiteral("SYS_EDIT_RULE"), classProfile))
        return 1;
    // Ownership is taken before Run, so the temporary rule is deleted even when Run throws.
    std::unique_ptr<CAppRuleParam> rule(created);
    return rule->Run(param);
}

int CAppLnkWnd::IsProperties(CAppParam* param)
{
    if (!param || param->IsFlagsEnable(kParamNotEditable) || !m_pResources)
        return 0;
    return m_pResources->IsProperties(param, nullptr);
}

unsigned CAppLnkWnd::OnProperties(CAppParam* param, CAppSheet* sheet)
{
    if (!m_pResources)
        RaiseBadPointer();
    // This test comes before IsEditable, so the developer view opens even for a parameter whose
    // rule refuses editing.
    if (m_pResources->IsFlagsEnable(kResourcesDeveloperView) &&
        CAppHostInterface::KeyDown(CAppHostInterface::KEY_LEFT_SHIFT)) {
        m_pResources->OnDebug(param, nullptr);
        return kCancelled;
    }
    if (!IsEditable(param))
        return kCancelled;
    const unsigned result = m_pResources->OnProperties(param, sheet, nullptr, nullptr);
    // The sheet may have changed values shown here, so any code but 2 refills the controls; code
    // 1, for example, leads to OnActive.
    if (result != kCancelled)
        OnActive();
    return result;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkWnd)
