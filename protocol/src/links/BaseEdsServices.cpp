/*
 * Answers questions about a device by walking its parameter groups and, for the adapter family,
 * the device library's adapter list. The device queries first narrow the parameter to a group,
 * then look up children by fixed keys or key patterns. A device that is null, is no group or lacks
 * the entry gets a neutral answer (0, 2 or null). Nothing is stored between calls, so an answer
 * reflects the tree as it stands.
 */
#include "BaseEdsServices.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <algorithm>

namespace {

constexpr quint8 kRackOptimisedModuleConnection = 63;
constexpr int kAdapterKeyLength = 12;

CAppParamGroup* groupOf(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

// The first child group whose key matches the pattern, or null.
CAppParamGroup* firstMatchingGroup(CAppParamGroup* group, const QString& pattern)
{
    if (!group)
        return nullptr;
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        CAppParam* child = group->GetNextPtr(pattern, position);
        if (!child)
            break;
        // A matching child that is no group is passed over and the search goes on, so a plain
        // parameter with a fitting key does not hide a later group.
        if (CAppParamGroup* found = child->GetGroup())
            return found;
    }
    return nullptr;
}

CAppParamGroup* adapterList()
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* root = library ? library->GetRootGroup() : nullptr;
    CAppParamGroup* adapters = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("RACK_OPTIMIZATION\\ADAPTERS"), adapters))
        return nullptr;
    return adapters;
}

} // namespace

int GetRackOptAdapterFamily(CAppParam* device)
{
    CAppParamGroup* group = groupOf(device);
    CAppParamGroup* adapters = adapterList();
    QString file;
    if (!group || !adapters || !group->GetValue(QStringLiteral("INF_FILE_NAME"), file))
        return 2;
    // Both sides are upper-cased and cut to twelve characters, so case and whatever follows the
    // twelfth do not count: "abcdefghijkl_1.eds" matches a key that begins with "ABCDEFGHIJKL".
    const QString prefix = file.toUpper().left(kAdapterKeyLength);
    for (CAppKeyPosition position = adapters->GetStartPosition(); position;) {
        CAppParam* adapter = adapters->GetNextPtr(position);
        if (!adapter || adapter->GetKey().toUpper().left(kAdapterKeyLength) != prefix)
            continue;
        // A prefix match with another family name does not end the walk; a later adapter with the
        // same prefix can still decide.
        const QString family = adapter->GetName(nullptr, 1);
        if (family == QLatin1String("1734"))
            return 0;
        if (family == QLatin1String("1794"))
            return 1;
    }
    return 2;
}

unsigned GetDisplaySlotCount(CAppParam* device)
{
    CAppParamGroup* group = groupOf(device);
    CAppParamEnumSingle* slotEntries = nullptr;
    if (!group || !group->GetAt<CAppParamEnumSingle>(QStringLiteral("DISPLAY_SLOT"), slotEntries))
        return 0;
    return slotEntries->GetCount();
}

CAppParamGroup* FirstDisplayedConnection(CAppParamGroup* group)
{
    CAppParamGroup* displayed = nullptr;
    if (!group || !group->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), displayed))
        return nullptr;
    return firstMatchingGroup(displayed, QStringLiteral("DISPLAY_CONN*"));
}

CAppParamGroup* FirstChassisGroup(CAppParamGroup* device)
{
    return firstMatchingGroup(device, QStringLiteral("GRP_CHASSISMODULE*"));
}

quint32 GetLastRackOptModuleSlot(CAppParam* device)
{
    CAppParamGroup* chassis = FirstChassisGroup(groupOf(device));
    if (!chassis)
        return 0;
    quint32 last = 0;
    for (CAppKeyPosition position = chassis->GetStartPosition(); position;) {
        CAppParamGroup* module = groupOf(chassis->GetNextPtr(position));
        CAppParamGroup* connection = FirstDisplayedConnection(module);
        quint8 type = 0;
        quint32 slot = 0;
        // The order of the tests matters: module may be null, but then FirstDisplayedConnection
        // has returned null and the chain stops before module is read. Qualifying modules in slots
        // 2, 5 and 3 give 5.
        if (!connection || !connection->GetValue(QStringLiteral("CONNTYPE"), type) ||
            type != kRackOptimisedModuleConnection || !module->GetValue(QStringLiteral("INDEX_SLOT"), slot))
            continue;
        last = std::max(last, slot);
    }
    return last;
}

quint8 GetTargetMajorRevisionByte()
{
    return GetTargetMajorRevision();
}

quint8 GetTargetMinorRevisionByte()
{
    return GetTargetMinorRevision();
}
