/*
 * Chooses the icon a tree node shows and, separately, maps a network and equipment type to an
 * equipment key. Each GetValue resolves its parameter to a node group, turns a value stored in
 * that group into an index, and has iconAt fetch the name from m_pIcons. An absent or unreadable
 * value still leads to a defined index, so a half-filled node gets an icon as long as the list has
 * entries. The rules only read the tree and change nothing in it.
 */
#include "UserIconRules.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"

#include "CAppParamGroup.h"
#include "CAppParamListKey.h"

USER_RULE_DEFINE(CUserRuleModuleIcon, CBaseRuleValueEquipmentIcon, u"Rule Module Icon",
                 GetModuleIconRegistration)
USER_RULE_DEFINE(CUserRuleDeviceIconDiag, CBaseRuleValueEquipmentIcon, u"Rule Equipment Icon Diag",
                 GetDeviceIconDiagRegistration)
USER_RULE_DEFINE(CUserRuleValueEquipmentIcon, CBaseRuleValueEquipmentIcon, u"Rule Net Equipment Icon",
                 GetNetEquipmentIconRegistration)

namespace {

using namespace userkeys;

const QString kDiagStateKey = QStringLiteral("STATE_FOR_DIAG");
constexpr quint32 kWithEdsFile = 1;
constexpr quint32 kWithoutEdsFile = 2;

// The group of the node: the node itself, or the group of a value of it.
CAppParamGroup* nodeGroup(CAppParam* param)
{
    if (!param)
        return nullptr;
    if (CAppParamGroup* group = param->GetGroup())
        return group;
    return param->GetParent();
}

// The value at the key, 0 when absent or not a number.
quint32 storedIndex(CAppParamGroup* group, const QString& key)
{
    quint32 value = 0;
    // A state that is missing and one that cannot be read as a number both end as 0, the first
    // icon.
    if (!ParamAt<CAppParam>(group, key) || !group->GetValue(key, value))
        return 0;
    return value;
}

QString iconAt(CAppParamListKey* icons, quint32 index)
{
    // Only a null or empty list gives an empty name. With 3 entries, index 2 gives the third and
    // index 7 falls back to entry 0.
    if (!icons || icons->GetCount() == 0)
        return QString();
    return icons->GetAt(index < icons->GetCount() ? unsigned(index) : 0u);
}

} // namespace

QString CUserRuleModuleIcon::GetValue(CAppParam* param)
{
    CAppParamGroup* module = nodeGroup(param);
    const quint32 state = storedIndex(module, kDiagStateKey);
    return iconAt(m_pIcons, IsDiagnosticMode() ? state : 0);
}

QString CUserRuleDeviceIconDiag::GetValue(CAppParam* param)
{
    CAppParamGroup* device = nodeGroup(param);
    quint32 number = kNoDeviceNumber;
    if (!ParamAt<CAppParam>(device, kNumber) || !device->GetValue(kNumber, number))
        number = kNoDeviceNumber;
    quint32 index = 0;
    if (number != kNoDeviceNumber)
        index = storedIndex(device, IsDiagnosticMode() ? kDiagStateKey : kState);
    return iconAt(m_pIcons, index);
}

QString CUserRuleValueEquipmentIcon::GetValue(CAppParam* param)
{
    CAppParamGroup* node = nodeGroup(param);
    QString file;
    if (ParamAt<CAppParam>(node, kEdsFile))
        node->GetValue(kEdsFile, file);
    // A node without the EDS key leaves the name empty and so counts as having no file.
    return iconAt(m_pIcons, file.isEmpty() ? kWithoutEdsFile : kWithEdsFile);
}

QString GetEquipTypeKey(const QString& networkType, int equipType)
{
    const bool iso = networkType == QLatin1String("ISO");
    switch (equipType) {
    case 1:
        return iso ? QStringLiteral("EQUIP_SERVER_ISO") : QStringLiteral("TCPIP");
    case 2:
        return iso ? QStringLiteral("EQUIP_CLIENT_ISO") : QStringLiteral("EQUIP_CLIENT_TCP");
    default:
        return QString();
    }
}
