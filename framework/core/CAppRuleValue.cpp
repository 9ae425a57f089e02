/*
 * GetValue on the base rule gives no text but raises error 57827.
 */
#include "CAppRuleValue.h"

#include "CAppException.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleValue, CAppRule)

QString CAppRuleValue::GetValue(CAppParam* param)
{
    (void)param;
    KEL_THROW(57827);
}
