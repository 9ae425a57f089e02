/*
 * Turns a node's parameter into the text the tree shows for it. The channel and address labels
 * read values from the node's own group, the device label comes from GetEquipmentNodeText, and the
 * slave and tag labels share NumberedNodeLabel, which asks for the display options at each call. A
 * value that cannot be read for the channel or address label becomes a question-mark placeholder,
 * so the rest of that label still appears.
 */
#include "UserLabelRules.h"

#include "UserConfigKeys.h"
#include "UserDeviceNames.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleNameChannelNode, CAppRuleValue, u"Rule Channel Node Name",
                 GetNameChannelNodeRegistration)
USER_RULE_DEFINE(CUserRuleNameTCPIPNode, CAppRuleValue, u"Rule TCPIP Node Name", GetNameTCPIPNodeRegistration)
USER_RULE_DEFINE(CUserRuleHostIPNameEquipment, CAppRuleValue, u"Rule Host IP Equipment Name",
                 GetHostIPNameEquipmentRegistration)
USER_RULE_DEFINE(CUserEIPSlave, CAppRuleValue, u"Rule EIP Slave", GetEIPSlaveRegistration)
USER_RULE_DEFINE(CUserEIPTargetClass1TagName, CAppRuleValue, u"Rule EIP Target Class1 Tag",
                 GetEIPTargetClass1TagNameRegistration)

namespace {

using namespace userkeys;

constexpr unsigned kEthernetText = 11832;
constexpr unsigned kStaticModeText = 11234;
// The highest mode that has a text: modes 0, 1 and 2 use texts 11234, 11235 and 11236, counted up
// from kStaticModeText.
constexpr quint32 kLastAddressMode = 2;
const QString kBaudRate = QStringLiteral("GEN_GROUP_ETHERNET\\ETH_BAUD_RATE");
const QString kAddressMode = QStringLiteral("ADDR_MODE");
const QString kModuleAddress = QStringLiteral("GEN_IPADDR");
const QString kLabelShowNumber = QStringLiteral("DISPLAY_NEXILANE NUMBER");
const QString kUnknownValue = QStringLiteral("??? ");
const QString kUnknownAddress = QStringLiteral("???.???.???.??? ");

// The displayed value at the path, or the placeholder when it is missing.
QString displayedValue(CAppParamGroup* group, const QString& path, CAppResources* resources,
                       const QString& placeholder)
{
    QString text;
    // The order matters: group can be null here, and FindFmtValue is called on it just when
    // ParamAt has found the parameter.
    if (!ParamAt<CAppParam>(group, path) || !group->FindFmtValue(path, text, resources))
        return placeholder;
    return text;
}

} // namespace

QString NumberedNodeLabel(CAppParam* node)
{
    if (!node)
        return QString();
    quint32 shown = 1;
    CAppParamGroup* options = GetDisplayOption();
    // A failed read puts 1 back, so the outcome does not depend on what GetValue leaves in shown.
    if (!options || !options->GetValue(kLabelShowNumber, shown))
        shown = 1;
    QString label;
    // A stored value other than 1 leaves the number out. A node numbered 7 and named Pump is
    // labelled "[007] Pump" with the number and "Pump" without it.
    if (shown == 1)
        label = KelFormat(QStringLiteral("[%03u] "), NodeNumberOrNone(node));
    return label + node->GetName();
}

QString CUserRuleNameChannelNode::GetValue(CAppParam* node)
{
    return ProtocolString(kEthernetText) + QStringLiteral(": ") +
           displayedValue(node ? node->GetGroup() : nullptr, kBaudRate, GetResources(), kUnknownValue);
}

// Modes above the three the profiles offer have no text of their own.
QString CUserRuleNameTCPIPNode::GetValue(CAppParam* node)
{
    // Without a node the label is the text of mode 0, " - " and the unknown address.
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    quint32 mode = 0;
    if (!ParamAt<CAppParam>(group, kAddressMode) || !group->GetValue(kAddressMode, mode))
        mode = 0;
    const QString modeText =
        mode <= kLastAddressMode ? ProtocolString(kStaticModeText + mode) : kUnknownValue;
    return modeText + QStringLiteral(" - ") +
           displayedValue(group, kModuleAddress, GetResources(), kUnknownAddress);
}

QString CUserRuleHostIPNameEquipment::GetValue(CAppParam* node)
{
    return GetEquipmentNodeText(node);
}

QString CUserEIPSlave::GetValue(CAppParam* node)
{
    return NumberedNodeLabel(node);
}

QString CUserEIPTargetClass1TagName::GetValue(CAppParam* node)
{
    return NumberedNodeLabel(node);
}
