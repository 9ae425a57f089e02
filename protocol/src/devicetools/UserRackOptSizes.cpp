/*
 * Finds how many data bytes a connection moves each way. The configured connection behind a
 * displayed one decides the route: a rack-optimised module takes its sizes from a library table or
 * gets zero, depending on the adapter family, and any other connection adds framing bytes to its
 * displayed sizes. The two public functions take output and input in opposite order, so callers
 * must watch which reference goes where.
 */
#include "UserRackOptSizes.h"

#include "UserDeviceKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserParamHelpers.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include <QRegularExpression>

namespace {

// The sequence count every I/O frame starts with, and the run/idle header.
constexpr quint16 kSequenceCountBytes = 2;
constexpr quint16 kRunIdleHeaderBytes = 4;
constexpr quint8 kRunIdleHeaderFormat = 4;
constexpr int kPointFamily = 0;
constexpr int kFlexFamily = 1;

// The two numbers of a table entry's name, as "Size OT:%d Size TO:%d" reads
// them (text after the second number is ignored).
bool ReadModuleSizes(const QString& name, quint16& output, quint16& input)
{
    // "Size OT:4 Size TO:6" gives output 4 and input 6; blanks after each colon and between the
    // two parts are optional.
    static const QRegularExpression pattern(
        QStringLiteral("^Size OT:\\s*([+-]?\\d+)\\s*Size TO:\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    bool outputRead = false;
    bool inputRead = false;
    const qint64 outputSize = match.captured(1).toLongLong(&outputRead);
    const qint64 inputSize = match.captured(2).toLongLong(&inputRead);
    if (!outputRead || !inputRead)
        return false;
    // Both numbers have been read before either is stored, so a failure leaves the caller's values
    // alone. The cast keeps the low 16 bits: 65537 becomes 1 and -1 becomes 65535.
    output = static_cast<quint16>(outputSize);
    input = static_cast<quint16>(inputSize);
    return true;
}

quint16 LowWord(CAppParamGroup* displayed, const QString& key)
{
    // Starts at 0, which is the size that stands when the lookup writes nothing.
    quint32 size = 0;
    displayed->GetValue(key, size);
    return static_cast<quint16>(size);
}

quint16 RunIdleHeader(CUserParamConnection* configured, CAppParamGroup* displayed, int output)
{
    quint8 format = 0;
    // A format that cannot be read adds no header, just like a format other than 4.
    return GetRealTimeFormat(configured, displayed, output, format) && format == kRunIdleHeaderFormat
               ? kRunIdleHeaderBytes
               : 0;
}

} // namespace

int GetRackOptModuleSizes(CAppParam* module, quint16& output, quint16& input)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    QString file;
    if (!group || !group->GetValue(userkeys::kEdsFile, file))
        return 0;
    const QString product = file.left(devicekeys::kProductKeyLength);
    CBaseLnkConfig* library = GetEquipListLink();
    auto* modules =
        ParamAt<CAppParamGroup>(library ? library->GetRootGroup() : nullptr, devicekeys::kRackOptModules);
    CAppParam* entry = nullptr;
    ForEachChildOf(modules, [&](CAppParam* child) {
        // The callback cannot stop the walk, so the test on entry is what keeps the first match
        // when several keys share the prefix.
        if (!entry && child->GetKey().left(devicekeys::kProductKeyLength) == product)
            entry = child;
    });
    return entry && ReadModuleSizes(entry->GetName(), output, input) ? 1 : 0;
}

int GetConnectionFrameSizes(CAppParamGroup* displayed, int family, quint16& input, quint16& output)
{
    CUserParamConnection* configured = FindConfiguredConnection(displayed);
    if (!configured) {
        OutputParamMessage(
            KelFormat(QStringLiteral("Connection param group corresponding to %s not found.\n"),
                      displayed ? displayed->GetName() : QString()),
            0, displayed);
        return 0;
    }
    if (configured->GetIOType() == CUserParamConnection::kRackModuleConnection) {
        if (family == kPointFamily) {
            // The module is two levels above its displayed connection. When a level is missing,
            // module is null and the size lookup answers 0, which leads to the message below.
            CAppParamGroup* parent = displayed->GetParent();
            CAppParamGroup* module = parent ? parent->GetParent() : nullptr;
            if (GetRackOptModuleSizes(module, output, input))
                return 1;
            OutputParamMessage(KelFormat(QStringLiteral("The module %s is not found in RackOpt.xml. Add this "
                                                        "module in the XML file or use connection type "
                                                        "different of rack optimization.\n"),
                                         module ? module->GetName() : QString()),
                               0, configured);
            return 0;
        }
        if (family == kFlexFamily) {
            input = 0;
            output = 0;
            return 1;
        }
        OutputParamMessage(
            KelFormat(QStringLiteral("Error. Rack Optimization on device %d. Please use other connection "
                                     "type\n"),
                      family),
            0, configured);
        return 0;
    }
    // With 8 data bytes the frame is 8 + 2 = 10 bytes, or 14 with the run/idle header. The sum is
    // cut to 16 bits, so 65534 data bytes without a header would give 0.
    input = static_cast<quint16>(LowWord(displayed, QStringLiteral("GEN_INPUT_SIZE")) + kSequenceCountBytes +
                                 RunIdleHeader(configured, displayed, 0));
    // The last argument picks the direction whose format is asked for: 0 above for input, 1 here
    // for output.
    output = static_cast<quint16>(LowWord(displayed, QStringLiteral("GEN_OUTPUT_SIZE")) +
                                  kSequenceCountBytes + RunIdleHeader(configured, displayed, 1));
    return 1;
}
