// The library's entry: the object whose construction and destruction are
// the library's load and unload, the exports that stand apart from the
// three link families, and what the families share.
#include "KorvoProtocolExports.h"

#include "BaseConfigModel.h"
#include "BaseExportGuard.h"
#include "BaseCommandIds.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "UserParamRegistrations.h"

#include "EdsLibraryRegistrations.h"
#include "EdsWizardService.h"

#include "CConfigTransfer.h"
#include "CPageChassis.h"
#include "CPageDiag.h"
#include "CPageSlaveUXd.h"
#include "OfflinePages.h"
#include "DeviceDialogService.h"
#include "OnlineParamRegistrations.h"

#include "COnlineSession.h"
#include "UserConfigModel.h"
#include "UserDeviceTools.h"
#include "UserRegistrations.h"

#include "UserCommandRegistrations.h"

#include "ConfigOutputService.h"
#include "ListingService.h"

#include <type_traits>

namespace {

// Ties the library's setup to the lifetime of one static object. The registrations and services
// are all installed before LoadProtocolModule runs, so a new one belongs above that call.
struct ProtocolModule
{
    ProtocolModule()
    {
        AddRowRegistrationSource(&GetEdsParamRegistration);
        AddRowRegistrationSource(&GetDeviceLibraryRegistration);
        InstallEdsWizard();
        RegisterUserModelClasses();
        RegisterUserCommandClasses();
        InstallUserConfigModel();
        InstallOnlineSession();
        InstallConfigTransfer();
        InstallConfigOutput();
        InstallListing();
        InstallUserDeviceTools();
        InstallDevicePages();
        InstallOnlinePages();
        InstallOfflinePages();
        InstallOnlineParamPages();
        InstallChassisPages();
        InstallSlaveUXdPage();
        LoadProtocolModule(this);
    }
    ~ProtocolModule()
    {
        // The module is unloaded while the pages are still installed; only then are they taken
        // away.
        UnloadProtocolModule();
        UninstallSlaveUXdPage();
        UninstallChassisPages();
        UninstallOnlineParamPages();
        UninstallOnlinePages();
        UninstallOfflinePages();
    }
    ProtocolModule(const ProtocolModule&) = delete;
    ProtocolModule& operator=(const ProtocolModule&) = delete;
};

const ProtocolModule module;

} // namespace

// Raises instead of returning null, so callers can use the answer directly. Call it inside a
// guard, which turns the exception into the export's fatal message.
CBaseLnkConfig* RequireLink(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer("baseglobalentry", __LINE__);
    return link;
}

// The execute flag is shared state that outlasts the call, so it is set before each dispatch; a
// flag left at 0 by an earlier query would otherwise still stand when a command is to be carried
// out.
void RunLinkCommand(CBaseLnkConfig* link, unsigned id)
{
    SetCommandExecute(1);
    RequireLink(link)->OnUserChange(id);
}

// Goes through the same OnUserChange as the command does; only the flag tells the two apart.
int QueryLinkCommand(CBaseLnkConfig* link, unsigned id)
{
    SetCommandExecute(0);
    return RequireLink(link)->OnUserChange(id);
}

KORVO_PROTOCOL_EXPORT int InitDLL(COutputInfoInterface* sink, int developer)
{
    return GuardedResult(kGenericFailure, 0, [&] { return InitProtocolLibrary(sink, developer); });
}

KORVO_PROTOCOL_EXPORT void DeleteChannelConfig(unsigned board, unsigned channel)
{
    // The model is fetched inside the body, so a fault in getting it is reported as well.
    GuardedExport(kGenericFailure, [&] { GetConfigModel().DeleteChannelConfigFiles(board, channel); });
}

// The exports' types are the console's.
static_assert(std::is_same_v<decltype(&InitDLL), PFN_InitDLL>);
