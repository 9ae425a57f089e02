#pragma once
// The rule that decides which pages a properties sheet shows and how they
// start: every link entry is shown unless a derived rule says otherwise.

#include "CAppRuleOnPage.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleInitParam : public kel::detail::RuleOnPage
{
    KEL_DECLARE_DYNCREATE(CAppRuleInitParam)

public:
    virtual void InitializePage();
    virtual void ActivePage();
    // 1 when the link entry given as profile is shown.
    virtual int ShowLink();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
