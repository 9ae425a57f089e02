/*
 * Answers most of its questions through one search: findConfigured walks the node's configured
 * connections and returns the first that passes a test, and callers supply the test on key or I/O
 * type. A node without the group gives no match. RemoveRackOptConnection alone changes the tree,
 * and it touches both the configured and the displayed connections.
 */
#include "UserConnectionQueries.h"

#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserTreeWalk.h"

#include <QStringList>

namespace {

using namespace userkeys;

constexpr int kRackOptimizedModule = 63;
constexpr int kRackOptimization = 64;

CAppParamGroup* configuredOf(CAppParam* node)
{
    return node ? ParamAt<CAppParamGroup>(node->GetGroup(), kConfiguredConnections) : nullptr;
}

// The first configured connection of the node for which the test holds.
template <typename Test> CUserParamConnection* findConfigured(CAppParam* node, Test test)
{
    CAppParamGroup* configured = configuredOf(node);
    for (unsigned i = 0; configured && i < configured->GetCount(); ++i) {
        auto* connection = ParamAt<CUserParamConnection>(configured, configured->GetKeyAt(i));
        if (connection && test(connection))
            return connection;
    }
    return nullptr;
}

// For "Connection1" the keys "Connection1" and "Connection1_2" match. "Connection10" fails for
// lack of the underscore, and "Connection1_" and "Connection1_A" fail because the rest does not
// read as a number.
bool isAutoKeyOf(const QString& configuredKey, const QString& key)
{
    if (configuredKey == key)
        return true;
    if (!configuredKey.startsWith(key + u'_'))
        return false;
    bool number = false;
    configuredKey.mid(key.size() + 1).toUInt(&number);
    return number;
}

bool hasEdsFile(CAppParamGroup* module)
{
    QString name;
    return ParamAt<CAppParam>(module, kEdsFile) && module->GetValue(kEdsFile, name) && !name.isEmpty();
}

} // namespace

int HasConfiguredConnections(CAppParam* node)
{
    CAppParamGroup* configured = configuredOf(node);
    return configured && configured->GetCount() > 0 ? 1 : 0;
}

int HasConfiguredConnKey(CAppParam* node, const QString& key)
{
    if (key.isEmpty())
        return 0;
    return findConfigured(node,
                          [&key](CUserParamConnection* connection) {
                              return isAutoKeyOf(connection->GetKey(), key);
                          }) != nullptr
               ? 1
               : 0;
}

int HasRackOptConnection(CAppParam* node)
{
    return findConfigured(node,
                          [](CUserParamConnection* connection) {
                              const int type = connection->GetIOType();
                              return type == kRackOptimization || type == kRackOptimizedModule;
                          }) != nullptr
               ? 1
               : 0;
}

int ChassisHasRackOptModule(CAppParamGroup* chassis, CAppParam* device, CAppParam* leftOut)
{
    if (!chassis)
        return 1;
    bool found = false;
    ForEachChildGroup(chassis, [&](CAppParamGroup* module) {
        // The walk goes on after a hit, so the test of found also keeps a later module from
        // overwriting the result with false.
        if (found || module == leftOut || !hasEdsFile(module) || (device && IsSameEdsFile(module, device)))
            return;
        found = findConfigured(module, [](CUserParamConnection* connection) {
                    return connection->GetIOType() == kRackOptimizedModule;
                }) != nullptr;
    });
    return found ? 1 : 0;
}

int RemoveRackOptConnection(CAppParam* device)
{
    CUserParamConnection* adapter = findConfigured(device, [](CUserParamConnection* connection) {
        return connection->GetIOType() == kRackOptimization;
    });
    if (!adapter)
        return 0;
    // The group cannot be null here, since the adapter was just found in it. The adapter pointer
    // must not be used after this line.
    configuredOf(device)->RemoveParam(adapter->GetKey());
    CAppParamGroup* displayed = ParamAt<CAppParamGroup>(device->GetGroup(), kDisplayedConnections);
    // Keys are collected first and removed afterwards, so that the group does not change while it
    // is being walked. The second loop touches displayed only for keys found in it.
    QStringList removed;
    ForEachChildGroup(displayed, [&](CAppParamGroup* connection) {
        if (GetConnType(connection) == kRackOptimization)
            removed.append(connection->GetKey());
    });
    for (const QString& key : removed)
        displayed->RemoveParam(key);
    return 1;
}
