/*
 * Sends host messages with their file and group in front, and builds the keys of module
 * parameters. Both look things up through the groups around a parameter and accept a null one.
 */
#include "UserServices.h"

#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "BaseHostMessages.h"

namespace {

constexpr unsigned kFileMessageText = 11552;
constexpr quint32 kNoModuleIdentity = 0xFFFFFFFFu;

CAppParamGroup* FirstGroupOf(CAppParam* param)
{
    CAppParamGroup* group = param->GetGroup();
    return group ? group : param->GetParent();
}

QString PrefixedText(const QString& text, CAppParam* param)
{
    // The walk goes outwards and stops at the nearest group with a file name; an empty name does
    // not end it.
    for (CAppParamGroup* group = param ? FirstGroupOf(param) : nullptr; group; group = group->GetParent()) {
        QString file;
        if (group->FindFmtValue(QStringLiteral("INF_FILE_NAME"), file, nullptr) && !file.isEmpty())
            return KelFormat(ProtocolString(kFileMessageText), file, group->GetName(), text);
    }
    return text;
}

} // namespace

int OutputParamMessage(const QString& text, int level, CAppParam* param)
{
    try {
        SendHostMessage(PrefixedText(text, param), level);
    } catch (...) {
        // A message must never take its caller down.
    }
    return 1;
}

void MakeModuleParamKey(QString& text, CAppParam* module, CAppParam* param)
{
    CAppParamGroup* group = module ? module->GetGroup() : nullptr;
    quint32 identity = kNoModuleIdentity;
    // The identity is set again because a failed GetValue may have changed it.
    if (!group || !group->GetValue(QStringLiteral("IDENTIFY_MODULE"), identity))
        identity = kNoModuleIdentity;
    text = KelFormat(QStringLiteral("MODULE_%lu"), identity) + (param ? param->GetKey() : QString());
}
