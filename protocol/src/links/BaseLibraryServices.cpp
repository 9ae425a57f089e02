/*
 * Connects the entry layer with the EDS code through two static slots: a wizard pointer, which
 * does nothing until it has been set, and one host object that forwards the analyser's requests to
 * the library link, folder, message and text functions.
 */
#include "BaseLibraryServices.h"

#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "EdsAnalysisHost.h"

#include "CAppTools.h"

namespace {

CEdsWizardService*& wizard()
{
    static CEdsWizardService* service = nullptr;
    return service;
}

class EntryEdsAnalysisHost : public EdsAnalysisHost
{
public:
    CAppParamGroup* GetLibraryRootGroup() override
    {
        CBaseLnkConfig* library = GetEquipListLink();
        return library ? library->GetRootGroup() : nullptr;
    }
    QString GetLibraryFolder() override { return GetEdsLibraryPath(); }
    void AddMessage(const QString& text, int level) override { SendHostMessage(text, level); }
    void ShowMessageBox(const QString& text) override { CAppTools::MessageBoxW(text, kBoxOk); }
    QString LoadString(unsigned id) override { return ProtocolString(id); }
};

EntryEdsAnalysisHost& entryHost()
{
    static EntryEdsAnalysisHost host;
    return host;
}

} // namespace

void SetEdsWizardService(CEdsWizardService* service)
{
    wizard() = service;
}

void RunEdsInstallWizard()
{
    if (wizard())
        wizard()->RunInstallWizard();
}

void InstallEdsAnalysisHost()
{
    EdsAnalysisHost::SetPtr(&entryHost());
}

void RemoveEdsAnalysisHost()
{
    // Takes the host back only while it is still this one; a host that someone else has set since
    // then stays in place.
    if (EdsAnalysisHost::GetPtr() == &entryHost())
        EdsAnalysisHost::SetPtr(nullptr);
}
