/*
 * Gives filter rules their shared access to a key list. The list is fetched from the profile, and
 * its class tested, on each call, so nothing about it is cached here. Derived filters reach
 * PassWhenListed from their own Find.
 */
#include "CAppRuleFilter.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppParamListKey.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleFilter, CAppRule)

CAppParam* CAppRuleFilter::Find(CAppParam* param, unsigned index)
{
    (void)param;
    (void)index;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

unsigned CAppRuleFilter::GetCount()
{
    return GetList()->GetCount();
}

CAppParamListKey* CAppRuleFilter::GetList()
{
    CAppParam* profile = GetProfile();
    // The static_cast below relies on this test having proved the class.
    if (!CAppDynamic::GetPtrClass(CAppParamListKey::GetThisClass(), profile))
        KEL_THROW(kel::detail::kBadPointerText);
    return static_cast<CAppParamListKey*>(profile);
}

QString CAppRuleFilter::GetValue(unsigned index)
{
    return GetList()->GetAt(index);
}

CAppParam* CAppRuleFilter::PassWhenListed(CAppParam* param, bool byAlias)
{
    if (!param)
        KEL_THROW(kel::detail::kBadPointerText);
    return GetList()->Find(byAlias ? param->GetAlias() : param->GetKey()) ? param : nullptr;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleFilter)
