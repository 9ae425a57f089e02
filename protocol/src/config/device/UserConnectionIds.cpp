/*
 * Hands out connection ids that no other connection of the configuration uses. The first
 * allocation loads the pool: the root's tags, local slaves and devices are walked and each id
 * found is marked in a byte map. RenumberDevice then draws an id for each connection and writes it
 * both to the displayed connection and, through the installed entries object, to the entry behind
 * it. The map is a snapshot, so ids set elsewhere after loading go unnoticed by that pool.
 */
#include "UserConnectionIds.h"

#include "UserParamConnection.h"
#include "UserDeviceQueries.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "COutputInfoInterface.h"

#include <algorithm>

namespace {

using namespace userkeys;

// The EDS model's entries: the configured connection behind a displayed one
// keeps the same id.
class EdsModelEntries : public CConnectionEntryIds
{
public:
    void SetConnectionID(CAppParamGroup* displayedConnection, quint32 id) override
    {
        if (CUserParamConnection* entry = FindConfiguredConnection(displayedConnection))
            entry->SetConnectionID(id);
    }
};

CConnectionEntryIds* modelEntries()
{
    static EdsModelEntries entries;
    return &entries;
}

// Returns a reference so that SetConnectionEntryIds can swap the pointer. The installed object is
// not owned and must live until it is replaced.
CConnectionEntryIds*& installedEntries()
{
    static CConnectionEntryIds* entries = modelEntries();
    return entries;
}

CAppParamGroup* connectionIdsConfigRoot()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetRootGroup() : nullptr;
}

quint32 connectionIdsNumberOf(CAppParamGroup* device)
{
    quint32 number = kNoDeviceNumber;
    if (device)
        device->GetValue(kNumber, number);
    return number;
}

} // namespace

void SetConnectionEntryIds(CConnectionEntryIds* entries)
{
    installedEntries() = entries ? entries : modelEntries();
}

CConnectionIdPool::CConnectionIdPool() = default;

// The maximum is outside input: bounded to the 16-bit ids, so that it can
// neither wrap nor size a huge map.
void CConnectionIdPool::Load()
{
    if (m_bLoaded)
        return;
    CAppParamGroup* root = connectionIdsConfigRoot();
    quint32 maximum = 0;
    if (root)
        root->GetValue(kGeneral + u'\\' + kMaxConnections, maximum);
    // A configured 70000 becomes 65534. Without a root the maximum stays 0, and AllocateId finds
    // no id to give.
    m_dwMaximum = std::min(maximum, kHighestConnectionId);
    // One byte more than the maximum lets an id index the map directly; index 0 is never handed
    // out. Both the maximum and the map must be set before the walk, because MarkId uses them.
    m_used = QByteArray(qsizetype(m_dwMaximum) + 1, '\0');
    ForEachChildGroup(root, [this](CAppParamGroup* node) {
        const QString alias = node->GetAlias();
        // Tags and local slaves hold their id themselves, while a device's ids sit in its
        // connections and those of its modules.
        if (alias == kClass1TagAlias || alias == kLocalSlaveAlias)
            MarkId(node);
        else if (alias == kDeviceAlias)
            MarkDevice(node);
    });
    m_bLoaded = true;
}

void CConnectionIdPool::MarkDevice(CAppParamGroup* device)
{
    ForDeviceAndModules(device, [this](CAppParamGroup* group) { MarkConnections(group); });
}

void CConnectionIdPool::MarkConnections(CAppParamGroup* group)
{
    ForEachConnection(group, [this](CAppParamGroup* connection) { MarkId(connection); });
}

void CConnectionIdPool::MarkId(CAppParamGroup* node)
{
    quint16 id = 0;
    // The upper bound keeps the write inside the map: an id above the maximum is ignored, which is
    // harmless as it can't be allocated either.
    if (ParamAt<CAppParam>(node, kConnectionId) && node->GetValue(kConnectionId, id) &&
        id != kNoConnectionId && id <= m_dwMaximum)
        m_used[id] = 1;
}

quint32 CConnectionIdPool::AllocateId()
{
    Load();
    // With a maximum of 4 and ids 1 and 3 in use, successive calls give 2, 4 and then 0.
    for (quint32 id = 1; id <= m_dwMaximum; ++id) {
        if (!m_used.at(qsizetype(id))) {
            m_used[qsizetype(id)] = 1;
            return id;
        }
    }
    return 0;
}

void CConnectionIdPool::RenumberDevice(CAppParamGroup* device)
{
    int complete = 1;
    // One failing group turns the result to 0 for good, yet the walk goes on, so the remaining
    // connections are still handled and the device is reported once. Ids the device already had in
    // the configuration were marked by the load, so they are not given out again: 1 and 2 may
    // become 3 and 4.
    ForDeviceAndModules(device, [&](CAppParamGroup* group) { complete &= RenumberConnections(group); });
    if (!complete)
        SendHostMessage(KelFormat(QStringLiteral("Device %lu: the channel has no free connection id left; a "
                                                 "connection of the device has none."),
                                  connectionIdsNumberOf(device)),
                        COutputInfoInterface::Error);
}

// An exhausted pool gives 0, which is no id: the connection is marked as
// having none rather than carrying 0 as if it were one.
int CConnectionIdPool::RenumberConnections(CAppParamGroup* group)
{
    int complete = 1;
    ForEachConnection(group, [&](CAppParamGroup* connection) {
        quint32 id = AllocateId();
        if (id == 0) {
            id = kNoConnectionId;
            complete = 0;
        }
        connection->SetValue(kConnectionId, id);
        // The entry gets the same value as the displayed connection, the "none" mark included, so
        // the two do not drift apart.
        if (CConnectionEntryIds* entries = installedEntries())
            entries->SetConnectionID(connection, id);
    });
    return complete;
}
