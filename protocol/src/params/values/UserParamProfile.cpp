/*
 * Builds a class profile with a link group and an icon value inside, then adds three icons under
 * the alias. The steps count on RaiseBadPointer not returning, as the code after each check uses
 * the pointer.
 */
#include "UserParamProfile.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "BaseHostMessages.h"

void CreateEdsParamProfile(CAppResources* resources, const QString& className, const QString& linkName,
                           const QString& alias, const char* source, unsigned line)
{
    CAppParamGroup* profile = resources ? resources->CreateProfile(className) : nullptr;
    if (!profile)
        RaiseBadPointer(source, line);
    auto* link = new CAppParamGroup(linkName);
    // A link without a parent has no owner and is deleted before raising; the icon below follows
    // the same rule.
    if (!profile->SetAt(QStringLiteral("SYS_LINK"), link, CAppParamGroup::ADD_AUTO_KEY) ||
        !link->GetParent()) {
        delete link;
        RaiseBadPointer(source, line);
    }
    auto* icon = new CAppParamValue(alias);
    if (!profile->SetAt(QStringLiteral("SYS_ICON_VALUE"), icon) || !icon->GetParent()) {
        delete icon;
        RaiseBadPointer(source, line);
    }
    resources->AddIcon(alias, QString(), 13607u, 0);
    resources->AddIcon(alias, QStringLiteral("RO"), 13613u, 0);
    resources->AddIcon(alias, QStringLiteral("EX"), 13630u, 0);
}
