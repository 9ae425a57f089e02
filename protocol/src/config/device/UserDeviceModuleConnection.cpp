// The default connection of a module placed in a chassis: its rack
// connection when the device that holds the chassis runs rack optimization
// (or can be given it), else its Exclusive Owner or Input Only connection.

#include "UserDeviceModel.h"

#include "UserConfigKeys.h"
#include "UserDeviceOffered.h"
#include "UserDeviceQueries.h"

namespace {

using namespace userkeys;
using namespace userdevice;

CAppParamGroup* ConfigureInModule(CUserParamConnection* connection, CAppParamGroup* module,
                                  CAppParamGroup* device)
{
    return ConfigureConnection(connection, module, EnsureChildGroup(module, kConfiguredConnections), device);
}

} // namespace

void AddModuleDefaultConnection(CAppParamGroup* module, CAppParamGroup* device)
{
    if (!EnsureChildGroup(module, kConfiguredConnections))
        return;
    BuildNodeFromEds(module, device, 1);
    CAppParamGroup* manager = ParamAt<CAppParamGroup>(module, kConnections);
    if (!manager)
        return;
    OfferedConnections offered;
    ForEachConnectionEntry(manager, {QStringLiteral("Connection"), QStringLiteral("ProxiedConnect")},
                           [&](CUserParamConnection* connection) {
                               int ioType = 0;
                               if (connection->CheckConnection(ioType, device, module) &&
                                   (ioType == kInputOnly || ioType == kExclusiveOwner || IsRackType(ioType)))
                                   offered.Keep(connection, ioType);
                           });
    if (offered.rack) {
        const quint16 kind = GetConfiguredConnectionKind(device);
        if (kind == 1 || (kind == 0 && AddDefaultConnection(device, 1))) {
            ConfigureInModule(offered.rack, module, device);
            return;
        }
    }
    if (CUserParamConnection* chosen = offered.exclusiveOwner ? offered.exclusiveOwner : offered.inputOnly)
        ConfigureInModule(chosen, module, device);
}
