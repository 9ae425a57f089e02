/*
 * Ties the three editor links to their load rows and brings the dialogs and the online page in and
 * out of service. InstallOnlineParamPages hands GetOnlineParamRegistration over as a row source,
 * then registers templates and page; the uninstall removes the page before the templates.
 */
#include "OnlineParamRegistrations.h"

#include "CPageParamOnline.h"
#include "CUserLnkParamNumAndEnum.h"
#include "CUserLnkParamNumEIP.h"
#include "CUserLnkParamPath.h"

#include "BaseRegistrations.h"

namespace {
constexpr int kNumAndEnumRow = 63;
constexpr int kNumEipRow = 64;
constexpr int kPathRow = 65;
} // namespace

KEL_IMPLEMENT_REGISTER(CUserLnkParamNumAndEnum, u"Link NumAndEnum")
KEL_IMPLEMENT_REGISTER(CUserLnkParamNumEIP, u"Link NumEIP")
KEL_IMPLEMENT_REGISTER(CUserLnkParamPath, u"Link ARRAYPARAMPATH")

const CAppDynamic::ST_REGISTRATION* GetOnlineParamRegistration(int row)
{
    // Static locals are built once, on the first call, and live until the program ends, so the
    // returned pointers stay valid after the call.
    static const CAppDynamic::ST_REGISTRATION numAndEnum = KEL_REGISTRATION_ROW(CUserLnkParamNumAndEnum);
    static const CAppDynamic::ST_REGISTRATION numeric = KEL_REGISTRATION_ROW(CUserLnkParamNumEIP);
    static const CAppDynamic::ST_REGISTRATION path = KEL_REGISTRATION_ROW(CUserLnkParamPath);
    switch (row) {
    case kNumAndEnumRow:
        return &numAndEnum;
    case kNumEipRow:
        return &numeric;
    case kPathRow:
        return &path;
    default:
        // Null tells the caller that the row is not one of these three.
        return nullptr;
    }
}

void InstallOnlineParamPages()
{
    AddRowRegistrationSource(&GetOnlineParamRegistration);
    RegisterEdsParamEditorTemplates();
    RegisterParamOnlinePage();
}

void UninstallOnlineParamPages()
{
    UnregisterParamOnlinePage();
    UnregisterEdsParamEditorTemplates();
}
