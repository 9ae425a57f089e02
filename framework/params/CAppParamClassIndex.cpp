// The index of a parameter's class among the framework's parameter kinds: a
// question put to the class registry about parameters, which sit above it,
// so it is answered here.

#include "CAppDynamic.h"
#include "CAppParam.h"
#include "CAppToolsMapStringToRef.h"

int CAppDynamic::GetClassIndex(CAppParam* param)
{
    static const CAppTools::MapStringToRef indexes = [] {
        CAppTools::MapStringToRef table;
        const char* const names[] = {"CAppParam",          "CAppParamGroup",      "CAppParamNumeric",
                                     "CAppParamValue",     "CAppParamEnumSingle", "CAppParamArray",
                                     "CAppParamEnumMulti", "CAppParamListKey",    "CAppParamStruct",
                                     "CAppParamMail",      "CAppParamAddress"};
        quint32 index = 0;
        for (const char* name : names)
            table.SetRef(QString::fromLatin1(name), ++index);
        return table;
    }();
    if (!param)
        return 0;
    quint32 index = 0;
    return indexes.GetRef(param->GetClassName(), index) ? static_cast<int>(index) : 0;
}
