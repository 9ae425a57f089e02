/*
 * Matches by alias through the base class's list test, whatever index is asked.
 */
#include "CAppRuleFilterByAlias.h"

#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleFilterByAlias, CAppRuleFilter)

CAppParam* CAppRuleFilterByAlias::Find(CAppParam* param, unsigned index)
{
    (void)index;
    return PassWhenListed(param, true);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleFilterByAlias)
