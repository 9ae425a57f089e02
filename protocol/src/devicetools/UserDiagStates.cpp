/*
 * Turns the two bit tables of a module probe into one state number for a node and an image for
 * each of its connections. ComputeNodeDiagState finds the group with the configured connections,
 * looks up each connection ID in the control table and then in the health table, and keeps a tally
 * from which finalState picks the result. The same pass sets the images in the remembered tree,
 * provided that its page shows the node concerned. The mode decides both where the connections are
 * sought and which set of state numbers applies.
 */
#include "UserDiagStates.h"

#include "CUserConnectionPage.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserParamHelpers.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"

#include "CAppParamGroup.h"
#include "CipProbe.h"

namespace {

const QString kEdsTypeKey = QStringLiteral("EDS_TYPE");
constexpr qint32 kModuleEdsType = 1;
constexpr qint32 kDeviceEdsModuleType = 2;

// The state numbers of one mode, in the order the rows of the table name
// them.
struct DiagStates
{
    quint32 running;
    quint32 notRunning;
    quint32 missingAndFailing;
    quint32 missingOthersRunning;
    quint32 allMissing;
};
// The values are matched to the fields by position, so the fields of DiagStates must not be
// reordered alone. In device mode allMissing is 0, the same number that a node without configured
// connections gets.
constexpr DiagStates kModuleStates{1, 2, 4, 5, 6};
constexpr DiagStates kDeviceStates{2, 3, 5, 4, 0};

// A null node counts as type 2.
qint32 edsTypeOf(CAppParamGroup* node)
{
    qint32 type = kDeviceEdsModuleType;
    if (node)
        node->GetValue<qint32>(kEdsTypeKey, type);
    return type;
}

// One level is the direct parent and two the parent's parent; null comes back when the tree ends
// earlier.
CAppParamGroup* parentOf(CAppParam* param, int levels)
{
    CAppParamGroup* group = param ? param->GetParent() : nullptr;
    while (group && --levels > 0)
        group = group->GetParent();
    return group;
}

// The group that holds the node's configured connections: the node itself,
// or for the module that carries the device's EDS the device.
CAppParamGroup* connectionHolder(CAppParamGroup* node, int mode)
{
    if (mode != kDiagModuleMode)
        return node;
    QString file;
    if (!node->GetValue(userkeys::kEdsFile, file) || file.isEmpty())
        return nullptr;
    switch (edsTypeOf(node)) {
    case kModuleEdsType:
        return node;
    case kDeviceEdsModuleType:
        return parentOf(node, 2);
    default:
        return nullptr;
    }
}

CUserParamConnection* asConnection(CAppParam* param)
{
    return static_cast<CUserParamConnection*>(
        CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), param));
}

struct ConnectionTally
{
    bool missing = false;
    bool controlled = false;
    bool failing = false;
};

// A missing connection outranks a failing one. In module mode, one missing and one failing give 4,
// one missing and one running give 5, and all missing give 6. With none missing, a single failing
// connection gives 2 even if the last one visited was running, so last only matters when all run
// or there are none.
quint32 finalState(const ConnectionTally& tally, quint32 last, const DiagStates& states)
{
    if (tally.missing) {
        if (!tally.controlled)
            return states.allMissing;
        return tally.failing ? states.missingAndFailing : states.missingOthersRunning;
    }
    return tally.failing ? states.notRunning : last;
}

} // namespace

// Bits count from the lowest of each byte: bit 13 is bit 5 of byte 1. A bit beyond the table reads
// as 0, so a connection ID too large for the control table is treated as missing.
int TestTableBit(const quint8* table, std::size_t length, quint32 bit)
{
    const std::size_t index = bit >> 3;
    if (!table || index >= length)
        return 0;
    return (table[index] >> (bit & 7u)) & 1;
}

void ComputeNodeDiagState(CAppParamGroup* node, quint32& state, const CipProbeModuleInfo& info, int mode)
{
    // Set before the early returns, so a node without a usable holder or group reports 0.
    state = 0;
    CAppParamGroup* holder = node ? connectionHolder(node, mode) : nullptr;
    auto* configured = ParamAt<CAppParamGroup>(holder, userkeys::kConfiguredConnections);
    if (!configured)
        return;
    const DiagStates& states = mode == kDiagModuleMode ? kModuleStates : kDeviceStates;
    ConnectionTally tally;
    ForEachChildOf(configured, [&](CAppParam* child) {
        CUserParamConnection* connection = asConnection(child);
        if (!connection)
            return;
        const quint32 id = connection->GetConnectionID();
        int image = kDiagImageNotInModule;
        // The health bit is consulted only for a connection that the control table lists.
        if (!TestTableBit(info.byControlTable, sizeof info.byControlTable, id)) {
            tally.missing = true;
        } else {
            tally.controlled = true;
            if (TestTableBit(info.byHealthTable, sizeof info.byHealthTable, id)) {
                // Each connection overwrites the state of the one before; the tally makes the
                // final result independent of their order.
                state = states.running;
                image = kDiagImageRunning;
            } else {
                state = states.notRunning;
                tally.failing = true;
                image = kDiagImageConfigured;
            }
        }
        SetConnectionDiagImage(connection, image, mode);
    });
    state = finalState(tally, state, states);
}

void SetConnectionDiagImage(CUserParamConnection* connection, int image, int mode)
{
    CAppParam* pageNode = GetRememberedParam();
    CTreeCtrlInterface* tree = GetRememberedTree();
    if (!connection || !pageNode || !tree)
        return;
    // Two levels lead from the connection past its list to the node that holds it. In module mode
    // a holder of type 1 is replaced by the group two levels further up, and the page's node below
    // is raised likewise, so both are compared at the same level.
    CAppParamGroup* owner = parentOf(connection, 2);
    if (mode == kDiagModuleMode && edsTypeOf(owner) == kModuleEdsType)
        owner = parentOf(connection, 4);
    if (edsTypeOf(pageNode->GetGroup()) == kModuleEdsType)
        pageNode = parentOf(pageNode, 2);
    if (!owner || owner != pageNode)
        return;
    // Only the children of the top-level items are searched, and the first item that belongs to
    // the connection ends the search.
    for (HTREEITEM top = tree->GetRootItem(); top; top = tree->GetNextSiblingItem(top)) {
        for (HTREEITEM item = tree->GetChildItem(top); item; item = tree->GetNextSiblingItem(item)) {
            const auto* record = reinterpret_cast<const ConnectionPageItem*>(tree->GetItemData(item));
            // The kind is checked before the parameter is read, so items of other kinds are passed
            // over.
            if (!record || record->nKind != kConnectionPageItemKind || !record->pParam)
                continue;
            if (FindConfiguredConnection(record->pParam->GetGroup()) == connection) {
                tree->SetItemImage(item, image, image);
                return;
            }
        }
    }
}
