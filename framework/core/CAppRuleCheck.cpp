/*
 * Check on the base rule raises error 57827 whatever the parameter.
 */
#include "CAppRuleCheck.h"

#include "CAppException.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleCheck, CAppRule)

void CAppRuleCheck::Check(CAppParam* param)
{
    (void)param;
    KEL_THROW(57827);
}
