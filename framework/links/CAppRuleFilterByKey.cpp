/*
 * Matches by key through the base class's list test, whatever index is asked.
 */
#include "CAppRuleFilterByKey.h"

#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleFilterByKey, CAppRuleFilter)

CAppParam* CAppRuleFilterByKey::Find(CAppParam* param, unsigned index)
{
    (void)index;
    return PassWhenListed(param, false);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleFilterByKey)
