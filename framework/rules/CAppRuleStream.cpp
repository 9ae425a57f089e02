/*
 * Raises whatever the arguments are, so a derived rule has to replace Run without calling up.
 */
#include "CAppRuleStream.h"

#include "CAppException.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleStream, CAppRule)

int CAppRuleStream::Run(CAppParam* param, const QString& text, unsigned value)
{
    (void)param;
    (void)text;
    (void)value;
    KEL_THROW(kel::detail::kBaseClassCallText);
}
