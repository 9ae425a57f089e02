/*
 * Maps rows 57 to 60 of the load sequence to the registrations of four rule classes and answers
 * null for other rows.
 */
#include "EdsLibraryRegistrations.h"

#include "CUserRuleLoadEds.h"
#include "EdsLibraryTreeRules.h"

const CAppDynamic::ST_REGISTRATION* GetDeviceLibraryRegistration(int row)
{
    // Static, so the returned pointers stay valid after the call and each row yields the same
    // object every time.
    static const CAppDynamic::ST_REGISTRATION insertNode = KEL_REGISTRATION_ROW(CUserRuleInsertNode);
    static const CAppDynamic::ST_REGISTRATION loadEds = KEL_REGISTRATION_ROW(CUserRuleLoadEds);
    static const CAppDynamic::ST_REGISTRATION expandLibrary = KEL_REGISTRATION_ROW(CUserRuleExpandLibrary);
    static const CAppDynamic::ST_REGISTRATION nodeName = KEL_REGISTRATION_ROW(CUserRuleEDSNodeName);
    switch (row) {
    case 57:
        return &insertNode;
    case 58:
        return &loadEds;
    case 59:
        return &expandLibrary;
    case 60:
        return &nodeName;
    default:
        return nullptr;
    }
}
