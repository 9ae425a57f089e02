/*
 * Resolves what the framework needs to know about a parameter from named profiles: it picks the
 * profile by alias or class, looks entries up along the default chain, and turns them into texts,
 * rules, links and icon indexes. Text, rule and link lookups go through FindWithDefault, which
 * uses the lookup store here while a scope is open. Icons are resolved in two stages, a name from
 * the profile and then an index from the icon map, whose values are places in the image list. Init
 * must run before icons are asked for, since it fills both.
 */
#include "CAppResources.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppEmptyProfile.h"
#include "CAppHostInterface.h"
#include "CAppImageList.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleValue.h"
#include "CAppTools.h"

#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadAliasText = 57796;
constexpr unsigned kMemoryErrorText = 57799;
constexpr unsigned kIconErrorText = 57803;
constexpr unsigned kDuplicateIconText = 57804;
constexpr unsigned kErrorText = 13604;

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

// "Tree Node" with "RO" gives "TREE NODE_RO", and two empty texts give "_". Adding and looking up
// both build keys here, so case never separates them.
QString iconKey(const QString& name, const QString& suffix)
{
    return (name + u'_' + suffix).toUpper();
}
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppResources, CAppParamGroup)

CAppResources::CAppResources() = default;

CAppResources::~CAppResources() = default;

void CAppResources::Init()
{
    SetName(QStringLiteral("Resources"));
    SetAlias(QStringLiteral("CAppParamGroup"));
    // The map goes together with the list, because its indexes mean nothing in a new list.
    m_pImageList.reset();
    m_IconIndex.clear();
    ImageList();
    AddIcon(kFrameworkIcons, static_cast<unsigned>(std::size(kFrameworkIcons)));
    // Comes after the framework's icons, so an icon added from here under one of their keys finds
    // it taken and the framework's image stays.
    CAppDynamic::ResourcesInit(this);
}

CAppImageList& CAppResources::ImageList()
{
    if (m_pImageList)
        return *m_pImageList;
    CAppHostInterface* host = CAppHostInterface::GetPtr();
    // The list a host returns is owned from here on; a null one, like a missing host, leads to the
    // plain list below.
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

KEL_IMPLEMENT_EMPTY_PROFILE(CAppResources)

CAppParamGroup* CAppResources::CreateProfile(const QString& name)
{
    if (CAppParamGroup* held = TakenProfile(name))
        return held;
    auto profile = std::make_unique<CAppParamGroup>();
    // The parent shows that the group really took the profile. Until then the local pointer owns
    // it, so a raise frees it.
    if (!SetAt(name, profile.get(), ADD_KEY) || !profile->GetParent())
        KEL_THROW(kBadPointerText);
    return profile.release();
}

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

CAppParamGroup* CAppResources::FindProfile(CAppParam* param)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    // An alias without a profile is only logged, and the search goes on with the class name; the
    // raise comes when that fails too.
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

// What a lookup scope keeps: by start, kind and key, the entry found (null
// for none).
struct CAppResources::Lookups
{
    // The kind belongs to the key because FindWithDefault casts the kept pointer back to the type
    // asked for, and one key may give different entries for different types.
    struct Key
    {
        const CAppParam* start;
        const CAppRuntimeClass* kind;
        QString key;
        bool operator==(const Key& other) const
        {
            return start == other.start && kind == other.kind && key == other.key;
        }
    };
    struct Hash
    {
        size_t operator()(const Key& key) const { return qHashMulti(0, key.start, key.kind, key.key); }
    };
    std::unordered_map<Key, CAppParam*, Hash> found;
};

CAppResources::LookupScope::LookupScope(CAppResources* resources) : m_pResources(resources)
{
    if (!m_pResources)
        return;
    // Only the outermost scope makes the store and only the end of the last one drops it, so
    // nested scopes share what was found.
    if (m_pResources->m_nLookupScopes++ == 0)
        m_pResources->m_pLookups = std::make_unique<Lookups>();
}

CAppResources::LookupScope::~LookupScope()
{
    if (m_pResources && --m_pResources->m_nLookupScopes == 0)
        m_pResources->m_pLookups.reset();
}

void CAppResources::OnTreeChanged()
{
    // Kept pointers may name an entry that is going away, and a kept null may hide one just
    // entered, so both go. The store itself stays for the scopes still open.
    if (m_pLookups)
        m_pLookups->found.clear();
}

bool CAppResources::FindKept(const CAppParam* start, const QString& key, const CAppRuntimeClass* kind,
                             CAppParam*& found) const
{
    // The store must exist; FindWithDefault checks that before it calls this or Keep.
    const auto place = m_pLookups->found.find(Lookups::Key{start, kind, key});
    if (place == m_pLookups->found.end())
        return false;
    // True with a null entry means the key is known to be absent, which spares a second walk along
    // the chain.
    found = place->second;
    return true;
}

void CAppResources::Keep(const CAppParam* start, const QString& key, const CAppRuntimeClass* kind,
                         CAppParam* found)
{
    m_pLookups->found.insert_or_assign(Lookups::Key{start, kind, key}, found);
}

CAppParamGroup* CAppResources::DefaultProfile(const QString& profileName)
{
    QString name;
    // The Name of the SYS_DEFAULT entry is an alias, which is turned into a class name, and that
    // class name is the key of the next profile. A null result ends the chain.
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

int CAppResources::FindNameWithDefault(CAppParam* profile, const QString& key, QString& text)
{
    CAppParam* entry = nullptr;
    // An entry with an empty Name still counts as found: the result is 1 and the text is empty.
    if (!FindWithDefault<CAppParam>(profile, key, entry) || !entry)
        return 0;
    text = entry->GetName();
    return 1;
}

int CAppResources::Load(QString& text, CAppParam* param, const QString& key)
{
    CAppParamGroup* profile = FindProfile(param);
    CAppRuleValue* created = nullptr;
    // For "SYS_ICON" the entry "SYS_ICON_RULE" is tried first, then "SYS_ICON_VALUE". Once a rule
    // is created its answer stands, even an empty one.
    if (CreateRule<CAppRuleValue>(created, key + QStringLiteral("_RULE"), profile)) {
        std::unique_ptr<CAppRuleValue> rule(created);
        text = rule->GetValue(param);
        return 1;
    }
    return FindNameWithDefault(profile, key + QStringLiteral("_VALUE"), text);
}

CAppParamGroup* CAppResources::GetLink(CAppParam* profile, unsigned& index, CAppRuleInitParam* rule)
{
    if (!profile)
        return nullptr;
    // The index moves on before any test, so a refused entry is not met again. With SYS_LINK_0
    // nameless and SYS_LINK_1 shown, a call from 0 returns the second and leaves the index at 2.
    // The first missing number ends the walk, so links after a gap are not reached.
    for (;;) {
        const QString key = QStringLiteral("SYS_LINK_%1").arg(index);
        ++index;
        CAppParamGroup* entry = nullptr;
        if (!FindWithDefault<CAppParamGroup>(profile, key, entry) || !entry)
            return nullptr;
        if (entry->GetName().isEmpty())
            continue;
        // One view bit that the entry has and the resources lack is enough to pass it over: an
        // entry with 0x4 and 0x8 is skipped when the resources have only 0x4. An entry with none
        // of the bits suits every view.
        bool otherView = false;
        for (quint32 bit : kViewClassBits)
            otherView = otherView || (!IsFlagsEnable(bit) && entry->IsFlagsEnable(bit));
        if (otherView)
            continue;
        if (!rule)
            return entry;
        // The rule judges the entry it holds as profile, so it is set anew for each link; on
        // return it still holds the link that was accepted.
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

void CAppResources::AddIcon(const QString& name, const QString& suffix, quint32 iconResource, int warn)
{
    // Only the low 16 bits reach the image list, so 0x10005 loads resource 5.
    AddIcon(name, suffix, ImageList().LoadIcon(iconResource & 0xFFFFu), warn);
}

void CAppResources::AddIcon(const QString& name, const QString& suffix, const CAppIcon& icon, int warn)
{
    if (icon.IsNull())
        KEL_THROW(kIconErrorText);
    const QString key = iconKey(name, suffix);
    auto found = m_IconIndex.constFind(key);
    if (found == m_IconIndex.constEnd()) {
        // The image is added only for a free key, so a duplicate does not make the list grow.
        m_IconIndex.insert(key, ImageList().Add(icon));
        return;
    }
    if (warn == 1)
        CAppDebug::GetLogger()->Trace(CAppTools::LoadStringW(kDuplicateIconText), key,
                                      unsigned(found.value()));
}

int CAppResources::GetImageIndex(const QString& name, const QString& suffix)
{
    auto found = m_IconIndex.constFind(iconKey(name, suffix));
    if (found != m_IconIndex.constEnd())
        return found.value();
    // "Foo" with "RO" tries "FOO_RO", then "FOO_", then "_". The second call has an empty suffix,
    // so it cannot recurse again.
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
    // Without an icon name the search starts at "_" plus the suffix and ends at the icon of last
    // resort.
    if (!Load(name, param, QStringLiteral("SYS_ICON")))
        name.clear();
    return GetImageIndex(name, suffix);
}

bool CAppResources::WantsDeveloperView() const
{
    return IsFlagsEnable(FLAG_DEVELOPER) && CAppHostInterface::KeyDown(CAppHostInterface::KEY_LEFT_SHIFT);
}

int CAppResources::IsProperties(CAppParam* param, CAppParamGroup* profile)
{
    if (!param)
        return 0;
    // Tested before the profile is looked up, because FindProfile raises for a parameter that has
    // none.
    if (WantsDeveloperView())
        return 1;
    if (!profile)
        profile = FindProfile(param);
    if (!profile)
        return 0;
    CAppRuleInitParam* created = nullptr;
    // The rule is optional: without a "SYS_INIT" entry it stays null, and GetLink then accepts the
    // first named link of a fitting view.
    CreateRule<CAppRuleInitParam>(created, QStringLiteral("SYS_INIT"), profile);
    std::unique_ptr<CAppRuleInitParam> rule(created);
    if (rule)
        rule->SetParam(param);
    unsigned index = 0;
    return GetLink(profile, index, rule.get()) ? 1 : 0;
}
