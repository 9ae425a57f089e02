#pragma once
// The plain parameter that the structure editor uses for its field rows.

#include "CAppParam.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamDefStruct : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamDefStruct)

public:
    CAppParamDefStruct();
    ~CAppParamDefStruct() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);
};
