#pragma once
// What the two halves of the configured-connection code share: the node's
// connection entries by the words of their keys, and the first entry of
// each I/O type that passes the scanner's checks.

#include "UserParamConnection.h"
#include "UserDeviceKeys.h"
#include "UserTreeWalk.h"

#include "CAppParamGroup.h"

#include <QStringList>

#include <memory>

namespace userdevice {

using devicekeys::kConnections;

// I/O types of the EDS transport-type bits.
constexpr int kListenOnly = 1;
constexpr int kInputOnly = 2;
constexpr int kExclusiveOwner = 4;
constexpr int kRedundantOwner = 8;

inline bool IsRackType(int ioType)
{
    return ioType == CUserParamConnection::kRackModuleConnection ||
           ioType == CUserParamConnection::kRackAdapterConnection;
}

// The group under the key, created empty when the node has none.
inline CAppParamGroup* EnsureChildGroup(CAppParamGroup* node, const QString& key)
{
    if (CAppParamGroup* found = ParamAt<CAppParamGroup>(node, key))
        return found;
    return AdoptChild(node, key, std::make_unique<CAppParamGroup>());
}

// The first passing connection of each I/O type, in the group's order.
struct OfferedConnections
{
    CUserParamConnection* listenOnly = nullptr;
    CUserParamConnection* inputOnly = nullptr;
    CUserParamConnection* exclusiveOwner = nullptr;
    CUserParamConnection* redundantOwner = nullptr;
    CUserParamConnection* rack = nullptr;

    // Keeps the connection when it is the first of its kind; false for a
    // type that has no place here.
    bool Keep(CUserParamConnection* connection, int ioType)
    {
        CUserParamConnection** slot = SlotOf(ioType);
        if (!slot)
            return false;
        if (!*slot)
            *slot = connection;
        return true;
    }

private:
    CUserParamConnection** SlotOf(int ioType)
    {
        switch (ioType) {
        case kListenOnly:
            return &listenOnly;
        case kInputOnly:
            return &inputOnly;
        case kExclusiveOwner:
            return &exclusiveOwner;
        case kRedundantOwner:
            return &redundantOwner;
        default:
            return IsRackType(ioType) ? &rack : nullptr;
        }
    }
};

// Calls the function with each connection entry of the node's
// "CONNECTIONMANAGER" whose key holds one of the words.
template <typename Function>
void ForEachConnectionEntry(CAppParamGroup* manager, const QStringList& words, Function function)
{
    for (CAppKeyPosition position = manager ? manager->GetStartPosition() : nullptr; position;) {
        CAppParam* child = manager->GetNextPtr(position);
        if (!child || !CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), child))
            continue;
        const QString key = child->GetKey();
        for (const QString& word : words) {
            if (key.contains(word)) {
                function(static_cast<CUserParamConnection*>(child));
                break;
            }
        }
    }
}

} // namespace userdevice
