/*
 * Declares the assemblies of a local slave to the item interface, one module per visible assembly,
 * and supplies the rule for devices that have no modules. The slave's children are walked in
 * order; each assembly's type decides whether its size counts as input or output and which text it
 * gets. DeclaredBits, which the EtherNet/IP rule also uses, turns those sizes into bits. A
 * malformed assembly stops the walk with an exception, after the ones before it have been
 * declared.
 */
#include "UserInterfaceTagRules.h"

#include "UserConfigKeys.h"
#include "UserRuleFaults.h"
#include "UserTreeWalk.h"

#include "BaseHostMessages.h"
#include "BaseInterfaceTag.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <algorithm>
#include <limits>

USER_RULE_DEFINE(CUserRuleInterfaceTagSlaveEIP, CBaseRuleInterfaceTagConsole, u"Rule Interface Tag Slave EIP",
                 GetInterfaceTagSlaveEIPRegistration)
USER_RULE_DEFINE(CUserRuleInterfaceTagNameEIP, CBaseRuleInterfaceTagConsole, u"Interface Tag Name EIP",
                 GetInterfaceTagNameEIPRegistration)

namespace {

using namespace userkeys;

constexpr unsigned kConfigurationModuleText = 11228;
constexpr unsigned kOutputModuleText = 11229;
constexpr unsigned kInputModuleText = 11230;
constexpr qint64 kBitsPerByte = 8;
const QString kAssemblyType = QStringLiteral("LINK_IO_ASSY_TYPE");
const QString kAssemblySize = QStringLiteral("LINK_IO_ASSY_SIZE");

// Value 4 has no name here but lies within the accepted range. Types 4 and 5 are declared with an
// empty text and sizes of zero.
enum AssemblyType { kConfiguration = 1, kInput = 2, kOutput = 3, kLastAssemblyType = 5 };

// The line is a parameter because __LINE__ must be expanded where the fault is found, not in here.
[[noreturn]] void raiseAssemblyFault(unsigned line, const QString& text)
{
    throw CAppException(QStringLiteral("src\\user\\userconfig"), line, text);
}

} // namespace

int DeclaredBits(qint64 bytes)
{
    // The product is formed in 64 bits and then clamped: 500 bytes give 4000 bits, while 268435456
    // bytes would give 2147483648 and are cut to 2147483647.
    return int(std::clamp(bytes * kBitsPerByte, qint64(std::numeric_limits<int>::min()),
                          qint64(std::numeric_limits<int>::max())));
}

void CUserRuleInterfaceTagSlaveEIP::DeclareModules()
{
    CAppParamGroup* slave = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    if (!slave)
        RaiseRuleFault(__LINE__);
    for (CAppKeyPosition position = slave->GetStartPosition(); position;) {
        CAppParam* child = slave->GetNextPtr(position);
        if (!child)
            RaiseRuleFault(__LINE__);
        // The key may contain "ASSY_" at any place, not just at its start. Hidden assemblies are
        // skipped before their values are checked, so a malformed hidden one does not throw.
        if (!child->GetKey().contains(QStringLiteral("ASSY_")) || child->IsFlagsEnable(kFlagHidden))
            continue;
        CAppParamGroup* assembly = child->GetGroup();
        quint32 type = 0;
        quint32 size = 0;
        if (!ParamAt<CAppParam>(assembly, kAssemblyType) || !assembly->GetValue(kAssemblyType, type))
            raiseAssemblyFault(__LINE__, QStringLiteral("Error: No LINK_IO_ASSY_TYPE in ASSY*"));
        if (!ParamAt<CAppParam>(assembly, kAssemblySize) || !assembly->GetValue(kAssemblySize, size))
            RaiseRuleFault(__LINE__);
        if (type < kConfiguration || type > kLastAssemblyType)
            raiseAssemblyFault(__LINE__, QStringLiteral("Error: LINK_IO_ASSY_TYPE bad value"));
        qint64 input = 0;
        qint64 output = 0;
        QString text;
        // A configuration assembly is declared on the input side like an input assembly; only the
        // text tells them apart.
        if (type == kConfiguration || type == kInput) {
            input = size;
            text = ProtocolString(type == kInput ? kInputModuleText : kConfigurationModuleText);
        } else if (type == kOutput) {
            output = size;
            text = ProtocolString(kOutputModuleText);
        }
        InterfaceTagDeclareModule(text, int(m_nModuleImage), child->GetKey(), DeclaredBits(input),
                                  DeclaredBits(output));
    }
}

// Empty because such a device has no modules to declare.
void CUserRuleInterfaceTagNameEIP::DeclareModules() {}
