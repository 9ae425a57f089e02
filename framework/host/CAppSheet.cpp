#include "CAppSheet.h"

#include "CAppHostInterface.h"
#include "CAppRuleCheckParam.h"

namespace {
constexpr int kCancelled = 2;
int multiLineTabs = 0;
} // namespace

CAppSheet::CAppSheet(int mode) : m_nMode(mode) {}

CAppSheet::~CAppSheet() = default;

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
    m_Pages.clear();
    return result;
}
