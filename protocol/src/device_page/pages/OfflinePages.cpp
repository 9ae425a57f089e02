/*
 * Puts six offline pages into the table of page factories and takes them out again. Installing
 * registers the dialog templates before the factories, and uninstalling drops the factories before
 * the templates, so a factory registered here does not outlive the templates. The class names are
 * spelled in two places, the install calls and the name list, which must agree.
 */
#include "OfflinePages.h"

#include "CPageConnection.h"
#include "CPageDeviceGeneral.h"
#include "CPageEDSInfo.h"
#include "CPageSimpleList.h"
#include "CPageSlaveClass1Tag.h"
#include "CPageSlaveGeneral.h"

#include "DevicePageFactories.h"

#include <QStringList>

namespace {

template <typename Page> DevicePageFactory factoryOf()
{
    return [](CAppParam* node, CAppResources* resources, int) -> CHelpPage* {
        return new Page(node, resources);
    };
}

// UninstallOfflinePages walks this list, so a page registered without its name here would keep its
// factory in the table.
const QStringList& pageNames()
{
    static const QStringList names = {
        QStringLiteral("CPageConnection"),   QStringLiteral("CPageDeviceGeneral"),
        QStringLiteral("CPageSimpleList"),   QStringLiteral("CPageEDSInfo"),
        QStringLiteral("CPageSlaveGeneral"), QStringLiteral("CPageSlaveClass1Tag")};
    return names;
}

} // namespace

void InstallOfflinePages()
{
    RegisterOfflinePageTemplates();
    RegisterDevicePage(QStringLiteral("CPageConnection"), factoryOf<CPageConnection>());
    RegisterDevicePage(QStringLiteral("CPageDeviceGeneral"), factoryOf<CPageDeviceGeneral>());
    RegisterDevicePage(QStringLiteral("CPageSimpleList"), factoryOf<CPageSimpleList>());
    RegisterDevicePage(QStringLiteral("CPageEDSInfo"), factoryOf<CPageEDSInfo>());
    RegisterDevicePage(QStringLiteral("CPageSlaveGeneral"), factoryOf<CPageSlaveGeneral>());
    RegisterDevicePage(QStringLiteral("CPageSlaveClass1Tag"), factoryOf<CPageSlaveClass1Tag>());
}

void UninstallOfflinePages()
{
    for (const QString& name : pageNames())
        UnregisterDevicePage(name);
    UnregisterOfflinePageTemplates();
}
