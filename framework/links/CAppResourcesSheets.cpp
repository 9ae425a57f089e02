// What a resources object opens: the properties sheet of a parameter, one
// page per shown link entry of its profile, and the developer view. The pages
// are links, which sit above the resources, so these members of the
// resources are defined here, with the links.

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppHostInterface.h"
#include "CAppLnkSheet.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "CAppSheet.h"
#include "CAppStreamBin.h"
#include "CAppTools.h"
#include "CAppToolsBinStream.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace {
constexpr unsigned kSheetOk = 1;
constexpr unsigned kSheetCancelled = 2;
constexpr unsigned kWarningBoxStyle = 0x30;

// The sheet given by the caller, or one made here and deleted on return.
class SheetInUse
{
public:
    explicit SheetInUse(CAppSheet* given)
    {
        if (!given) {
            m_made = std::make_unique<CAppSheet>(0);
            given = m_made.get();
        }
        m_sheet = given;
    }
    CAppSheet* operator->() const { return m_sheet; }
    CAppSheet* get() const { return m_sheet; }

private:
    std::unique_ptr<CAppSheet> m_made;
    CAppSheet* m_sheet = nullptr;
};
} // namespace

unsigned CAppResources::OnProperties(CAppParam* param, CAppSheet* sheet, void* nextItem, void* previousItem)
{
    const kel::detail::WaitCursor waitCursor;
    if (!param)
        return kSheetCancelled;
    if (WantsDeveloperView()) {
        OnDebug(param, nullptr);
        return kSheetCancelled;
    }
    if (param->IsFlagsEnable(FLAG_NO_PROPERTIES))
        return kSheetOk;
    const SheetInUse shown(sheet);
    if (!sheet) {
        shown->EnableNext(nextItem != nullptr);
        shown->EnablePrevious(previousItem != nullptr);
        if (param->GetAlias() == QStringLiteral("ONLINE_ACTION"))
            shown->SetOnlineAction();
    }
    QString helpCaption;
    if (FindName(QStringLiteral("SYS_CONST\\HELP_BUTTON"), helpCaption, nullptr))
        shown->SetButtonNameHelp(helpCaption);

    CAppParamGroup* profile = FindProfile(param);
    CAppRuleCheckParam* exitRule = nullptr;
    if (CreateRule<CAppRuleCheckParam>(exitRule, QStringLiteral("SYS_EXIT"), profile)) {
        exitRule->SetParam(param);
        shown->SetRuleExit(exitRule);
    }
    shown->SetName(param->GetName(this));

    CAppRuleInitParam* createdInit = nullptr;
    CreateRule<CAppRuleInitParam>(createdInit, QStringLiteral("SYS_INIT"), profile);
    const std::unique_ptr<CAppRuleInitParam> initRule(createdInit);
    std::vector<std::unique_ptr<CAppLnkSheet>> pages;
    QStringList missingPages;
    // The sheet lets go of the pages before they are deleted, whichever way
    // this returns.
    const kel::detail::PagesOfSheet pagesOut(shown.get());
    unsigned index = 0;
    for (;;) {
        if (initRule)
            initRule->SetParam(param);
        CAppParamGroup* entry = GetLink(profile, index, initRule.get());
        if (!entry)
            break;
        CAppParam* pageParam = param;
        CAppParamGroup* group = param->GetGroup();
        QString rootPath;
        if (group && entry->FindName(QStringLiteral("SYS_GRP_ROOT"), rootPath, nullptr)) {
            pageParam = nullptr;
            group->GetAt<CAppParam>(rootPath, pageParam);
            if (!pageParam || pageParam->IsFlagsEnable(FLAG_NO_PROPERTIES))
                continue;
        }
        CAppLnkSheet* created = nullptr;
        const QString pageClass = CAppDynamic::GetClassByAlias(entry->GetName(), QStringLiteral("Link "));
        if (!CAppDynamic::CreateByName<CAppLnkSheet>(created, pageClass)) {
            // A link entry naming no page class is passed over: the other
            // pages of the sheet still work.
            CAppDebug::GetLogger()->Trace(QStringLiteral("No page class for link %s of %s"), entry->GetName(),
                                          profile->GetKey());
            missingPages.append(entry->GetName());
            continue;
        }
        pages.emplace_back(created);
        created->SetLinkIndex(static_cast<unsigned>(pages.size() - 1));
        created->SetUserParam(pageParam);
        created->SetProfile(entry);
        created->SetResources(this);
        created->SetSheet(shown.get());
        if (shown->IsReadOnly() || entry->IsFlagsEnable(FLAG_READ_ONLY))
            created->ModifyFlags(0, 1);
        created->OnUserCreate();
    }
    if (pages.empty()) {
        // A sheet whose every page is missing would open on nothing: the
        // user is told which pages this version lacks.
        if (!missingPages.isEmpty())
            CAppTools::MessageBoxW(
                QStringLiteral("The properties of %1 cannot be shown: its pages (%2) are not "
                               "part of this version.")
                    .arg(param->GetName(this), missingPages.join(QStringLiteral(", "))),
                kWarningBoxStyle);
        return kSheetCancelled;
    }
    if (shown->IsReadOnly())
        return static_cast<unsigned>(shown->DoModal());

    QString path;
    CAppParamGroup* root = param->GetPath(path);
    const bool hasGroup = param->GetParent() != nullptr;
    const std::unique_ptr<CAppToolsBin::Stream> undo(CAppStreamBin::CreateUndo(param));
    if (!undo)
        return kSheetCancelled;
    const unsigned result = static_cast<unsigned>(shown->DoModal());
    if (result == kSheetCancelled) {
        CAppParam* target = param;
        if (hasGroup) {
            target = nullptr;
            if (root)
                root->GetAt<CAppParam>(path, target);
        }
        if (target)
            CAppStreamBin::MakeUndo(undo.get(), target);
    }
    return result;
}

unsigned CAppResources::OnDebug(CAppParam* param, CAppSheet* sheet)
{
    if (!param)
        return kSheetCancelled;
    // The view is built with the widgets: the core knows it by its alias.
    CAppLnkSheet* created = nullptr;
    if (!CAppDynamic::CreateByName<CAppLnkSheet>(
            created, CAppDynamic::GetClassByAlias(QStringLiteral("Link Debug")))) {
        CAppDebug::GetLogger()->Trace(QStringLiteral("No page class for the debug view of %s"),
                                      param->GetKey());
        return kSheetCancelled;
    }
    const std::unique_ptr<CAppLnkSheet> view(created);
    const SheetInUse shown(sheet);
    shown->SetName(param->GetClassName() + QStringLiteral(" : ") + param->GetName());
    shown->SetReadOnly(1);
    const kel::detail::PagesOfSheet pagesOut(shown.get());
    view->SetUserParam(param);
    view->SetResources(this);
    view->SetProfile(this);
    view->SetSheet(shown.get());
    view->OnUserCreate();
    return static_cast<unsigned>(shown->DoModal());
}
