// A device, chassis or module node built from its EDS: the analysis through
// the device library, the name put back, the proxied entries resolved, the
// rack connection of a module behind a rack-optimization adapter and the
// saved parameter values restored over the fresh ones.

#include "UserDeviceModel.h"

#include "UserParamConnection.h"
#include "UserDeviceKeys.h"
#include "UserDeviceOffered.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "CUserRuleLoadEds.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <memory>

namespace {

constexpr unsigned kAnalysisFailedText = 11128;
constexpr unsigned kRackOptFailedText = 11303;
constexpr unsigned kRackOptNameText = 11348;
// The I/O types a module's rack connection is copied from, the first first.
using userdevice::kExclusiveOwner;
using userdevice::kInputOnly;

CAppParamGroup* LibraryRoot()
{
    CBaseLnkConfig* library = GetEquipListLink();
    return library ? library->GetRootGroup() : nullptr;
}

bool IsConnection(CAppParam* param)
{
    return param && CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), param);
}

// The first connection of the group of that I/O type whose key contains one
// of the words (any key when none is given).
CUserParamConnection* FirstConnectionOfType(CAppParamGroup* connections, int ioType,
                                            const QStringList& words = {})
{
    CUserParamConnection* found = nullptr;
    ForEachChildOf(connections, [&](CAppParam* child) {
        if (found || !IsConnection(child))
            return;
        bool named = words.isEmpty();
        for (const QString& word : words)
            named = named || child->GetKey().contains(word);
        auto* connection = static_cast<CUserParamConnection*>(child);
        if (named && connection->GetIOType() == ioType)
            found = connection;
    });
    return found;
}

// The module's EDS gives a rack connection when the other node, which holds
// the module's chassis, talks to the chassis through a rack-optimization
// adapter connection: 0 when that connection cannot be added.
int AddRackConnectionBehindAdapter(CAppParamGroup* module, CAppParamGroup* other)
{
    auto* adapterConnections = ParamAt<CAppParamGroup>(other, devicekeys::kConnections);
    if (!adapterConnections ||
        !FirstConnectionOfType(adapterConnections, CUserParamConnection::kRackAdapterConnection))
        return 1;
    if (AddModuleRackOptConnection(module))
        return 1;
    OutputParamMessage(ProtocolString(kRackOptFailedText), 0, module);
    return 0;
}

} // namespace

int BuildNodeFromEds(CAppParamGroup* node, CAppParamGroup* other, int withParams)
{
    QString fileName;
    if (!node || !node->GetValue(userkeys::kEdsFile, fileName))
        return 0;
    const QString name = node->GetName();
    if (!g_pLoadEdsRule || !g_pLoadEdsRule->LoadItem(fileName, node)) {
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kAnalysisFailedText), fileName), kBoxOk);
        return 0;
    }
    node->SetName(name);
    ResolveProxyEntries(node, other, withParams);
    qint32 type = devicekeys::kTypeDevice;
    node->GetValue(devicekeys::kEdsType, type);
    if (type == devicekeys::kTypeModule && !AddRackConnectionBehindAdapter(node, other))
        return 0;
    BackupOrRestoreParams(node);
    return 1;
}

void BackupOrRestoreParams(CAppParamGroup* node)
{
    if (!node)
        return;
    CAppParam* saved = nullptr;
    if (node->GetAt(userkeys::kSavedParams, saved) && saved) {
        std::unique_ptr<CAppParam> restored(CloneParam(saved));
        if (!restored)
            return;
        node->RemoveParam(devicekeys::kParams);
        AdoptChild(node, devicekeys::kParams, std::move(restored));
        return;
    }
    CAppParam* params = nullptr;
    if (node->GetAt(devicekeys::kParams, params) && params)
        AdoptChild(node, userkeys::kSavedParams, std::unique_ptr<CAppParam>(CloneParam(params)));
}

int AddModuleRackOptConnection(CAppParamGroup* module)
{
    QString fileName;
    if (module)
        module->GetValue(userkeys::kEdsFile, fileName);
    const QString product = fileName.left(devicekeys::kProductKeyLength);
    auto* modules = ParamAt<CAppParamGroup>(LibraryRoot(), devicekeys::kRackOptModules);
    if (!modules)
        return 0;
    CAppParam* entry = nullptr;
    ForEachChildOf(modules, [&](CAppParam* child) {
        if (!entry && child->GetKey().left(devicekeys::kProductKeyLength) == product)
            entry = child;
    });
    auto* connections = entry ? ParamAt<CAppParamGroup>(module, devicekeys::kConnections) : nullptr;
    if (!connections)
        return 1;
    const QStringList words{devicekeys::kConnectionWord, devicekeys::kProxiedConnection};
    CUserParamConnection* source = FirstConnectionOfType(connections, kExclusiveOwner, words);
    if (!source)
        source = FirstConnectionOfType(connections, kInputOnly, words);
    if (source)
        CloneRackOptModuleConnection(source, entry, connections);
    return 1;
}

void CloneRackOptModuleConnection(CUserParamConnection* connection, CAppParam* moduleEntry,
                                  CAppParamGroup* connections)
{
    if (!connection || !connections)
        return;
    std::unique_ptr<CAppParam> copy(CloneParam(connection));
    if (!IsConnection(copy.get()))
        return;
    auto* rack = static_cast<CUserParamConnection*>(copy.get());
    rack->MakeRackOptModuleConnection(connections);
    SetRackOptConnectionHelp(rack);
    rack->SetName(ProtocolString(kRackOptNameText));
    if (moduleEntry)
        rack->SetRackIOType(ParamVariant(moduleEntry).ToString());
    AdoptChild(connections, devicekeys::kModuleRackConnection + connection->GetKey(), std::move(copy));
}
