#pragma once
// What the page-validating and page-initialising rules share: the page they
// work for and the parameter concerned, both borrowed.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

class CAppLnkWnd;

namespace kel::detail {

class KORVO_KEL_EXPORT RuleOnPage : public CAppRule
{
public:
    void SetLink(CAppLnkWnd* link) { m_pLink = link; }
    CAppLnkWnd* GetLink() const { return m_pLink; }
    void SetParam(CAppParam* param) { m_pParam = param; }
    CAppParam* GetParam() const { return m_pParam; }

private:
    CAppLnkWnd* m_pLink = nullptr;
    CAppParam* m_pParam = nullptr;
};

} // namespace kel::detail
