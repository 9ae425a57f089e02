// Insert and Import of the network list.
#include "UserNetworkInsert.h"

#include "UserCopyRules.h"
#include "UserCopySupport.h"

#include "CUserRuleLoadEds.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserRemovedDevice.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <QByteArray>

USER_RULE_DEFINE(CUserRuleCommandInsertNet, CBaseRuleCommandInsert, u"Rule Command InsertNet",
                 GetInsertNetRegistration)
USER_RULE_DEFINE(CUserRuleCommandImportNetwork, CUserRuleCommandInsertNet, u"Rule Command Network Import",
                 GetImportNetworkRegistration)

namespace {

using namespace copyrules;

constexpr unsigned kFromGenericText = 11317;
constexpr unsigned kReplaceConfigurationText = 11354;
constexpr unsigned kReplaceDeviceText = 20117;
constexpr unsigned kNoFreeNumberText = 20140;
constexpr unsigned kBoxQuestion = 0x20;

const QString kNumberKey = QStringLiteral("NEXILANE NUMBER");
const QString kAutoLinkKey = QStringLiteral("AUTOLINK");
const QString kGenericEds = QStringLiteral("QXGeneric.eds");
const QString kGenericChassisEds = QStringLiteral("QXGenericChassis.eds");

// A missing child gives empty bytes, the same as a child with no content.
QByteArray bytesAt(CAppParamGroup* group, const QString& key)
{
    QByteArray bytes;
    if (CAppParam* param = ChildAt(group, key))
        bytes = BytesOf(param);
    return bytes;
}

bool hasChildMatching(CAppParamGroup* group, const QString& pattern)
{
    if (!group)
        return false;
    // The first match from the start settles the question, so no loop is needed.
    CAppKeyPosition position = group->GetStartPosition();
    return group->GetNextPtr(pattern, position) != nullptr;
}

// The detected address and MAC address and the host name onto the device;
// the address given, or empty.
QByteArray takeDetectedIdentity(CAppParamGroup* node, CAppParamGroup* device)
{
    QByteArray address;
    for (const QString& key : {kAddressKey, QStringLiteral("NET_MAC_ADDRESS")}) {
        CAppParam* detected = ChildAt(node, key);
        CAppParam* own = ChildAt(device, key);
        // A key is copied only when both sides have it; nothing is created on the device. Without
        // the address key on either side the result stays empty, and the insert then finds no
        // device to replace.
        if (!detected || !own)
            continue;
        QByteArray bytes;
        bytes = BytesOf(detected);
        SetBytesOf(own, bytes);
        if (key == kAddressKey)
            address = bytes;
    }
    // The host name is copied as a value, unlike the two addresses, which are copied as raw bytes.
    if (CAppParam* host = ChildAt(node, QStringLiteral("NET_HOST")))
        if (CAppParam* own = ChildAt(device, QStringLiteral("NET_HOST")))
            SetValueOf(own, ValueOf(host));
    return address;
}

// The configured server device that already has the address.
CAppParamGroup* deviceWithAddress(const QByteArray& address)
{
    CAppParamGroup* root = GetUserConfigRoot();
    if (!root || address.isEmpty())
        return nullptr;
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        // Only equipment type 1 takes part, so a client with the same address is never offered for
        // replacement.
        if (!group || ReadEquipType(group) != 1 || !ChildAt(group, kAddressKey))
            continue;
        const QByteArray configured = bytesAt(group, kAddressKey);
        // The comparison covers as many bytes as the configured address has, so 4 configured bytes
        // match a longer detected value with the same start. The empty test matters: zero bytes
        // would match every address.
        if (!configured.isEmpty() && address.left(configured.size()) == configured)
            return group;
    }
    return nullptr;
}

QString replaceQuestion(const QByteArray& address)
{
    // Padding with zeros makes the four reads below valid for a shorter address.
    const QByteArray bytes = address.leftJustified(4, '\0');
    // The step through quint8 keeps octets above 127 positive: 192 would otherwise print as -64
    // where char is signed.
    return KelFormat(ProtocolString(kReplaceDeviceText), qint32(quint8(bytes.at(0))),
                     qint32(quint8(bytes.at(1))), qint32(quint8(bytes.at(2))), qint32(quint8(bytes.at(3))));
}

} // namespace

CUserRuleCommandInsertNet::CUserRuleCommandInsertNet() = default;
CUserRuleCommandInsertNet::~CUserRuleCommandInsertNet() = default;

// Answers 1 when the node can become a configured device. It must be a network equipment node
// outside the diagnostic mode and have a file entry; the entry may be empty, which leads to the
// generic EDS in OnCommand.
int CUserRuleCommandInsertNet::CanInsert(CAppParam* node)
{
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    if (IsDiagnosticMode() || !group || !group->GetKey().contains(QStringLiteral("NET_EQUIP")))
        return 0;
    CAppParam* file = ChildAt(group, kFileKey);
    if (!file)
        return 0;
    if (!ValueOf(file).ToString().isEmpty())
        return 1;
    // A modular device needs its own EDS; any other takes the generic one.
    return hasChildMatching(group, QStringLiteral("NET_CHASSIS*")) ? 0 : 1;
}

// Serves both the query whether the command is available and its execution. Execution loads a
// device for the selected node, lets AcceptClone number it and enter it into the configuration,
// then hands it to the copy rule's Paste. Ownership moves on the way: the unique_ptr holds the
// device until the configuration has it, and m_pReplaced holds a replaced device until the outcome
// is known.
int CUserRuleCommandInsertNet::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    m_pLink = link;
    m_pTarget = copyrules::SelectedNode(link);
    if (!m_pTarget)
        return 0;
    // Without the execute flag nothing is changed; the result only tells whether the command is
    // available.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : CanInsert(m_pTarget);
    if (!CanInsert(m_pTarget) || !CanAddDevice(m_pTarget) || !m_pLibraryLink)
        return 0;
    int loaded = 0;
    std::unique_ptr<CAppParam> device(m_pLibraryLink->GetEquipmentParam(m_pTarget, &loaded));
    if (!loaded)
        device.release(); // the node itself: never the insert's own
    // Reached with no device when the library gave none or handed back the node itself. The
    // generic device then takes the detected node's name plus a text marking its origin.
    if (!device && g_pLoadEdsRule) {
        device.reset(g_pLoadEdsRule->LoadDevice(kGenericEds, 0));
        if (device)
            device->SetName(m_pTarget->GetName(m_pLink->GetResources(), 1) +
                            ProtocolString(kFromGenericText));
    }
    if (!device || !device->GetGroup())
        return 0;
    m_pCopyRule.Reset(m_pLibraryLink->GetCopyRule(device.get()));
    if (!m_pCopyRule)
        return 0;
    copyrules::MakeConfigurationDevice(device->GetGroup());
    // Drops what an earlier insert may have left, so that a failure below cannot restore a device
    // that belongs to another run.
    m_pReplaced.reset();
    // A plain pointer for the steps after the unique_ptr has given the device up.
    CAppParam* prepared = device.get();
    if (!AcceptClone(prepared)) {
        // Entered on the way: out again; else the loaded device goes.
        if (prepared->GetParent() == GetUserConfigRoot() && m_pConfigLink)
            m_pConfigLink->RemoveParam(device.release());
        // Comes after the new device was taken out, so the old one does not return while the new
        // one is still there.
        if (m_pReplaced)
            m_pReplaced->Restore();
        return 0;
    }
    // In the configuration now, which owns it.
    device.release();
    // Null when the copy rule is of another class; the property sheet setting is then skipped.
    auto* edsCopy = dynamic_cast<CUserRuleCommandCopyEDS*>(m_pCopyRule.get());
    if (IsImport()) {
        if (edsCopy)
            edsCopy->SetNoPropertySheet(1);
        LoadExtended(prepared, nullptr);
    }
    if (CAppParamGroup* group = prepared->GetGroup())
        group->SetRef(QStringLiteral("TCPIP"));
    m_pCopyRule->SetFromNetwork(1);
    // Only 1 means the device was kept. The replaced one is let go for good at that point and not
    // before.
    if (m_pCopyRule->Paste(prepared) == 1) {
        OnInserted(prepared);
        m_pReplaced.reset();
    } else if (m_pReplaced) {
        // The new device was not kept: the one it was to replace comes back.
        m_pReplaced->Restore();
    }
    // The command counts as handled from here on, even if Paste did not keep the device.
    return 1;
}

// Gives the device its detected identity and a number, settles a clash with a configured device,
// and enters it into the configuration. A result of 0 can come before or after AddParam, which is
// why OnCommand checks the parent before it cleans up.
int CUserRuleCommandInsertNet::AcceptClone(CAppParam* device)
{
    CAppParamGroup* node = m_pTarget ? m_pTarget->GetGroup() : nullptr;
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!node || !group || !m_pConfigLink)
        RaiseBadPointer(kSource, __LINE__);
    // Has to come first: the address returned here drives both the search for a clash and the
    // wanted number.
    const QByteArray address = takeDetectedIdentity(node, group);
    CAppParamGroup* existing = deviceWithAddress(address);
    CAppParamNumeric* number = nullptr;
    if (!group->GetAt(kNumberKey, number) || !number)
        RaiseBadPointer(kSource, __LINE__);
    int keepAutoLink = 0;
    if (existing) {
        // Asked before anything in the configuration is touched, so a refusal leaves the existing
        // device as it was.
        if (CAppTools::MessageBoxW(replaceQuestion(address), kBoxYesNo | kBoxQuestion) != kAnswerYes)
            return 0;
        // Read before the existing device is handed to m_pReplaced on the line below.
        if (CAppParam* autoLink = ChildAt(existing, kAutoLinkKey))
            keepAutoLink = ValueOf(autoLink).ToLong();
        m_pReplaced = std::make_unique<CRemovedConfigDevice>(existing);
    }
    quint32 wanted = address.size() >= 4 ? quint8(address.at(3)) : 0;
    // With the preferred number free, AUTOLINK stays as the device has it, whatever the replaced
    // device said.
    if (IsNexilaneNumberFree(group, wanted)) {
        keepAutoLink = 1;
    } else {
        quint32 minimum = 0;
        QByteArray map;
        // Fails when no number is left. The user is told, and the 0 makes OnCommand bring a
        // replaced device back.
        if (!BuildNumberUsageMap(group, kNumberKey, minimum, map)) {
            CAppTools::MessageBoxW(ProtocolString(kNoFreeNumberText), kBoxOk);
            return 0;
        }
        wanted = GetFreeNexilaneNumber(group);
    }
    SetValueOf(number, CAppVariant(wanted));
    // Runs after the number is set and before the device enters the configuration.
    LoadExtended(group, group);
    // Reached with 0 when the preferred number was taken and no replaced device had AUTOLINK on. A
    // new device at address ending in 17, with 17 in use, gets another free number and AUTOLINK 0.
    if (!keepAutoLink) {
        CAppParam* autoLink = ChildAt(group, kAutoLinkKey);
        if (!autoLink)
            throw CAppException(QString::fromLatin1(kSource), __LINE__,
                                QStringLiteral("CUserRuleCommandInsertNet Error"));
        SetValueOf(autoLink, CAppVariant(qint32(0)));
    }
    group->SetRef(QStringLiteral("TCPIP"));
    if (!m_pConfigLink->AddParam(group))
        return 0;
    // The device is in the configuration by now, so a 0 from here makes OnCommand take it out
    // again.
    return RebuildChassis(group);
}

// Fills the device's chassis from what the network tree shows below the selected node. The slots
// are the child items of the chassis item, and an item's position among them is its slot number. A
// result of 1 also covers a device without a chassis; 0 means that an expected item or group was
// absent.
int CUserRuleCommandInsertNet::RebuildChassis(CAppParamGroup* device)
{
    // The link of the running command comes first; the stored network link serves when none is
    // set.
    CBaseLnkConfig* network = m_pLink ? m_pLink : m_pNetworkLink;
    CAppCtrlTreeViewNode& nodes = network->GetTreeViewNode();
    CTreeCtrlInterface* tree = nodes.GetTreeCtrl();
    const HTREEITEM item = nodes.FindItem(m_pTarget->GetKey());
    if (!item || !tree)
        return 0;
    const HTREEITEM chassisItem = tree->GetChildItem(item);
    // No child item means the device is not modular, which is a success with nothing to build.
    if (!chassisItem)
        return 1;
    CAppParam* chassisNode = nodes.GetItemParam(chassisItem);
    if (!chassisNode)
        return 0;
    QString chassisEds;
    if (CAppParam* file = ChildAt(chassisNode->GetGroup(), kFileKey))
        chassisEds = ValueOf(file).ToString();
    CAppParamGroup* chassis = FirstChildMatching(device, QStringLiteral("GRP_CHASSISMODULE*"));
    if (!chassis)
        return 0;
    QList<HTREEITEM> slotItems;
    // Collected first because the number of slots must be known before any module is placed.
    for (HTREEITEM slot = tree->GetChildItem(chassisItem); slot; slot = tree->GetNextSiblingItem(slot))
        slotItems.append(slot);
    const int slotCount = int(slotItems.size());
    // Without an EDS for the chassis the generic one stands in, and the detected number of slots
    // is stored with it.
    if (chassisEds.isEmpty()) {
        chassisEds = kGenericChassisEds;
        auto* size = new CAppParamNumeric(QStringLiteral("ONLINE_CHASSIS_SIZE"));
        size->SetType(CAppVariant::VT_UI4);
        // The full 32-bit range is allowed, so the limit does not get in the way of the slot
        // count.
        size->SetMaxValue(CAppVariant(quint32(0xFFFFFFFFu)));
        SetValueOf(size, CAppVariant(quint32(slotCount)));
        ReplaceChild(chassis, QStringLiteral("ONLINE_CHASSIS_SIZE"), size);
    }
    chassis->SetValue(kFileKey, chassisEds);
    chassis->SetName(chassisNode->GetName(network->GetResources(), 1));
    // One byte per slot, set to 1 when a module covers it; the last loop fills the slots still at
    // 0.
    QByteArray used(slotCount, '\0');
    for (int place = 0; place < slotCount; ++place) {
        CAppParam* module = nodes.GetItemParam(slotItems.at(place));
        CAppParam* file = module ? ChildAt(module->GetGroup(), kFileKey) : nullptr;
        const QString moduleEds = file ? ValueOf(file).ToString() : QString();
        // An empty slot, a module without a file name and a file the list does not know all give
        // null here, and the slot is left for the filling loop.
        QRNXML_ELEMENT* entry =
            moduleEds.isEmpty() ? nullptr : CUserRuleLoadEds::FindEdsListEntry(moduleEds, 0);
        if (!entry)
            continue;
        int connecting = 0;
        // The defaults describe a module one slot wide that is detected in its first slot.
        int width = 1;
        CUserRuleLoadEds::GetChassisSlotInfo(entry, connecting, width);
        // The connecting slot counts from the module's own first slot. A module seen at place 3
        // with connecting 1 and width 2 starts at 2 and covers slots 2 and 3.
        const int first = place - connecting;
        // A module that would lie before the first slot or past the last
        // stays out: its slots stay empty.
        if (first < 0 || width < 1 || first + width > slotCount)
            continue;
        PlaceModuleInSlots(entry, first, width, chassis, nullptr);
        for (int slot = first; slot < first + width; ++slot)
            used[slot] = 1;
    }
    QString empty;
    GetEmptyText(empty);
    // Runs after all modules are placed, since a wide module may cover slots before or after the
    // place it was detected in.
    for (int slot = 0; slot < slotCount; ++slot)
        if (!used.at(slot))
            AddChassisModule(empty, QString(), slot, chassis);
    QStringList texts;
    int displayed = 0;
    // Comes last, when every slot has its entry and chassisEds can no longer be empty.
    BuildDisplaySlotEnum(chassisEds, device, texts, displayed);
    return 1;
}

// Replaces the configuration with the devices of the network list by running the inherited insert
// once for each node that allows it. As a query it answers 1 as soon as one detected device is in
// the list.
int CUserRuleCommandImportNetwork::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    CAppParamGroup* networkRoot = link->GetRootGroup();
    if (!IsCommandExecute()) {
        if (IsDiagnosticMode() || !networkRoot)
            return 0;
        for (CAppKeyPosition position = networkRoot->GetStartPosition(); position;)
            if (CAppParam* child = networkRoot->GetNextPtr(position);
                child && child->GetAlias() == QStringLiteral("NETEQUIP"))
                return 1;
        return 0;
    }
    // Declining returns 1 with nothing changed; the configuration is cleared only after a yes.
    if (CAppTools::MessageBoxW(ProtocolString(kReplaceConfigurationText), kBoxYesNo | kBoxQuestion) !=
        kAnswerYes)
        return 1;
    if (!m_pConfigLink || !networkRoot)
        RaiseBadPointer(kSource, __LINE__);
    SetModified(1);
    ClearConfiguration();
    // The nodes are gathered before the first insert, so the walk does not depend on what the
    // inserts do.
    QList<CAppParam*> nodes;
    for (CAppKeyPosition position = networkRoot->GetStartPosition(); position;)
        if (CAppParam* child = networkRoot->GetNextPtr(position))
            nodes.append(child);
    CAppCtrlTreeViewNode& tree = link->GetTreeViewNode();
    for (CAppParam* node : nodes) {
        if (!CanInsert(node))
            continue;
        // The inherited OnCommand works on the selected node, so each node must be selected before
        // the call.
        tree.SelectItem(tree.FindParamItem(node));
        // The class name is needed: a plain call would enter this override again and repeat the
        // question. The result is not used, so a node that cannot be inserted does not stop the
        // rest.
        CUserRuleCommandInsertNet::OnCommand(link);
    }
    ::CheckChannelBudget(0);
    return 1;
}

// Removes the children of the configuration root for which a delete rule can be created; local
// slaves, class 1 tag targets and children without such a rule stay.
void CUserRuleCommandImportNetwork::ClearConfiguration()
{
    // The execute flag comes back on every way out.
    struct ExecuteFlag
    {
        // The initializer runs before the constructor body, so this holds the flag as it was
        // before it is set to 1.
        int saved = IsCommandExecute();
        ExecuteFlag() { SetCommandExecute(1); }
        ~ExecuteFlag() { SetCommandExecute(saved); }
    } flag;
    CAppParamGroup* root = m_pConfigLink ? m_pConfigLink->GetRootGroup() : nullptr;
    CAppResources* resources = m_pConfigLink ? m_pConfigLink->GetResources() : nullptr;
    if (!root || !resources)
        RaiseBadPointer(kSource, __LINE__);
    // Removing a child while walking the group could spoil the position, so the children are
    // listed first.
    QList<CAppParam*> children;
    for (CAppKeyPosition position = root->GetStartPosition(); position;)
        if (CAppParam* child = root->GetNextPtr(position))
            children.append(child);
    for (CAppParam* child : children) {
        const QString alias = child->GetAlias();
        if (alias == QStringLiteral("SLAVE_EIP") || alias == QStringLiteral("TARGET_CLASS_1_TAG"))
            continue;
        CAppParamGroup* profile = nullptr;
        try {
            profile = resources->FindProfile(child);
        } catch (const CAppException&) {
            continue; // without a profile there is no delete rule: kept
        }
        CBaseRuleCommand* created = nullptr;
        // The rule is created only to learn whether the profile has one. It is never run and is
        // deleted at once; the removal itself goes through the configuration link.
        if (!profile ||
            !resources->CreateRule<CBaseRuleCommand>(created, QStringLiteral("SYS_CMD_DELETE"), profile))
            continue;
        delete created;
        m_pConfigLink->RemoveParam(child);
    }
}
