/*
 * Gives the configuration rules their base behaviour: the number text and icon of a device, its
 * declaration to the console, the save test and the copy and insert commands. Copying clones the
 * selected device, gives the clone a free number and pastes it; inserting lets the user pick a
 * library device and sends it through the same two steps of that device's own copy rule. Both
 * commands first ask IsCommandExecute: when it is false they only answer whether the command is
 * available. A clone belongs to the caller until Paste, which hands it to the root or deletes it
 * when refused. Many of the remaining rules do nothing or give a fixed answer.
 */
#include "BaseDllRules.h"

#include "CAppCtrlTreeViewNode.h"
#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseDeviceServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseInterfaceTag.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppHostInterface.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppStreamBinClone.h"
#include "CAppTools.h"

#include <memory>

namespace {

constexpr char kSource[] = "basedllrules";
const QString kNumberKey = QStringLiteral("NEXILANE NUMBER");
const QString kStateKey = QStringLiteral("EQUIPMENT STATE");

void createProfile(CAppResources* resources, const QString& className)
{
    if (!resources || !resources->CreateProfile(className))
        RaiseBadPointer(kSource, __LINE__);
}

// The "EQUIPMENT STATE" of the device, the fallback when it has none.
quint32 deviceState(CAppParamGroup* device, quint32 fallback)
{
    quint32 state = fallback;
    device->GetValue(kStateKey, state);
    return state;
}

// Null covers both no selected parameter and one that is not a group, so callers need a single
// test.
CAppParamGroup* selectedGroup(CBaseLnkConfig* link)
{
    CAppParam* selected = link->GetTreeViewNode().GetItemParam(nullptr);
    return selected ? selected->GetGroup() : nullptr;
}

} // namespace

// The # operator makes the profile name from the class name, so the two cannot drift apart.
#define BASE_RULE_PROFILE(ClassName)                                                                         \
    void ClassName::_ResourcesInit(CAppResources* resources)                                                 \
    {                                                                                                        \
        createProfile(resources, QStringLiteral(#ClassName));                                                \
    }

// Each rule class has an entry in four places that must be kept in step: this block, which names
// its direct base, the registrations, the profiles and the table of GetBaseRuleRegistration.
KEL_IMPLEMENT_DYNCREATE(CBaseRuleNexilaneNumber, CAppRuleValue)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleValueEquipmentIcon, CAppRuleValue)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleInterfaceTagConsole, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleNodeManagement, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleLinkInfo, CAppRuleParam)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleSortExpandTree, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleLoadSave, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleAutoLink, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleCommand, CAppRule)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleCommandAdd, CBaseRuleCommand)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleCommandCopy, CBaseRuleCommand)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleCommandInsert, CBaseRuleCommand)
KEL_IMPLEMENT_DYNCREATE(CBaseRuleSave, CAppRuleParam)

KEL_IMPLEMENT_REGISTER(CBaseRuleNexilaneNumber, u"Rule Nexilane Number")
KEL_IMPLEMENT_REGISTER(CBaseRuleValueEquipmentIcon, u"Rule Equipment Icon")
KEL_IMPLEMENT_REGISTER(CBaseRuleAutoLink, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleSortExpandTree, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleLoadSave, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleCommandInsert, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleCommandCopy, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleCommand, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleLinkInfo, u"Rule Link Info")
KEL_IMPLEMENT_REGISTER(CBaseRuleInterfaceTagConsole, u"Rule Interface Tag Console")
KEL_IMPLEMENT_REGISTER(CBaseRuleCommandAdd, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleSave, u"")
KEL_IMPLEMENT_REGISTER(CBaseRuleNodeManagement, u"Rule ")

BASE_RULE_PROFILE(CBaseRuleNexilaneNumber)
BASE_RULE_PROFILE(CBaseRuleValueEquipmentIcon)
BASE_RULE_PROFILE(CBaseRuleInterfaceTagConsole)
BASE_RULE_PROFILE(CBaseRuleNodeManagement)
BASE_RULE_PROFILE(CBaseRuleLinkInfo)
BASE_RULE_PROFILE(CBaseRuleSortExpandTree)
BASE_RULE_PROFILE(CBaseRuleLoadSave)
BASE_RULE_PROFILE(CBaseRuleAutoLink)
BASE_RULE_PROFILE(CBaseRuleCommand)
BASE_RULE_PROFILE(CBaseRuleCommandAdd)
BASE_RULE_PROFILE(CBaseRuleCommandCopy)
BASE_RULE_PROFILE(CBaseRuleCommandInsert)
BASE_RULE_PROFILE(CBaseRuleSave)

const CAppDynamic::ST_REGISTRATION* GetBaseRuleRegistration(int row)
{
    static const CAppDynamic::ST_REGISTRATION rows[] = {
        KEL_REGISTRATION_ROW(CBaseRuleNexilaneNumber), KEL_REGISTRATION_ROW(CBaseRuleValueEquipmentIcon),
        KEL_REGISTRATION_ROW(CBaseRuleAutoLink),       KEL_REGISTRATION_ROW(CBaseRuleSortExpandTree),
        KEL_REGISTRATION_ROW(CBaseRuleLoadSave),       KEL_REGISTRATION_ROW(CBaseRuleCommandInsert),
        KEL_REGISTRATION_ROW(CBaseRuleCommandCopy),    KEL_REGISTRATION_ROW(CBaseRuleCommand),
        KEL_REGISTRATION_ROW(CBaseRuleLinkInfo),       KEL_REGISTRATION_ROW(CBaseRuleInterfaceTagConsole),
        KEL_REGISTRATION_ROW(CBaseRuleCommandAdd),     KEL_REGISTRATION_ROW(CBaseRuleSave),
        KEL_REGISTRATION_ROW(CBaseRuleNodeManagement),
    };
    constexpr int count = int(sizeof(rows) / sizeof(rows[0]));
    // Rows count from 1: row 1 is CBaseRuleNexilaneNumber and row 13 CBaseRuleNodeManagement,
    // while 0 and 14 give null. The count follows the table, so a new row needs no other change
    // here.
    return row >= 1 && row <= count ? &rows[row - 1] : nullptr;
}

// Copies the parameter through a binary clone record. The caller owns the result; a null parameter
// gives null.
CAppParam* CloneParam(CAppParam* param)
{
    if (!param)
        return nullptr;
    CAppStreamBin::CloneRecord record(CAppParamGroup::ADD_KEY);
    CAppParam* clone = nullptr;
    record.GetClone(clone, param);
    return clone;
}

// ---------------------------------------------------------------------------
// Value rules.

QString CBaseRuleNexilaneNumber::GetValue(CAppParam* param)
{
    // Starting from the "no number" value lets a null parameter end in the same text as a device
    // without a number.
    quint32 number = kNoDeviceNumber;
    if (param)
        ParentOfValue(param)->GetValue(param->GetKey(), number);
    if (number == kNoDeviceNumber)
        return ProtocolString(kNoNumberText);
    // The width is a minimum: 7 becomes "007", and 1234 stays "1234".
    return KelFormat(QStringLiteral("%03u"), number);
}

void CBaseRuleValueEquipmentIcon::SetProfile(CAppParam* profile)
{
    CAppRuleValue::SetProfile(profile);
    // The class is checked before the cast, because a profile of another class would make the
    // static_cast invalid. Such a profile leaves the pointer null and raises.
    m_pIcons = CAppDynamic::GetPtrClass(CAppParamListKey::GetThisClass(), profile)
                   ? static_cast<CAppParamListKey*>(profile)
                   : nullptr;
    if (!m_pIcons)
        RaiseBadPointer(kSource, __LINE__);
}

QString CBaseRuleValueEquipmentIcon::GetValue(CAppParam* param)
{
    CAppParamGroup* device = ParentOfValue(param);
    const quint32 number = GetNexilaneNumber(device);
    // The state is the index into the icon list. A device without a number takes icon 0 whatever
    // its state is; a numbered device without a state also takes icon 0, but leaves a trace
    // message.
    quint32 state = 0;
    if (number != kNoDeviceNumber) {
        state = deviceState(device, 0);
        CAppParam* stateParam = nullptr;
        if (!device->GetAt<CAppParam>(kStateKey, stateParam))
            TraceMessage(ProtocolString(11636), param ? param->GetName(nullptr, 1) : QString());
    }
    return m_pIcons ? m_pIcons->GetAt(unsigned(state)) : QString();
}

// ---------------------------------------------------------------------------
// Hook rules with neutral answers.

int CBaseRuleInterfaceTagConsole::Declare(CAppParam* previous, CBaseLnkConfig* link)
{
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    // A device without a number is not declared, and this counts as success.
    if (GetNexilaneNumber(device) == kNoDeviceNumber)
        return 1;
    return DeclareWithModules(previous, link);
}

int CBaseRuleInterfaceTagConsole::DeclareWithModules(CAppParam* previous, CBaseLnkConfig* link)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    if (!device || !config)
        RaiseBadPointer(kSource, __LINE__);
    const quint32 number = GetNexilaneNumber(device);
    // -1 tells the console that there is no previous device. It is also used when the call comes
    // for another link than the user configuration, whose numbers are the ones declared here.
    int previousNumber = previous ? int(GetNexilaneNumber(previous)) : -1;
    if (link != config)
        previousNumber = -1;
    // A device without a state counts as enabled here, unlike in the icon rule, where the fallback
    // is 0.
    const int enabled = int(deviceState(device, 1));
    // This return comes before the declaration begins, so there is nothing to end.
    const HTREEITEM item = config->GetTreeViewNode().FindParamItem(device);
    if (!item)
        return 0;
    CAppResources* resources = config->GetResources();
    if (!resources)
        RaiseBadPointer(kSource, __LINE__);
    InterfaceTagDeclareDevice(item, int(number), previousNumber, enabled,
                              resources->GetImageIndex(QStringLiteral("Modules"), QString()));
    // The image is set before DeclareModules runs, so that the modules can be declared with it.
    m_nModuleImage = unsigned(resources->GetImageIndex(QStringLiteral("Module"), QString()));
    // A declaration the console began is always ended, also when a module
    // of a damaged configuration throws.
    try {
        DeclareModules();
    } catch (...) {
        InterfaceTagEndDeclaration();
        throw;
    }
    InterfaceTagEndDeclaration();
    return 1;
}

// Declares nothing, so the console gets the device alone between the begin and the end of its
// declaration.
void CBaseRuleInterfaceTagConsole::DeclareModules() {}

void CBaseRuleNodeManagement::RefreshNode(CAppParam*) {}
int CBaseRuleNodeManagement::IsSortAfterEdit()
{
    return 1;
}
int CBaseRuleNodeManagement::QueryFlag()
{
    return 0;
}
void CBaseRuleNodeManagement::OnEditDone(HTREEITEM) {}
void CBaseRuleNodeManagement::OnSheetClosed(CAppParam*, unsigned) {}
int CBaseRuleNodeManagement::CanEdit(CAppParam*)
{
    return 0;
}

// Refuses with a message when the parameter is read-only. A null parameter is let through with 1.
int CBaseRuleLinkInfo::Run(CAppParam* param)
{
    if (param && param->IsFlagsEnable(CAppParam::FLAG_READ_ONLY)) {
        CAppTools::MessageBoxW(ProtocolString(kLinkedNumberText), kBoxExclamation);
        return 0;
    }
    return 1;
}

void CBaseRuleSortExpandTree::Run() {}
void CBaseRuleSortExpandTree::OnItem(HTREEITEM) {}

void CBaseRuleLoadSave::Load() {}
CAppParam* CBaseRuleLoadSave::LoadDevice(const QString&, int)
{
    return nullptr;
}
int CBaseRuleLoadSave::Save()
{
    return 1;
}
void CBaseRuleLoadSave::Refresh() {}
void CBaseRuleLoadSave::UpdateEdsFiles() {}
CAppParam* CBaseRuleLoadSave::AddEquipmentFile(CAppParamGroup*, const QString&)
{
    return nullptr;
}

int CBaseRuleAutoLink::Apply(CAppParam*, CAppParam*, int)
{
    return 1;
}

// Answers 1 as soon as the parameter or anything below it carries the save filter flag. The search
// goes depth first and stops at the first hit: an unflagged group with a flagged grandchild gives
// 1, an unflagged parameter that is not a group gives 0. A null parameter raises, whereas null
// children are skipped.
int CBaseRuleSave::Run(CAppParam* param)
{
    if (!param)
        RaiseBadPointer(kSource, __LINE__);
    if (param->IsFlagsEnable(CAppParam::FLAG_SAVE_FILTER))
        return 1;
    CAppParamGroup* group = param->GetGroup();
    if (!group)
        return 0;
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        CAppParam* child = group->GetNextPtr(position);
        if (child && Run(child))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Command rules.

int CBaseRuleCommand::OnCommand(CBaseLnkConfig*)
{
    // There is no neutral answer here: the call raises whether the command is being queried or
    // executed.
    throw CAppException(QString::fromLatin1(kSource), __LINE__, ProtocolString(kBaseClassCallText));
}

void CBaseRuleCommandAdd::GetFileFilter(QString&) {}
void CBaseRuleCommandAdd::OnAdded(CAppParam*) {}

int CBaseRuleCommandCopy::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    CAppParamGroup* device = selectedGroup(link);
    if (!device)
        return 0;
    // A mere query ends here, before the device limit is checked or anything is cloned: the
    // command is available unless the diagnostic mode is on.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    if (!CanAddDevice(device))
        return 0;
    kel::detail::WaitCursor wait;
    // Owns a device that was read from a file. The device pointer below then points into it, so it
    // must live until the clone exists.
    std::unique_ptr<CAppParam> loaded;
    if (link == GetUserConfigLink()) {
        // Paste later calls SaveExtended, which takes the extended keys from this source.
        m_pSource = device;
    } else if (link == GetEquipListLink()) {
        int fromFile = 0;
        CAppParam* copied = link->GetSelectedForCopy(&fromFile);
        // Only a device read from a file belongs to this call; any other still belongs to its link
        // and must not be deleted here.
        if (fromFile)
            loaded.reset(copied);
        device = copied ? copied->GetGroup() : nullptr;
        if (!device)
            return 0;
    }
    CAppParam* clone = CloneWithNewNumber(device);
    // The clone no longer needs the loaded device, so it is freed before the properties dialog of
    // Paste opens.
    loaded.reset();
    return clone ? Paste(clone) : 0;
}

// Returns a clone the caller owns, or null when the number cannot be set or AcceptClone refuses.
// When no number is free GetFreeNexilaneNumber raises, and the unique_ptr frees the clone on that
// path too.
CAppParam* CBaseRuleCommandCopy::CloneWithNewNumber(CAppParam* device)
{
    std::unique_ptr<CAppParam> clone(CloneParam(device));
    if (!clone)
        RaiseBadPointer(kSource, __LINE__);
    const quint32 number = GetFreeNexilaneNumber(clone.get());
    CAppParamGroup* group = clone->GetGroup();
    if (!group || !group->SetValue(kNumberKey, number))
        return nullptr;
    // The clone already carries its new number when it is offered for acceptance.
    if (!AcceptClone(clone.get()))
        return nullptr;
    return clone.release();
}

int CBaseRuleCommandCopy::Paste(CAppParam* clone)
{
    if (!clone)
        RaiseBadPointer(kSource, __LINE__);
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!config)
        RaiseBadPointer(kSource, __LINE__);
    // A clone the root refused stays here; once stored, the root owns it.
    // A cancelled paste leaves the configuration as it was, its key counter
    // included.
    CAppParamGroup* root = config->GetRootGroup();
    // Must be read before AddParam, which may advance the counter: if it is 12 here, a cancelled
    // paste sets it back to 12.
    const quint32 autoIndex = root ? root->GetAutoIndex() : 0;
    if (!config->AddParam(clone)) {
        delete clone;
        return 0;
    }
    CAppResources* resources = config->GetResources();
    // The result 2 means that the user cancelled. Without resources no dialog can be shown, and
    // this is handled as a cancel too.
    if (!resources || resources->OnProperties(clone, nullptr, nullptr, nullptr) == 2) {
        config->RemoveParam(clone);
        root->SetAutoIndex(autoIndex);
        return 0;
    }
    // The extended keys are written only after the dialog was confirmed, so a cancelled paste
    // leaves none behind.
    SaveExtended(clone);
    const HTREEITEM item = config->ShowParam(clone);
    config->SortChildren(item);
    SetModified(1);
    // Comes last, when the node is stored, shown and sorted.
    OnConfigNodeAdded(clone->GetGroup());
    return 1;
}

int CBaseRuleCommandCopy::AcceptClone(CAppParam*)
{
    return 1;
}

// The leading :: is needed: inside the class the member of the same name hides the free function.
void CBaseRuleCommandCopy::SaveExtended(CAppParam* param)
{
    ::SaveExtended(param, m_pSource);
}

// The links are taken once, at construction, and are not looked up again when the command runs.
CBaseRuleCommandInsert::CBaseRuleCommandInsert()
    : m_pConfigLink(GetUserConfigLink()), m_pLibraryLink(GetEquipListLink()),
      m_pNetworkLink(GetNetConfigLink())
{
}

CBaseRuleCommandInsert::~CBaseRuleCommandInsert()
{
    m_pCopyRule.Free();
}

int CBaseRuleCommandInsert::AcceptClone(CAppParam*)
{
    return 1;
}

void CBaseRuleCommandInsert::OnInserted(CAppParam*) {}

int CBaseRuleCommandInsert::CanInsert(CAppParam*)
{
    return 1;
}

// Returns the next library device that can be shown, passes CanInsert and has a copy rule, or null
// at the end. The position is left behind the returned device, so repeated calls with the same
// variable list each device once.
CAppParam* CBaseRuleCommandInsert::FindNextInsertable(CAppParamGroup* libraryRoot, CAppKeyPosition& position)
{
    if (!libraryRoot || !m_pLibraryLink)
        return nullptr;
    while (position) {
        CAppParam* child = libraryRoot->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        if (!device || !m_pLibraryLink->CanShowParam(device, nullptr) || !CanInsert(device))
            continue;
        // The rule is fetched only to learn that the device has one and is released at once;
        // OnCommand fetches it again for the chosen device.
        std::unique_ptr<CBaseRuleCommandCopy> copyRule(m_pLibraryLink->GetCopyRule(device));
        if (copyRule)
            return device;
    }
    return nullptr;
}

// Returns an index into the candidates, or -1 when the choice was cancelled or could not be shown.
// The list must not be empty, which OnCommand makes sure of; a single candidate is taken without
// asking.
int CBaseRuleCommandInsert::ChooseCandidate(const QList<CAppParam*>& candidates)
{
    if (candidates.size() == 1)
        return 0;
    CAppParamEnumSingle choice(ProtocolString(kChooseDeviceText));
    choice.SetHelp(ProtocolString(kChooseDeviceHelpText));
    // The entry values are the list indices, so the chosen value needs no translation.
    for (qsizetype i = 0; i < candidates.size(); ++i)
        choice.AddEntry(quint32(i), candidates.at(i)->GetName(nullptr, 1));
    choice.SetDefaultValue(0);
    // With the value preset to 0, confirming the dialog unchanged takes the first candidate.
    choice.SetVariant(CAppVariant(quint32(0)));
    CAppResources* resources = m_pLink ? m_pLink->GetResources() : nullptr;
    if (!resources || resources->OnProperties(&choice, nullptr, nullptr, nullptr) == 2)
        return -1;
    const quint32 chosen = choice.GetVariant().ToULong();
    // Guards the later list access: with three candidates 0 to 2 are accepted, and 3 gives -1.
    return chosen < quint32(candidates.size()) ? int(chosen) : -1;
}

int CBaseRuleCommandInsert::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    // Must be set before ChooseCandidate, which takes its dialog from the resources of this link.
    m_pLink = link;
    m_pTarget = selectedGroup(link);
    if (!m_pTarget)
        return 0;
    CAppParamGroup* libraryRoot = m_pLibraryLink ? m_pLibraryLink->GetRootGroup() : nullptr;
    if (!libraryRoot)
        RaiseBadPointer(kSource, __LINE__);
    CAppKeyPosition position = libraryRoot->GetStartPosition();
    // For a query one insertable device is enough, so the search stops at the first and nothing is
    // shown.
    if (!IsCommandExecute())
        return FindNextInsertable(libraryRoot, position) ? 1 : 0;
    // No device has been chosen yet, so the limit is checked without one.
    if (!CanAddDevice(nullptr))
        return 0;
    QList<CAppParam*> candidates;
    while (CAppParam* candidate = FindNextInsertable(libraryRoot, position))
        candidates.append(candidate);
    if (candidates.isEmpty())
        return 0;
    const int chosen = ChooseCandidate(candidates);
    if (chosen < 0)
        return 0;
    m_pCopyRule.Reset(m_pLibraryLink->GetCopyRule(candidates.at(chosen)));
    // This already asks the copy rule's own AcceptClone; the call below adds the insert rule's
    // say.
    CAppParam* clone = m_pCopyRule ? m_pCopyRule->CloneWithNewNumber(candidates.at(chosen)) : nullptr;
    if (!clone)
        return 0;
    if (!AcceptClone(clone)) {
        // Paste has not taken the clone over yet, so a refused one must be deleted here.
        delete clone;
        return 0;
    }
    // After any other result the clone may already be deleted, so it must not be touched. The
    // command still returns 1 when the paste was refused or cancelled.
    if (m_pCopyRule->Paste(clone) == 1)
        OnInserted(clone);
    return 1;
}
