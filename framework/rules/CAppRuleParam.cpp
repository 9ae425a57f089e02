/*
 * Raises instead of answering, so a derived Run must not call up.
 */
#include "CAppRuleParam.h"

#include "CAppException.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleParam, CAppRule)

int CAppRuleParam::Run(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}
