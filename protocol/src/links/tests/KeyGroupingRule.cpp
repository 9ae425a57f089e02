/*
 * Makes KeyGroupingRule creatable at run time, registered as Rule Test Grouping.
 */
#include "KeyGroupingRule.h"

namespace korvo::test {

KEL_IMPLEMENT_DYNCREATE(KeyGroupingRule, CAppRuleFilter)
KEL_IMPLEMENT_REGISTER(KeyGroupingRule, u"Rule Test Grouping")

} // namespace korvo::test
