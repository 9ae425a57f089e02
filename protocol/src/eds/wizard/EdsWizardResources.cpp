#include "EdsWizardResources.h"

#include "CAppIconTable.h"

#include <QString>

// The resources of a static library are registered by hand, once.
static void RegisterEdsWizardResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(edswizard);
        return true;
    }();
    (void)registered;
}

QPixmap EdsWizardBitmap(int id)
{
    RegisterEdsWizardResources();
    return QPixmap::fromImage(
        kel::widgets::LoadEmbeddedImage(QStringLiteral(":/KORVO_Protocol/wizard/%1").arg(id)));
}
