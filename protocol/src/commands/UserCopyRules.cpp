// The device copies: Copy and Duplicate of a configured device, Duplicate X,
// and the paste of a library or network device from its EDS.
#include "UserCopyRules.h"

#include "UserCopySupport.h"
#include "UserIconRules.h"

#include "UserConnectionIds.h"
#include "UserConnectionNodes.h"
#include "UserDeviceModel.h"
#include "UserDevicePageTools.h"

#include "BaseCommandIds.h"
#include "UserDeviceNames.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppHostInterface.h"
#include "CAppParamGroup.h"

#include <QtEndian>

#include <memory>
#include <optional>

USER_RULE_DEFINE(CUserRuleCommandCopy, CBaseRuleCommandCopy, u"Rule Command Copy", GetCopyRegistration)
USER_RULE_DEFINE(CUserRuleCommandCopyX, CUserRuleCommandCopy, u"Rule Command CopyX", GetCopyXRegistration)
// Its class record names the base copy rule as its base, as the library
// registers it.
USER_RULE_DEFINE(CUserRuleCommandCopyEDS, CBaseRuleCommandCopy, u"Rule Command Copy EDS",
                 GetCopyEdsRegistration)

quint8 g_byNextHostByte = 1;
// Whether Duplicate X shifts the assembly instances of generic devices. The duplicate dialog sets
// it, and the value stays in force for later runs.
int g_bIncrementInstances = 1;
// Whether a copy of a configured device gets the next address (1) or keeps the one it was cloned
// with.
int g_bIncrementIpAddress = 1;

namespace {

using namespace copyrules;

const QString kChassisPattern = QStringLiteral("GRP_CHASSISMODULE*");
const QString kModulePattern = QStringLiteral("GRP_MODULE*");
const QString kConnectionsKey = QStringLiteral("DISPLAYGRP_CONN");
const QString kInstanceMark = QStringLiteral("Instance");
// Marks that no address has been handed out yet in this run; GiveAddress then starts from the
// source device's address.
constexpr quint32 kNoAddress = 0xFFFFFFFFu;
// Each connection of a generic device takes three assembly instances.
constexpr quint32 kInstancesPerConnection = 3;

const QString kGenericFile = QStringLiteral("QXGeneric.eds");
const QString kAdvanceFile = QStringLiteral("QXAdvance.EDS");
const QString kAdvanceLargeFile = QStringLiteral("QXAdvanceLargeFO.EDS");

// A missing parameter and an empty one give the same answer, an empty text, so callers cannot tell
// them apart.
QString textAt(CAppParamGroup* group, const QString& key)
{
    CAppParam* param = ChildAt(group, key);
    return param ? ValueOf(param).ToString() : QString();
}

bool isFile(const QString& file, const QString& name)
{
    return file.compare(name, Qt::CaseInsensitive) == 0;
}

bool isGenericFile(const QString& file)
{
    return isFile(file, kGenericFile) || isFile(file, kAdvanceFile) || isFile(file, kAdvanceLargeFile);
}

// The four bytes of an address parameter; "Bad pointer" without one.
CAppParam* requireAddress(CAppParamGroup* group, const QString& key)
{
    CAppParam* address = ChildAt(group, key);
    QByteArray bytes;
    if (address)
        bytes = BytesOf(address);
    // Fewer than four bytes counts as no address, since the callers index bytes 0 to 3.
    if (!address || bytes.size() < 4)
        RaiseBadPointer(kSource, __LINE__);
    return address;
}

QByteArray addressBytes(CAppParam* address)
{
    QByteArray bytes;
    bytes = BytesOf(address);
    return bytes.left(4);
}

// The bytes as stored read as one 32-bit number in stored order.
quint32 storedWord(const QByteArray& bytes)
{
    return qFromLittleEndian<quint32>(bytes.constData());
}

QByteArray storedBytes(quint32 word)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(word, bytes.data());
    return bytes;
}

// Moves the child to a new key: a copy under the new key, the old one gone.
CAppParamGroup* moveChild(CAppParamGroup* parent, CAppParamGroup* child, const QString& key)
{
    // The key is taken before anything changes, because the child may no longer be used once it is
    // removed.
    const QString oldKey = child->GetKey();
    std::unique_ptr<CAppParam> moved(CloneParam(child));
    // The parent must have accepted the copy and show as its parent before the old child goes.
    // Otherwise the unique_ptr deletes the copy, and the old child is returned under its old key,
    // so the caller has a group to go on with either way.
    if (!moved || !parent->SetAt(key, moved.get()) || moved->GetParent() != parent)
        return child;
    parent->RemoveParam(oldKey);
    // From here the parent owns the copy, so the unique_ptr gives it up without deleting it.
    return moved.release()->GetGroup();
}

// The first chassis of the copy and its modules under keys of their own in
// the configuration.
void rekeyChassis(CAppParamGroup* device)
{
    CAppParamGroup* root = GetUserConfigRoot();
    CAppParamGroup* chassis = FirstChildMatching(device, kChassisPattern);
    if (!root || !chassis)
        return;
    // The keys come from the root's auto index, which is advanced after each use, so the chassis
    // and its modules draw different numbers from one counter.
    chassis =
        moveChild(device, chassis, KelFormat(QStringLiteral("GRP_CHASSISMODULE_%d"), root->GetAutoIndex()));
    root->IncAutoIndex();
    // The keys are gathered first because moveChild adds and removes children of this same
    // chassis, which must not happen while a position is walking over them.
    QStringList modules;
    for (CAppKeyPosition position = chassis->GetStartPosition(); position;)
        if (CAppParam* child = chassis->GetNextPtr(position); child && child->GetGroup())
            modules.append(child->GetKey());
    for (const QString& key : modules) {
        CAppParamGroup* module = ChildAt(chassis, key)->GetGroup();
        moveChild(chassis, module, KelFormat(QStringLiteral("GRP_MODULE_%d"), root->GetAutoIndex()));
        root->IncAutoIndex();
    }
}

// Looks only at the first chassis; the EDS paste turns the answer round to tell the sheet that
// modules are still lacking.
int hasModules(CAppParamGroup* device)
{
    return FirstChildMatching(FirstChildMatching(device, kChassisPattern), kModulePattern) ? 1 : 0;
}

// The device of the library entry selected (loaded from its EDS), or the
// configuration's own device: the base of one copy.
std::unique_ptr<CAppParam> loadedLibraryDevice(CBaseLnkConfig* link, CAppParamGroup*& device)
{
    // The flag decides ownership: a device loaded for this copy belongs to the returned pointer,
    // while one that already stands in a tree is only pointed to and the result is null. With a
    // loaded device the result must outlive every use of device.
    int loaded = 0;
    CAppParam* copied = link->GetSelectedForCopy(&loaded);
    std::unique_ptr<CAppParam> owned(loaded ? copied : nullptr);
    device = copied ? copied->GetGroup() : nullptr;
    return owned;
}

} // namespace

// ---------------------------------------------------------------------------
// The device copy.

int CUserRuleCommandCopy::AcceptClone(CAppParam* clone)
{
    CAppParamGroup* device = clone ? clone->GetGroup() : nullptr;
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    const int equipType = ReadEquipType(device);
    QString networkType = textAt(device, QStringLiteral("NETWORK_TYPE"));
    // A device that names no network type is treated as TCP, so it also gets an address below.
    if (networkType.isEmpty())
        networkType = QStringLiteral("TCP");
    device->SetRef(GetEquipTypeKey(networkType, equipType));
    // Only Duplicate X shifts instances; a plain copy keeps those of its source.
    if (g_bIncrementInstances == 1 && m_bDuplicateX == 1)
        ShiftGenericInstances(device);
    if (networkType == QStringLiteral("TCP"))
        GiveAddress(device);
    return 1;
}

// The generic file keeps its instances in one ParamsSaved group, the two advance files in a
// Params_cloned group below each connection. Devices of other files are left unchanged.
void CUserRuleCommandCopy::ShiftGenericInstances(CAppParamGroup* device)
{
    const QString file = textAt(device, kFileKey);
    const quint32 connections = CountConnections(device);
    if (isFile(file, kGenericFile)) {
        if (CAppParam* saved = ChildAt(device, QStringLiteral("ParamsSaved")))
            ShiftInstances(saved->GetGroup(), connections, QString());
        return;
    }
    if (!isFile(file, kAdvanceFile) && !isFile(file, kAdvanceLargeFile))
        return;
    CAppParam* displayed = ChildAt(device, kConnectionsKey);
    CAppParamGroup* group = displayed ? displayed->GetGroup() : nullptr;
    if (!group)
        return;
    CAppKeyPosition position = group->GetStartPosition();
    // The connection's key goes along as a prefix, so that instances with the same key in two
    // connections keep separate entries in m_mapInstances.
    while (CAppParam* connection = group->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position)) {
        CAppParam* cloned = ChildAt(connection->GetGroup(), QStringLiteral("Params_cloned"));
        if (cloned && cloned->GetGroup())
            ShiftInstances(cloned->GetGroup(), connections, connection->GetKey());
    }
}

void CUserRuleCommandCopy::GiveAddress(CAppParamGroup* device)
{
    CAppParam* address = requireAddress(device, kAddressKey);
    if (!m_pSource) {
        CAppParamGroup* root = GetUserConfigRoot();
        const QByteArray module = addressBytes(requireAddress(root, QStringLiteral("TCPIP\\GEN_IPADDR")));
        const QByteArray mask = addressBytes(requireAddress(root, QStringLiteral("TCPIP\\GEN_IPMASK")));
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 3; ++i)
            bytes[i] = char(module.at(i) & mask.at(i));
        bytes[3] = char(g_byNextHostByte);
        SetBytesOf(address, bytes);
        return;
    }
    if (g_bIncrementIpAddress != 1)
        return;
    if (m_dwLastIpAddress == kNoAddress)
        m_dwLastIpAddress = storedWord(addressBytes(requireAddress(m_pSource->GetGroup(), kAddressKey)));
    // One more as a number in network byte order: x.x.1.255 is followed by
    // x.x.2.0.
    const QByteArray last = storedBytes(m_dwLastIpAddress);
    const quint32 next = qFromBigEndian<quint32>(last.constData()) + 1;
    QByteArray bytes(4, '\0');
    qToBigEndian(next, bytes.data());
    m_dwLastIpAddress = storedWord(bytes);
    SetBytesOf(address, bytes);
}

// Raises the children whose name contains "Instance" by three for each connection of the device,
// so that a copy's instances lie beyond those of the copy before it.
void CUserRuleCommandCopy::ShiftInstances(CAppParamGroup* group, quint32 count, const QString& prefix)
{
    if (!group)
        return;
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        CAppParam* child = group->GetNextPtr(position);
        if (!child || !child->GetName().contains(kInstanceMark, Qt::CaseSensitive))
            continue;
        const QString key = prefix + child->GetKey();
        // The value given last under this key is the base, not the clone's own, which may still be
        // that of the source. With two connections and a source value of 100 the first copy gets
        // 100 + 3 * 2 = 106 and the second 112.
        const quint32 previous =
            m_mapInstances.contains(key) ? m_mapInstances.value(key).toULong() : ValueOf(child).ToULong();
        const quint32 shifted = previous + kInstancesPerConnection * count;
        SetValueOf(child, CAppVariant(shifted));
        m_mapInstances.insert(key, KelFormat(QStringLiteral("%lu"), shifted));
    }
}

// A device without a connection group counts as 0, which makes the shift 0 as well.
quint32 CUserRuleCommandCopy::CountConnections(CAppParamGroup* device)
{
    CAppParam* displayed = ChildAt(device, kConnectionsKey);
    CAppParamGroup* group = displayed ? displayed->GetGroup() : nullptr;
    quint32 count = 0;
    if (!group)
        return 0;
    CAppKeyPosition position = group->GetStartPosition();
    while (group->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position))
        ++count;
    return count;
}

// Takes the clone into the configuration, then checks the budget, renumbers, names and shows the
// sheet, in that order. Each step that refuses ends the paste with 0, and the steps after it do
// not run.
int CUserRuleCommandCopy::Paste(CAppParam* clone)
{
    CAppParamGroup* device = clone ? clone->GetGroup() : nullptr;
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    // The clone still carries the chassis and module keys of its source, so they are replaced
    // before it enters the configuration.
    rekeyChassis(device);
    copyrules::ConfigurationEntry entry(clone);
    if (!entry.IsIn())
        return 0;
    std::unique_ptr<CBaseRuleNodeManagement> management = copyrules::NodeManagement(clone);
    if (management)
        management->RefreshNode(clone);
    // The budget check stands first so that it runs for every paste; only Duplicate X takes the
    // device out again when it fails. Swapping the two conditions would skip the check for the
    // other commands.
    if (!::CheckChannelBudget(0) && GetCurrentCommand() == copyrules::kDuplicateXCommand) {
        entry.Remove();
        return 0;
    }
    // A copy refused for the budget does not get this far, so only devices that stay are
    // renumbered.
    CConnectionIdPool().RenumberDevice(device);
    // The copy cannot keep its source's device name, which must stay
    // unique: it takes the default name of its number, as its general page
    // gives a device that enters the configuration.
    if (ChildAt(device, QStringLiteral("TOPIC NAME")) && !IsTopicValid(device)) {
        QString topic;
        MakeDefaultTopicName(topic, GetNexilaneNumber(device));
        device->SetValue(QStringLiteral("TOPIC NAME"), topic);
    }
    unsigned result = kSheetCancelled;
    if (!copyrules::RunSheet(clone, entry, 0, &result))
        return 0;
    if (management)
        management->OnSheetClosed(clone, result);
    copyrules::Tail tail;
    // Duplicate X leaves the rebuild out for the single copy and does it once after its last
    // round; other copies rebuild here.
    tail.rebuild = m_bDuplicateX == 0;
    return copyrules::PasteTail(*this, clone, tail);
}

void CUserRuleCommandCopy::KeepHostByte(CAppParam* param)
{
    const QByteArray bytes = addressBytes(requireAddress(param ? param->GetGroup() : nullptr, kAddressKey));
    g_byNextHostByte = quint8(quint8(bytes.at(3)) + 1);
}

void CUserRuleCommandCopy::SaveExtended(CAppParam* param)
{
    // A device pasted from the network leaves the next host byte as it was.
    if (!m_bFromNetwork)
        KeepHostByte(param);
    CBaseRuleCommandCopy::SaveExtended(param);
}

// ---------------------------------------------------------------------------
// Duplicate X.

int CUserRuleCommandCopyX::OnCommand(CBaseLnkConfig* link)
{
    // Forgets the address of an earlier run, so that this one counts from its own source.
    m_dwLastIpAddress = kNoAddress;
    CAppParam* selected = copyrules::SelectedNode(link);
    CAppParamGroup* node = selected ? selected->GetGroup() : nullptr;
    if (!node)
        return 0;
    // A mere question about availability is answered here, before the room is measured or a dialog
    // opens.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    const quint32 room = copyrules::DeviceRoom();
    if (room == 0)
        return 0;
    // Cleared once for the run and not in each round, because the rounds build on each other's
    // instance values.
    m_mapInstances.clear();
    const bool generic = isGenericFile(textAt(node, kFileKey));
    DuplicateDialogFields fields;
    fields.nMaximum = room;
    fields.nCount = 2;
    fields.bShowInstances = generic ? 1 : 0;
    // Without a dialog service, or with any answer but 1, nothing is copied and the two global
    // switches keep their values.
    CDeviceDialogService* dialogs = GetDeviceDialogService();
    if (!dialogs || dialogs->RunDuplicate(fields) != 1)
        return 0;
    // The instance switch is shown only for generic devices, so a run on another device does not
    // overwrite the earlier choice.
    if (generic)
        g_bIncrementInstances = fields.bIncrementInstances;
    g_bIncrementIpAddress = fields.bIncrementIp;
    for (quint32 round = 0; round < fields.nCount; ++round) {
        // The selection is read anew in each round, since the paste before it has changed the
        // configuration and a pointer from then may no longer fit.
        selected = copyrules::SelectedNode(link);
        node = selected ? selected->GetGroup() : nullptr;
        if (!node || !CanAddDevice(node))
            return 0;
        const kel::detail::WaitCursor wait;
        CAppParamGroup* device = node;
        std::unique_ptr<CAppParam> loaded;
        // A configured device becomes the source whose address GiveAddress counts on from; a
        // library device is loaded from its EDS instead.
        if (link == GetUserConfigLink())
            m_pSource = node;
        else if (link == GetEquipListLink())
            loaded = loadedLibraryDevice(link, device);
        if (!device)
            return 0;
        if (loaded)
            copyrules::MakeConfigurationDevice(device);
        // The clone is made before the loaded device is freed. After the reset, device points to
        // nothing usable if it came from the library.
        CAppParam* clone = CloneWithNewNumber(device);
        loaded.reset();
        if (!clone || !Paste(clone))
            return 0;
    }
    // One rebuild serves all the copies of the run, since their tails left it out.
    RebuildConnectionNodes();
    return 1;
}

// ---------------------------------------------------------------------------
// The EDS paste.

int CUserRuleCommandCopyEDS::IsNumberUsed(quint32 number)
{
    CAppParamGroup* root = GetUserConfigRoot();
    if (!root)
        return 0;
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        CAppParam* used = ChildAt(group, QStringLiteral("NEXILANE NUMBER"));
        if (used && child->GetAlias() == QStringLiteral("EQUIPMENT_PROFILE_EIP") &&
            ValueOf(used).ToULong() == number)
            return 1;
    }
    return 0;
}

int CUserRuleCommandCopyEDS::OnCommand(CBaseLnkConfig* link)
{
    CAppParam* selected = copyrules::SelectedNode(link);
    CAppParamGroup* group = selected ? selected->GetGroup() : nullptr;
    if (!group)
        return 0;
    if (!IsCommandExecute()) {
        if (IsDiagnosticMode())
            return 0;
        static const QStringList generic{QStringLiteral("GENERIC_EDS"), QStringLiteral("GENERIC_EM_ONLY_EDS"),
                                         QStringLiteral("GENERIC_ADVANCE_EDS"),
                                         QStringLiteral("GENERIC_ADVANCE_LARGE_FO_EDS")};
        // Available on an entry that refers to ETHERNETIP, or on one of the four generic entries,
        // which are recognized by their keys.
        return group->GetRef() == QStringLiteral("ETHERNETIP") || generic.contains(group->GetKey()) ? 1 : 0;
    }
    if (!CanAddDevice(group))
        return 0;
    const kel::detail::WaitCursor wait;
    CAppParamGroup* device = group;
    std::unique_ptr<CAppParam> loaded;
    if (link == GetUserConfigLink())
        m_pSource = group;
    // Read from the selected entry before the device is loaded, because the loaded device replaces
    // it as the base of the copy; the text is then written over the loaded one.
    const QString catalog = textAt(group, QStringLiteral("INF_CATALOG"));
    if (link == GetEquipListLink()) {
        loaded = loadedLibraryDevice(link, device);
        if (!device)
            return 0;
        copyrules::MakeConfigurationDevice(device);
        // The copy is named as the library shows the entry, not as the loaded device names itself.
        device->SetName(selected->GetName(link->GetResources(), 1));
        if (CAppParam* entry = ChildAt(device, QStringLiteral("INF_CATALOG")))
            SetValueOf(entry, CAppVariant(catalog));
    }
    CAppParam* clone = CloneWithNewNumber(device);
    // Frees the loaded device as soon as the clone exists; Paste works on the clone alone.
    loaded.reset();
    return clone ? Paste(clone) : 0;
}

int CUserRuleCommandCopyEDS::Paste(CAppParam* clone)
{
    CAppParamGroup* device = clone ? clone->GetGroup() : nullptr;
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    m_dwLastIpAddress = kNoAddress;
    // A device that the network insert has entered already stays as it is.
    std::optional<copyrules::ConfigurationEntry> entry;
    // Its number alone does not tell: a device of another kind may hold the
    // same number, and the copy would then be lost.
    if (IsNumberUsed(GetNexilaneNumber(device)) && clone->GetParent() == GetUserConfigRoot()) {
        entry.emplace(clone, copyrules::ConfigurationEntry::AlreadyIn{});
    } else {
        entry.emplace(clone);
        if (!entry->IsIn())
            return 0;
    }
    // A device fresh from the library has none of the extended members yet
    // (name, comment, automatic link): its sheet or the tail would find
    // them missing.
    if (!ChildAt(device, QStringLiteral("TOPIC NAME")))
        LoadExtended(clone, nullptr);
    // The connection is added before the sheet opens, so the sheet already finds it on the device.
    AddDefaultConnection(device, 0);
    // A new device takes over the automatic link setting used last, if it has that member.
    if (CAppParam* autoLink = ChildAt(device, QStringLiteral("AUTOLINK")))
        SetValueOf(autoLink, CAppVariant(qint32(g_bLastAutoLink)));
    // 1 for a device without modules in its first chassis, 0 for one that has them.
    const int chassis = hasModules(device) ? 0 : 1;
    // Without a sheet the budget check is left out too. Where it runs, its answer is not used, so
    // unlike Duplicate X this paste keeps the device.
    if (!m_bNoPropertySheet) {
        ::CheckChannelBudget(0);
        if (!copyrules::RunSheet(clone, *entry, chassis))
            return 0;
    }
    return copyrules::PasteTail(*this, clone, copyrules::Tail{});
}

// The base class saves first, then the node's management is told of a sheet closed with OK. The
// address is read last, after both calls, so the next host byte follows the one the device ends up
// with.
void CUserRuleCommandCopyEDS::SaveExtended(CAppParam* param)
{
    CBaseRuleCommandCopy::SaveExtended(param);
    if (std::unique_ptr<CBaseRuleNodeManagement> management = copyrules::NodeManagement(param))
        management->OnSheetClosed(param, kSheetOk);
    if (!m_bFromNetwork)
        KeepHostByte(param);
}
