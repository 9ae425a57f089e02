/*
 * Makes the class creatable through the dynamic-class macro and supplies its built-in profile,
 * with the group icon although it derives from CAppParam; values and serialization stay with the
 * base class.
 */
#include "CAppParamDefStruct.h"

#include "CAppParamProfiles.h"

KEL_IMPLEMENT_DYNCREATE(CAppParamDefStruct, CAppParam)

CAppParamDefStruct::CAppParamDefStruct() = default;

CAppParamDefStruct::~CAppParamDefStruct() = default;

void CAppParamDefStruct::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamDefStruct"),
                                      QStringLiteral("Param STRUCT"), QStringLiteral("STRUCT__"), true,
                                      kel::detail::ProfileIcons::Group);
}
