/*
 * Raises instead of returning a text, so an override must not call up.
 */
#include "CAppRuleValue.h"

#include "CAppException.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleValue, CAppRule)

QString CAppRuleValue::GetValue(CAppParam* param)
{
    (void)param;
    KEL_THROW(kel::detail::kBaseClassCallText);
}
