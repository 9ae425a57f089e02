/*
 * Supplies what the listing rules share: the General section, the path of the channel's connection
 * file and lookups in the parameter tree. In the lookups a missing group or key gives null or an
 * empty text, so callers test one result instead of each step.
 */
#include "CUserRuleLstTls.h"

#include "CBaseLstFile.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleLstTls, CBaseRuleListing, u"", GetRuleLstTlsRegistration)

void CUserRuleLstTls::WriteGeneralSection(CAppParamGroup* node, CBaseLstFile* file)
{
    static const QStringList keys{QStringLiteral("NEXILANE NUMBER"), QStringLiteral("EQUIPMENT STATE"),
                                  QStringLiteral("TOPIC NAME"), QStringLiteral("COMMENT")};
    file->WriteParams(node, QStringLiteral("General"), keys, QStringLiteral("="));
}

QString GetConnectionListingPath()
{
    // Nothing is put between folder and name, so the folder must end with its separator.
    return GetConfigPath() + KelFormat(QStringLiteral("EIP Connection board%d channel%d.lst"),
                                       GetBoardNumber(), GetChannelNumber());
}

CAppParamGroup* ListingChildGroup(CAppParamGroup* group, const QString& key)
{
    CAppParam* child = nullptr;
    if (!group || !group->GetAt<CAppParam>(key, child) || !child)
        return nullptr;
    return child->GetGroup();
}

CAppParamGroup* ListingFirstGroup(CAppParamGroup* group, const QString& pattern)
{
    if (!group)
        return nullptr;
    CAppKeyPosition position = group->GetStartPosition();
    // Only the first match counts: if it holds no group, the result is null even when a later
    // match has one.
    CAppParam* child = group->GetNextPtr(pattern, position);
    return child ? child->GetGroup() : nullptr;
}

QString ListingText(CAppParamGroup* node, const QString& key)
{
    QString text;
    if (node)
        node->GetValue(key, text);
    return text;
}
