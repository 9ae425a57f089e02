/*
 * Runs the dialog pages that show a parameter group as list rows. Initialisation binds the
 * template's controls to the page by id, and the list pages other than the configuration page then
 * build a column rule from the link's profile. Activation refills the list from the group held as
 * the user parameter, and change events go either to the property handling or to the column rule.
 * The rule is owned by the page and lent as a raw pointer to the column, fill and change calls, so
 * it must be set before the first activation. Later handlers fetch controls by id and use them
 * unchecked, which makes initialisation a precondition for them.
 */
#include "CAppLnkParamList.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlList.h"
#include "CAppCtrlStatic.h"
#include "CAppDynamic.h"
#include "CAppEmptyProfile.h"
#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleMultiColumns.h"
#include "CAppTools.h"
#include "CAppWndTools.h"
#include "KelTranslate.h"

#include <QWidget>

namespace {

// The filter and multi-column pages do not derive from CAppLnkParamList, so their unqualified
// kListId means this constant. Inside CAppLnkParamList and its subclasses the class member is
// found first.
constexpr unsigned kListId = CAppLnkParamList::kListId;
// A flag bit of the parameter group, tested apart from the link's own FLAG_READ_ONLY.
constexpr quint32 kGroupReadOnly = 0x2;

// The tooltip texts by control id.
struct ListToolTip
{
    unsigned controlId;
    unsigned textId;
};
// One table serves all the pages here, and the first row with a matching id wins. A row alone
// shows nothing: a page must also name the id in its own list.
constexpr ListToolTip kListToolTips[] = {
    {CAppCtrlList::kOptionButtonId, 57730},
    {kListId, 57731},
    {13549, 57732},
    {13506, 57733},
    {13508, 57734},
    {13510, 57735},
    {13511, 57736},
    {13516, 57737},
    {13515, 57738},
    {13512, 57739},
    {13528, 57740},
};

// The text of the control when the page shows tooltips for it.
QString listToolTipOf(unsigned controlId, std::initializer_list<unsigned> shown)
{
    // The id has to pass the page's list before the table is searched. The plain page does not
    // list 13549, so it gets an empty text for it although the table has a row.
    for (unsigned id : shown) {
        if (id != controlId)
            continue;
        for (const ListToolTip& tip : kListToolTips) {
            if (tip.controlId == controlId)
                return CAppTools::LoadStringW(tip.textId);
        }
    }
    return QString();
}

// The column rule named by "SYS_LIST_0" of the link's profile, or null.
std::unique_ptr<CAppRuleMultiColumns> CreateColumnRule(CAppLnkWnd& link)
{
    CAppParam* entry = nullptr;
    if (!CAppResources::FindWithDefault<CAppParam>(link.GetProfile(), QStringLiteral("SYS_LIST_0"), entry) ||
        !entry)
        return nullptr;
    // The profile entry's name is an alias, which is resolved to a class name with the "Rule "
    // prefix. An empty result counts as no rule.
    const QString className = CAppDynamic::GetClassByAlias(entry->GetName(), QStringLiteral("Rule "));
    CAppRuleMultiColumns* created = nullptr;
    if (className.isEmpty() || !CAppDynamic::CreateByName<CAppRuleMultiColumns>(created, className) ||
        !created)
        return nullptr;
    // CreateByName hands the object back through a raw pointer, so ownership is taken at once and
    // covers the setup below.
    std::unique_ptr<CAppRuleMultiColumns> rule(created);
    // The entry that named the rule also becomes its profile, so one entry both selects and
    // configures it.
    rule->SetProfile(entry);
    if (link.GetResources())
        rule->SetResources(link.GetResources());
    return rule;
}

// A list with option button bound to the link, with the resources' images.
CAppCtrlList* AddParamList(CAppLnkWnd& link, unsigned controlId, bool editInPlace)
{
    // The cast is not checked at run time, so it relies on _AddCtrl returning the very control it
    // was given.
    auto* list = static_cast<CAppCtrlList*>(link._AddCtrl(controlId, new CAppCtrlList(1)));
    list->SetLink(&link);
    if (link.GetResources())
        list->SetImageList(link.GetResources()->GetImageList());
    list->SetModeEditInPlace(editInPlace ? 1 : 0);
    return list;
}

// Control must be default-constructible and have SetLink. The caller names the type, which has to
// suit the control the template placed under that id.
template <typename Control> Control* AddLinkedCtrl(CAppLnkWnd& link, unsigned controlId)
{
    auto* control = static_cast<Control*>(link._AddCtrl(controlId, new Control));
    control->SetLink(&link);
    return control;
}

// The list page's exit: a read-only link or group accepts, else the
// validity rule decides.
int ListPageExit(CAppLnkWnd& link, bool readOnly)
{
    // Without a validity rule there is nothing to ask, so the page accepts. A result of 0 refuses
    // the exit.
    if (readOnly || !link.GetRuleValid())
        return 1;
    return link.GetRuleValid()->IsValid() ? 1 : 0;
}

} // namespace

// The plain list page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamList, CAppLnkSheet)

CAppLnkParamList::CAppLnkParamList() = default;

// Defined here because the header only forward-declares CAppRuleMultiColumns, and unique_ptr needs
// the complete type to delete it.
CAppLnkParamList::~CAppLnkParamList() = default;

void CAppLnkParamList::OnUserCreate()
{
    AddView(kDialog, QString());
}

void CAppLnkParamList::InitColumns(CAppCtrlList* list)
{
    // Kept in the member because filling the list and handling its changes must use the same rule
    // that made the columns. It is null when the profile names none, and is passed on as null.
    m_pColumns = CreateColumnRule(*this);
    AddColumn(list, m_pColumns.get());
}

int CAppLnkParamList::OnUserInit()
{
    InitColumns(AddParamList(*this, kListId, true));
    return CAppLnkWnd::OnUserInit();
}

bool CAppLnkParamList::IsGroupReadOnly(CAppParamGroup* group)
{
    // Either flag is enough. The group is read only when the link is writable, and it must not be
    // null then.
    return IsFlagsEnable(FLAG_READ_ONLY) || group->IsFlagsEnable(kGroupReadOnly);
}

void CAppLnkParamList::ApplyReadOnly(CAppParamGroup* group, CAppCtrlList* list)
{
    // Both calls run on every activation with the current state, so switching from a read-only
    // group to a writable one lifts the earlier lock. The list's own mode follows the group's flag
    // alone.
    DisableAllCtrl(IsGroupReadOnly(group) ? 1 : 0);
    list->SetModeDisable(group->IsFlagsEnable(kGroupReadOnly));
}

void CAppLnkParamList::OnUserActive()
{
    CAppLnkWnd::OnUserActive();
    auto* group = GetUserParamAs<CAppParamGroup>();
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    ApplyReadOnly(group, list);
    SetValue(list, group, m_pColumns.get(), m_strFilter);
}

int CAppLnkParamList::OnUserChange(unsigned controlId)
{
    // Other controls are accepted without looking up the list. The configuration page inherits
    // this handler and has no control under kListId, so it depends on this early return.
    if (controlId != kListId)
        return 1;
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    // A property request is no edit of a cell, so it bypasses the column rule and is always
    // accepted.
    if (list->GetOnChangeType() == OPERATION_PROPERTIES) {
        OnListProperties(kListId);
        return 1;
    }
    return OnListChange(kListId, m_pColumns.get());
}

int CAppLnkParamList::OnUserExit()
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    // Ends an edit still open in a cell first, so that the validity check below does not run in
    // the middle of it.
    list->OnExitInPlaceControl();
    return ListPageExit(*this, IsGroupReadOnly(GetUserParamAs<CAppParamGroup>()));
}

QString CAppLnkParamList::OnUserToolTips(unsigned controlId)
{
    return listToolTipOf(controlId, {CAppCtrlList::kOptionButtonId, kListId});
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamList)

// The configuration list page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkConfigList, CAppLnkParamList)

CAppLnkConfigList::CAppLnkConfigList() = default;

CAppLnkConfigList::~CAppLnkConfigList() = default;

void CAppLnkConfigList::OnUserCreate()
{
    // kDialog is this class's 13592. The constant is not virtual, so the inherited OnUserCreate
    // would still open 13589.
    AddView(kDialog, QString());
}

// Gives both lists two fixed columns and no editing in place. InitColumns is not called, so
// m_pColumns stays null on this page.
int CAppLnkConfigList::OnUserInit()
{
    for (unsigned id : {kAvailableId, kConfiguredId}) {
        CAppCtrlList* list = AddParamList(*this, id, false);
        list->AddColumn(KelTranslate(QStringLiteral("Name")));
        list->AddColumn(KelTranslate(QStringLiteral("Value")));
    }
    for (unsigned id : {13506u, 13508u, 13510u, 13511u})
        AddLinkedCtrl<CAppCtrlButton>(*this, id);
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkConfigList::OnUserActive()
{
    // The base version is not called, since it would look for the list under kListId, which this
    // page never adds.
    for (unsigned id : {kAvailableId, kConfiguredId}) {
        CAppCtrlList* list = nullptr;
        GetCtrl(id, list);
        list->RemoveAll();
    }
}

int CAppLnkConfigList::OnUserExit()
{
    return ListPageExit(*this, IsGroupReadOnly(GetUserParamAs<CAppParamGroup>()));
}

QString CAppLnkConfigList::OnUserToolTips(unsigned controlId)
{
    return listToolTipOf(
        controlId, {CAppCtrlList::kOptionButtonId, 13506, 13508, 13510, 13511, kAvailableId, kConfiguredId});
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkConfigList)

// The filter list page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamListFilter, CAppLnkSheet)

CAppLnkParamListFilter::CAppLnkParamListFilter() = default;

CAppLnkParamListFilter::~CAppLnkParamListFilter() = default;

void CAppLnkParamListFilter::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamListFilter::OnUserInit()
{
    CAppCtrlList* list = AddParamList(*this, kListId, true);
    auto* combo = AddLinkedCtrl<CAppCtrlCombo>(*this, kComboId);
    AddLinkedCtrl<CAppCtrlStatic>(*this, kFilterLabelId);
    m_pColumns = CreateColumnRule(*this);
    AddColumn(list, m_pColumns.get());
    CAppParamListKey* names = nullptr;
    // A link without a profile or without this entry leaves the combo box empty and the label as
    // the template set it.
    if (GetProfile() && GetProfile()->GetAt<CAppParamListKey>(QStringLiteral("SYS_FILTER_NAME"), names) &&
        names) {
        if (!names->GetName().isEmpty())
            SetWindowTextW(kFilterLabelId, names->GetName());
        // Names are added under their index, and that index later selects the filter rule, so
        // their order must match the numbering of the SYS_FILTER entries.
        for (unsigned i = 0; i < names->GetCount(); ++i)
            combo->AddItem(i, names->GetAt(i));
        // The first choice is set during initialisation because activation builds its key from the
        // combo box's current item.
        combo->SetCurrentItem(0);
    }
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamListFilter::OnUserActive()
{
    auto* group = GetUserParamAs<CAppParamGroup>();
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    CAppCtrlCombo* combo = nullptr;
    GetCtrl(kComboId, combo);
    // Choice 2 gives the key "SYS_FILTER_2". The key is built afresh on each activation and not
    // stored.
    const QString key = KelFormat(QStringLiteral("SYS_FILTER_%d"), combo->GetCurrentItem());
    SetValue(list, group, m_pColumns.get(), key);
}

int CAppLnkParamListFilter::OnUserChange(unsigned controlId)
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    // A new choice changes no parameter, it only needs the list refilled under the new key.
    if (controlId == kComboId) {
        OnActive();
        return 1;
    }
    if (controlId != kListId)
        return 1;
    if (list->GetOnChangeType() == OPERATION_PROPERTIES) {
        OnListProperties(kListId);
        return 1;
    }
    return OnListChange(kListId, m_pColumns.get());
}

QString CAppLnkParamListFilter::OnUserToolTips(unsigned controlId)
{
    return listToolTipOf(controlId, {CAppCtrlList::kOptionButtonId, kListId, kComboId});
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamListFilter)

// The multi-column list page.

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamListMultiColumns, CAppLnkSheet)

CAppLnkParamListMultiColumns::CAppLnkParamListMultiColumns() = default;

CAppLnkParamListMultiColumns::~CAppLnkParamListMultiColumns() = default;

void CAppLnkParamListMultiColumns::OnUserCreate()
{
    AddView(kDialog, QString());
}

int CAppLnkParamListMultiColumns::OnUserInit()
{
    CAppCtrlList* list = AddParamList(*this, kListId, true);
    for (unsigned id : {kAddId, kRemoveId, kMoveUpId, kMoveDownId})
        AddLinkedCtrl<CAppCtrlButton>(*this, id);
    m_pColumns = CreateColumnRule(*this);
    AddColumn(list, m_pColumns.get());
    // Must come last of the setup: it fetches the list and the four buttons by id and asks
    // m_pColumns what is possible.
    SetButtonContext();
    return CAppLnkWnd::OnUserInit();
}

namespace {

// The same test as CAppLnkParamList::IsGroupReadOnly, which this page cannot call because it
// derives directly from CAppLnkSheet.
bool groupReadOnly(CAppLnkWnd& link, CAppParamGroup* group)
{
    return link.IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY) || group->IsFlagsEnable(kGroupReadOnly);
}

} // namespace

void CAppLnkParamListMultiColumns::OnUserActive()
{
    auto* group = GetUserParamAs<CAppParamGroup>();
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    DisableAllCtrl(groupReadOnly(*this, group) ? 1 : 0);
    list->SetModeDisable(group->IsFlagsEnable(kGroupReadOnly));
    SetValue(list, group, m_pColumns.get(), QString());
}

int CAppLnkParamListMultiColumns::OnUserExit()
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    list->OnExitInPlaceControl();
    return ListPageExit(*this, groupReadOnly(*this, GetUserParamAs<CAppParamGroup>()));
}

void CAppLnkParamListMultiColumns::OnButton(unsigned controlId, CAppCtrlList* list)
{
    CAppRuleMultiColumns* rule = m_pColumns.get();
    // The parameter and the row are taken before any operation, because OnActive refills the list.
    // Without a current row or parameter, the remove and move branches do nothing.
    CAppParam* current = GetParam(list, list->GetCurrentItem());
    const int index = list->GetCurrentItem();
    if (!rule)
        return;
    if (controlId == kAddId) {
        // The second argument 1 carries the operation out. SetButtonContext passes 0 to ask only
        // whether it is possible.
        rule->AddParam(GetUserParam(), 1);
        OnActive();
    } else if (controlId == kRemoveId && index >= 0 && current) {
        rule->RemoveParam(current, 1);
        OnActive();
    } else if (controlId == kMoveUpId && index >= 1 && current) {
        // Toward the front of the group, so one row up.
        rule->MoveDownParam(current, 1);
        OnActive();
        // Set after the refill so that the selection follows the moved parameter: from row 3 it
        // goes to row 2.
        list->SetCurrentItem(static_cast<unsigned>(index - 1));
    } else if (controlId == kMoveDownId && index >= 0 && index < list->GetCount() - 1 && current) {
        // The rule's "up" means toward the end of the group, so it serves the Move Down button.
        // With five rows, row 3 can move to row 4, while row 4 fails the test above.
        rule->MoveUpParam(current, 1);
        OnActive();
        list->SetCurrentItem(static_cast<unsigned>(index + 1));
    }
}

int CAppLnkParamListMultiColumns::OnUserChange(unsigned controlId)
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    if (controlId == kListId) {
        if (list->GetOnChangeType() == OPERATION_PROPERTIES) {
            OnListProperties(kListId);
            return 1;
        }
        // A refused change returns before the description and the buttons are touched.
        if (!OnListChange(kListId, m_pColumns.get()))
            return 0;
    } else {
        OnButton(controlId, list);
    }
    // The current row is read again here, since a button may have moved the selection or removed
    // the row.
    SetDescription(GetParam(list, list->GetCurrentItem()));
    SetButtonContext();
    return 1;
}

void CAppLnkParamListMultiColumns::SetButtonContext()
{
    auto* group = GetUserParamAs<CAppParamGroup>();
    // Leaves at once for a read-only link or group, as enabling buttons here would undo what
    // DisableAllCtrl did on activation.
    if (groupReadOnly(*this, group))
        return;
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    // An empty list counts as row -1, which turns off moving and removing whatever the control
    // reports as current.
    const int index = list->GetCount() > 0 ? list->GetCurrentItem() : -1;
    CAppParam* current = GetParam(list, index);
    const bool notLast = index >= 0 && index < list->GetCount() - 1;
    CAppRuleMultiColumns* rule = m_pColumns.get();
    const auto enable = [this](unsigned id, bool on) {
        CAppCtrlButton* button = nullptr;
        GetCtrl(id, button);
        button->setEnabled(on);
    };
    // Adding needs a rule that agrees. The other three buttons go by the row's position alone when
    // there is no rule, and otherwise also need a current parameter and the rule's consent.
    enable(kAddId, rule && rule->AddParam(group, 0));
    enable(kMoveUpId, index > 0 && (!rule || (current && rule->MoveDownParam(current, 0))));
    enable(kMoveDownId, notLast && (!rule || (current && rule->MoveUpParam(current, 0))));
    enable(kRemoveId, index >= 0 && (!rule || (current && rule->RemoveParam(current, 0))));
}

QString CAppLnkParamListMultiColumns::OnUserToolTips(unsigned controlId)
{
    // Unlike the other pages here, this one also lists 13516 and 13515, the name and description
    // fields.
    return listToolTipOf(controlId, {CAppCtrlList::kOptionButtonId, kListId, kAddId, kRemoveId, kMoveUpId,
                                     kMoveDownId, 13516, 13515});
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamListMultiColumns)
