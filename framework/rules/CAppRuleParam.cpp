#include "CAppRuleParam.h"

#include "CAppException.h"
#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleParam, CAppRule)

int CAppRuleParam::Run(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

void CAppRuleParam::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppRuleParam"));
}
