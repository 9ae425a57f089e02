// A client library for the registry tests: it registers one parameter class
// when it is loaded and takes it back when it is unloaded, as every library
// built on the framework does.
#include "CAppDynamic.h"
#include "CAppParam.h"
#include "CAppResources.h"

#include <iterator>

class KelModuleParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelModuleParam)

public:
    KelModuleParam() = default;

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelModuleParam"));
    }
};

KEL_IMPLEMENT_DYNCREATE(KelModuleParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelModuleParam, u"Param Module Test")

namespace {

KEL_EXTENSION_MODULE extensionModule;

const CAppDynamic::ST_REGISTRATION registrations[] = {KEL_REGISTRATION_ROW(KelModuleParam)};

struct ModuleBinding
{
    ModuleBinding()
    {
        CAppDynamic::KelBindExtensionModule(extensionModule, &extensionModule, registrations,
                                            std::size(registrations));
    }
    ~ModuleBinding() { CAppDynamic::KelTermExtensionModule(extensionModule); }
};

const ModuleBinding binding;

} // namespace

// 1 while the library is bound to the framework.
extern "C" __attribute__((visibility("default"))) int KelTestModuleBound()
{
    return extensionModule.m_Module.m_bInitialized;
}

// Makes the library's register current, as the library does before it works.
extern "C" __attribute__((visibility("default"))) void KelTestModuleActivate()
{
    CAppDynamic::KelActiveExtensionModule(extensionModule);
}
