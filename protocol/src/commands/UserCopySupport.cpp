/*
 * Takes a cloned node through its stay in the configuration: entry at the root, its sheet,
 * withdrawal on cancel and the closing steps of a paste. ConfigurationEntry notes the root's
 * automatic key index, and RunSheet turns a cancelled sheet into Remove, which restores it.
 * PasteTail is therefore meant for a copy that has already been entered and kept. The
 * configuration link is fetched anew in each step instead of being held, so each step has its own
 * answer for a missing one.
 */
#include "UserCopySupport.h"

#include "UserConnectionNodes.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

namespace copyrules {

namespace {

constexpr unsigned kNoRoomText = 11600;

} // namespace

CAppParam* SelectedNode(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    return link->GetTreeViewNode().GetItemParam(nullptr);
}

ConfigurationEntry::ConfigurationEntry(CAppParam* copy) : m_pCopy(copy)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppParamGroup* root = config ? config->GetRootGroup() : nullptr;
    // The entry takes ownership from the start: a copy that cannot be entered is deleted here, so
    // a caller must not touch its pointer once IsIn() is false.
    if (!copy || !root) {
        delete copy;
        return;
    }
    // Read before AddParam, so that Remove can put the counter back to where it stood without the
    // copy.
    m_dwAutoIndex = root->GetAutoIndex();
    m_bIn = config->AddParam(copy) != 0;
    if (!m_bIn)
        delete copy;
}

// The counter is noted as it stands now, with the copy already entered, and Remove goes back to
// this point and no further.
ConfigurationEntry::ConfigurationEntry(CAppParam* copy, AlreadyIn) : m_pCopy(copy), m_bIn(copy != nullptr)
{
    if (CAppParamGroup* root = GetUserConfigRoot())
        m_dwAutoIndex = root->GetAutoIndex();
}

void ConfigurationEntry::Remove()
{
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!m_bIn || !config)
        return;
    // Cleared before the removal, which makes a second Remove do nothing.
    m_bIn = false;
    config->RemoveParam(m_pCopy);
    if (CAppParamGroup* root = config->GetRootGroup())
        root->SetAutoIndex(m_dwAutoIndex);
}

int RunSheet(CAppParam*& copy, ConfigurationEntry& entry, int chassis, unsigned* result)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CNodeSheetLauncher launcher;
    const unsigned answer = launcher.ShowNodePropertySheet(copy, config ? config->GetResources() : nullptr,
                                                           chassis, nullptr, nullptr);
    if (result)
        *result = answer;
    // Any answer but cancel keeps the copy, provided the pointer is still set. The entry removes
    // through its own pointer and does not depend on the caller's reference.
    if (answer != kSheetCancelled && copy)
        return 1;
    entry.Remove();
    return 0;
}

std::unique_ptr<CBaseRuleNodeManagement> NodeManagement(CAppParam* node)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppResources* resources = config ? config->GetResources() : nullptr;
    if (!resources || !node)
        return nullptr;
    CAppParamGroup* profile = nullptr;
    try {
        profile = resources->FindProfile(node);
    } catch (const CAppException&) {
        return nullptr; // a node without a profile has no rule
    }
    // Stays null unless a profile was found and the rule was created; the caller then owns the
    // rule.
    CBaseRuleNodeManagement* created = nullptr;
    if (!profile || !resources->CreateRule<CBaseRuleNodeManagement>(
                        created, QStringLiteral("SYS_NODEMANAGEMENT"), profile))
        return nullptr;
    return std::unique_ptr<CBaseRuleNodeManagement>(created);
}

quint32 DeviceLimit()
{
    // The default goes in first and the channel's setting overwrites it, so a missing root still
    // gives a usable limit.
    quint32 maximum = kDefaultDeviceLimit;
    if (CAppParamGroup* root = GetUserConfigRoot())
        root->GetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_NUMBER_DEVICE"), maximum);
    return maximum;
}

quint32 DeviceRoom()
{
    const quint32 maximum = DeviceLimit();
    const quint32 count = CountDevices();
    // The comparison comes before the unsigned subtraction: limit 64 with 60 devices leaves 4,
    // while 64 or 70 devices give the message and 0 instead of a wrapped, huge number.
    if (count < maximum)
        return maximum - count;
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kNoRoomText), maximum), kBoxExclamation);
    return 0;
}

int PasteTail(CBaseRuleCommandCopy& rule, CAppParam* copy, Tail tail)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!config || !copy)
        RaiseBadPointer(kSource, __LINE__);
    rule.SaveExtended(copy);
    // ShowParam yields the tree item that SortChildren then works on, so the copy must be shown
    // first.
    config->SortChildren(config->ShowParam(copy));
    SetModified(1);
    // Only the single Duplicate command leaves its number behind; a paste or a multiple duplicate
    // does not, whatever the tail says.
    if (tail.lastNumber && GetCurrentCommand() == kDuplicateCommand)
        SetLastNexilaneNumber(qint32(GetNexilaneNumber(copy)));
    if (tail.nodeAdded)
        OnConfigNodeAdded(copy->GetGroup());
    if (tail.rebuild)
        RebuildConnectionNodes();
    return 1;
}

CAppParam* ChildAt(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && group->GetAt(key, found) ? found : nullptr;
}

CAppParamGroup* FirstChildMatching(CAppParamGroup* group, const QString& pattern)
{
    if (!group)
        return nullptr;
    CAppKeyPosition position = group->GetStartPosition();
    // Only the first match is looked at: if it is not a group the result is null, even when a
    // later match would be one.
    CAppParam* found = group->GetNextPtr(pattern, position);
    return found ? found->GetGroup() : nullptr;
}

CAppVariant ValueOf(CAppParam* param)
{
    if (!param)
        RaiseBadPointer(kSource, __LINE__);
    return CAppParamGroup::VariantOf(param);
}

void SetValueOf(CAppParam* param, const CAppVariant& value)
{
    ParentOfValue(param)->SetValue(param->GetKey(), value);
}

namespace {

CAppParamArray* asArray(CAppParam* param)
{
    return static_cast<CAppParamArray*>(CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), param));
}

} // namespace

QByteArray BytesOf(CAppParam* param)
{
    QByteArray bytes;
    if (CAppParamArray* array = asArray(param))
        array->GetData(bytes);
    return bytes;
}

void SetBytesOf(CAppParam* param, const QByteArray& bytes)
{
    if (CAppParamArray* array = asArray(param))
        array->SetData(bytes);
}

// Fills in only what is missing, so a device that already has an address, type or state keeps its
// values, and a second call changes nothing more.
void MakeConfigurationDevice(CAppParamGroup* device)
{
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    static const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");
    // Two aliases count as configured; a generic device keeps its own, and any other alias is
    // replaced.
    if (device->GetAlias() != kDeviceAlias && device->GetAlias() != QStringLiteral("ETHERNETIP GENERIC"))
        device->SetAlias(kDeviceAlias);
    device->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    if (!ChildAt(device, kAddressKey)) {
        auto address = std::make_unique<CAppParamAddress>(QStringLiteral("IP address"));
        address->SetData(QByteArray(4, '\0'));
        // The group owns the parameter only once SetAt succeeds. Releasing it after that avoids a
        // double delete, and on failure the unique_ptr frees it.
        if (device->SetAt(kAddressKey, address.get()))
            address.release();
    }
    const QString typeKey = QStringLiteral("EQUIP_TYPE");
    if (!ChildAt(device, typeKey)) {
        // A device of the library is a target of the scanner's connections.
        auto type = std::make_unique<CAppParamValue>(QStringLiteral("EQUIP_SERVER"));
        type->SetVariant(CAppVariant(QString()));
        if (device->SetAt(typeKey, type.get()))
            type.release();
    }
    const QString stateKey = QStringLiteral("EQUIPMENT STATE");
    if (!ChildAt(device, stateKey)) {
        auto state = std::make_unique<CAppParamNumeric>(QStringLiteral("Active configuration"));
        state->SetType(CAppVariant::VT_I4);
        state->SetVariant(CAppVariant(qint32(1)));
        if (device->SetAt(stateKey, state.get()))
            state.release();
    }
}

} // namespace copyrules
