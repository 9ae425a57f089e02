// The texts of the network list's root and of its detected devices.
#include "UserNetwork.h"

#include "BaseConfigModel.h"
#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleNameNetRoot, CAppRuleValue, u"Rule Net Root Node Name", GetNameNetRootRegistration)
USER_RULE_DEFINE(CUserRuleNameNetEquipment, CAppRuleValue, u"Rule Net Node Name",
                 GetNameNetEquipmentRegistration)

namespace {

constexpr unsigned kNetworkText = 35008;
constexpr unsigned kAutomaticText = 11803;

} // namespace

// Without a selected adapter, shown by address 0, the automatic text stands alone. Otherwise the
// bytes are printed in memory order, which is right because the address is held with its first
// octet first.
QString CUserRuleNameNetRoot::GetValue(CAppParam*)
{
    const quint32 address = GetSelectedAdapterIp();
    if (address == 0)
        return LoadStringOrId(kAutomaticText);
    const auto* b = reinterpret_cast<const quint8*>(&address);
    const QString dotted =
        KelFormat(QStringLiteral("%d.%d.%d.%d"), int(b[0]), int(b[1]), int(b[2]), int(b[3]));
    return KelFormat(QStringLiteral("%s (%s)"), LoadStringOrId(kNetworkText), dotted);
}

// The question marks appear for a null parameter, for one that is not a group and for a group
// without a readable NET_IPADDR, so the node has a text in each case.
QString CUserRuleNameNetEquipment::GetValue(CAppParam* param)
{
    CAppParamGroup* group = param ? param->GetGroup() : nullptr;
    QString address;
    if (group && group->FindFmtValue(QStringLiteral("NET_IPADDR"), address, GetResources()))
        return group->GetName() + QStringLiteral(" : ") + address;
    return QStringLiteral("[???.???.???.???]");
}
