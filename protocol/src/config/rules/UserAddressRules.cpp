/*
 * Implements the address rules as overrides of the rule base classes: InitializePage prepares
 * defaults and fields, IsValid and IsValueValid return 1 to accept and 0 to refuse. Each rule
 * finds its node through GetParam and reads sibling values by key; broken tree structure is
 * reported through RaiseRuleFault, while wrong user input is refused. The TCPIP node check is the
 * central one: it validates mask, address and devices in that order, and passes the accepted
 * module address on to the shared store and the host callback.
 */
#include "UserAddressRules.h"

#include "UserAddressChecks.h"
#include "UserConfigKeys.h"
#include "UserFieldAccess.h"
#include "UserRuleFaults.h"
#include "UserRuleValues.h"
#include "UserTreeWalk.h"

#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "wire/ByteReader.h"

USER_RULE_DEFINE(CUserRuleDefautIpAddr, CAppRuleInitParam, u"Rule Default Ip Address",
                 GetDefautIpAddrRegistration)
USER_RULE_DEFINE(CUserRuleInitTCPIPProperties, CAppRuleInitParam, u"Rule Init Page Board Address",
                 GetInitTCPIPPropertiesRegistration)
USER_RULE_DEFINE(CUserRuleCheckTCPIPNode, CAppRuleCheckParam, u"Rule Valid TCPIP Node",
                 GetCheckTCPIPNodeRegistration)
USER_RULE_DEFINE(CUserRuleValidAddressTypePortConf, CAppRuleCheckParam, u"Rule Valid AddressTypePortConf",
                 GetValidAddressTypeRegistration)
USER_RULE_DEFINE(CUserRuleValidDns, CAppRuleCheckParam, u"Rule Valid DNS", GetValidDnsRegistration)
USER_RULE_DEFINE(CUserRuleValidHost_Name, CAppRuleCheckParam, u"Rule Valid Host",
                 GetValidHostNameRegistration)
USER_RULE_DEFINE(CUserRuleValidDomain_Name, CAppRuleCheckParam, u"Rule Valid Domain",
                 GetValidDomainNameRegistration)

namespace {

using namespace userkeys;

constexpr unsigned kLoopbackDeviceText = 11035;
constexpr unsigned kMaskNotContiguousText = 11181;
constexpr quint32 kModeStatic = 0;
constexpr quint32 kModeFlash = 1;
constexpr unsigned kAddressTypeStatic = 2;
constexpr quint32 kDnsUsed = 1;

const QString kAddressMode = QStringLiteral("ADDR_MODE");
const QString kModuleAddress = QStringLiteral("GEN_IPADDR");
const QString kModuleMask = QStringLiteral("GEN_IPMASK");
const QString kBaudRate = QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE");
const QString kDnsKeys[] = {QStringLiteral("GEN_PRIMARY_DNS"), QStringLiteral("GEN_SECONDARY_DNS")};

// The unsigned value at the path, 0 when the path names nothing.
quint32 valueOrZero(CAppParamGroup* group, const QString& path)
{
    quint32 value = 0;
    if (ParamAt<CAppParam>(group, path))
        group->GetValue(path, value);
    return value;
}

// Callers pass their own __LINE__, so the fault carries the place of the call and not a line in
// this helper.
CAppParamGroup* configurationRoot(unsigned line)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    if (!root)
        RaiseRuleFault(line);
    return root;
}

QByteArray defaultAddress(QByteArray module, const QByteArray& mask, quint32 number)
{
    const char low = char(number & 0xFFu);
    if (mask.isEmpty()) {
        module[3] = low;
        return module;
    }
    for (int index = 0; index < 4; ++index)
        module[index] = char(module.at(index) & mask.at(index));
    module[3] = char(module.at(3) | low);
    return module;
}

// 1 when the bits, first byte first and each from its top bit, are ones
// followed only by zeros.
bool isContiguousMask(const QByteArray& mask)
{
    const quint32 bits =
        korvo::wire::ByteReader(mask.constData(), size_t(mask.size()), korvo::wire::Order::Big).u32();
    const quint32 inverted = ~bits;
    return (inverted & (inverted + 1)) == 0;
}

// The mask of the node, when it has one, is four bytes of contiguous ones.
int checkMask(CAppParamGroup* node)
{
    if (!ParamAt<CAppParam>(node, kModuleMask))
        return 1;
    const QByteArray mask = FourAddressBytes(node, kModuleMask);
    // An empty array here means that the parameter exists but is no address of four bytes; it is
    // refused with the same message as a mask with gaps.
    if (!mask.isEmpty() && isContiguousMask(mask))
        return 1;
    CAppTools::MessageBoxW(ProtocolString(kMaskNotContiguousText), kBoxOk);
    return 0;
}

bool sameAddress(CAppParamGroup* device, const QByteArray& module)
{
    auto* address = ParamAt<CAppParamAddress>(device, kAddress);
    // The sizes are compared first so that the copy below reads no more bytes than the parameter
    // holds.
    return address && address->GetSize() == unsigned(module.size()) &&
           QByteArray(address->GetData(), module.size()) == module;
}

// No device of the configuration's top level uses the module's address.
int checkDevices(CAppParamGroup* node, const QByteArray& module)
{
    CAppParamGroup* top = node->GetParent();
    if (!top)
        RaiseRuleFault(__LINE__);
    for (CAppKeyPosition position = top->GetStartPosition(); position;) {
        CAppParam* child = top->GetNextPtr(position);
        if (!child)
            RaiseRuleFault(__LINE__);
        CAppParamGroup* device = child->GetGroup();
        // Children whose equipment type is not 1 are passed over. The first device with the same
        // address stops the search, and its number goes into the message.
        if (ReadEquipType(device) != 1 || !sameAddress(device, module))
            continue;
        const QString text = KelFormat(ProtocolString(kLoopbackDeviceText), int(GetNexilaneNumber(device)));
        CAppTools::MessageBoxW(text, kBoxOk | kBoxExclamation);
        return 0;
    }
    return 1;
}

void tellHost(const QByteArray& address)
{
    // Without a registered callback, or with an address that is not four bytes long, the host is
    // told nothing. The callback gets a pointer into the array, which the caller keeps alive
    // during the call.
    if (PFN_SET_IP_ADDRESS callback = GetHostAddressCallback(); callback && address.size() == 4)
        callback(reinterpret_cast<const quint8*>(address.constData()));
}

void storeModuleAddress(const QByteArray& address)
{
    IpAddressBytes bytes{};
    // Reads four bytes without a size check, so the caller has to rule out an empty address first,
    // as IsValid does.
    for (int index = 0; index < 4; ++index)
        bytes[size_t(index)] = quint8(address.at(index));
    SetModuleAddress(bytes);
}

void showDns(CAppParamGroup* group, quint32 dnsSwitch, quint32 addressType)
{
    UpdateDnsFieldsAccess(dnsSwitch, addressType, group);
    // The two server fields are shown when DNS is switched on and the address type is static (2);
    // any other combination hides both.
    for (const QString& key : kDnsKeys)
        ShowRuleField(ParamAt<CAppParam>(group, key),
                      dnsSwitch == kDnsUsed && addressType == kAddressTypeStatic);
}

int checkNameCharacters(const CAppVariant& value)
{
    const std::optional<QString> text = RuleTextValue(value);
    // A value that yields no text is refused as well, without reaching the character test.
    return text && !RefuseCodesAbove255(*text) ? 1 : 0;
}

} // namespace

void CUserRuleDefautIpAddr::InitializePage()
{
    CAppParam* param = GetParam();
    // The class test is what makes the static_cast below valid; the parent is needed for the
    // device number.
    if (!param || !CAppDynamic::GetPtrClass(CAppParamAddress::GetThisClass(), param) || !param->GetParent())
        RaiseRuleFault(__LINE__);
    auto* address = static_cast<CAppParamAddress*>(param);
    const quint32 number = GetNexilaneNumber(address->GetParent());
    CAppParamGroup* tcpIp = ParamAt<CAppParamGroup>(configurationRoot(__LINE__), kTcpIp);
    if (!tcpIp)
        RaiseRuleFault(__LINE__);
    // When the module does not have a static address there is no configured network to derive
    // from, so the default stays as it was.
    if (valueOrZero(tcpIp, kAddressMode) != kModeStatic)
        return;
    const QByteArray module = FourAddressBytes(tcpIp, kModuleAddress);
    if (module.isEmpty())
        RaiseRuleFault(__LINE__);
    // A nonzero info option drops the mask on purpose, which makes defaultAddress replace just the
    // last byte of the module's address.
    const QByteArray mask = GetInfoOption() != 0 ? QByteArray() : FourAddressBytes(tcpIp, kModuleMask);
    address->SetDefaultValue(defaultAddress(module, mask, number));
}

void CUserRuleInitTCPIPProperties::InitializePage()
{
    CAppParamGroup* node = GetParam() ? GetParam()->GetGroup() : nullptr;
    if (!node || !GetDisplayOption())
        RaiseRuleFault(__LINE__);
    CAppParam* mode = ParamAt<CAppParam>(node, kAddressMode);
    if (!mode)
        RaiseRuleFault(__LINE__);
    // Shows the mode field in static mode; in other modes its visibility is left alone.
    if (valueOrZero(node, kAddressMode) == kModeStatic)
        ShowRuleField(mode, true);
}

int CUserRuleCheckTCPIPNode::IsValid()
{
    CAppParamGroup* node = GetParam() ? GetParam()->GetGroup() : nullptr;
    if (!node)
        RaiseRuleFault(__LINE__);
    const quint32 mode = valueOrZero(node, kAddressMode);
    // Done before any test can return, so the baud rate field follows the mode even when the node
    // is then refused. Mode 1 hides it.
    ShowRuleField(ParamAt<CAppParam>(configurationRoot(__LINE__), kBaudRate), mode != kModeFlash);
    const QByteArray address = FourAddressBytes(node, kModuleAddress);
    // In the other modes the configured address is not binding, so it is passed to the host
    // unchecked and the shared module address is left untouched.
    if (mode != kModeStatic) {
        tellHost(address);
        return 1;
    }
    if (address.isEmpty())
        RaiseRuleFault(__LINE__);
    // The order matters: the mask must be contiguous before the address is split into network and
    // host parts with it. Evaluation stops at the first refusal, so the later tests show no second
    // message.
    if (!checkMask(node) || !ValidateIpAgainstModule(address, 0) || !checkDevices(node, address))
        return 0;
    // Reached after all tests have passed, so a refused address gets neither into the shared store
    // nor to the host.
    storeModuleAddress(address);
    tellHost(address);
    return 1;
}

int CUserRuleValidAddressTypePortConf::IsValueValid(const CAppVariant& value)
{
    const std::optional<quint32> type = RuleUnsignedValue(value);
    if (!type)
        return 0;
    CAppParamGroup* group = GetParam() ? GetParam()->GetParent() : nullptr;
    UpdateTcpIpFieldsAccess(group, *type);
    // The type comes from the value under check, whereas the DNS switch is read from the group,
    // with 0 when it is missing.
    UpdateDnsFieldsAccess(valueOrZero(group, QStringLiteral("ENABLE_DNS")), *type, group);
    return 1;
}

int CUserRuleValidDns::IsValueValid(const CAppVariant& value)
{
    const std::optional<quint32> dnsSwitch = RuleUnsignedValue(value);
    if (!dnsSwitch)
        return 0;
    CAppParamGroup* group = GetParam() ? GetParam()->GetParent() : nullptr;
    if (!group)
        RaiseRuleFault(__LINE__);
    // The mirror case of the address type rule: here the switch is the value under check and the
    // address type is read from the group.
    showDns(group, *dnsSwitch, valueOrZero(group, QStringLiteral("ENABLE_ADDRESS_TYPE")));
    return 1;
}

int CUserRuleValidHost_Name::IsValueValid(const CAppVariant& value)
{
    return checkNameCharacters(value);
}

int CUserRuleValidDomain_Name::IsValueValid(const CAppVariant& value)
{
    return checkNameCharacters(value);
}
