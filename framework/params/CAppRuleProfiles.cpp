// The empty profiles that the kinds of rule make in a resources object. The
// rules sit below the resources, which make profiles: each kind's resources
// initialiser is defined here, with them, and reached only through the
// kind's registration record.

#include "CAppEmptyProfile.h"
#include "CAppRule.h"
#include "CAppRuleCheck.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleParam.h"
#include "CAppRuleStream.h"
#include "CAppRuleValue.h"

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRule)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleCheck)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleCheckParam)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleInitParam)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleParam)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleStream)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleValue)
