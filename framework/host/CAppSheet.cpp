/*
 * Keeps the state of a property sheet and runs it through the host. Callers add pages and set the
 * buttons first, then DoModal hands the sheet to the host and empties both page lists. Button
 * changes are stored before ApplyButtons is called, so the flags hold the latest state. The tab
 * mode and the pending Cancel setting are shared by all sheets in the process.
 */
#include "CAppSheet.h"

#include "CAppHostInterface.h"
#include "CAppRuleCheckParam.h"

namespace {
constexpr int kCancelled = 2;
int multiLineTabs = 0;
// Copied into the next sheet constructed, then back to 1.
int postEnableCancel = 1;
} // namespace

CAppSheet::CAppSheet(int mode) : m_nMode(mode), m_bCancelAllowed(postEnableCancel != 0)
{
    // The initialiser list has already read the setting, so DisableCancel affects exactly one
    // sheet.
    postEnableCancel = 1;
}

CAppSheet::~CAppSheet()
{
    RemoveAll();
}

void CAppSheet::DisableCancel()
{
    postEnableCancel = 0;
}

void CAppSheet::SetCurrentPageNumber(unsigned index)
{
    m_nLastPage = static_cast<int>(index);
    // The name is dropped so that it cannot contradict the new index.
    m_strLastPageName.clear();
}

void CAppSheet::AddAppPage(CAppPage* page, unsigned viewIndex)
{
    if (!page)
        return;
    // Both lists grow together, so one index finds a page and its view index; a null page must
    // enter neither.
    m_AppPages.push_back(page);
    m_LinkIndex.push_back(viewIndex);
}

CAppPage* CAppSheet::GetAppPage(int index) const
{
    // The active page number is stored unchecked by SetActivePage, so it passes the same bounds
    // test as a given index.
    const int target = index == -1 ? m_nActivePage : index;
    return target >= 0 && target < GetAppPageCount() ? m_AppPages[static_cast<size_t>(target)] : nullptr;
}

unsigned CAppSheet::GetLnkIndex(int index) const
{
    const int target = index == -1 ? m_nActivePage : index;
    return target >= 0 && target < static_cast<int>(m_LinkIndex.size())
               ? m_LinkIndex[static_cast<size_t>(target)]
               : 0;
}

void CAppSheet::EnableNext(int enable)
{
    m_bNext = enable != 0;
    ApplyButtons();
}

void CAppSheet::EnablePrevious(int enable)
{
    m_bPrevious = enable != 0;
    ApplyButtons();
}

void CAppSheet::EnableOk(int enable)
{
    m_bOk = enable != 0;
    ApplyButtons();
}

void CAppSheet::EnableHelp(int enable)
{
    m_bHelp = enable != 0;
    ApplyButtons();
}

void CAppSheet::LockButton()
{
    m_bLocked = true;
    ApplyButtons();
}

void CAppSheet::UnLockButton()
{
    m_bLocked = false;
    ApplyButtons();
}

void CAppSheet::SetModeMultiLine(int multiLine)
{
    multiLineTabs = multiLine;
}

int CAppSheet::IsModeMultiLine()
{
    return multiLineTabs;
}

void CAppSheet::SetRuleExit(CAppRuleCheckParam* rule)
{
    // The sheet owns the rule from here on; null deletes the old one and leaves the sheet without
    // an exit rule.
    m_pRuleExit.reset(rule);
}

void CAppSheet::AddPage(CAppLnkSheet* page)
{
    if (page)
        m_Pages.push_back(page);
}

CAppLnkSheet* CAppSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_Pages[static_cast<size_t>(index)] : nullptr;
}

int CAppSheet::DoModal()
{
    CAppHostInterface* host = CAppHostInterface::GetPtr();
    const int result = host ? host->RunSheet(*this) : kCancelled;
    // The lists are emptied even when no host ran the sheet, so pages have to be added again
    // before another DoModal.
    m_Pages.clear();
    RemoveAll();
    return result;
}
