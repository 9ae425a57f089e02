#include "UserRackOptSizes.h"

#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include <QRegularExpression>

namespace {

using namespace userkeys;

constexpr int kPrefixLength = 12;
constexpr int kPointAdapter = 0;
constexpr int kFlexAdapter = 1;
constexpr quint16 kSequenceCount = 2;
constexpr quint16 kRunIdleHeader = 4;
constexpr quint8 kHeaderFormat = 4;
constexpr int kErrorLevel = 0;
constexpr unsigned kNoConnectionText = 11377;
constexpr unsigned kModuleNotInTableText = 11388;
constexpr unsigned kNoRackOptimizationText = 11389;

CAppParamGroup* rackOptModules()
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* root = library ? library->GetRootGroup() : nullptr;
    return ParamAt<CAppParamGroup>(root, QStringLiteral("RACK_OPTIMIZATION\\MODULES"));
}

// "Size OT:%d Size TO:%d" read as the format reads it: blanks before each
// number are skipped; what follows the second number does not count.
bool readSizes(const QString& name, quint16& outputSize, quint16& inputSize)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Size OT:\\s*([+-]?\\d+) Size TO:\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    bool outputRead = false;
    bool inputRead = false;
    const int output = match.captured(1).toInt(&outputRead);
    const int input = match.captured(2).toInt(&inputRead);
    if (!outputRead || !inputRead)
        return false;
    outputSize = quint16(output);
    inputSize = quint16(input);
    return true;
}

quint16 lowWord(CAppParamGroup* group, const QString& key)
{
    quint32 value = 0;
    if (ParamAt<CAppParam>(group, key))
        group->GetValue(key, value);
    return quint16(value & 0xFFFF);
}

bool hasRunIdleHeader(CUserParamConnection* connection, CAppParamGroup* displayed, int output)
{
    quint8 format = 0;
    return GetRealTimeFormat(connection, displayed, output, format) && format == kHeaderFormat;
}

int rackModuleSizes(CUserParamConnection* connection, CAppParamGroup* displayed, int family,
                    quint16& inputSize, quint16& outputSize)
{
    if (family == kFlexAdapter) {
        inputSize = 0;
        outputSize = 0;
        return 1;
    }
    if (family != kPointAdapter) {
        OutputParamMessage(KelFormat(ProtocolString(kNoRackOptimizationText), family), kErrorLevel,
                           connection);
        return 0;
    }
    CAppParamGroup* parent = displayed->GetParent();
    CAppParamGroup* module = parent ? parent->GetParent() : nullptr;
    if (module && GetRackOptModuleSizes(module, outputSize, inputSize))
        return 1;
    const QString name = module ? module->GetName() : QString();
    OutputParamMessage(KelFormat(ProtocolString(kModuleNotInTableText), name), kErrorLevel, connection);
    return 0;
}

} // namespace

int GetRackOptModuleSizes(CAppParamGroup* module, quint16& outputSize, quint16& inputSize)
{
    QString file;
    if (!ParamAt<CAppParam>(module, kEdsFile) || !module->GetValue(kEdsFile, file))
        return 0;
    const QString prefix = file.left(kPrefixLength);
    CAppParamGroup* modules = rackOptModules();
    for (CAppKeyPosition position = modules ? modules->GetStartPosition() : nullptr; position;) {
        CAppParam* entry = modules->GetNextPtr(position);
        if (entry && entry->GetKey().left(kPrefixLength) == prefix)
            return readSizes(entry->GetName(), outputSize, inputSize) ? 1 : 0;
    }
    return 0;
}

int GetConnectionFrameSizes(CAppParamGroup* displayed, int family, quint16& inputSize, quint16& outputSize)
{
    CUserParamConnection* connection = displayed ? FindConfiguredConnection(displayed) : nullptr;
    if (!connection) {
        const QString name = displayed ? displayed->GetName() : QString();
        OutputParamMessage(KelFormat(ProtocolString(kNoConnectionText), name), kErrorLevel, nullptr);
        return 0;
    }
    if (connection->GetIOType() == CUserParamConnection::kRackModuleConnection)
        return rackModuleSizes(connection, displayed, family, inputSize, outputSize);
    inputSize = quint16(lowWord(displayed, QStringLiteral("GEN_INPUT_SIZE")) + kSequenceCount);
    outputSize = quint16(lowWord(displayed, QStringLiteral("GEN_OUTPUT_SIZE")) + kSequenceCount);
    if (hasRunIdleHeader(connection, displayed, 0))
        inputSize = quint16(inputSize + kRunIdleHeader);
    if (hasRunIdleHeader(connection, displayed, 1))
        outputSize = quint16(outputSize + kRunIdleHeader);
    return 1;
}
