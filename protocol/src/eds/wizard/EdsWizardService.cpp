/*
 * Registers the wizard as the entry layer's service and, on each run, loads the bitmaps, builds a
 * new sheet and passes it to the installed runner or shows it modally.
 */
#include "EdsWizardService.h"

#include "CWizardSheet.h"
#include "EdsWizardResources.h"

#include "BaseHostMessages.h"
#include "BaseLibraryServices.h"

namespace {

constexpr unsigned kCaptionText = 11089;
constexpr int kWatermarkBitmap = 106;
constexpr int kHeaderBitmap = 103;

EdsWizardRunner& runner()
{
    static EdsWizardRunner installed;
    return installed;
}

class EdsWizardService : public CEdsWizardService
{
public:
    void RunInstallWizard() override { RunEdsWizard(); }
};

} // namespace

void InstallEdsWizard()
{
    // Static because the entry layer is given its address.
    static EdsWizardService service;
    SetEdsWizardService(&service);
}

void RunEdsWizard()
{
    const QPixmap watermark = EdsWizardBitmap(kWatermarkBitmap);
    const QPixmap header = EdsWizardBitmap(kHeaderBitmap);
    // The sheet lives only for this call, so a runner must not keep the reference.
    CWizardSheet sheet(ProtocolString(kCaptionText), nullptr, CWizardSheet::PAGE_INTRO, watermark, header);
    if (runner())
        runner()(sheet);
    else
        sheet.exec();
}

void SetEdsWizardRunner(EdsWizardRunner installed)
{
    runner() = std::move(installed);
}
