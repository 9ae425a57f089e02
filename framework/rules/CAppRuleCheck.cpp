/*
 * Raises from the base Check, so a derived rule must override it without calling up.
 */
#include "CAppRuleCheck.h"

#include "CAppException.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleCheck, CAppRule)

void CAppRuleCheck::Check(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}
