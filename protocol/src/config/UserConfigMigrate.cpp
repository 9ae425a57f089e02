// The migrations of a tree read from an older channel file (8-bit comments,
// texts of EDS entries, aliases of the online address) and the local
// slave's variables.
#include "UserConfig.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "TextCodec.h"

#include <memory>
#include <string>

namespace {

using namespace userkeys;

// Rewrites the comment of one group in place. A group without a comment parameter, or whose
// comment can't be read, stays as it was.
void convertComment(CAppParamGroup* group)
{
    QString comment;
    if (ParamAt<CAppParam>(group, kComment) && group->GetValue(kComment, comment))
        group->SetValue(kComment, CUserRuleLoadSave::ConvertCommentText(comment));
}

void setAlias(CAppParamGroup* group, const QString& path, const QString& alias)
{
    if (CAppParam* param = ParamAt<CAppParam>(group, path))
        param->SetAlias(alias);
}

} // namespace

void CUserRuleLoadSave::ConvertComments(CAppParamGroup* root)
{
    // Two levels are covered: each node itself, then the modules in the node's children that match
    // the chassis pattern. A child without a group passes null to the inner walk, which has to
    // accept it.
    ForEachChildGroup(root, [](CAppParamGroup* node) {
        convertComment(node);
        for (CAppKeyPosition position = node->GetStartPosition(); position;) {
            CAppParam* child = node->GetNextPtr(kChassisPattern, position);
            ForEachChildGroup(child ? child->GetGroup() : nullptr, &convertComment);
        }
    });
}

// An older file held each character of a comment as one byte of the ANSI
// code page, which the stream widened to one unit.
QString CUserRuleLoadSave::ConvertCommentText(const QString& text)
{
    if (text.isEmpty())
        return text;
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    // Each unit gives back its low byte, so U+00E9 becomes byte 0xE9 and the decoder then reads
    // the bytes as ANSI text. This suits only unconverted text: a real U+20AC would be cut to
    // 0xAC, so a comment must not pass through here twice.
    for (QChar unit : text) {
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        // A zero byte ends the old text; whatever follows it is dropped.
        if (low == '\0')
            break;
        bytes.push_back(low);
    }
    return QString::fromStdU16String(korvo::textcodec::decode(bytes));
}

void CUserRuleLoadSave::MarkEdsTextsUntranslated(CAppParamGroup* root)
{
    ForEachChildGroup(root, [this](CAppParamGroup* node) {
        MarkConnectionGroupsUntranslated(node);
        for (CAppKeyPosition position = node->GetStartPosition(); position;) {
            CAppParam* child = node->GetNextPtr(kChassisPattern, position);
            ForEachChildGroup(child ? child->GetGroup() : nullptr,
                              [this](CAppParamGroup* module) { MarkConnectionGroupsUntranslated(module); });
        }
    });
}

void CUserRuleLoadSave::MarkConnectionGroupsUntranslated(CAppParamGroup* group)
{
    // Only the direct children of these three groups get the flag. A group that is absent arrives
    // as null in MarkChildrenUntranslated, whose loop then doesn't start.
    for (const QString& key : {kDisplayedConnections, kConfiguredConnections, kSavedParams})
        MarkChildrenUntranslated(ParamAt<CAppParamGroup>(group, key));
}

void CUserRuleLoadSave::MarkChildrenUntranslated(CAppParamGroup* group)
{
    for (CAppKeyPosition position = group ? group->GetStartPosition() : nullptr; position;) {
        if (CAppParam* child = group->GetNextPtr(position))
            child->ModifyFlags(0, kFlagUntranslated);
    }
}

// Only the alias of each parameter changes, not its key or value; nodes lacking one of the paths
// are skipped.
void CUserRuleLoadSave::SetOnlineAddressAliases(CAppParamGroup* root)
{
    ForEachChildGroup(root, [](CAppParamGroup* node) {
        setAlias(node, QStringLiteral("ONLINE_ADDRESS\\NET_HOST"), QStringLiteral("HOST_PROFILE"));
        setAlias(node, QStringLiteral("ONLINE_ADDRESS\\GEN_DOMAIN"), QStringLiteral("DOMAIN_PROFILE"));
    });
}

// Adds a renamed clone of the template variable from the link resources. An existing child under
// the key is kept, so repeated calls add nothing.
void CUserRuleLoadSave::AddIoVariable(CAppParamGroup* group, const QString& key, const QString& name)
{
    CAppParam* source = ParamAt<CAppParam>(LinkResources(), kIoVariable);
    if (!group || ParamAt<CAppParam>(group, key) || !source)
        return;
    // The clone belongs to this function until AdoptChild takes it, so an early return frees it.
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    if (!copy)
        return;
    copy->SetName(name);
    AdoptChild(group, key, std::move(copy));
}
