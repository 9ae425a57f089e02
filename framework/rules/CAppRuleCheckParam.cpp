/*
 * Ignores its arguments and accepts everything, so a derived rule overrides just the questions it
 * wants to restrict.
 */
#include "CAppRuleCheckParam.h"

// Names CAppRule as the base because RuleOnPage, the direct C++ base, declares no runtime class.
KEL_IMPLEMENT_DYNCREATE(CAppRuleCheckParam, CAppRule)

int CAppRuleCheckParam::IsDataValid(const QByteArray& bytes)
{
    (void)bytes;
    return 1;
}

int CAppRuleCheckParam::IsValueValid(const CAppVariant& value)
{
    (void)value;
    return 1;
}

int CAppRuleCheckParam::IsEnumMultiValid(const QList<quint32>& values)
{
    (void)values;
    return 1;
}

int CAppRuleCheckParam::IsValid()
{
    return 1;
}
