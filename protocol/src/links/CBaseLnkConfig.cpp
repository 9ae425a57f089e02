/*
 * Keeps the library, network and configuration links and runs each one's tree from loading to
 * commands. OnUserInit makes new resources, loads the description into the root group and creates
 * the rules; OnUserActive then fills the tree control from that root, and OnUserExit empties it.
 * OnUserChange answers the commands, either itself or through a rule that the node's profile
 * names. The three links share one class and tell their roles apart by comparing their address
 * with the table in links(). A description name has to be set before OnUserInit, since
 * ResetOptions clears it and LoadDescription fails without one.
 */
#include "CBaseLnkConfig.h"

#include "BaseCommandIds.h"
#include "BaseConfigModel.h"
#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseProtocolModule.h"

#include "CAppException.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppRuleFilter.h"
#include "CAppSheet.h"
#include "CAppStreamXML.h"
#include "CAppTools.h"

#include <memory>

namespace {

constexpr char kLnkConfigSource[] = "baselnkconfig";
constexpr int kSettingHelpPath = 3;
constexpr int kHelpPathCapacity = 512;
constexpr quint32 kViewDeveloper = 0x4;
constexpr quint32 kViewExpert = 0x8;
constexpr quint32 kViewOption = 0x10;
constexpr quint32 kViewStandard = 0x20;
constexpr unsigned kNetworkIconKo = 301;
constexpr unsigned kNetworkIconOk = 11222;
constexpr unsigned kCommandOptionChoice = 0xFFFF0000u;

struct Links
{
    CBaseLnkConfig* config = nullptr;
    CBaseLnkConfig* library = nullptr;
    CBaseLnkConfig* network = nullptr;
};

Links& links()
{
    // Made on first use with three null pointers, so the getters answer null until
    // CreateLinkObject has run.
    static Links instances;
    return instances;
}

// The commands that act on the whole tree, whose rule the root names.
bool isRootCommand(unsigned id)
{
    static const unsigned ids[] = {20004, 20006, 20009, 20011,       20014,       20015,
                                   20016, 20024, 20025, 0xFFFF0003u, 0xFFFF0004u, 0xFFFF0005u};
    for (unsigned root : ids) {
        if (root == id)
            return true;
    }
    return false;
}

// The link is looked up when the hook runs, not when it is set, so the hook does nothing once the
// link has been destroyed.
void resetNetworkOptions()
{
    if (links().network)
        links().network->ResetOptions();
}

void resetConfigOptions()
{
    if (links().config)
        links().config->ResetOptions();
}

// Switches the tree's drawing off for its life.
class RedrawOff
{
public:
    // The tree must not be null, as it is used at once; OnUserActive tests it first.
    explicit RedrawOff(CTreeCtrlInterface* tree) : m_pTree(tree) { m_pTree->SetRedraw(false); }
    ~RedrawOff()
    {
        // Running in the destructor, this turns drawing on again even when filling the tree ends
        // in an exception.
        m_pTree->SetRedraw(true);
        m_pTree->UpdateWindow(false);
    }
    // A copy would turn drawing on again at its own end, while the first object still needs it
    // off.
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    CTreeCtrlInterface* m_pTree;
};

} // namespace

CBaseLnkConfig* GetUserConfigLink()
{
    return links().config;
}

CAppParamGroup* GetUserConfigRoot()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetRootGroup() : nullptr;
}

CBaseLnkConfig* GetEquipListLink()
{
    return links().library;
}

CBaseLnkConfig* GetNetConfigLink()
{
    return links().network;
}

void CreateLinkObject(int which)
{
    // Any number but 0 and 1 means the configuration link. The reference names the slot itself, so
    // the delete and the assignment below act on the table; an object made earlier is ended first.
    CBaseLnkConfig*& link = which == 0 ? links().library : which == 1 ? links().network : links().config;
    delete link;
    link = new CBaseLnkConfig;
    SetResetOptionsHooks(&resetNetworkOptions, &resetConfigOptions);
}

void DestroyLinkObject(int which)
{
    CBaseLnkConfig*& link = which == 0 ? links().library : which == 1 ? links().network : links().config;
    delete link;
    // With the slot null again the getters give null, and a second call deletes nothing.
    link = nullptr;
}

KEL_IMPLEMENT_DYNCREATE(CBaseLnkConfig, CAppLnkWnd)
KEL_IMPLEMENT_REGISTER(CBaseLnkConfig, u"")

void CBaseLnkConfig::_ResourcesInit(CAppResources* resources)
{
    // A null pointer and a profile that could not be created raise the same error; the null test
    // comes first so that CreateProfile is not called on null.
    if (!resources || !resources->CreateProfile(QStringLiteral("CBaseLnkConfig")))
        ::RaiseBadPointer(kLnkConfigSource, __LINE__);
}

CBaseLnkConfig::CBaseLnkConfig()
{
    m_node.SetLink(this);
    ResetOptions();
}

// The console's tree may be gone by now: the items were removed when the
// channel closed (OnExit), and the control is not touched here.
CBaseLnkConfig::~CBaseLnkConfig()
{
    // The rules and the root are freed before m_resources, which they were made with; keep the
    // resources last.
    m_moduleItems.clear();
    m_loadSave.Free();
    m_nodeFilter.Free();
    m_groupNodes.RemoveAll();
    m_root.Free();
    m_resources.Free();
}

bool CBaseLnkConfig::IsConfigLink() const
{
    // True only for the object that stands in the table, so a link made in some other way is none
    // of the three.
    return this == links().config;
}

bool CBaseLnkConfig::IsLibraryLink() const
{
    return this == links().library;
}

bool CBaseLnkConfig::IsNetworkLink() const
{
    return this == links().network;
}

void CBaseLnkConfig::ResetOptions()
{
    m_nOption = 0;
    // Only the pointer is dropped: OnUserInit got it from a key inside the profile, and nothing is
    // deleted here.
    m_pOptions = nullptr;
    m_strDescName.clear();
}

void CBaseLnkConfig::SetResources(CAppResources* resources)
{
    if (!resources)
        CAppLnkWnd::SetResources(resources);
    m_resources.Reset(resources);
    CAppLnkWnd::SetResources(resources);
    resources->Init();
    // Keeps at most 511 characters, one less than the capacity of 512.
    resources->SetHelpPath(ReadSettingsValue(kSettingHelpPath).left(kHelpPathCapacity - 1));
    if (IsDevMode())
        resources->ModifyFlags(0, kViewDeveloper);
    if (IsExpertMode())
        resources->ModifyFlags(0, kViewExpert);
    // Exactly one of the option and standard views is passed, while developer and expert are
    // independent. With developer mode on, expert mode off and no info option, the calls pass 0x4
    // and then 0x20.
    resources->ModifyFlags(0, GetInfoOption() != 0 ? kViewOption : kViewStandard);
}

int CBaseLnkConfig::CanShowParam(CAppParam* param, CAppRuleFilter* filter)
{
    // A filter given by the caller replaces the node filter for this call; the two are not
    // combined.
    return CAppLnkWnd::CanShowParam(param, filter ? filter : m_nodeFilter.get()) ? 1 : 0;
}

void CBaseLnkConfig::LoadDescription()
{
    try {
        if (m_strDescName.isEmpty())
            KEL_THROW(QStringLiteral("The protocol description names no description file for this tree"));
        std::unique_ptr<CAppParamGroup> group(
            CAppStreamXML::Load(m_strDescName, m_resources.get(), m_node.GetRootKey()));
        // The network link keeps these two entries. They are taken out before the group becomes
        // the root, so the tree is never filled with them.
        if (group && (IsLibraryLink() || IsConfigLink())) {
            group->RemoveParam(QStringLiteral("SLAVE_EIP"));
            group->RemoveParam(QStringLiteral("GENERIC_EM_ONLY_EDS"));
        }
        SetRootGroup(group.get());
        // Released only after SetRootGroup has returned, so an exception from it still frees the
        // loaded group.
        group.release();
    } catch (const CAppException& error) {
        // The fault says which file could not be read, and where it was
        // looked for.
        WarnMessage(ProtocolString(kLoadingErrorText) + QStringLiteral(": %s"), m_strDescName,
                    error.GetMessageW());
        throw;
    } catch (...) {
        // Other exceptions carry no text that could be shown, so the warning names the file alone.
        // Both handlers rethrow, which stops OnUserInit before it makes rules without a loaded
        // description.
        WarnMessage(ProtocolString(kLoadingErrorText), m_strDescName);
        throw;
    }
}

void CBaseLnkConfig::CreateLoadSaveRule()
{
    CAppParamGroup* config = nullptr;
    CBaseRuleLoadSave* created = nullptr;
    if (m_resources->GetAt<CAppParamGroup>(QStringLiteral("SYS_CONFIG"), config) && config)
        m_resources->CreateRule<CBaseRuleLoadSave>(created, QStringLiteral("SYS_LOADSAVE"), config);
    // Owns the rule while the sheet mode is read, so that an exception there does not leak it.
    std::unique_ptr<CBaseRuleLoadSave> rule(created);
    if (IsConfigLink()) {
        quint32 sheetMode = 0;
        m_resources->GetValue(QStringLiteral("SYS_CONFIG\\SYS_SHEET_MODE"), sheetMode);
        // A static call that is not tied to one link; only the configuration link makes it, so the
        // other two leave the mode alone.
        CAppSheet::SetModeMultiLine(int(sheetMode));
    }
    // When no rule was created this stores null, which also ends any earlier one; OnUserActive
    // therefore tests m_loadSave before using it.
    m_loadSave.Reset(rule.release());
    if (!m_loadSave)
        return;
    m_loadSave->SetLink(this);
    m_loadSave->Load();
}

// The rules made from the previous resources go before the resources do,
// so that nothing runs a rule whose profile has been freed.
int CBaseLnkConfig::OnUserInit()
{
    m_nodeFilter.Free();
    m_loadSave.Free();
    // Points into a profile found by an earlier run, so it is cleared together with the rules.
    m_pOptions = nullptr;
    RegisterProtocolPictures();
    // The resources come first because loading the description and creating the rules both work
    // through m_resources.
    SetResources(new CAppResources);
    LoadDescription();
    CreateLoadSaveRule();
    if (IsNetworkLink()) {
        m_resources->AddIcon(QStringLiteral("IconKO"), QString(), kNetworkIconKo, 0);
        m_resources->AddIcon(QStringLiteral("IconOK"), QString(), kNetworkIconOk, 0);
    }
    // The profile is optional: without one there is no sort key and no node filter, and the method
    // still gives 1.
    CAppParamGroup* profile = GetProfile();
    if (profile)
        profile->GetAt<CAppParamListKey>(QStringLiteral("SYS_SORT_NAME"), m_pOptions);
    CAppRuleFilter* filter = nullptr;
    if (profile &&
        m_resources->CreateRule<CAppRuleFilter>(filter, QStringLiteral("SYS_NODE_INSERT"), profile))
        m_nodeFilter.Reset(filter);
    return 1;
}

void CBaseLnkConfig::ActivateRootChildren()
{
    if (!m_root)
        return;
    // One grouping rule serves the whole activation and is freed at the end of this method.
    std::unique_ptr<CAppRuleFilter> grouping(GetSortRule());
    InsertChildGroups(m_root.get(), grouping.get());
    // The library's EDS files are kept in a group of their own that is not
    // shown: each of them is shown under the branch it refers to.
    CAppParamGroup* files = nullptr;
    if (IsLibraryLink() && m_root->GetAt<CAppParamGroup>(QStringLiteral("EDS_GROUP"), files) && files)
        InsertChildGroups(files, grouping.get());
}

void CBaseLnkConfig::InsertChildGroups(CAppParamGroup* parent, CAppRuleFilter* grouping)
{
    for (CAppKeyPosition position = parent->GetStartPosition(); position;) {
        // Moves the position on before the child is handled, so the continue below cannot stall
        // the loop.
        CAppParam* child = parent->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        if (!group)
            continue;
        // The follow-up runs only for a group that really got an item, and only in the
        // configuration tree.
        if (InsertParamInTree(group, grouping) && IsConfigLink())
            OnConfigNodeAdded(group);
    }
}

void CBaseLnkConfig::RunSortExpandRule()
{
    CAppParamGroup* config = nullptr;
    CBaseRuleSortExpandTree* created = nullptr;
    // Each test depends on the one before it; if one fails, the tree simply stays as it was
    // inserted.
    if (!m_resources || !m_resources->GetAt<CAppParamGroup>(QStringLiteral("SYS_CONFIG"), config) ||
        !config ||
        !m_resources->CreateRule<CBaseRuleSortExpandTree>(created, QStringLiteral("SYS_SORT_EXPAND"), config))
        return;
    std::unique_ptr<CBaseRuleSortExpandTree> rule(created);
    rule->SetTreeNode(&m_node);
    rule->Run();
}

void CBaseLnkConfig::RefreshNumberedDevices()
{
    // The devices are listed before any rule runs, so the loop does not hold a position in the
    // root while rules work on its devices.
    QList<CAppParamGroup*> devices;
    CollectDevicesByNumber(devices, m_root.get(), QString(), QString(), QString());
    for (CAppParamGroup* device : devices) {
        CAppParamGroup* profile = nullptr;
        try {
            profile = m_resources->FindProfile(device);
        } catch (const CAppException&) {
            continue; // a device without a profile has no rule to run
        }
        CBaseRuleNodeManagement* created = nullptr;
        if (!profile || !m_resources->CreateRule<CBaseRuleNodeManagement>(
                            created, QStringLiteral("SYS_NODEMANAGEMENT"), profile))
            continue;
        std::unique_ptr<CBaseRuleNodeManagement> rule(created);
        rule->RefreshNode(device);
        rule->OnEditDone(nullptr);
    }
    // Runs once after the loop, when the rules of all listed devices have done their part.
    GetConfigModel().RebuildConnectionNodes();
}

void CBaseLnkConfig::OnUserActive()
{
    // The library refreshes through its load and save rule before the tree is filled, so the items
    // are made after that refresh.
    if (IsLibraryLink() && m_loadSave)
        m_loadSave->Refresh();
    CTreeCtrlInterface* tree = m_node.GetTreeCtrl();
    if (!tree)
        ::RaiseBadPointer(kLnkConfigSource, __LINE__);
    RedrawOff redrawOff(tree);
    tree->SetImageList(m_resources ? m_resources->GetImageList() : nullptr);
    m_moduleItems.clear();
    // The old items go before the root's children are inserted, so a second activation does not
    // show them twice.
    m_node.RemoveAll();
    m_groupNodes.RemoveAll();
    // Every item asks the same keys of the same few profiles (its icon, its
    // label): they are looked up once for the whole activation.
    CAppResources::LookupScope lookups(m_resources.get());
    ActivateRootChildren();
    RunSortExpandRule();
    if (IsConfigLink() && m_resources)
        RefreshNumberedDevices();
    // Still runs with drawing off; redrawOff is destroyed after this line, and the finished tree
    // is then drawn once.
    tree->SelectItem(tree->GetRootItem());
}

int CBaseLnkConfig::OnUserExit()
{
    // Emptied while the control still exists, because the destructor does not touch it.
    m_moduleItems.clear();
    m_node.RemoveAll();
    return 1;
}

void CBaseLnkConfig::SetErrorRoot()
{
    try {
        auto root = std::make_unique<CAppParamGroup>();
        root->SetKey(m_node.GetRootKey());
        SetRootGroup(root.get());
        root.release();
        auto error =
            std::make_unique<CAppParamGroup>(ProtocolString(kFatalErrorNodeText), QStringLiteral("\\"));
        error->ModifyFlags(0, CAppParam::FLAG_NO_PROPERTIES);
        // The root takes the error group only when SetAt succeeds; otherwise the unique pointer
        // keeps it and frees it.
        if (m_root->SetAt(QStringLiteral("ERREUR"), error.get(), CAppParamGroup::ADD_KEY))
            error.release();
        // Set before the activation, so the mark stands even if OnUserActive throws and the
        // handler below swallows it.
        m_bErrorRoot = true;
        OnUserActive();
    } catch (...) {
        // The error root is the last resort: nothing more can be shown.
    }
}

int CBaseLnkConfig::AskThenSetAllState(unsigned id)
{
    // Outside execution this only answers whether the command applies: 0 in diagnostic mode,
    // otherwise 1, with no question and no change.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    const unsigned question = id == kCommandDisableAll ? kDisableAllText : kEnableAllText;
    // Any answer but yes gives 0 and leaves the states as they are.
    if (CAppTools::MessageBoxW(ProtocolString(question), kBoxYesNo) != kAnswerYes)
        return 0;
    SetAllEquipmentState(id == kCommandDisableAll ? 0 : 1);
    return 1;
}

CAppParam* CBaseLnkConfig::CommandNode(unsigned id)
{
    // The root may be null before a description is loaded; RunCommandRule then gives 0.
    if (isRootCommand(id))
        return m_root.get();
    return m_node.GetItemParam(nullptr);
}

int CBaseLnkConfig::RunCommandRule(unsigned id, CAppParam* node)
{
    if (!node || !m_resources)
        return 0;
    // The rule comes from the node's own profile, so one command can run different rules on
    // different nodes. A missing node, profile, key or rule gives 0.
    CAppParamGroup* profile = m_resources->FindProfile(node);
    if (!profile)
        return 0;
    const QString key = GetCommandKey(id);
    CBaseRuleCommand* created = nullptr;
    if (key.isEmpty() || !m_resources->CreateRule<CBaseRuleCommand>(created, key, profile))
        return 0;
    std::unique_ptr<CBaseRuleCommand> rule(created);
    // The rule lives for this one call and is freed on return, so nothing may keep a pointer to
    // it.
    return rule->OnCommand(this);
}

int CBaseLnkConfig::OnUserChange(unsigned id)
{
    // The command is recorded only when it is executed, so merely asking about one does not
    // replace the current command.
    if (IsCommandExecute() == 1)
        SetCurrentCommand(id);
    switch (id) {
    case kCommandProperties:
        return OnPropertiesCommand();
    case kCommandDeleteAll:
        if (!IsCommandExecute())
            return IsDiagnosticMode() ? 0 : 1;
        DeleteAllEquipment();
        return 1;
    case kCommandDisableAll:
    case kCommandEnableAll:
        return AskThenSetAllState(id);
    case kCommandOptionChoice:
        return HasOptionChoice();
    default:
        // Commands without a case of their own end here: 20004, for example, is on the root list
        // and runs the root's rule.
        return RunCommandRule(id, CommandNode(id));
    }
}
