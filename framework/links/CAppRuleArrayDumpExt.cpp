/*
 * Turns the bytes of an array parameter into hexadecimal text. The runtime class check must
 * precede the static cast, which verifies nothing itself; a parameter that fails it raises an
 * exception before any data is read.
 */
#include "CAppRuleArrayDumpExt.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"
#include "CAppTools.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleArrayDumpExt, CAppRuleValue)

QString CAppRuleArrayDumpExt::GetValue(CAppParam* param)
{
    auto* array = CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), param);
    if (!array)
        KEL_THROW(kel::detail::kBadPointerText);
    QByteArray bytes;
    static_cast<CAppParamArray*>(array)->GetData(bytes);
    return CAppTools::Dump(bytes, QStringLiteral("%02X "));
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleArrayDumpExt)
