#include "CAppRuleInitParam.h"

#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleInitParam, CAppRule)

void CAppRuleInitParam::InitializePage() {}

void CAppRuleInitParam::ActivePage() {}

int CAppRuleInitParam::ShowLink()
{
    return 1;
}

void CAppRuleInitParam::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppRuleInitParam"));
}
