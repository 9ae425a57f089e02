#include "CAppRuleCheck.h"

#include "CAppException.h"
#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleCheck, CAppRule)

void CAppRuleCheck::Check(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

void CAppRuleCheck::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppRuleCheck"));
}
