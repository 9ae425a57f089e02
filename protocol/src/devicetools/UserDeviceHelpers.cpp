/*
 * Reads three kinds of facts from two configuration trees: slot values from the module itself,
 * flex modules from the device library, and tag names from the user configuration.
 * MakeUniqueClass1TagName builds on IsClass1TagNameUnique and tries candidates until one passes.
 */
#include "UserDeviceHelpers.h"

#include "UserDeviceKeys.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

namespace {

const QString kFlexList = QStringLiteral("FLEX_LIST");
const QString kTagName = QStringLiteral("TAG_NAME");
constexpr qsizetype kIdentityCharacters = 12;
constexpr quint32 kLastTagCounter = 300;

CAppParamGroup* rootOf(CBaseLnkConfig* link)
{
    return link ? link->GetRootGroup() : nullptr;
}

} // namespace

int IsConnectingSlot(CAppParam* module)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    quint32 place = 0;
    if (!group || !group->GetValue(devicekeys::kMultipleSlot, place))
        return 1;
    quint32 connecting = 0;
    group->GetValue(devicekeys::kConnectingSlot, connecting);
    return place == connecting ? 1 : 0;
}

int IsFlexModule(CAppParam* module)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    QString file;
    if (!group || !group->GetValue(userkeys::kEdsFile, file) || file.isEmpty())
        return 0;
    // A file name shorter than 12 characters is used whole, so it can match more entries; the
    // empty name, which every key would contain, was turned away above.
    const QString identity = file.left(kIdentityCharacters);
    CAppParamGroup* flexModules = ParamAt<CAppParamGroup>(rootOf(GetEquipListLink()), kFlexList);
    for (CAppKeyPosition position = flexModules ? flexModules->GetStartPosition() : nullptr; position;) {
        CAppParam* entry = flexModules->GetNextPtr(position);
        if (entry && entry->GetKey().contains(identity, Qt::CaseInsensitive))
            return 1;
    }
    return 0;
}

int IsClass1TagNameUnique(CAppParam* leftOut, const QString& name)
{
    int unique = 1;
    ForEachChildGroup(rootOf(GetUserConfigLink()), [&](CAppParamGroup* node) {
        QString tag;
        if (node != leftOut && node->GetAlias() == userkeys::kClass1TagAlias &&
            node->GetValue(kTagName, tag) && tag.compare(name, Qt::CaseInsensitive) == 0)
            unique = 0;
    });
    return unique;
}

void MakeUniqueClass1TagName(QString& name)
{
    QString base = name;
    quint32 counter = 1;
    // Only the last digit counts: "Tag19" has the base "Tag1" and the counter 9, so "Tag19" is
    // tried first and "Tag110" next. A name that ends in a digit and is still free therefore stays
    // as it is, while "Tag" becomes "Tag1" at the earliest.
    if (!name.isEmpty() && name.back() >= u'0' && name.back() <= u'9') {
        counter = quint32(name.back().unicode() - u'0');
        base.chop(1);
    }
    for (; counter <= kLastTagCounter; ++counter) {
        const QString candidate = base + QString::number(counter);
        if (IsClass1TagNameUnique(nullptr, candidate)) {
            name = candidate;
            return;
        }
    }
}
