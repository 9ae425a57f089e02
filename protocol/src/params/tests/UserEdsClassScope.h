#pragma once
// The EDS parameter classes known to the class registry for one scope, as
// the library registers them when it loads (copies and streams create the
// classes by name).

#include "CAppDynamic.h"
#include "UserParamAssembly.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamString.h"
#include "UserParamVariant.h"
#include "UserParamNumAndEnum.h"

#include <iterator>

namespace usereds::test {

struct ClassScope
{
    ClassScope() { bound = CAppDynamic::KelBindExtensionModule(module, &module, kRows, std::size(kRows)); }
    ~ClassScope() { CAppDynamic::KelTermExtensionModule(module); }
    ClassScope(const ClassScope&) = delete;
    ClassScope& operator=(const ClassScope&) = delete;

    static inline const CAppDynamic::ST_REGISTRATION kRows[] = {
        KEL_REGISTRATION_ROW(CUserParamEnumSingleEIP), KEL_REGISTRATION_ROW(CUserParamNumAndEnum),
        KEL_REGISTRATION_ROW(CUserParamNumericEIP),    KEL_REGISTRATION_ROW(CUserParamPath),
        KEL_REGISTRATION_ROW(CUserParamString),        KEL_REGISTRATION_ROW(CUserParamProx),
        KEL_REGISTRATION_ROW(CUserParamRack),          KEL_REGISTRATION_ROW(CUserParamVariant),
        KEL_REGISTRATION_ROW(CUserParamAssembly),
    };
    KEL_EXTENSION_MODULE module;
    int bound = 0;
};

} // namespace usereds::test
