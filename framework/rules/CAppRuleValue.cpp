#include "CAppRuleValue.h"

#include "CAppException.h"
#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleValue, CAppRule)

QString CAppRuleValue::GetValue(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

void CAppRuleValue::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppRuleValue"));
}
