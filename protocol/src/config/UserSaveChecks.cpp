/*
 * Runs the checks on the configuration tree that decide whether it may be saved. The tree walks
 * share one convention: 1 means go on, 0 means refused, and after a 0 the function is not called
 * for the remaining nodes. Device checks nest AllDevices, DeviceAndModules and AllConnections,
 * with the innermost function looking at one connection. RunSaveChecks chains the checks; hard
 * refusals made here end in a message box, while repeated slave instances and addresses are put to
 * the user as a question.
 */
#include "UserSaveChecks.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"
#include "UserValueServices.h"

#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseNeighbours.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include <QSet>

namespace {

using namespace userkeys;

constexpr char kSaveChecksSource[] = "usersavechecks";
constexpr unsigned kEmptySymbolText = 11058;
constexpr unsigned kDuplicateInstanceText = 11599;
constexpr unsigned kDuplicateTagText = 11621;
constexpr unsigned kEmptyTagText = 11605;
constexpr unsigned kLongTagText = 11616;
constexpr unsigned kRpiRangeText = 11617;
constexpr unsigned kTimeoutLimitText = 13610;
constexpr unsigned kCautionText = 11038;
constexpr unsigned kIncorrectAddressText = 11144;
constexpr unsigned kSameAddressText = 11041;
constexpr unsigned kSaveQuestionText = 11143;
constexpr qsizetype kLongestTagName = 255;
constexpr quint32 kHeartbeatInputType = 4;
constexpr quint32 kHeartbeatOutputType = 5;
constexpr quint32 kLastMultiplierCode = 7;
constexpr quint64 kMicrosecondsPerMillisecond = 1000;
// One more than a 32-bit count of microseconds can hold, so a time-out equal to it is already
// refused.
constexpr quint64 kTimeoutLimit = quint64(1) << 32;

const QString kTagName = QStringLiteral("TAG_NAME");

CAppParamGroup* configRoot()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetRootGroup() : nullptr;
}

CAppResources* configResources()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetResources() : nullptr;
}

template <typename Function> int AllDevices(Function function)
{
    // The callback cannot end the walk, so the result acts as the brake: after a 0 no further
    // device is examined. A tree without devices gives 1.
    int result = 1;
    ForEachChildGroup(configRoot(), [&](CAppParamGroup* node) {
        if (result && node->GetAlias() == kDeviceAlias)
            result = function(node);
    });
    return result;
}

// The device's own connections, then those of its modules; 0 at the first
// group that refuses.
template <typename Function> int DeviceAndModules(CAppParamGroup* device, Function function)
{
    int result = 1;
    ForDeviceAndModules(device, [&](CAppParamGroup* group) {
        if (result)
            result = function(group);
    });
    return result;
}

template <typename Function> int AllConnections(CAppParamGroup* group, Function function)
{
    int result = 1;
    ForEachConnection(group, [&](CAppParamGroup* connection) {
        if (result)
            result = function(connection);
    });
    return result;
}

// The shown tag name of a connection; false when it has none or it is
// hidden (then it counts as absent).
bool shownSymbol(CAppParamGroup* connection, QString& symbol)
{
    CAppParam* param = ParamAt<CAppParam>(connection, kSymbol);
    if (!param || param->IsFlagsEnable(kFlagHidden))
        return false;
    connection->GetValue(kSymbol, symbol);
    return true;
}

bool addressText(CAppParamGroup* device, QString& text)
{
    CAppParamAddress* address = ParamAt<CAppParamAddress>(device, kAddress);
    if (!address)
        return false;
    // Dotted decimal without padding: the text the user knows the device by.
    QByteArray bytes;
    address->GetData(bytes);
    QStringList parts;
    // The cast keeps bytes above 127 positive: where char is signed, 200 would otherwise be
    // written as -56.
    for (char byte : bytes)
        parts.append(QString::number(static_cast<unsigned char>(byte)));
    text = parts.join(u'.');
    return true;
}

quint32 numberOf(CAppParamGroup* node)
{
    quint32 number = 0;
    node->GetValue(kNumber, number);
    return number;
}

void refuse(const QString& text)
{
    SendHostMessage(text, COutputInfoInterface::Error);
    CAppTools::MessageBoxW(text, kBoxOk | kBoxExclamation);
}

bool askYes(const QString& text)
{
    return CAppTools::MessageBoxW(text, kBoxYesNo | kBoxExclamation) == kAnswerYes;
}

// 4 x 2^code; 0 for a code without a multiplier.
quint64 timeoutMultiplier(quint32 code)
{
    // Code 0 gives 4, code 3 gives 32 and code 7 gives 512. A code above 7 gives 0, which makes
    // CheckConnectionRpi skip the time-out test.
    return code <= kLastMultiplierCode ? quint64(4) << code : 0;
}

} // namespace

int CConnectionSymbolCheck::CheckAllDevices()
{
    return AllDevices([this](CAppParamGroup* device) { return CheckDevice(device); });
}

int CConnectionSymbolCheck::CheckDevice(CAppParamGroup* device)
{
    if (!device)
        return 1;
    // Noted before the check; since AllDevices stops at the first refusal, it still names the
    // refused device when RunSaveChecks builds its message.
    m_dwNumber = numberOf(device);
    return DeviceAndModules(device, [this](CAppParamGroup* group) { return CheckConnections(group); });
}

int CConnectionSymbolCheck::CheckConnections(CAppParamGroup* group)
{
    return AllConnections(group, &CConnectionSymbolCheck::IsSymbolSet);
}

int CConnectionSymbolCheck::IsSymbolSet(CAppParamGroup* connection)
{
    QString symbol;
    // The conditional operator binds last, so the whole "or" is its test: a missing or hidden name
    // passes, a shown but empty one gives 0.
    return !shownSymbol(connection, symbol) || !symbol.isEmpty() ? 1 : 0;
}

int CTagNameCheck::CheckAllDevices()
{
    return AllDevices([this](CAppParamGroup* device) {
        // CheckDevice leaves the device's address text in m_strAddress, which the message needs,
        // so the check has to run first.
        if (CheckDevice(device))
            return 1;
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kDuplicateTagText), m_strAddress),
                               kBoxOk | kBoxExclamation);
        return 0;
    });
}

int CTagNameCheck::CheckDevice(CAppParamGroup* device)
{
    m_pDevice = device;
    // A device without an address passes, since duplicates are judged per address.
    if (!addressText(device, m_strAddress))
        return 1;
    return DeviceAndModules(device, [this](CAppParamGroup* group) { return CheckConnections(group); });
}

int CTagNameCheck::CheckConnections(CAppParamGroup* group)
{
    // Each shown name gets its own search over the whole tree, so the cost grows with the square
    // of the number of connections. The connection itself is passed along to be skipped; otherwise
    // its name would be found again on itself.
    return AllConnections(group, [this](CAppParamGroup* connection) {
        QString symbol;
        CTagNameSearch search;
        return !shownSymbol(connection, symbol) || search.IsUnique(symbol, m_strAddress, connection) ? 1 : 0;
    });
}

int CTagNameSearch::IsUnique(const QString& name, const QString& address, CAppParamGroup* skip)
{
    // Set before the walk, because CheckDevice and CheckConnections read them as the search terms.
    m_strName = name;
    m_strAddress = address;
    m_pSkip = skip;
    return AllDevices([this](CAppParamGroup* device) { return CheckDevice(device); });
}

int CTagNameSearch::CheckDevice(CAppParamGroup* device)
{
    m_pDevice = device;
    // The device that owns the searched connection is not left out, as its address matches too;
    // that is how two equal names within one device are found.
    if (!addressText(device, m_strDeviceAddress) || m_strDeviceAddress != m_strAddress)
        return 1;
    return DeviceAndModules(device, [this](CAppParamGroup* group) { return CheckConnections(group); });
}

int CTagNameSearch::CheckConnections(CAppParamGroup* group)
{
    return AllConnections(group, [this](CAppParamGroup* connection) {
        QString symbol;
        return connection == m_pSkip || !shownSymbol(connection, symbol) || symbol != m_strName ? 1 : 0;
    });
}

int CheckLocalSlaveInstances()
{
    QList<CAppParamGroup*> slaves;
    CollectDevicesByNumber(slaves, configRoot(), kLocalSlaveAlias, QString(), QString());
    // One set serves all slaves, so instances are compared across slaves as well as within one.
    QSet<quint32> seen;
    for (CAppParamGroup* slave : slaves) {
        quint32 heartbeat = 0;
        slave->GetValue(QStringLiteral("CONFIGURE_HEARTBEAT"), heartbeat);
        for (CAppKeyPosition position = slave->GetStartPosition(); position;) {
            CAppParam* child = slave->GetNextPtr(QStringLiteral("ASSY*"), position);
            CAppParamGroup* assembly = child ? child->GetGroup() : nullptr;
            quint32 type = 0;
            quint32 instance = 0;
            if (!assembly)
                continue;
            assembly->GetValue(QStringLiteral("LINK_IO_ASSY_TYPE"), type);
            // Heartbeat assemblies count only when the slave's CONFIGURE_HEARTBEAT is not 0; with
            // 0, an assembly of type 4 or 5 is passed over and its instance is not compared.
            const bool heartbeatAssembly = type == kHeartbeatInputType || type == kHeartbeatOutputType;
            if ((heartbeatAssembly && heartbeat == 0) ||
                !assembly->GetValue(QStringLiteral("LINK_IO_ASSY_INSTANCE"), instance))
                continue;
            // The first repeat settles the result: the user is asked once, and the answer ends the
            // check for the remaining assemblies.
            if (seen.contains(instance))
                return askYes(KelFormat(ProtocolString(kDuplicateInstanceText), instance)) ? 1 : 0;
            seen.insert(instance);
        }
    }
    return 1;
}

// A target whose number cannot be read is refused all the same (number 0):
// letting it pass would skip the other targets' checks too.
int CheckClass1TagNames()
{
    int result = 1;
    ForEachChildGroup(configRoot(), [&](CAppParamGroup* node) {
        QString name;
        if (!result || node->GetAlias() != kClass1TagAlias || !ParamAt<CAppParam>(node, kTagName) ||
            !node->GetValue(kTagName, name))
            return;
        const QString displayName = node->GetName(configResources());
        if (name.isEmpty())
            refuse(KelFormat(ProtocolString(kEmptyTagText), displayName, numberOf(node)));
        else if (name.size() > kLongestTagName)
            refuse(
                KelFormat(ProtocolString(kLongTagText), displayName, numberOf(node), quint32(name.size())));
        else
            return;
        // Reached only after one of the two refusals; a name of 1 to 255 characters has returned
        // above. Later targets are then skipped, so the user sees one message.
        result = 0;
    });
    return result;
}

int CheckAllRpis()
{
    return AllDevices([](CAppParamGroup* device) {
        const quint32 number = numberOf(device);
        int result = CheckGroupRpis(device, number);
        ForEachModule(device, [&](CAppParamGroup* module) {
            // Modules without a slot index are left out; those checked are reported under the
            // device's number.
            if (result && ParamAt<CAppParam>(module, kSlotIndex))
                result = CheckGroupRpis(module, number);
        });
        return result;
    });
}

int CheckGroupRpis(CAppParamGroup* group, quint32 number)
{
    return AllConnections(group, [number](CAppParamGroup* connection) {
        // The && leaves the output RPI unchecked once the input RPI is refused, so one connection
        // shows one message.
        return CheckConnectionRpi(kInputRpi, connection, number) &&
                       CheckConnectionRpi(kOutputRpi, connection, number)
                   ? 1
                   : 0;
    });
}

// The time-out is computed in 64 bits: in 32 bits RPI x 1000 wraps before
// the multiplier is applied and a far too long time-out would pass.
int CheckConnectionRpi(const QString& key, CAppParamGroup* connection, quint32 number)
{
    CAppParamNumeric* rpi = ParamAt<CAppParamNumeric>(connection, key);
    if (!rpi)
        return 1;
    float value = 0;
    GetFloatValue(rpi, value);
    const CAppVariant minimum = rpi->GetMinValue();
    const CAppVariant maximum = rpi->GetMaxValue();
    // A bound that is not set does not limit, and a set one is inclusive: with 10 to 3000, 10
    // passes and 9 is refused.
    if ((!maximum.IsEmpty() && value > maximum.ToDouble()) ||
        (!minimum.IsEmpty() && value < minimum.ToDouble())) {
        refuse(KelFormat(ProtocolString(kRpiRangeText), number));
        return 0;
    }
    quint32 code = 0;
    if (!ParamAt<CAppParam>(connection, kTimeoutMultiplier) ||
        !connection->GetValue(kTimeoutMultiplier, code))
        return 1;
    // With code 7 the multiplier is 512: 8388 ms gives 4,294,656,000 microseconds and passes,
    // while 8389 ms gives 4,295,168,000, which is above the limit of 4,294,967,296 and is refused.
    const quint64 multiplier = timeoutMultiplier(code);
    quint32 milliseconds = 0;
    connection->GetValue(key, milliseconds);
    if (multiplier && quint64(milliseconds) * kMicrosecondsPerMillisecond * multiplier >= kTimeoutLimit) {
        refuse(KelFormat(ProtocolString(kTimeoutLimitText), number));
        return 0;
    }
    return 1;
}

int AddUniqueDeviceAddress(QList<QByteArray>& addresses, const QByteArray& address)
{
    if (addresses.contains(address))
        return 0;
    addresses.append(address);
    return 1;
}

int CheckDeviceAddresses()
{
    CAppParamGroup* root = configRoot();
    QList<QByteArray> addresses;
    bool repeated = false;
    // Covers every child of the root that has an address, not just those with the device alias.
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        if (!child)
            RaiseBadPointer(kSaveChecksSource, __LINE__);
        CAppParamAddress* address = ParamAt<CAppParamAddress>(child->GetGroup(), kAddress);
        if (!address)
            continue;
        QByteArray bytes;
        address->GetData(bytes);
        // A repeat only sets a flag, so the user gets a single question after the walk, however
        // many addresses repeat.
        if (!AddUniqueDeviceAddress(addresses, bytes))
            repeated = true;
    }
    if (!repeated)
        return 1;
    return askYes(ProtocolString(kCautionText) + ProtocolString(kIncorrectAddressText) +
                  ProtocolString(kSameAddressText) + ProtocolString(kSaveQuestionText))
               ? 1
               : 0;
}

int RunSaveChecks()
{
    if (!CheckChannelBudget(1) || !CheckLocalSlaveInstances() || !CTagNameCheck().CheckAllDevices() ||
        !CheckClass1TagNames() || !CheckAllRpis())
        return 0;
    // A named object, because the device number has to be read from it after the check, which
    // itself tells the user nothing.
    CConnectionSymbolCheck symbols;
    if (!symbols.CheckAllDevices()) {
        refuse(KelFormat(ProtocolString(kEmptySymbolText), symbols.m_dwNumber));
        return 0;
    }
    // Comes last, so the user meets this question only when no earlier check has stopped the save.
    return CheckDeviceAddresses();
}
