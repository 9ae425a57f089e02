// Start-up and end of the library, its factory and its loaded lock.

#include "CCNFIOMGRApp.h"

#include "CMultiConfigMgr.h"
#include "ClassObjectTable.h"

#include "ConfigManagerIds.h"
#include "NxSrcWin.h"

#include <QLibrary>

#include <array>
#include <atomic>
#include <mutex>

namespace {

class CMultiConfigMgrFactory final : public CAppClassFactory
{
public:
    IMultiConfigMgr* CreateInstance() override { return new CMultiConfigMgr; }
};

CMultiConfigMgrFactory g_factory;
CCNFIOMGRApp g_theApp;

std::atomic<int> g_locks{0};
std::mutex g_pinMutex;
// The library's own handle, taken at the first lock: loading the library's
// name again finds the library already mapped and holds it there.
QLibrary* g_pin = nullptr;

} // namespace

CCNFIOMGRApp& TheConfigManagerApp()
{
    return g_theApp;
}

CCNFIOMGRApp::CCNFIOMGRApp()
{
    InitInstance();
}

CCNFIOMGRApp::~CCNFIOMGRApp()
{
    ExitInstance();
    RevokeClassObject(&g_factory);
}

bool CCNFIOMGRApp::InitInstance()
{
    NxSrcWin_InitLanguage();
    m_nLanguage = NxSrcWinLanguageEnglish;
    std::array<char16_t, NxSrcWinValueUnits> help{};
    NxSrcWin_GetParam(cfgmgr::kParamHelpPath, help.data(), static_cast<char16_t*>(nullptr));
    int language = m_nLanguage;
    if (NxSrcWin_GetParamInt(cfgmgr::kParamLanguage, &language, static_cast<char16_t*>(nullptr)))
        m_nLanguage = language;
    RegisterClassObject(QString::fromUtf16(kMultiConfigMgrClassId), QString::fromUtf16(kMultiConfigMgrProgId),
                        &g_factory);
    return true;
}

void CCNFIOMGRApp::ExitInstance() {}

void CCNFIOMGRApp::LockApp()
{
    if (g_locks.fetch_add(1) != 0)
        return;
    std::lock_guard<std::mutex> guard(g_pinMutex);
    if (!g_pin) {
        g_pin = new QLibrary(QStringLiteral(KORVO_CONFIGMANAGER_SONAME));
        g_pin->load();
    }
}

void CCNFIOMGRApp::UnlockApp()
{
    g_locks.fetch_sub(1);
}

int CCNFIOMGRApp::LockCount()
{
    return g_locks.load();
}
