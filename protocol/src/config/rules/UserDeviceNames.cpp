/*
 * Makes, checks and displays the names of device nodes, and orders modules by slot. Uniqueness
 * rests on IsTopicNameUsed, which scans the groups directly below the configuration's root and
 * serves both the default-name search and the check of a typed name. Callers pass the number of
 * the node being named so that its own name does not count as taken. The label code reads display
 * options and the tree as well as the configuration, and raises a fault when the options or the
 * node's group are missing.
 */
#include "UserDeviceNames.h"

#include "UserConfigKeys.h"
#include "UserDeviceQueries.h"
#include "UserRuleFaults.h"
#include "UserTreeWalk.h"

#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseInterfaceTag.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <optional>

namespace {

using namespace userkeys;

constexpr unsigned kNameTakenText = 13606;
constexpr unsigned kBadFirstCharacterText = 13604;
constexpr unsigned kBadCharacterText = 13605;
constexpr int kLettersInAlphabet = 26;
const QString kShowNumber = QStringLiteral("DISPLAY_NEXILANE NUMBER");
const QString kShowAddress = QStringLiteral("DISPLAY_ADDRESS");

// Builds the name for a running index: the remainder by 26 picks the letter after the hyphen, the
// quotient the letter before it. Index 0 gives "-A" after the default text, 25 gives "-Z", 26
// gives "A-A" and 27 gives "A-B".
QString candidateName(int index)
{
    QString name = ProtocolString(kDefaultDeviceNameText);
    if (index / kLettersInAlphabet != 0)
        name += QChar(char16_t(u'A' + index / kLettersInAlphabet - 1));
    name += u'-';
    name += QChar(char16_t(u'A' + index % kLettersInAlphabet));
    return name;
}

bool isUpperLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isNameCharacter(QChar c)
{
    return isUpperLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
}

int refuseDeviceName(unsigned textId)
{
    CAppTools::MessageBoxW(ProtocolString(textId), kBoxOk);
    return 0;
}

// A display option; 1 (shown) when the option is missing.
quint32 displayOption(CAppParamGroup* options, const QString& key)
{
    quint32 value = 1;
    if (!options->GetValue(key, value))
        value = 1;
    return value;
}

// Prefers the name that belongs to the node's tree item. A node that is not in the tree yet falls
// back to the topic name stored in the configuration.
QString deviceName(CBaseLnkConfig* link, CAppParamGroup* device)
{
    QString name;
    const HTREEITEM item = link ? link->GetTreeViewNode().FindItem(device->GetKey()) : nullptr;
    if (!item) {
        device->GetValue(kTopicName, name);
        return name;
    }
    if (CInterfaceTag* items = GetInterfaceTag())
        items->GetDeviceName(item, &name);
    return name;
}

// Returns no value for a missing group, field or reading, which keeps a module without a slot
// distinct from one in slot 0.
std::optional<quint32> slotOf(CAppParam* module)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    quint32 slot = 0;
    if (!group || !ParamAt<CAppParam>(group, kSlotIndex) || !group->GetValue(kSlotIndex, slot))
        return std::nullopt;
    return slot;
}

} // namespace

quint32 NodeNumberOrNone(CAppParam* node)
{
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    quint32 number = kNoDeviceNumber;
    // The value is set again after a failed read, so the result does not depend on what GetValue
    // leaves in the variable.
    if (!group || !group->GetValue(kNumber, number))
        number = kNoDeviceNumber;
    return number;
}

int IsTopicNameUsed(quint32 number, const QString& name)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    int used = 0;
    ForEachChildGroup(link ? link->GetRootGroup() : nullptr, [&](CAppParamGroup* node) {
        quint32 other = 0;
        QString topic;
        // Nodes without a readable number are skipped, and so is the node with the caller's own
        // number. Once a match is found, the rest of the walk does nothing.
        if (used || !node->GetValue(kNumber, other) || other == number)
            return;
        if (node->GetValue(kTopicName, topic) && topic == name)
            used = 1;
    });
    return used;
}

// Tries the candidates in order and keeps the first free one, so the name of a removed device is
// used again before a new letter is reached.
void MakeDefaultTopicName(QString& text, quint32 number)
{
    for (int index = 0;; ++index) {
        text = candidateName(index);
        if (!IsTopicNameUsed(number, text))
            return;
    }
}

int CheckTopicName(quint32 number, const QString& name)
{
    if (IsTopicNameUsed(number, name))
        return refuseDeviceName(kNameTakenText);
    // The empty test must come first, because front() on an empty string is not allowed.
    if (name.isEmpty() || !isUpperLetter(name.front()))
        return refuseDeviceName(kBadFirstCharacterText);
    for (QChar c : name)
        if (!isNameCharacter(c))
            return refuseDeviceName(kBadCharacterText);
    return 1;
}

QString GetEquipmentNodeText(CAppParam* device)
{
    CAppParamGroup* options = GetDisplayOption();
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!options || !group)
        RaiseRuleFault(__LINE__);
    CBaseLnkConfig* link = GetUserConfigLink();
    QString text;
    // Only the value 1 shows a part. Number 7 appears as "[007] "; the width is a minimum, so a
    // node without a number shows the five digits of 65536.
    if (displayOption(options, kShowNumber) == 1)
        text += KelFormat(QStringLiteral("[%03u] "), NodeNumberOrNone(group));
    if (displayOption(options, kShowAddress) == 1) {
        QString address;
        if (ParamAt<CAppParam>(group, kAddress))
            group->FindFmtValue(kAddress, address, link ? link->GetResources() : nullptr);
        text += u' ' + address + QStringLiteral("   ");
    }
    QString displayName;
    GetNodeDisplayName(group, displayName);
    return text + deviceName(link, group) + QStringLiteral("  ") + displayName;
}

int CompareModulesBySlot(CAppParam* first, CAppParam* second)
{
    const std::optional<quint32> a = slotOf(first);
    const std::optional<quint32> b = slotOf(second);
    // A missing slot weighs 1 and a present one 0. If only the first module lacks a slot, the
    // result is 1 - 0 = 1 and it sorts behind; if both lack one, they compare equal.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    // Compared rather than subtracted, since the difference of unsigned slots would wrap: 2 - 3 is
    // not negative.
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
