// The configured connections of a device or module: copies of the EDS
// connection entries in "CONFIGURED_CONN", each shown through a displayed
// connection cloned from the configuration's template, and the default
// connection a device or a module in a chassis gets when it has none.

#include "UserDeviceModel.h"

#include "UserParamConnection.h"
#include "UserConfigKeys.h"
#include "UserConnectionIds.h"
#include "UserDeviceKeys.h"
#include "UserDeviceOffered.h"
#include "UserDeviceQueries.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <memory>

namespace {

using namespace userkeys;
using namespace userdevice;
using devicekeys::kDisplayedConnection;

constexpr unsigned kTransportNotSupportedText = 11419;
constexpr int kInformationLevel = 2;

// A deep copy of the group at the path of the configuration's resources.
std::unique_ptr<CAppParam> CloneConfigResource(const QString& path)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    CAppParam* source = ParamAt<CAppParamGroup>(resources, path);
    return std::unique_ptr<CAppParam>(source ? CloneParam(source) : nullptr);
}

// The id of the new connection; an exhausted pool leaves it without one
// (0xFFFF), which is reported, rather than giving it 0 as if it were one.
quint32 NewConnectionId(CUserParamConnection* configured)
{
    CConnectionIdPool pool;
    const quint32 id = pool.AllocateId();
    if (id != 0)
        return id;
    OutputParamMessage(KelFormat(QStringLiteral("Connection %s: the channel has no free connection id left; "
                                                "the connection has none."),
                                 configured->GetName()),
                       0, configured);
    return kNoConnectionId;
}

} // namespace

CAppParamGroup* CreateDisplayConnection(CAppParamGroup* owner, CAppParamGroup* node,
                                        CUserParamConnection* configured)
{
    if (!node || !configured)
        return nullptr;
    std::unique_ptr<CAppParam> copy = CloneConfigResource(kConnectionTemplate);
    CAppParamGroup* display = copy ? copy->GetGroup() : nullptr;
    if (!display)
        return nullptr;
    if (IsGenericDevice(node) || IsAdvanceGenericDevice(node)) {
        if (std::unique_ptr<CAppParam> keying = CloneConfigResource(kGenericKeying))
            AdoptChild(display, devicekeys::kGenericKeying, std::move(keying));
    }
    CAppParamGroup* displays = EnsureChildGroup(node, kDisplayedConnections);
    if (!displays)
        return nullptr;
    display->SetName(configured->GetName());
    display->SetHelp(configured->GetHelp());
    configured->FillDisplayConnection(display, owner, node);
    display->ModifyFlags(0, kFlagUntranslated);
    // The id is taken before the copy joins the tree, so that the
    // template's own id value is never counted as one in use.
    const quint32 id = NewConnectionId(configured);
    display->SetValue(kConnectionId, id);
    configured->SetConnectionID(id);
    displays->SetAt(kDisplayedConnection, display, CAppParamGroup::ADD_AUTO_KEY);
    if (display->GetParent() != displays)
        return nullptr;
    copy.release();
    configured->AdjustTimeoutMultiplier(display);
    return display;
}

CAppParamGroup* ConfigureConnection(CUserParamConnection* connection, CAppParamGroup* node,
                                    CAppParamGroup* configuredGroup, CAppParamGroup* owner)
{
    if (!connection || !configuredGroup)
        return nullptr;
    std::unique_ptr<CAppParam> copy(CloneParam(connection));
    auto* configured = static_cast<CUserParamConnection*>(
        copy ? CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), copy.get()) : nullptr);
    if (!configured)
        return nullptr;
    configuredGroup->SetAt(connection->GetKey(), configured, CAppParamGroup::ADD_AUTO_KEY);
    if (configured->GetParent() != configuredGroup)
        return nullptr;
    copy.release();
    return CreateDisplayConnection(owner, node, configured);
}

CAppParamGroup* AddDefaultConnection(CAppParamGroup* device, int rackOptimization)
{
    const int family = GetRackOptAdapterFamily(device);
    CAppParamGroup* configured = EnsureChildGroup(device, kConfiguredConnections);
    if (!configured || ((family == 0 || family == 1) && rackOptimization == 0) || configured->GetCount() != 0)
        return nullptr;
    CAppParamGroup* manager = ParamAt<CAppParamGroup>(device, kConnections);
    if (!manager)
        return nullptr;
    OfferedConnections offered;
    ForEachConnectionEntry(manager, {QStringLiteral("Connection")}, [&](CUserParamConnection* connection) {
        int ioType = 0;
        if (!connection->CheckConnection(ioType, nullptr, device))
            return;
        if (!offered.Keep(connection, ioType))
            OutputParamMessage(KelFormat(ProtocolString(kTransportNotSupportedText), connection->GetName()),
                               kInformationLevel, connection);
    });
    CUserParamConnection* chosen = offered.rack;
    if (!rackOptimization) {
        chosen = offered.exclusiveOwner ? offered.exclusiveOwner
                 : offered.inputOnly    ? offered.inputOnly
                 : offered.listenOnly   ? offered.listenOnly
                                        : offered.redundantOwner;
    }
    return chosen ? ConfigureConnection(chosen, device, configured, nullptr) : nullptr;
}
