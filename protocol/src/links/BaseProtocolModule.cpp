/*
 * Brings the protocol module up and down and keeps its whole state in one static object. Loading
 * works through an ordered table of registration and object rows, then attaches the module and
 * installs its services; unloading goes offline, ends the module and destroys the objects in
 * reverse. LoadProtocolModule has to succeed before InitProtocolLibrary accepts a sink. Failure
 * reasons are kept as text for GetProtocolModuleError.
 */
#include "BaseProtocolModule.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseLibraryServices.h"
#include "BaseHostMessages.h"
#include "BaseRegistrations.h"

#include "NxSrcWin.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppException.h"
#include "CAppLog.h"
#include "CAppTools.h"

#include <vector>

namespace {

struct ModuleState
{
    KEL_EXTENSION_MODULE module;
    int loaded = 0;
    QString error;
    // Object rows of the load sequence built so far, in load order.
    std::vector<const ST_LOAD_ROW*> constructed;
    void (*goOffline)() = nullptr;
};

ModuleState& moduleState()
{
    static ModuleState state;
    return state;
}

void fail(const QString& reason)
{
    moduleState().error = reason;
    CAppDebug::GetLogger()->Trace(QStringLiteral("KORVO_Protocol not loaded: %s"), reason);
}

// Registers the rows gathered since the last object; 0 after a fault, whose
// rows the framework has taken back.
int registerPending(std::vector<CAppDynamic::ST_REGISTRATION>& pending, void* instance)
{
    // An empty batch counts as success, since two object rows may follow each other with no
    // registration between them.
    if (pending.empty())
        return 1;
    const int bound =
        CAppDynamic::KelBindExtensionModule(moduleState().module, instance, pending.data(), pending.size());
    // Emptied whether or not the binding worked, so the next batch does not register the same rows
    // again.
    pending.clear();
    return bound;
}

int runLoadRows(void* instance)
{
    std::vector<CAppDynamic::ST_REGISTRATION> pending;
    for (const ST_LOAD_ROW& row : GetLoadRows()) {
        if (row.m_nKind == ST_LOAD_ROW::REGISTRATION) {
            if (const CAppDynamic::ST_REGISTRATION* registration = GetRowRegistration(row))
                pending.push_back(*registration);
            continue;
        }
        // Rows gathered so far are bound before the object is built, so its constructor can rely
        // on them. For rows R1, R2, O1, R3 this binds R1 and R2, builds O1, and the final call
        // binds R3.
        if (!registerPending(pending, instance))
            return 0;
        if (void (*construct)() = GetRowObject(row).m_pfnConstruct)
            construct();
        // Only the address is kept, so the load table has to stay in place until unload. If a
        // later row fails, the objects already built remain listed here and UnloadProtocolModule
        // destroys them.
        moduleState().constructed.push_back(&row);
    }
    return registerPending(pending, instance);
}

int attach(void* instance)
{
    if (!CAppDynamic::KelInitExtensionModule(moduleState().module, instance)) {
        fail(moduleState().module.m_Module.m_strError);
        return 0;
    }
    NxSrcWin_InitLanguage<char16_t>();
    InitFolders();
    GetConfigModel().LoadLocalAdapterIp();
    InstallEdsAnalysisHost();
    return 1;
}

} // namespace

// The pictures live in the static core; they are registered by hand, since
// nothing else pulls their object file in.
static void InitProtocolPictures()
{
    Q_INIT_RESOURCE(protocol_icons);
}

void RegisterProtocolPictures()
{
    // The comma expression turns the void call into a value for a static, which makes repeated
    // module loads register the pictures just once.
    static const bool registered = (InitProtocolPictures(), true);
    (void)registered;
}

KEL_EXTENSION_MODULE& GetExtensionModule()
{
    return moduleState().module;
}

void ActivateModule()
{
    CAppDynamic::KelActiveExtensionModule(moduleState().module);
}

int LoadProtocolModule(void* instance)
{
    ModuleState& state = moduleState();
    // Cleared first, so a load that fails after an earlier success reports 0 and not the old
    // result.
    state.loaded = 0;
    state.error.clear();
    CAppTools::ChainModuleResources(&korvoProtocolStringTable, QStringLiteral(":/KORVO_Protocol/html"));
    RegisterProtocolPictures();
    try {
        if (!runLoadRows(instance)) {
            fail(state.module.m_Module.m_strError);
            return 0;
        }
        state.loaded = attach(instance);
    } catch (const CAppException& error) {
        fail(error.GetMessageW());
    } catch (...) {
        fail(ProtocolString(kInternalErrorText).trimmed());
    }
    return state.loaded;
}

void UnloadProtocolModule()
{
    ModuleState& state = moduleState();
    // Going offline comes first, while the registrations and the constructed objects that the hook
    // may use still exist.
    if (state.goOffline)
        state.goOffline();
    CAppDynamic::KelTermExtensionModule(state.module);
    // Destroyed last to first, so an object outlives those built after it, which may depend on it.
    for (auto row = state.constructed.rbegin(); row != state.constructed.rend(); ++row) {
        if (void (*destroy)() = GetRowObject(**row).m_pfnDestroy)
            destroy();
    }
    state.constructed.clear();
    state.module.m_Module.m_strError.clear();
    state.loaded = 0;
    RemoveEdsAnalysisHost();
    SetOutputInfo(nullptr);
    CAppTools::UnchainModuleResources(&korvoProtocolStringTable);
}

int IsProtocolModuleLoaded()
{
    return moduleState().loaded;
}
QString GetProtocolModuleError()
{
    return moduleState().error;
}
void GoOffline()
{
    if (moduleState().goOffline)
        moduleState().goOffline();
}

void SetGoOfflineHook(void (*goOffline)())
{
    moduleState().goOffline = goOffline;
}

int InitProtocolLibrary(COutputInfoInterface* sink, int developer)
{
    if (!IsProtocolModuleLoaded()) {
        CAppDebug::GetLogger()->Trace(QStringLiteral("InitDLL refused: %s"), GetProtocolModuleError());
        return 0;
    }
    try {
        ActivateModule();
        // The developer mode is set before the sink is checked, so a call with a null sink still
        // changes it although it returns 0.
        SetDevMode(developer);
        if (!sink)
            return 0;
        SetOutputInfo(sink);
        CAppLog::SetPtr(sink);
        return 1;
    } catch (...) {
        // Exceptions from the start-up steps are turned into a report and the result 0, and are
        // not passed on to the caller.
        ReportFatalError(0);
        return 0;
    }
}
