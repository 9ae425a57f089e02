#pragma once
// What the entry layer and the device library give each other: the EDS
// installation wizard that the device library supplies, and the entry
// layer's side of the EDS analyser's host (the library root, the host's
// messages and boxes, the library's texts).

// The device library's installation wizard; shown modally.
class CEdsWizardService
{
public:
    virtual ~CEdsWizardService() = default;
    virtual void RunInstallWizard() = 0;
};
void SetEdsWizardService(CEdsWizardService* service);
// Runs the installed wizard; nothing when the device library gave none.
void RunEdsInstallWizard();

// Makes the entry layer the EDS analyser's host (at load), and takes it
// back (at unload).
void InstallEdsAnalysisHost();
void RemoveEdsAnalysisHost();
