/*
 * Maps a load row to the registration of one of ten parameter classes. The registrations are
 * static, so a returned pointer stays valid after the call and a row gives the same address each
 * time.
 */
#include "UserParamRegistrations.h"

#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamProx.h"
#include "UserParamRack.h"
#include "UserParamString.h"
#include "UserParamVariant.h"
#include "UserParamNumAndEnum.h"

const CAppDynamic::ST_REGISTRATION* GetEdsParamRegistration(int row)
{
    // These are built at the latest on the first call, whichever row it asks for, and C++ runs the
    // initialisation once even when threads race.
    static const CAppDynamic::ST_REGISTRATION assembly = KEL_REGISTRATION_ROW(CUserParamAssembly);
    static const CAppDynamic::ST_REGISTRATION connection = KEL_REGISTRATION_ROW(CUserParamConnection);
    static const CAppDynamic::ST_REGISTRATION enumSingle = KEL_REGISTRATION_ROW(CUserParamEnumSingleEIP);
    static const CAppDynamic::ST_REGISTRATION numAndEnum = KEL_REGISTRATION_ROW(CUserParamNumAndEnum);
    static const CAppDynamic::ST_REGISTRATION numeric = KEL_REGISTRATION_ROW(CUserParamNumericEIP);
    static const CAppDynamic::ST_REGISTRATION path = KEL_REGISTRATION_ROW(CUserParamPath);
    static const CAppDynamic::ST_REGISTRATION text = KEL_REGISTRATION_ROW(CUserParamString);
    static const CAppDynamic::ST_REGISTRATION proxy = KEL_REGISTRATION_ROW(CUserParamProx);
    static const CAppDynamic::ST_REGISTRATION rack = KEL_REGISTRATION_ROW(CUserParamRack);
    static const CAppDynamic::ST_REGISTRATION variant = KEL_REGISTRATION_ROW(CUserParamVariant);
    // The case numbers bind a class to its row, not the order of the declarations above: proxy and
    // rack come before text here. A further class needs both a static and a case.
    switch (row) {
    case 74:
        return &assembly;
    case 75:
        return &connection;
    case 76:
        return &enumSingle;
    case 77:
        return &numAndEnum;
    case 78:
        return &numeric;
    case 79:
        return &path;
    case 80:
        return &proxy;
    case 81:
        return &rack;
    case 82:
        return &text;
    case 83:
        return &variant;
    default:
        return nullptr;
    }
}
