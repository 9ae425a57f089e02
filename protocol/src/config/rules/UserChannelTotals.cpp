/*
 * Sums the load of the configuration in one pass and writes the result to the general group.
 * ComputeChannelTotals starts all counters at 0 and hands them by reference to the Add functions,
 * which pick the work by node alias and add to what is there. Packet rates stay fractional until
 * the end, when CountPackets turns the sum into a whole number. Byte counts saturate through
 * addTo. The stored totals and the scan time update follow after the whole tree has been walked.
 */
#include "UserChannelTotals.h"

#include "UserScanTimes.h"
#include "UserValueServices.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "UserDeviceQueries.h"

#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace userkeys;

constexpr char kTotalsSource[] = "userchanneltotals";
constexpr unsigned kErrorGroupConnectionText = 11613;
constexpr int kRackOptimizedModuleConnection = 63;
constexpr quint32 kModeNull = 1;
constexpr quint32 kSizeBits = 0xFFFF;
constexpr quint32 kAssemblyInput = 1;
constexpr quint32 kAssemblyInputOther = 2;
constexpr quint32 kAssemblyOutput = 3;
constexpr float kMillisecondsPerSecond = 1000.0f;

const QString kConnectionInputSize = QStringLiteral("GEN_INPUT_SIZE");
const QString kConnectionOutputSize = QStringLiteral("GEN_OUTPUT_SIZE");
const QString kInputMode = QStringLiteral("GEN_INPUT_MODE");
const QString kOutputMode = QStringLiteral("GEN_OUTPUT_MODE");
const QString kTagSize = QStringLiteral("TAG_SIZE");
const QString kAssemblyPattern = QStringLiteral("ASSY*");
const QString kAssemblyType = QStringLiteral("LINK_IO_ASSY_TYPE");
const QString kAssemblySize = QStringLiteral("LINK_IO_ASSY_SIZE");
const QString kConnectionPattern = QStringLiteral("DISPLAY_CONN*");

// The value at the path, when the path names a parameter.
bool readTotalsValue(CAppParamGroup* group, const QString& path, quint32& value)
{
    // The parameter is looked up before GetValue is called, so a missing path gives false and
    // leaves the value as the caller set it.
    return ParamAt<CAppParam>(group, path) && group->GetValue(path, value);
}

quint32 unsignedOr0(CAppParamGroup* group, const QString& path)
{
    quint32 value = 0;
    return readTotalsValue(group, path, value) ? value : 0;
}

void storeIfPresent(CAppParamGroup* general, const QString& key, quint32 value)
{
    if (ParamAt<CAppParam>(general, key))
        general->SetValue(key, value);
}

// The packets of one direction: nothing in NULL mode; without a positive
// RPI more than any module can carry.
bool addDirection(double& packets, CAppParamGroup* connection, const QString& modeKey, float rpi)
{
    quint32 mode = 0;
    if (!readTotalsValue(connection, modeKey, mode))
        return false;
    // An RPI of 20 ms adds 1000 / 20 = 50 packets per second. An RPI of 0 or less adds infinity,
    // which survives all further additions and ends as the largest count.
    if (mode != kModeNull)
        packets += rpi > 0 ? double(kMillisecondsPerSecond / rpi) : std::numeric_limits<double>::infinity();
    return true;
}

// Totals stop at the largest count instead of wrapping round to a small
// one that would pass the module's limits.
void addTo(quint32& total, quint32 amount)
{
    // Compares with the room left instead of adding first, because the unsigned sum would already
    // have wrapped.
    total = amount > std::numeric_limits<quint32>::max() - total ? std::numeric_limits<quint32>::max()
                                                                 : total + amount;
}

bool hasEdsFile(CAppParamGroup* node)
{
    QString name;
    return ParamAt<CAppParam>(node, kEdsFile) && node->GetValue(kEdsFile, name) && !name.isEmpty();
}

} // namespace

quint32 CountPackets(double packets)
{
    constexpr double kMost = double(std::numeric_limits<quint32>::max());
    // These tests must come before the cast: converting a double that is NaN or out of range to an
    // integer is undefined in C++.
    if (std::isnan(packets) || packets >= kMost)
        return std::numeric_limits<quint32>::max();
    if (packets <= 0)
        return 0;
    return quint32(packets);
}

void AlignOffset(quint32& count)
{
    // The minimum of 1 prevents a division by zero in the remainder below.
    const quint32 alignment = std::max<quint32>(GetDataAlignment(), 1);
    if (const quint32 rest = count % alignment)
        addTo(count, alignment - rest);
}

int AddConnectionPacketRate(double& packets, CAppParamGroup* connection)
{
    // Both start at 0, so an RPI that is not filled in leads to an infinite rate unless its
    // direction is in NULL mode.
    float outputRpi = 0;
    float inputRpi = 0;
    FindFloatValue(connection, kOutputRpi, outputRpi);
    FindFloatValue(connection, kInputRpi, inputRpi);
    // A missing input mode ends the function before the output direction is looked at.
    if (!addDirection(packets, connection, kInputMode, inputRpi))
        return 0;
    return addDirection(packets, connection, kOutputMode, outputRpi) ? 1 : 0;
}

void AddConnectionTotals(double& packets, quint32& input, quint32& output, quint32& connections,
                         CAppParamGroup* node)
{
    CAppParamGroup* displayed = ParamAt<CAppParamGroup>(node, kDisplayedConnections);
    for (CAppKeyPosition position = displayed ? displayed->GetStartPosition() : nullptr; position;) {
        CAppParam* child = displayed->GetNextPtr(kConnectionPattern, position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        // The walk goes on until the position runs out, so a child that is no group is skipped
        // without hiding later ones.
        if (!connection)
            continue;
        ++connections;
        if (GetConnType(connection) != kRackOptimizedModuleConnection) {
            addTo(input, unsignedOr0(connection, kConnectionInputSize) & kSizeBits);
            addTo(output, unsignedOr0(connection, kConnectionOutputSize) & kSizeBits);
        }
        // The running totals are aligned, not the single sizes. With alignment 4, connections of 6
        // and 3 bytes give 6, rounded to 8, then 11, rounded to 12.
        AlignOffset(input);
        AlignOffset(output);
        // The result is not used: a connection without a mode still counts with its sizes and
        // whatever packets were added.
        AddConnectionPacketRate(packets, connection);
    }
}

void AddDeviceTotals(double& packets, quint32& input, quint32& output, quint32& connections,
                     CAppParamGroup* device)
{
    AddConnectionTotals(packets, input, output, connections, device);
    ForEachModule(device, [&](CAppParamGroup* module) {
        // The module must name an EDS file of its own before the comparison is made; a module
        // without one adds nothing.
        if (hasEdsFile(module) && !IsSameEdsFile(module, device))
            AddConnectionTotals(packets, input, output, connections, module);
    });
}

void AddLocalSlaveTotals(quint32& input, quint32& output, quint32& connections, CAppParamGroup* slave)
{
    // Counted before the assemblies are read, so a slave without any still takes one connection.
    ++connections;
    for (CAppKeyPosition position = slave ? slave->GetStartPosition() : nullptr; position;) {
        CAppParam* child = slave->GetNextPtr(kAssemblyPattern, position);
        if (!child)
            continue;
        CAppParamGroup* assembly = child->GetGroup();
        // Thrown during the walk, so ComputeChannelTotals is left before it stores anything and
        // the earlier totals remain.
        if (!assembly)
            throw CAppException(QString::fromLatin1(kTotalsSource), __LINE__,
                                ProtocolString(kErrorGroupConnectionText));
        quint32 type = 0;
        quint32 size = 0;
        // Both values are needed; an assembly lacking either is left out, and so is one of a type
        // other than 1, 2 or 3.
        if (!readTotalsValue(assembly, kAssemblyType, type) ||
            !readTotalsValue(assembly, kAssemblySize, size))
            continue;
        if (type == kAssemblyInput || type == kAssemblyInputOther)
            addTo(input, size & kSizeBits);
        else if (type == kAssemblyOutput)
            addTo(output, size & kSizeBits);
    }
}

void ComputeChannelTotals()
{
    CAppParamGroup* root = GetUserConfigRoot();
    if (!root)
        return;
    double packets = 0.0;
    quint32 input = 0;
    quint32 output = 0;
    quint32 connections = 0;
    quint32 devices = 0;
    ForEachChildGroup(root, [&](CAppParamGroup* node) {
        const QString alias = node->GetAlias();
        if (alias == kDeviceAlias) {
            AddDeviceTotals(packets, input, output, connections, node);
            ++devices;
        } else if (alias == kLocalSlaveAlias) {
            AddLocalSlaveTotals(input, output, connections, node);
            ++devices;
        } else if (alias == kClass1TagAlias) {
            // A tag's size goes to output in full, without the 16-bit cut used for connections,
            // and adds no packets.
            addTo(output, unsignedOr0(node, kTagSize));
            ++connections;
            ++devices;
        }
    });
    // Converted once, after summing: two rates of 2.5 give 5, while cutting each one first would
    // give 4.
    const quint32 packetCount = CountPackets(packets);
    CAppParamGroup* general = ParamAt<CAppParamGroup>(root, kGeneral);
    storeIfPresent(general, kCurrentPackets, packetCount);
    storeIfPresent(general, kCurrentConnections, connections);
    storeIfPresent(general, kCurrentDevices, devices);
    storeIfPresent(general, kOutputCurrentSize, output);
    storeIfPresent(general, kInputCurrentSize, input);
    quint32 bytes = input;
    // The sum saturates like the single totals, so huge sizes cannot turn into a small byte count
    // for the scan times.
    addTo(bytes, output);
    UpdateScanTimes(bytes, packetCount);
}
