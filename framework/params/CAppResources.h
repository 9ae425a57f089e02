#pragma once
// The root group of a library's profiles: one profile per class name or
// custom alias, each a group of "SYS_" entries, found along a chain of
// default profiles. It also keeps the image list of the tree icons and the
// help folder, and opens the properties sheet or the developer view of a
// parameter.

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamGroup.h"
#include "KORVO_Kel_export.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class CAppImageList;
class CAppRuleInitParam;
class CAppSheet;
struct CAppIcon;

class KORVO_KEL_EXPORT CAppResources : public CAppParamGroup
{
    KEL_DECLARE_DYNCREATE(CAppResources)

public:
    // One row of an icon table: name, suffix and icon resource number.
    struct ST_ICON_ID
    {
        const char16_t* m_lpszName;
        const char16_t* m_lpszSuffix;
        quint32 m_nIcon;
    };

    CAppResources();
    ~CAppResources() override;

    // Names the group, makes the image list with the framework's icons and
    // has every registered class make its profile. Called once by the owner.
    void Init();

    // A new empty profile under the name; a name that is taken gives the
    // profile that holds it, as it is (callers that must not change it look
    // with TakenProfile first); an empty name raises.
    CAppParamGroup* CreateProfile(const QString& name);
    // The profile that holds the name, or null when the name is free; a
    // name held by a parameter that is not a group raises with the name.
    CAppParamGroup* TakenProfile(const QString& name);
    // The profile of the parameter's alias, else of its class; none raises.
    CAppParamGroup* FindProfile(CAppParam* param);
    // The profile that the named profile falls back on, or null.
    CAppParamGroup* DefaultProfile(const QString& profileName);

    // Looks the key up below the start's top profile, then along the chain
    // of default profiles. A chain that leads back to a profile it has
    // searched already raises instead of searching forever. Within a lookup
    // scope of the resources a key is looked up once from each start.
    template <typename T> static bool FindWithDefault(CAppParam* start, const QString& key, T*& out);
    template <typename T>
    static bool FindAlongDefaults(CAppParam* top, CAppResources* resources, const QString& path, T*& out);

    // While one lives (for the length of a step that asks the same keys of
    // the same profiles for many parameters, such as filling a tree), the
    // resources keep what was found by key; any entry entered into or
    // removed from them drops what was kept. Scopes may nest.
    class KORVO_KEL_EXPORT LookupScope
    {
    public:
        explicit LookupScope(CAppResources* resources);
        ~LookupScope();
        LookupScope(const LookupScope&) = delete;
        LookupScope& operator=(const LookupScope&) = delete;

    private:
        CAppResources* m_pResources;
    };

    // The Name of the entry found along the chain.
    int FindNameWithDefault(CAppParam* profile, const QString& key, QString& text);

    // A new rule of kind T named by the entry under the key (prefix "Rule "),
    // given the entry as profile and these resources; false when there is no
    // entry or no class of kind T by that name. The caller deletes the rule.
    template <typename T> bool CreateRule(T*& out, const QString& key, CAppParam* profile);

    // The resource text of a parameter for a key: the value rule named by
    // key + "_RULE", else the Name of key + "_VALUE".
    int Load(QString& text, CAppParam* param, const QString& key);

    // The next shown link entry from the index on (the index moves past
    // it), or null: entries without a Name, of a view class the resources
    // lack, or refused by the rule are passed over.
    CAppParamGroup* GetLink(CAppParam* profile, unsigned& index, CAppRuleInitParam* rule);

    // Icons under the key name + "_" + suffix in upper case; a key that is
    // taken keeps its first image (and, with warn, logs a line).
    void AddIcon(const ST_ICON_ID* table, unsigned rowCount);
    void AddIcon(const QString& name, const QString& suffix, const QString& iconFile);
    void AddIcon(const QString& name, const QString& suffix, quint32 iconResource, int warn);
    // A null icon raises "Icon error".
    void AddIcon(const QString& name, const QString& suffix, const CAppIcon& icon, int warn);
    // The index of the icon; an unknown suffix falls back on the empty one,
    // an unknown name on the icon of last resort.
    int GetImageIndex(const QString& name, const QString& suffix);
    // The same for the icon name the parameter's profile gives (SYS_ICON).
    int GetImageIndex(CAppParam* param, const QString& suffix);
    CAppImageList* GetImageList() const { return m_pImageList.get(); }
    // The icon map: name and suffix in upper case ("NAME_SUFFIX") to image
    // index.
    const QHash<QString, int>& GetIconMap() const { return m_IconIndex; }

    void SetHelpPath(const QString& folder) { m_strHelpPath = folder; }
    QString GetHelpPath() const { return m_strHelpPath; }

    // Whether a properties sheet of the parameter would show a page.
    int IsProperties(CAppParam* param, CAppParamGroup* profile);
    // Opens the properties sheet of the parameter (in the given sheet, or a
    // new one): one page per shown link entry. A cancelled sheet leaves the
    // parameter as it was. The dialog result: 2 cancelled or nothing shown,
    // 1 for a parameter without properties. This and the developer view are
    // defined with the links (CAppResourcesSheets.cpp), whose pages they
    // open.
    unsigned OnProperties(CAppParam* param, CAppSheet* sheet, void* nextItem, void* previousItem);
    // The developer view of the parameter (the page class registered as
    // "Link Debug") in a read-only sheet: the given one, or a new one. 2 for
    // a null parameter or when no such page class is known.
    unsigned OnDebug(CAppParam* param, CAppSheet* sheet);

protected:
    void OnTreeChanged() override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    struct Lookups;
    // What a lookup scope kept for the start, key and kind, if anything.
    bool FindKept(const CAppParam* start, const QString& key, const CAppRuntimeClass* kind,
                  CAppParam*& found) const;
    void Keep(const CAppParam* start, const QString& key, const CAppRuntimeClass* kind, CAppParam* found);

    // Raises the fault of a default chain that loops.
    [[noreturn]] static void RaiseDefaultLoop(CAppParamGroup* profile);
    // The image list, made on first use (by the host when it makes one).
    CAppImageList& ImageList();
    // A developer with the left SHIFT key down gets the developer view.
    bool WantsDeveloperView() const;

    std::unique_ptr<CAppImageList> m_pImageList;
    QHash<QString, int> m_IconIndex;
    QString m_strHelpPath;
    unsigned m_nLookupScopes = 0;
    std::unique_ptr<Lookups> m_pLookups;
};

template <typename T> bool CAppResources::FindWithDefault(CAppParam* start, const QString& key, T*& out)
{
    out = nullptr;
    if (!start || !start->GetParent())
        return false;
    CAppParam* top = start;
    while (top->GetParent() && top->GetParent()->GetParent())
        top = top->GetParent();
    CAppResources* resources = CAppDynamic::GetPtrClass(CAppResources::GetThisClass(), top->GetParent())
                                   ? static_cast<CAppResources*>(top->GetParent())
                                   : nullptr;
    const bool keeping = resources && resources->m_pLookups;
    if (keeping) {
        CAppParam* kept = nullptr;
        if (resources->FindKept(start, key, T::GetThisClass(), kept)) {
            out = static_cast<T*>(kept);
            return out != nullptr;
        }
    }
    // The path from the top profile down to the start, then the key.
    QString path = key;
    for (CAppParam* step = start; step != top; step = step->GetParent())
        path = step->GetKey() + u'\\' + path;
    const bool found = FindAlongDefaults<T>(top, resources, path, out);
    if (keeping)
        resources->Keep(start, key, T::GetThisClass(), out);
    return found;
}

template <typename T>
bool CAppResources::FindAlongDefaults(CAppParam* top, CAppResources* resources, const QString& path, T*& out)
{
    QList<CAppParamGroup*> searched;
    for (CAppParamGroup* current = top->GetGroup(); current;) {
        if (searched.contains(current))
            RaiseDefaultLoop(current);
        searched.append(current);
        if (current->GetAt<T>(path, out) && out)
            return true;
        current = resources ? resources->DefaultProfile(current->GetKey()) : nullptr;
    }
    out = nullptr;
    return false;
}

template <typename T> bool CAppResources::CreateRule(T*& out, const QString& key, CAppParam* profile)
{
    out = nullptr;
    CAppParam* entry = nullptr;
    if (!FindWithDefault<CAppParam>(profile, key, entry) || !entry)
        return false;
    const QString className = CAppDynamic::GetClassByAlias(entry->GetName(), QStringLiteral("Rule "));
    if (className.isEmpty() || !CAppDynamic::CreateByName<T>(out, className))
        return false;
    // Held until it is set up, so that a rule refusing its entry is freed.
    std::unique_ptr<T> rule(out);
    out = nullptr;
    rule->SetProfile(entry);
    rule->SetResources(this);
    out = rule.release();
    return true;
}
