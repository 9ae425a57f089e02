/*
 * Holds the profiles that describe how parameters are shown, together with the icons, and opens
 * the property sheets built from them. A parameter leads to its profile through FindProfile, by
 * alias and then by class name; the profile's SYS_LINK entries, filtered by GetLink, name the
 * pages that OnProperties creates, fills and runs in a sheet. Icons live in an image list, with
 * m_IconIndex mapping a key to a position in it, so the two must be renewed together. Init has to
 * run before icons are looked up, because it adds the icon of last resort.
 */
#include "CAppResources.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppEmptyProfile.h"
#include "CAppHostInterface.h"
#include "CAppImageList.h"
#include "CAppLnkSheet.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleValue.h"
#include "CAppSheet.h"
#include "CAppStreamBin.h"
#include "CAppTools.h"
#include "CAppToolsBinStream.h"

#include <QStringList>

#include <iterator>
#include <memory>
#include <vector>

namespace {
// Numbers of texts, not the texts themselves: KEL_THROW and CAppTools::LoadStringW take them.
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadAliasText = 57796;
constexpr unsigned kMemoryErrorText = 57799;
constexpr unsigned kIconErrorText = 57803;
constexpr unsigned kDuplicateIconText = 57804;
constexpr unsigned kErrorText = 13604;

constexpr unsigned kWarningBoxStyle = 0x30;

// OnProperties returns these itself and also compares the result of DoModal with kSheetCancelled
// to decide whether to undo, so they must agree with what the sheet returns.
constexpr unsigned kSheetOk = 1;
constexpr unsigned kSheetCancelled = 2;
// GetLink checks these bits one by one: a link entry that has one of them set needs the same bit
// on the resources object to be shown.
constexpr quint32 kViewClassBits[] = {0x4, 0x8, 0x10, 0x20};

// The framework's built-in icons; the row with the empty name gives the key
// "_", the icon of last resort.
const CAppResources::ST_ICON_ID kFrameworkIcons[] = {
    {u"Tags", u"", 13625},
    {u"Tag", u"", 13624},
    {u"Book", u"", 13610},
    {u"Books", u"", 13611},
    {u"Books2", u"", 13612},
    {u"BroadCast", u"", 13629},
    {u"Padlock", u"", 13613},
    {u"Open PadLock", u"", 13608},
    {u"Board", u"", 13615},
    {u"Channel", u"", 13616},
    {u"", u"", 13577},
    {u"Library", u"", 13617},
    {u"Equipment Library 1", u"", 13618},
    {u"Equipment Library 2", u"", 13619},
    {u"Equipment Network", u"", 13628},
    {u"Equipment Active", u"", 13628},
    {u"Equipment InActive", u"", 13627},
    {u"Expert", u"", 13630},
    {u"Folder Info", u"", 13614},
    {u"Info", u"", 13609},
    {u"Module", u"", 13621},
    {u"Modules Inactifs", u"", 13622},
    {u"Modules", u"", 13620},
    {u"Network", u"", 13623},
    {u"None", u"", 13607},
    {u"Layer", u"", 13626},
    {u"Tree Line", u"", 13632},
    {u"Tree Line", u"RO", 13632},
    {u"Tree Node", u"", 13631},
    {u"Tree Node", u"RO", 13631},
};

// Keys ignore case and always contain the underscore: "Tree Node" with "RO" gives "TREE NODE_RO",
// "Tag" without a suffix gives "TAG_", and two empty strings give "_".
QString iconKey(const QString& name, const QString& suffix)
{
    return (name + u'_' + suffix).toUpper();
}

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
    // Stays null when the caller gave the sheet, so that only a sheet made here is deleted.
    std::unique_ptr<CAppSheet> m_made;
    CAppSheet* m_sheet = nullptr;
};
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppResources, CAppParamGroup)

CAppResources::CAppResources() = default;

CAppResources::~CAppResources() = default;

// Can be run again to start afresh. The index is cleared along with the image list because its
// numbers point into the old list; with the old keys left in place, AddIcon would take each icon
// for a duplicate and leave the new list empty.
void CAppResources::Init()
{
    SetName(QStringLiteral("Resources"));
    SetAlias(QStringLiteral("CAppParamGroup"));
    m_pImageList.reset();
    m_IconIndex.clear();
    ImageList();
    AddIcon(kFrameworkIcons, static_cast<unsigned>(std::size(kFrameworkIcons)));
    CAppDynamic::ResourcesInit(this);
}

// Made on first use and owned by this object. The host is asked first; without a host, or when it
// returns null, a plain CAppImageList is made instead.
CAppImageList& CAppResources::ImageList()
{
    if (m_pImageList)
        return *m_pImageList;
    CAppHostInterface* host = CAppHostInterface::GetPtr();
    m_pImageList.reset(host ? host->CreateImageList() : nullptr);
    if (!m_pImageList) {
        try {
            m_pImageList = std::make_unique<CAppImageList>();
        } catch (const std::bad_alloc&) {
            KEL_THROW(kMemoryErrorText);
        }
    }
    return *m_pImageList;
}

void CAppResources::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppResources"));
}

// Returns the group already held under this name, or adds a new empty one. The caller gets a
// borrowed pointer in both cases.
CAppParamGroup* CAppResources::CreateProfile(const QString& name)
{
    if (CAppParamGroup* held = TakenProfile(name))
        return held;
    // The new group stays owned here until it has a parent, so a failed insertion deletes it
    // before the error leaves; release comes only once the tree holds it.
    auto profile = std::make_unique<CAppParamGroup>();
    if (!SetAt(name, profile.get(), ADD_KEY) || !profile->GetParent())
        KEL_THROW(kBadPointerText);
    return profile.release();
}

// Null means that the name is empty or free. The lookup asks for any CAppParam, not just a group,
// so that a name held by another kind of parameter raises an error instead of looking free.
CAppParamGroup* CAppResources::TakenProfile(const QString& name)
{
    CAppParam* held = nullptr;
    if (name.isEmpty() || !GetAt<CAppParam>(name, held))
        return nullptr;
    CAppParamGroup* profile = held->GetGroup();
    if (!profile)
        KEL_THROW(QStringLiteral("The profile %s is held by a parameter that is not a group"), name);
    return profile;
}

// The result is not null: a null parameter, or one with no profile under its alias or its class
// name, ends in an error. An alias without a profile is only logged, and the class name is tried
// next.
CAppParamGroup* CAppResources::FindProfile(CAppParam* param)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    const QString alias = param->GetAlias();
    if (!alias.isEmpty()) {
        CAppParamGroup* profile = nullptr;
        if (GetAt<CAppParamGroup>(alias, profile) && profile)
            return profile;
        CAppDebug::GetLogger()->Trace(CAppTools::LoadStringW(kBadAliasText), alias, param->GetKey(),
                                      GetKey());
    }
    CAppParamGroup* profile = nullptr;
    if (GetAt<CAppParamGroup>(param->GetClassName(), profile) && profile)
        return profile;
    KEL_THROW(kBadPointerText);
}

// Reads the name of the profile's SYS_DEFAULT entry, turns it into a class name and returns the
// group held under that class. Null when the entry, the class or the group is missing.
CAppParamGroup* CAppResources::DefaultProfile(const QString& profileName)
{
    QString name;
    if (!FindName(profileName + QStringLiteral("\\SYS_DEFAULT"), name, nullptr))
        return nullptr;
    const QString className = CAppDynamic::GetClassByAlias(name, QStringLiteral("Param "));
    CAppParamGroup* profile = nullptr;
    if (className.isEmpty())
        return nullptr;
    GetAt<CAppParamGroup>(className, profile);
    return profile;
}

void CAppResources::RaiseDefaultLoop(CAppParamGroup* profile)
{
    KEL_THROW(QStringLiteral("The default profiles of profile %s lead back to it (SYS_DEFAULT loop)"),
              profile ? profile->GetKey() : QString());
}

// The text is written only on success, so after a 0 the caller still has its earlier value.
int CAppResources::FindNameWithDefault(CAppParam* profile, const QString& key, QString& text)
{
    CAppParam* entry = nullptr;
    if (!FindWithDefault<CAppParam>(profile, key, entry) || !entry)
        return 0;
    text = entry->GetName();
    return 1;
}

// A rule wins over a fixed text: for the key "SYS_ICON" the rule "SYS_ICON_RULE" is tried first
// and computes the text from the parameter; only without it is the name of "SYS_ICON_VALUE" used.
// A null parameter raises an error in FindProfile.
int CAppResources::Load(QString& text, CAppParam* param, const QString& key)
{
    CAppParamGroup* profile = FindProfile(param);
    CAppRuleValue* created = nullptr;
    if (CreateRule<CAppRuleValue>(created, key + QStringLiteral("_RULE"), profile)) {
        std::unique_ptr<CAppRuleValue> rule(created);
        text = rule->GetValue(param);
        return 1;
    }
    return FindNameWithDefault(profile, key + QStringLiteral("_VALUE"), text);
}

// Returns the next visible link at or after index and leaves index one past it, so repeated calls
// walk the list. If SYS_LINK_0 has no name and SYS_LINK_1 is visible, a call with index 0 returns
// the second and sets index to 2. The first number with no entry ends the walk, so a gap hides the
// links behind it.
CAppParamGroup* CAppResources::GetLink(CAppParam* profile, unsigned& index, CAppRuleInitParam* rule)
{
    if (!profile)
        return nullptr;
    for (;;) {
        const QString key = QStringLiteral("SYS_LINK_%1").arg(index);
        // Advanced before the tests, since each continue below relies on it to reach the next
        // entry.
        ++index;
        CAppParamGroup* entry = nullptr;
        if (!FindWithDefault<CAppParamGroup>(profile, key, entry) || !entry)
            return nullptr;
        if (entry->GetName().isEmpty())
            continue;
        // One bit that the entry has and this object lacks is enough to hide it: an entry with 0x4
        // and 0x10 stays hidden from an object with only 0x4. An entry with none of the four bits
        // passes.
        bool otherView = false;
        for (quint32 bit : kViewClassBits)
            otherView = otherView || (!IsFlagsEnable(bit) && entry->IsFlagsEnable(bit));
        if (otherView)
            continue;
        if (!rule)
            return entry;
        // The rule must know the entry before ShowLink is asked about it. It keeps the last entry
        // tried, also after the walk ends.
        rule->SetProfile(entry);
        if (rule->ShowLink())
            return entry;
    }
}

void CAppResources::AddIcon(const ST_ICON_ID* table, unsigned rowCount)
{
    if (!table)
        KEL_THROW(kBadPointerText);
    for (unsigned i = 0; i < rowCount; ++i) {
        AddIcon(QString::fromUtf16(table[i].m_lpszName), QString::fromUtf16(table[i].m_lpszSuffix),
                table[i].m_nIcon, 1);
    }
}

void CAppResources::AddIcon(const QString& name, const QString& suffix, const QString& iconFile)
{
    AddIcon(name, suffix, ImageList().LoadIconFile(iconFile), 1);
}

// Only the low 16 bits select the icon: 0x12345 loads 0x2345.
void CAppResources::AddIcon(const QString& name, const QString& suffix, quint32 iconResource, int warn)
{
    AddIcon(name, suffix, ImageList().LoadIcon(iconResource & 0xFFFFu), warn);
}

// The first icon added under a key stays; a later one is dropped, with a trace when warn is 1. A
// null icon raises an error even if its key is already taken.
void CAppResources::AddIcon(const QString& name, const QString& suffix, const CAppIcon& icon, int warn)
{
    if (icon.IsNull())
        KEL_THROW(kIconErrorText);
    const QString key = iconKey(name, suffix);
    auto found = m_IconIndex.constFind(key);
    if (found == m_IconIndex.constEnd()) {
        m_IconIndex.insert(key, ImageList().Add(icon));
        return;
    }
    if (warn == 1)
        CAppDebug::GetLogger()->Trace(CAppTools::LoadStringW(kDuplicateIconText), key,
                                      unsigned(found.value()));
}

// Falls back in steps: "Tag" with "RO" finds no "TAG_RO" and settles for "TAG_"; an unknown name
// ends at "_". The call to itself passes an empty suffix, so it goes one level deep at most.
int CAppResources::GetImageIndex(const QString& name, const QString& suffix)
{
    auto found = m_IconIndex.constFind(iconKey(name, suffix));
    if (found != m_IconIndex.constEnd())
        return found.value();
    if (!suffix.isEmpty())
        return GetImageIndex(name, QString());
    found = m_IconIndex.constFind(QStringLiteral("_"));
    if (found == m_IconIndex.constEnd())
        KEL_THROW(kErrorText);
    return found.value();
}

int CAppResources::GetImageIndex(CAppParam* param, const QString& suffix)
{
    QString name;
    // An empty name leads to the icon of last resort, unless an icon was added with no name but
    // with this suffix.
    if (!Load(name, param, QStringLiteral("SYS_ICON")))
        name.clear();
    return GetImageIndex(name, suffix);
}

bool CAppResources::WantsDeveloperView() const
{
    return IsFlagsEnable(FLAG_DEVELOPER) && CAppHostInterface::KeyDown(CAppHostInterface::KEY_LEFT_SHIFT);
}

// Runs the same link filter as OnProperties and stops at the first hit, without creating a page: a
// 1 means that a link passes the filter, not that its page class exists.
int CAppResources::IsProperties(CAppParam* param, CAppParamGroup* profile)
{
    if (!param)
        return 0;
    if (WantsDeveloperView())
        return 1;
    if (!profile)
        profile = FindProfile(param);
    if (!profile)
        return 0;
    CAppRuleInitParam* created = nullptr;
    CreateRule<CAppRuleInitParam>(created, QStringLiteral("SYS_INIT"), profile);
    std::unique_ptr<CAppRuleInitParam> rule(created);
    // Without a SYS_INIT rule the pointer stays null, and GetLink then judges the links by their
    // names and view bits alone.
    if (rule)
        rule->SetParam(param);
    unsigned index = 0;
    return GetLink(profile, index, rule.get()) ? 1 : 0;
}

// Builds the pages, runs the sheet and, on cancel, puts the parameter back to its state before the
// sheet opened. A parameter flagged as having no properties counts as accepted without a sheet;
// the developer view always reports cancelled.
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
    // Tests the argument, not the sheet in use: a sheet given by the caller keeps the buttons that
    // the caller set up.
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
        // The rule is handed to the sheet and not deleted here.
        shown->SetRuleExit(exitRule);
    }
    shown->SetName(param->GetName(this));

    CAppRuleInitParam* createdInit = nullptr;
    CreateRule<CAppRuleInitParam>(createdInit, QStringLiteral("SYS_INIT"), profile);
    const std::unique_ptr<CAppRuleInitParam> initRule(createdInit);
    // The order of these locals matters: they are destroyed in reverse, so pagesOut detaches the
    // pages first, then the pages go, then the init rule, and last a sheet made here.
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
            // Cleared first, so that a path that finds nothing skips the page instead of showing
            // the whole group. For a parameter that is not a group, SYS_GRP_ROOT is not read and
            // the page gets the parameter itself.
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
        // Counts the pages made, not the link numbers: if SYS_LINK_0 is skipped, the page of
        // SYS_LINK_1 gets index 0.
        created->SetLinkIndex(static_cast<unsigned>(pages.size() - 1));
        created->SetUserParam(pageParam);
        created->SetProfile(entry);
        created->SetResources(this);
        created->SetSheet(shown.get());
        if (shown->IsReadOnly() || entry->IsFlagsEnable(FLAG_READ_ONLY))
            created->ModifyFlags(0, 1);
        // Comes last, when the page has its parameter, profile, resources and sheet.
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
    // No undo copy is made for a read-only sheet.
    if (shown->IsReadOnly())
        return static_cast<unsigned>(shown->DoModal());

    // The path is noted before the sheet runs so that the parameter can be found again afterwards,
    // even if another object has taken its place in the tree by then.
    QString path;
    CAppParamGroup* root = param->GetPath(path);
    const bool hasGroup = param->GetParent() != nullptr;
    const std::unique_ptr<CAppToolsBin::Stream> undo(CAppStreamBin::CreateUndo(param));
    // Without a copy to return to, the sheet is not opened.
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
        // Stays null when the path no longer leads to a parameter; nothing is restored then.
        if (target)
            CAppStreamBin::MakeUndo(undo.get(), target);
    }
    return result;
}

// Shows a single read-only page for the parameter, with this resources object standing in as the
// page's profile. The sheet is made read-only even when the caller supplied it.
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
    // Declared after the view and the sheet, so it is destroyed first and detaches the page while
    // both still exist.
    const kel::detail::PagesOfSheet pagesOut(shown.get());
    view->SetUserParam(param);
    view->SetResources(this);
    view->SetProfile(this);
    view->SetSheet(shown.get());
    view->OnUserCreate();
    return static_cast<unsigned>(shown->DoModal());
}
