// The nodes of one detected device in the network list: the device, and
// for a modular station its chassis and a node per slot, each a copy of a
// hidden template of the network description.
#include "UserNetwork.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "COutputInfoInterface.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <memory>

namespace {

constexpr unsigned kNoDeviceText = 35005;
constexpr quint32 kHiddenFlag = 1;
const QString kFileName = QStringLiteral("INF_FILE_NAME");

// A copy of the root's template, null when it is absent or not a group.
std::unique_ptr<CAppParamGroup> copyTemplate(CAppParamGroup* root, const QString& key)
{
    CAppParam* found = nullptr;
    if (!root->GetAt(key, found) || !found || !found->GetGroup())
        return nullptr;
    std::unique_ptr<CAppParam> copy(CloneParam(found));
    if (!copy || !copy->GetGroup())
        return nullptr;
    return std::unique_ptr<CAppParamGroup>(static_cast<CAppParamGroup*>(copy.release()));
}

// Adds the node under the key made unique; the group that holds it now.
CAppParamGroup* addNode(CAppParamGroup* root, std::unique_ptr<CAppParamGroup> node, const QString& key)
{
    CAppParamGroup* added = node.get();
    if (root->SetAt(key, added, CAppParamGroup::ADD_AUTO_KEY) != added || added->GetParent() != root)
        return nullptr;
    node.release();
    return added;
}

void releaseIdentities(stEquipment* record)
{
    record->pModuleEds.clear();
    record->pChassisEds.reset();
    record->pEquipmentEds.reset();
}

// The device node, written up to its address, host name and MAC address;
// false when the chassis and modules are not to be made.
bool buildDeviceNode(CAppParamGroup* root, stEquipment* record, CAppParamGroup*& device)
{
    std::unique_ptr<CAppParamGroup> copy = copyTemplate(root, QStringLiteral("NET_TEMP"));
    if (!copy)
        return false;
    if (record->pEquipmentEds)
        SetAnsiValue(copy.get(), kFileName, record->pEquipmentEds->GetLibraryFileName());
    else
        copy->SetValue(kFileName, LoadStringOrId(kNoDeviceText));
    device = addNode(root, std::move(copy), QStringLiteral("NET_EQUIP"));
    if (!device)
        return false;
    device->ModifyFlags(kHiddenFlag, 0);
    CAppParamArray* address = nullptr;
    device->GetAt(QStringLiteral("NET_IPADDR"), address);
    device->SetName(FromAnsi(QByteArray(
        record->stIdentity.szProductName,
        int(qstrnlen(record->stIdentity.szProductName, sizeof record->stIdentity.szProductName)))));
    if (!address)
        return false;
    quint8 ip[4];
    record->AddressBytes(ip);
    address->SetData(QByteArray(reinterpret_cast<const char*>(ip), 4));
    if (record->wHostNameLength != 0)
        SetAnsiValue(
            device, QStringLiteral("NET_HOST"),
            QByteArray(record->szHostName, qMin<int>(record->wHostNameLength, sizeof record->szHostName)));
    CAppParamArray* mac = nullptr;
    if (device->GetAt(QStringLiteral("NET_MAC_ADDRESS"), mac) && mac)
        mac->SetData(QByteArray(reinterpret_cast<const char*>(record->byMacAddress), 6));
    CAppParam* vendor = nullptr;
    return device->GetAt(QStringLiteral("NET_MANUFACTURER"), vendor) && vendor;
}

// A chassis or slot node from its template, named after the identity and
// shown below the node of the reference key.
CAppParamGroup* buildChildNode(CAppParamGroup* root, const QString& templ, const QString& key,
                               const CEdsFileName& identity, const QString& ref)
{
    std::unique_ptr<CAppParamGroup> copy = copyTemplate(root, templ);
    if (!copy)
        return nullptr;
    copy->ModifyFlags(kHiddenFlag, 0);
    copy->SetName(FromAnsi(identity.GetProductName()));
    SetAnsiValue(copy.get(), kFileName, identity.GetLibraryFileName());
    CAppParamGroup* added = addNode(root, std::move(copy), key);
    if (added)
        added->SetRef(ref);
    return added;
}

void buildModularNodes(CAppParamGroup* root, stEquipment* record, CAppParamGroup* device)
{
    CAppParam* found = nullptr;
    if (!root->GetAt(QStringLiteral("NET_MODULE_TEMP"), found) || !found ||
        !root->GetAt(QStringLiteral("NET_CHASSIS_TEMP"), found) || !found)
        return;
    const CEdsFileName chassisIdentity = record->pChassisEds ? *record->pChassisEds : CEdsFileName();
    CAppParamGroup* chassis =
        buildChildNode(root, QStringLiteral("NET_CHASSIS_TEMP"), QStringLiteral("NET_CHASSIS"),
                       chassisIdentity, device->GetKey());
    if (!chassis)
        return;
    const int count = qMin<int>(record->wModuleCount, int(record->pModuleEds.size()));
    for (int slot = 0; slot < count; ++slot)
        if (!buildChildNode(root, QStringLiteral("NET_MODULE_TEMP"), QStringLiteral("NET_MODULE"),
                            record->pModuleEds[size_t(slot)], chassis->GetKey()))
            return;
}

} // namespace

QString LoadStringOrId(unsigned id)
{
    const QString text = ProtocolString(id);
    return text.isEmpty() ? KelFormat(QStringLiteral("String %d not found"), int(id)) : text;
}

int SetAnsiValue(CAppParamGroup* group, const QString& path, const QByteArray& text)
{
    return group ? group->SetValue(path, FromAnsi(text)) : 0;
}

void CUserNetwork::BuildNetworkTree(stEquipment* record)
{
    try {
        CBaseLnkConfig* link = GetNetConfigLink();
        CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
        if (!root || !record)
            return;
        CAppParamGroup* device = nullptr;
        if (buildDeviceNode(root, record, device) && record->wModuleCount != 0 && !record->pModuleEds.empty())
            buildModularNodes(root, record, device);
        releaseIdentities(record);
    } catch (...) {
        SendHostMessage(KelFormat(QStringLiteral("Exception in the function %s.\n"), "BuildNetworkTree"),
                        COutputInfoInterface::Error);
    }
}
