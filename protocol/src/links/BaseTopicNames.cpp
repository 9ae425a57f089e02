/*
 * Proposes a free name for a device and checks a typed one. Both collect the names of the other
 * devices afresh on each call, so the answer holds for the configuration as it stands then.
 * Without a configuration link or root no name counts as taken.
 */
#include "BaseTopicNames.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppTools.h"

#include <QSet>

namespace {

constexpr unsigned kNameTakenText = 13606;
constexpr unsigned kBadFirstCharacterText = 13604;
constexpr unsigned kBadCharacterText = 13605;
const QString kTopicNumberKey = QStringLiteral("NEXILANE NUMBER");
const QString kTopicNameKey = QStringLiteral("TOPIC NAME");

// The names the devices other than the numbered one use.
QSet<QString> namesOfOthers(quint32 number)
{
    QSet<QString> names;
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    if (!root)
        return names;
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        quint32 other = 0;
        QString name;
        // The numbered device is left out so that it may keep its own name; one whose number
        // cannot be read is passed over too.
        if (!device || !device->GetValue(kTopicNumberKey, other) || other == number)
            continue;
        if (device->GetValue(kTopicNameKey, name))
            names.insert(name);
    }
    return names;
}

QString letterSuffix(quint32 index)
{
    QString suffix;
    // There is no zero digit, hence the decrement in each round: index 0 gives A, and 26 starts as
    // 27, yields A, leaves 1 and yields A again, so AA. The 64 bits keep the added 1 from
    // wrapping.
    quint64 value = quint64(index) + 1;
    while (value > 0) {
        --value;
        suffix.prepend(QChar(u'A' + int(value % 26)));
        value /= 26;
    }
    return suffix;
}

bool isNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
}

int refuse(unsigned textId)
{
    CAppTools::MessageBoxW(ProtocolString(textId), kBoxOk | kBoxExclamation);
    return 0;
}

} // namespace

QString DefaultTopicName(quint32 number)
{
    const QSet<QString> taken = namesOfOthers(number);
    const QString stem = ProtocolString(kDefaultDeviceNameText);
    for (quint32 index = 0;; ++index) {
        const QString name = stem + letterSuffix(index);
        if (!taken.contains(name))
            return name;
    }
}

int CheckDeviceName(quint32 number, const QString& name)
{
    // The first failure ends the check, so one message appears: "9A" stops here, "Ab" at the next
    // test.
    if (name.isEmpty() || name.front() < u'A' || name.front() > u'Z')
        return refuse(kBadFirstCharacterText);
    for (QChar c : name) {
        if (!isNameCharacter(c))
            return refuse(kBadCharacterText);
    }
    if (namesOfOthers(number).contains(name))
        return refuse(kNameTakenText);
    return 1;
}
