/*
 * Assigns device numbers, moves the extended values of a device (autolink, topic name, comment)
 * between its group and the host, and checks device limits and connection sizes. Used numbers are
 * not stored: each request scans the children of the configuration root and builds a fresh map.
 * LoadExtended fills a device from defaults and then from the host, and SaveExtended sends the
 * values back, remembers the number and refreshes what depends on it. The remembered number is
 * where the next search for a free one starts. The host is reached through one shared interface
 * pointer, and while it is null the exchanges report 0.
 */
#include "BaseDeviceNumbers.h"

#include "BaseCommandIds.h"
#include "BaseConfigModel.h"
#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"

#include <QStringList>

#include <memory>

namespace {

constexpr char kNumbersSource[] = "baseglobalentry";
const QString kNumbersNumberKey = QStringLiteral("NEXILANE NUMBER");
const QString kTopicKey = QStringLiteral("TOPIC NAME");
const QString kAutolinkKey = QStringLiteral("AUTOLINK");
const QString kCommentKey = QStringLiteral("COMMENT");
// The largest device number; a wider range is a damaged description.
constexpr quint32 kLastDeviceNumber = 0xFFFF;
constexpr quint8 kRackOptimisedConnection = 64;

// Null while there is no configuration link. The scans below then see no devices, so counts are 0
// and usage maps stay empty of marks.
CAppParamGroup* configRoot()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetRootGroup() : nullptr;
}

// For operations that cannot go on without a group: a null device or one without a group is raised
// as an error, and callers use the result untested.
CAppParamGroup* requireGroup(CAppParam* device)
{
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!group)
        RaiseBadPointer(kNumbersSource, __LINE__);
    return group;
}

// The aliases counted against the device limit. Local slaves and class 1 target tags are on the
// list, so they use up places just as devices do.
bool isDeviceAlias(const QString& alias)
{
    static const QStringList aliases{
        QStringLiteral("EQUIPMENT_PROFILE_EIP"),
        QStringLiteral("GENERIC NODE"),
        QStringLiteral("NETEQUIP"),
        QStringLiteral("SLAVE_EIP"),
        QStringLiteral("TARGET_CLASS_1_TAG"),
    };
    return aliases.contains(alias);
}

// A number the host can be told about: the 16-bit device numbers.
bool isHostNumber(quint32 number)
{
    return number <= kLastDeviceNumber;
}

// A limit the description leaves empty is replaced by the caller's value.
quint32 limitOf(const CAppVariant& value, quint32 none)
{
    return value.IsEmpty() ? none : value.ToULong();
}

// Turns a failed write into an operation error that carries the name of the calling operation, so
// a value cannot be lost silently.
template <typename T>
void setDeviceValue(CAppParamGroup* device, const QString& key, const T& value, const char* operation)
{
    if (!device->SetValue(key, value))
        RaiseOperationError(kNumbersSource, __LINE__, QString::fromLatin1(operation));
}

template <typename T> T deviceValue(CAppParamGroup* device, const QString& key, const char* operation)
{
    T value{};
    if (!device->GetValue(key, value))
        RaiseOperationError(kNumbersSource, __LINE__, QString::fromLatin1(operation));
    return value;
}

// The host's interface is borrowed: it is stored and called here but not deleted. Setting null
// ends the exchange with the host.
CInterfaceNxParam*& nxParam()
{
    static CInterfaceNxParam* parameters = nullptr;
    return parameters;
}

// Lets the node management rule of the device's profile refresh the node. Missing resources are an
// error, but a device without a profile or without such a rule is simply left as it is.
void runNodeRefresh(CAppParamGroup* device)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    if (!resources)
        RaiseBadPointer(kNumbersSource, __LINE__);
    CAppParamGroup* profile = resources->FindProfile(device);
    CBaseRuleNodeManagement* created = nullptr;
    if (!profile || !resources->CreateRule<CBaseRuleNodeManagement>(
                        created, QStringLiteral("SYS_NODEMANAGEMENT"), profile))
        return;
    // CreateRule hands back a raw pointer, and the rule is deleted here even if the refresh
    // throws.
    std::unique_ptr<CBaseRuleNodeManagement> rule(created);
    rule->RefreshNode(device);
}

} // namespace

// Gives 1 for EQUIP_SERVER, 2 for EQUIP_CLIENT and 0 for anything else, including a null
// parameter. GetEquipType differs only in raising an error for null.
int ReadEquipType(CAppParam* param)
{
    CAppParamGroup* group = param ? param->GetGroup() : nullptr;
    QString name;
    if (!group || !group->FindName(QStringLiteral("EQUIP_TYPE"), name, nullptr))
        return 0;
    if (name == QLatin1String("EQUIP_SERVER"))
        return 1;
    if (name == QLatin1String("EQUIP_CLIENT"))
        return 2;
    return 0;
}

int GetEquipType(CAppParam* param)
{
    if (!param)
        RaiseBadPointer(kNumbersSource, __LINE__);
    return ReadEquipType(param);
}

quint32 GetNexilaneNumber(CAppParam* device)
{
    return deviceValue<quint32>(requireGroup(device), kNumbersNumberKey, "GetNexilaneNumber");
}

// Only type 1 has its topic name checked; other types pass at once. For type 1 an unreadable topic
// is raised as an error, while a missing number just gives 0.
int IsTopicValid(CAppParam* device)
{
    CAppParamGroup* group = requireGroup(device);
    if (ReadEquipType(group) != 1)
        return 1;
    const QString topic = deviceValue<QString>(group, kTopicKey, "IsTopicValid");
    quint32 number = 0;
    if (!group->GetValue(kNumbersNumberKey, number))
        return 0;
    return GetConfigModel().CheckTopicName(number, topic);
}

// Marks in the map which numbers devices of the same type already hold, where index i stands for
// minimum + i. With limits 1 to 4 and devices at 1 and 3, the map is 1, 0, 1, 0. The device passed
// in is marked too if it is already below the root. A missing key or an unusable range gives 0
// with an empty map.
int BuildNumberUsageMap(CAppParam* device, const QString& key, quint32& minimum, QByteArray& map)
{
    map.clear();
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    CAppParamNumeric* numeric = nullptr;
    if (!group || !group->GetAt<CAppParamNumeric>(key, numeric))
        return 0;
    const int type = ReadEquipType(group);
    minimum = limitOf(numeric->GetMinValue(), 0);
    // An open upper limit becomes the largest 32-bit value, which the next test refuses. Without
    // that test the map could need 4 GiB.
    const quint32 maximum = limitOf(numeric->GetMaxValue(), 0xFFFFFFFFu);
    if (maximum < minimum || maximum > kLastDeviceNumber)
        return 0;
    const qsizetype size = qsizetype(maximum - minimum) + 1;
    map = QByteArray(size, '\0');
    qsizetype used = 0;
    CAppParamGroup* root = configRoot();
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* candidate = child ? child->GetGroup() : nullptr;
        quint32 value = 0;
        // Types are numbered separately: a type 2 device at 5 does not take 5 from type 1.
        if (!candidate || ReadEquipType(candidate) != type || !candidate->GetValue(key, value))
            continue;
        if (value < minimum || value > maximum)
            continue;
        map[value - minimum] = 1;
        ++used;
    }
    return used < size ? 1 : 0;
}

// Searches from the last saved number upwards and wraps round to the minimum. With minimum 1, map
// 1, 1, 0, 1 and last number 4, it looks at indexes 3, 0, 1 and 2 and returns 3. The last number
// itself is tried first, so it is given again once its device is gone.
quint32 GetFreeNexilaneNumber(CAppParam* device)
{
    quint32 minimum = 0;
    QByteArray map;
    if (!BuildNumberUsageMap(device, kNumbersNumberKey, minimum, map))
        throw CAppException(QString::fromLatin1(kNumbersSource), __LINE__, ProtocolString(kKeyNotFoundText));
    const qint32 last = GetLastNexilaneNumber();
    qsizetype start = 0;
    // A last number of -1, or one outside this device's range, leaves the search starting at the
    // minimum.
    if (last != -1 && quint32(last) >= minimum && qsizetype(quint32(last) - minimum) < map.size())
        start = qsizetype(quint32(last) - minimum);
    for (qsizetype step = 0; step < map.size(); ++step) {
        const qsizetype index = (start + step) % map.size();
        if (map.at(index) == 0)
            return minimum + quint32(index);
    }
    throw CAppException(QString::fromLatin1(kNumbersSource), __LINE__, ProtocolString(kKeyNotFoundText));
}

int IsNexilaneNumberFree(CAppParam* device, quint32 number)
{
    quint32 minimum = 0;
    QByteArray map;
    if (!BuildNumberUsageMap(device, kNumbersNumberKey, minimum, map))
        return 0;
    if (number <= minimum || qsizetype(number - minimum) >= map.size())
        return 0;
    return map.at(number - minimum) == 0 ? 1 : 0;
}

// Gives the device its extended parameters from SYS_CONST. With a source device it stops there;
// otherwise the topic name is set and the host's values follow.
void LoadExtended(CAppParam* device, CAppParam* source)
{
    CAppParamGroup* group = requireGroup(device);
    static const QStringList keys{kAutolinkKey, kTopicKey, kCommentKey};
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    CAppParamGroup* constants = nullptr;
    if (!resources || !resources->GetAt<CAppParamGroup>(QStringLiteral("SYS_CONST"), constants))
        RaiseBadPointer(kNumbersSource, __LINE__);
    CAppStreamBin::AddParams(group, constants, keys);
    if (source)
        return;
    const quint32 number = GetNexilaneNumber(group);
    QString topic;
    // The properties command works on an existing device, so its topic name is kept. Any other
    // command gets a default name made for the number.
    if (GetCurrentCommand() == kCommandProperties)
        group->GetValue(kTopicKey, topic);
    else
        topic = GetConfigModel().MakeDefaultTopicName(number);
    setDeviceValue(group, kTopicKey, topic, "LoadExtended");
    const int type = ReadEquipType(group);
    quint32 autolink = 0;
    // The host's value replaces the default only when the host reports one. It travels as unsigned
    // and is stored as signed; SaveExtended converts it back.
    if (NxParamGetNumber(type, number, kAutolinkKey, autolink) == 1)
        setDeviceValue(group, kAutolinkKey, qint32(autolink), "LoadExtended");
    QString comment;
    if (NxParamGetText(type, number, kCommentKey, comment) == 1)
        setDeviceValue(group, kCommentKey, comment, "LoadExtended");
}

void SaveExtended(CAppParam* device, CAppParam* source)
{
    (void)source;
    // Comes before the number is read, so the configuration counts as modified even when a device
    // without a number value ends the save early.
    SetModified(1);
    CAppParamGroup* group = requireGroup(device);
    quint32 number = 0;
    if (!group->GetValue(kNumbersNumberKey, number))
        return;
    const int type = ReadEquipType(group);
    QString topic;
    // A refused or unreadable topic name is raised before anything is sent to the host. A device
    // still holding kNoDeviceNumber skips this check.
    if (type == 1 && number != kNoDeviceNumber &&
        (!IsTopicValid(group) || !group->GetValue(kTopicKey, topic)))
        RaiseOperationError(kNumbersSource, __LINE__, QStringLiteral("SaveExtended"));
    const QString comment = deviceValue<QString>(group, kCommentKey, "SaveExtended");
    NxParamSetText(type, number, GetHostNumber(), kCommentKey, comment);
    const qint32 autolink = deviceValue<qint32>(group, kAutolinkKey, "SaveExtended");
    NxParamSetNumber(type, number, GetHostNumber(), kAutolinkKey, quint32(autolink));
    // GetFreeNexilaneNumber starts its next search from here.
    SetLastNexilaneNumber(qint32(number));
    runNodeRefresh(group);
    RefreshRackConnectionSizes(group);
}

void SetInterfaceNxParam(CInterfaceNxParam* parameters)
{
    nxParam() = parameters;
}

CInterfaceNxParam* GetInterfaceNxParam()
{
    return nxParam();
}

// A device without a number (0x10000, which would be 0 in 16 bits) is never
// handed to the host as device 0.
int NxParamSetText(int type, quint32 number, qint16 hostNumber, const QString& key, const QString& text)
{
    if (!nxParam() || !isHostNumber(number))
        return 0;
    return nxParam()->SetText(type, quint16(number), hostNumber, key, &text) ? 1 : 0;
}

int NxParamSetNumber(int type, quint32 number, qint16 hostNumber, const QString& key, quint32 value)
{
    if (!nxParam() || !isHostNumber(number))
        return 0;
    return nxParam()->SetNumber(type, quint16(number), hostNumber, key, value) ? 1 : 0;
}

int NxParamGetText(int type, quint32 number, const QString& key, QString& text)
{
    if (!nxParam() || !isHostNumber(number))
        return 0;
    return nxParam()->GetText(type, quint16(number), key, &text) ? 1 : 0;
}

int NxParamGetNumber(int type, quint32 number, const QString& key, quint32& value)
{
    if (!nxParam() || !isHostNumber(number))
        return 0;
    return nxParam()->GetNumber(type, quint16(number), key, &value) ? 1 : 0;
}

// Looks only at the direct children of the root; devices nested deeper are not counted.
unsigned CountDevices()
{
    CAppParamGroup* root = configRoot();
    unsigned count = 0;
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        if (child && isDeviceAlias(child->GetAlias()))
            ++count;
    }
    return count;
}

// The default limit stays in force when the channel has no maximum of its own. The count is taken
// before the new device exists, so with a maximum of 32 the 32nd device is accepted and the 33rd
// refused.
int CanAddDevice(CAppParam* param)
{
    (void)param;
    quint32 maximum = kDefaultDeviceLimit;
    if (CAppParamGroup* root = configRoot())
        root->GetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_NUMBER_DEVICE"), maximum);
    if (CountDevices() < maximum)
        return 1;
    return RefuseWithMessage(KelFormat(ProtocolString(kDeviceLimitText), maximum));
}

int CheckSaveLimit(quint32 count, int saving)
{
    const quint32 maximum = GetMaxTargetsAndDevices();
    // A count equal to the maximum still passes. The text about saving is put in front only when
    // saving is 1.
    if (count <= maximum)
        return 1;
    const QString prefix = saving == 1 ? ProtocolString(kCannotSaveText) : QString();
    return RefuseWithMessage(prefix + KelFormat(ProtocolString(kSaveLimitText), count, maximum));
}

int CheckMaxLocalSlaves(int saving)
{
    (void)saving;
    return 1;
}

// Adapter family 0 gets the same size both ways, the slot count plus 8: 10 slots give 18 and 18.
// Other families use 2 for each slot number up to the last rack-optimised module, and input has 4
// more: last slot 7 gives output 14 and input 18.
void GetRackConnectionSizes(CAppParam* device, quint32& input, quint32& output)
{
    if (GetRackOptAdapterFamily(device) == 0) {
        input = output = GetDisplaySlotCount(device) + 8;
        return;
    }
    const quint32 last = GetLastRackOptModuleSlot(device);
    output = 2 * last;
    input = 2 * last + 4;
}

// Writes the sizes into the first displayed connection of the rack-optimised type and stops there.
// They are worked out from the device, not from the connection.
void RefreshRackConnectionSizes(CAppParam* device)
{
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    CAppParamGroup* displayed = nullptr;
    if (!group || !group->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), displayed))
        return;
    for (CAppKeyPosition position = displayed->GetStartPosition(); position;) {
        CAppParam* child = displayed->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        // A null child means no further name matches the pattern, so the search ends.
        if (!child)
            return;
        quint8 type = 0;
        if (!connection || !connection->GetValue(QStringLiteral("CONNTYPE"), type) ||
            type != kRackOptimisedConnection)
            continue;
        quint32 input = 0;
        quint32 output = 0;
        GetRackConnectionSizes(group, input, output);
        connection->SetValue(QStringLiteral("GEN_INPUT_SIZE"), input);
        connection->SetValue(QStringLiteral("GEN_OUTPUT_SIZE"), output);
        return;
    }
}
