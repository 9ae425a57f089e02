// The window members of the sheet and of its links: the page windows and
// their exits, the end of the sheet, the buttons, and the pages a sheet
// link makes from dialog templates.

#include "CAppSheet.h"

#include "CAppCtrlMessages.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLnkSheet.h"
#include "CAppPage.h"
#include "CAppPageBuilders.h"
#include "CAppParamGroup.h"
#include "CAppRuleCheckParam.h"
#include "CAppSheetDialog.h"
#include "CAppTools.h"

#include <QWidget>

namespace {
constexpr unsigned kSheetBadPointerText = 57811;
constexpr unsigned kSheetValueText = 13509;
} // namespace

void CAppSheet::ApplyButtons()
{
    if (m_pWindow)
        m_pWindow->ApplyButtons();
}

// The list is swapped out before the first delete, so a page whose destructor looks into the sheet
// finds it empty instead of meeting pages already deleted. The sheet owns its pages: a pointer
// kept elsewhere dangles after this call.
void CAppSheet::RemoveAll()
{
    std::vector<CAppPage*> pages;
    pages.swap(m_AppPages);
    m_LinkIndex.clear();
    m_nActivePage = 0;
    for (CAppPage* page : pages)
        delete page;
}

// Every code but END_CANCEL must pass the pages and the exit rule, and the first refusal leaves
// the window open. With pages 0 to 2, page 1 active and all waiting for activation, OnExit runs on
// 1, then 0, then 2.
void CAppSheet::EndDialog(int code)
{
    if (code == END_CANCEL) {
        if (!m_bCancelAllowed)
            return;
        if (!m_bReadOnly) {
            // Cancelling asks no page for permission: OnCancelPage only informs them, and neither
            // OnExit nor the exit rule runs.
            for (CAppPage* page : m_AppPages)
                page->OnCancelPage();
        }
        if (m_pWindow)
            m_pWindow->Finish(END_CANCEL);
        return;
    }
    // Copied, since ActivatePage below can change the active index while the loop still has to
    // skip the page that was asked first.
    const int active = m_nActivePage;
    if (m_pWindow) {
        m_RememberedRect = m_pWindow->geometry();
        m_bPlaceRemembered = true;
    }
    if (CAppPage* page = GetAppPage(active)) {
        m_strLastPageName = page->GetName();
        m_nLastPage = active;
        if (!page->OnExit())
            return;
    }
    if (!m_bReadOnly) {
        for (int i = 0; i < GetAppPageCount(); ++i) {
            CAppPage* page = m_AppPages[static_cast<size_t>(i)];
            if (i == active || !page->IsWaitActive())
                continue;
            // A waiting page is activated before its OnExit, so a page never visited is set up
            // first, and one that refuses is already in front of the user.
            if (m_pWindow)
                m_pWindow->ActivatePage(i);
            else
                page->OnSetActive();
            if (!page->OnExit())
                return;
        }
    }
    if (m_pRuleExit && !m_pRuleExit->IsValid())
        return;
    if (m_pWindow)
        m_pWindow->Finish(code);
}

unsigned CAppLnkSheet::AddView(unsigned dialogId, const QString& name)
{
    if (!m_pSheet)
        KEL_THROW(kSheetBadPointerText);
    // The page number makes the key, so number 2 looks for SYS_PAGE_2.
    const QString key = KelFormat(QStringLiteral("%s_%u"), QStringLiteral("SYS_PAGE"), m_nPageCount);
    CAppParamGroup* pageGroup = nullptr;
    if (GetProfile())
        GetProfile()->GetAt<CAppParamGroup>(key, pageGroup);
    QString title = name;
    int waitActive = 1;
    // A page group's name replaces the given one; the stock text serves only when there is neither
    // group nor name.
    if (pageGroup) {
        SetProfile(pageGroup);
        title = pageGroup->GetName();
        quint32 wait = 1;
        if (pageGroup->GetValue<quint32>(QStringLiteral("SYS_WAIT_ACTIVE"), wait))
            waitActive = static_cast<int>(wait);
    } else if (title.isEmpty()) {
        title = CAppTools::LoadStringW(kSheetValueText);
    }
    auto* page = new CAppPage(this);
    kel::widgets::BuildPage(dialogId, page);
    page->SetWaitActive(waitActive);
    page->SetTitle(title);
    page->SetSheet(m_pSheet);
    m_pSheet->AddAppPage(page, m_nPageCount);
    _AddView(page);
    return m_nPageCount++;
}

void CAppLnkSheet::EndDialog(int result)
{
    if (m_pSheet)
        m_pSheet->EndDialog(result);
}

void CAppLnkSheet::EnableHelp(int enable)
{
    if (m_pSheet)
        m_pSheet->EnableHelp(enable);
}

unsigned CAppLnkSheet::GetActiveIndex()
{
    return m_pSheet ? m_pSheet->GetLnkIndex(-1) : 0;
}

void CAppLnkSheet::NextCtrl()
{
    if (CAppPage* page = m_pSheet ? m_pSheet->GetAppPage(-1) : nullptr)
        page->MoveFocus(true);
}

void CAppLnkSheet::PrevCtrl()
{
    if (CAppPage* page = m_pSheet ? m_pSheet->GetAppPage(-1) : nullptr)
        page->MoveFocus(false);
}

void CAppLnkSheet::OnUserError(unsigned, int error)
{
    if (m_pSheet && m_pSheet->GetWindow())
        kel::widgets::SendCtrlMessage(m_pSheet->GetWindow(), wmOnError, error ? 1 : 0);
}
