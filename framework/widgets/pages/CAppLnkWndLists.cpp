// The list and tree members of the link: fills from groups (with the
// profile's filter and sort rules), in-place editing of a list cell by the
// parameter's class, and the property walks through neighbouring rows or
// nodes.

#include "CAppLnkWnd.h"

#include "CAppCtrlList.h"
#include "CAppCtrlTree.h"
#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParam.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilter.h"
#include "CAppRuleMultiColumns.h"
#include "CAppSheet.h"
#include "CAppTools.h"
#include "CAppVariantLimits.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kIntervalText = 13510;
constexpr unsigned kMessageBoxExclamation = 0x30;
// The results of OnProperties that ask for the neighbour; the walks stop on any other result.
constexpr unsigned kWalkPrevious = 500;
constexpr unsigned kWalkNext = 501;
constexpr quint32 kFlagReadOnlyParam = 0x2;
constexpr quint32 kFlagExtended = 0x8;
// Class indexes as CAppDynamic::GetClassIndex reports them. The static_casts in BeginEditInPlace
// and StoreInPlace rely on them, so a wrong number here would cast a parameter to a foreign class.
constexpr int kClassNumeric = 3;
constexpr int kClassValue = 4;
constexpr int kClassEnumSingle = 5;
constexpr int kClassAddress = 11;

// Read-only is tested first, so a parameter with both flags (0x2 and 0x8, together 0xA) gets "RO".
QString imageSuffix(CAppParam* param)
{
    if (param->IsFlagsEnable(kFlagReadOnlyParam))
        return QStringLiteral("RO");
    if (param->IsFlagsEnable(kFlagExtended))
        return QStringLiteral("EX");
    return QString();
}

// The typed text as a value of the parameter's type within its limits;
// false (the interval message shown) when it is none.
bool numericInRange(CAppParamNumeric* numeric, const QString& text, CAppVariant& value)
{
    const quint16 type = static_cast<quint16>(numeric->GetType());
    const CAppVariant minimum = numeric->GetMinValue();
    const CAppVariant maximum = numeric->GetMaxValue();
    // With limits of 0 and 100, the text 150 fails and the message names 0 and 100, the same two
    // limits the conversion used.
    if (kel::widgets::ConvertWithinLimits(type, text, minimum, maximum, value))
        return true;
    CAppTools::MessageBoxW(KelFormat(CAppTools::LoadStringW(kIntervalText), kel::widgets::LimitText(minimum),
                                     kel::widgets::LimitText(maximum)),
                           kMessageBoxExclamation);
    return false;
}

} // namespace

// Makes the rule named by the key, or by emptyKey when the key is empty. Null means no resources,
// no profile or no such rule; the fills pass that on as no filter or no sorting. The caller owns
// the result, and the fills keep it until they are done.
std::unique_ptr<CAppRuleFilter> CAppLnkWnd::CreateFillRule(const QString& key, const QString& emptyKey)
{
    if (!m_pResources || !m_pProfile)
        return nullptr;
    CAppRuleFilter* created = nullptr;
    m_pResources->CreateRule<CAppRuleFilter>(created, key.isEmpty() ? emptyKey : key, m_pProfile);
    return std::unique_ptr<CAppRuleFilter>(created);
}

// Lists.

void CAppLnkWnd::AddColumn(CAppCtrlList* list, CAppRuleMultiColumns* columns)
{
    if (!list)
        RaiseBadPointer();
    QStringList titles;
    if (columns)
        columns->AddColumns(titles);
    else
        DefaultNameColumn(titles);
    for (const QString& title : titles)
        list->AddColumn(title);
}

// Puts one row for the parameter into the list. The trailing int is ignored, so a row can't be
// aimed at a position.
void CAppLnkWnd::AddItem(CAppCtrlList* list, CAppParam* param, CAppRuleMultiColumns* columns, int)
{
    if (!list || !param)
        RaiseBadPointer();
    QStringList cells;
    if (columns)
        columns->ShowParam(param, cells);
    else
        DefaultValueColumn(cells, param);
    // The first cell is taken without a further test below, and calling first() on an empty list
    // is not allowed.
    if (cells.isEmpty())
        throw std::invalid_argument("a list row without cells");
    const int image = m_pResources ? m_pResources->GetImageIndex(param, imageSuffix(param)) : 0;
    // The row stores the bare pointer, which GetParam turns back into a parameter, so the
    // parameter must outlive the row. The first cell goes in with the row and the others follow by
    // column: for "Speed", "10", "rpm", column 1 gets "10" and column 2 "rpm".
    const int row = list->AddItem(reinterpret_cast<quintptr>(param), cells.first(), image);
    for (int cell = 1; cell < cells.size(); ++cell)
        list->SetText(cells.at(cell), row, cell);
}

void CAppLnkWnd::SetValue(CAppCtrlList* list, CAppParamGroup* group, CAppRuleMultiColumns* columns,
                          const QString& filterKey)
{
    if (!list || !group)
        RaiseBadPointer();
    list->RemoveAll();
    // Made once and used for the whole fill.
    const std::unique_ptr<CAppRuleFilter> filter = CreateFillRule(filterKey, QStringLiteral("SYS_FILTER_0"));
    for (unsigned i = 0; i < group->GetCount(); ++i) {
        CAppParam* child = nullptr;
        group->GetAt<CAppParam>(group->GetKeyAt(i), child);
        // A key without a parameter raises an error here, whereas the tree fills pass over it.
        if (!child)
            RaiseBadPointer();
        if (CanShowParam(child, filter.get()))
            AddItem(list, child, columns, -1);
    }
}

// Answers null for a missing list, a negative row or a value that isn't a CAppParam.
// OnListProperties relies on this to end its walk and to switch off the Next and Previous buttons
// at the ends.
CAppParam* CAppLnkWnd::GetParam(CAppCtrlList* list, int row)
{
    if (!list || row < 0)
        return nullptr;
    auto* param = reinterpret_cast<CAppParam*>(list->GetValue(row));
    return param && CAppDynamic::GetPtrClass(CAppParam::GetThisClass(), param) ? param : nullptr;
}

// Trees.

namespace {

QTreeWidgetItem* addNode(CAppCtrlTree* tree, CAppParam* param, QTreeWidgetItem* parent, const QString& key)
{
    // The node goes in with no text and image 0; CAppLnkParamTree supplies both through
    // OnUserGetNodeName and OnUserGetNodeIcon. The key is what FindNode and SelectNode look for
    // later.
    QTreeWidgetItem* item = tree->AddItem(0, key, parent, QString(), 0);
    CAppCtrlTree::SetItemPtr(item, param);
    return item;
}

// The value of the parameter as text.
QString valueTextOf(CAppParam* param)
{
    QString text;
    CAppParamGroup* parent = param->GetParent();
    // The value read through the parent comes first; the formatted value, made without resources,
    // steps in when there is no parent or the read fails.
    if (!parent || !parent->GetValue<QString>(param->GetKey(), text))
        text = param->GetFmtValue(nullptr);
    return text;
}

} // namespace

CAppParam* CAppLnkWnd::GetParam(CAppCtrlTree* tree, QTreeWidgetItem* item)
{
    if (!tree || !item)
        return nullptr;
    auto* param = static_cast<CAppParam*>(CAppCtrlTree::GetItemPtr(item));
    return param && CAppDynamic::GetPtrClass(CAppParam::GetThisClass(), param) ? param : nullptr;
}

void CAppLnkWnd::SetValue(CAppCtrlTree* tree, CAppParamGroup* group, const QString& filterKey)
{
    if (!tree || !group)
        RaiseBadPointer();
    tree->RemoveAll();
    const std::unique_ptr<CAppRuleFilter> filter = CreateFillRule(filterKey, QStringLiteral("SYS_FILTER_0"));
    ShowGroupInTree(tree, group, nullptr, filter.get(), 0);
}

// Adds the group's node and then its children, calling itself for sub-groups. A sub-group the
// filter hides is not entered, so its whole branch stays out.
void CAppLnkWnd::ShowGroupInTree(CAppCtrlTree* tree, CAppParamGroup* group, QTreeWidgetItem* parent,
                                 CAppRuleFilter* filter, quint32 level)
{
    if (!tree || !group)
        RaiseBadPointer();
    quint32 childLevel = level;
    // A limit of 0 means none, and the level then isn't counted. The limit applies to groups, not
    // leaves: with 2, the root (level 0) and its sub-groups (level 1) appear with their leaves,
    // and groups at level 2 return here.
    if (const quint32 most = tree->GetMaxLevel()) {
        if (level >= most)
            return;
        childLevel = level + 1;
    }
    QTreeWidgetItem* node = addNode(tree, group, parent, group->GetFullKey());
    for (unsigned i = 0; i < group->GetCount(); ++i) {
        CAppParam* child = nullptr;
        group->GetAt<CAppParam>(group->GetKeyAt(i), child);
        if (!child || !CanShowParam(child, filter))
            continue;
        if (CAppParamGroup* childGroup = child->GetGroup())
            ShowGroupInTree(tree, childGroup, node, filter, childLevel);
        else
            addNode(tree, child, node, child->GetFullKey());
    }
    tree->ExpandNode(node, 0);
}

// Fills a flat tree: the root, then the direct sub-groups that hold a reference, each placed by
// AddItemFlat below the group it refers to. A sub-group without a reference appears only when
// another one refers to it.
void CAppLnkWnd::SetValue(CAppCtrlTree* tree, CAppParamGroup* group, CAppParamGroup* flatGroup,
                          const QString& filterKey, const QString& sortKey)
{
    if (!tree || !group || !flatGroup)
        RaiseBadPointer();
    tree->RemoveAll();
    const std::unique_ptr<CAppRuleFilter> filter = CreateFillRule(filterKey, QStringLiteral("SYS_FILTER_0"));
    // The nodes of the last fill point to folder parameters held in this group, so the tree is
    // emptied before it.
    flatGroup->RemoveAll();
    const std::unique_ptr<CAppRuleFilter> sort = CreateFillRule(sortKey, QStringLiteral("SYS_SORT_0"));
    QTreeWidgetItem* root = addNode(tree, group, nullptr, group->GetFullKey());
    // An exception during an earlier fill can skip the pop in AddItemFlat; a leftover entry would
    // make a group look like part of a cycle.
    m_FlatPlacing.clear();
    for (unsigned i = 0; i < group->GetCount(); ++i) {
        CAppParam* child = nullptr;
        group->GetAt<CAppParam>(group->GetKeyAt(i), child);
        CAppParamGroup* childGroup = child ? child->GetGroup() : nullptr;
        if (childGroup && !childGroup->GetRef().isEmpty() && CanShowParam(childGroup, filter.get()))
            AddItemFlat(tree, childGroup, flatGroup, filter.get(), sort.get());
    }
    tree->ExpandNode(root, 1);
}

// Places a group below the one it refers to and returns its node, or null when it can't be placed.
// The referenced group is placed first, by recursion if it has a reference too: if C refers to B
// and B to A, placing C gives root, A, B, C, with sort folders between where the rule finds
// values.
QTreeWidgetItem* CAppLnkWnd::AddItemFlat(CAppCtrlTree* tree, CAppParamGroup* group, CAppParamGroup* flatGroup,
                                         CAppRuleFilter* filter, CAppRuleFilter* sort)
{
    if (!tree || !group || !flatGroup)
        RaiseBadPointer();
    // The group may already be there because one before it referred to it; a second node would be
    // a duplicate.
    if (QTreeWidgetItem* shown = tree->FindNode(group->GetFullKey()))
        return shown;
    CAppParamGroup* parentGroup = group->GetParent();
    if (!parentGroup || group->GetRef().isEmpty())
        return nullptr;
    // A group met again while it is being placed closes a reference cycle.
    if (std::find(m_FlatPlacing.begin(), m_FlatPlacing.end(), group) != m_FlatPlacing.end())
        return nullptr;
    CAppParamGroup* referenced = nullptr;
    // References are keys within the same parent, so a group can refer to its siblings. If the
    // filter hides the referenced group, this one is left out too.
    parentGroup->GetAt<CAppParamGroup>(group->GetRef(), referenced);
    if (!referenced || !CanShowParam(referenced, filter))
        return nullptr;
    // Marks the group as being placed for the length of the recursion. If A refers to B and B to
    // A, the second meeting with A answers null, B fails in turn, and neither is shown.
    m_FlatPlacing.push_back(group);
    QTreeWidgetItem* current = tree->FindNode(referenced->GetFullKey());
    // A group without a reference goes directly below the root, which SetValue has added as
    // top-level item 0 before coming here.
    if (!current)
        current = referenced->GetRef().isEmpty()
                      ? addNode(tree, referenced, tree->topLevelItem(0), referenced->GetFullKey())
                      : AddItemFlat(tree, referenced, flatGroup, filter, sort);
    m_FlatPlacing.pop_back();
    if (!current)
        return nullptr;
    if (sort) {
        QString nodeKey = referenced->GetKey();
        // One folder level per parameter the rule finds, going deeper until it finds no more. With
        // the referenced key DRV and the values a and 2, the folder keys are DRV:A and DRV:A:2.
        for (unsigned index = 0;; ++index) {
            CAppParam* found = sort->Find(group, index);
            if (!found)
                break;
            const QString valueText = valueTextOf(found);
            // Upper case makes values that differ only in case share a folder, and the prefix
            // keeps equal values under different groups apart.
            nodeKey = (nodeKey + u':' + valueText).toUpper();
            QTreeWidgetItem* folder = tree->FindNode(nodeKey);
            if (!folder) {
                auto folderParam = std::make_unique<CAppParam>();
                folderParam->SetAlias(found->GetName(nullptr, 1));
                folderParam->SetName(valueText);
                CAppParam* entered = nullptr;
                // Entered and read back to learn whether the group took the key. Until then the
                // unique_ptr owns the folder and frees it on the break; the group then goes below
                // the deepest folder reached.
                flatGroup->SetAt(nodeKey, folderParam.get());
                flatGroup->GetAt<CAppParam>(nodeKey, entered);
                if (entered != folderParam.get())
                    break; // a value text that makes no key gets no folder
                // From here on flatGroup owns the folder parameter. CAppLnkParamTree::OnUserChange
                // finds it there and so tells a folder from a real parameter.
                folder = addNode(tree, folderParam.release(), current, nodeKey);
            }
            current = folder;
        }
    }
    return addNode(tree, group, current, group->GetFullKey());
}

// In-place editing.

CAppParam* CAppLnkWnd::InPlaceParam(CAppCtrlList* list, CAppRuleMultiColumns* columns, int begin)
{
    CAppParam* param = GetParam(list, list->GetInPlaceRow());
    const int column = list->GetInPlaceColumn();
    // The custom hook has the first say; when it answers nonzero, neither the column rule nor the
    // column test below applies.
    if (GetCustomInPlaceParam(param, list->GetInPlaceRow(), column, begin))
        return param;
    // With a column rule, the cell's column decides which parameter is edited, and it may differ
    // from the one the row stands for.
    if (columns)
        return param ? columns->GetParamToEdit(param, column) : nullptr;
    // Without a rule a single column can be edited. This is tested when the edit begins, not again
    // when it ends.
    if (begin && column != GetInPlaceColumn())
        return nullptr;
    return param;
}

// Opens the editor that suits the parameter's class and answers 1, or 0 when nothing was opened.
// The param output can be set even with 0, so callers must test the result too, as OnListChange
// does.
int CAppLnkWnd::BeginEditInPlace(CAppCtrlList* list, CAppRuleMultiColumns* columns, CAppParam*& param)
{
    param = nullptr;
    if (!list)
        RaiseBadPointer();
    if (IsFlagsEnable(FLAG_READ_ONLY))
        return 0;
    param = InPlaceParam(list, columns, 1);
    if (!param || !IsEditable(param) || param->IsFlagsEnable(kFlagReadOnlyParam))
        return 0;
    switch (CAppDynamic::GetClassIndex(param)) {
    case kClassNumeric: {
        auto* numeric = static_cast<CAppParamNumeric*>(param);
        list->ShowEditNumeric(numeric->GetAllowedBases(m_pResources), numeric->GetBase(m_pResources),
                              numeric->GetVariant(), numeric->GetFmtValue(m_pResources), 0);
        break;
    }
    case kClassValue:
        list->ShowEditString(static_cast<CAppParamValue*>(param)->GetTextLimit());
        break;
    case kClassEnumSingle: {
        auto* choice = static_cast<CAppParamEnumSingle*>(param);
        QStringList texts;
        choice->GetData(texts);
        list->ShowCombo(texts, static_cast<int>(choice->GetCurrentIndex()));
        break;
    }
    case kClassAddress: {
        auto* address = static_cast<CAppParamAddress*>(param);
        QByteArray bytes;
        address->GetData(bytes);
        QString separator;
        address->GetSeparator(separator);
        QString format;
        address->GetFormat(format);
        // The editor takes one separator character: the first of the text, or a dot when there is
        // none.
        list->ShowAddressEdit(bytes, address->GetPartNumber(),
                              separator.isEmpty() ? L'.' : static_cast<wchar_t>(separator.at(0).unicode()),
                              format, address->GetMax());
        break;
    }
    default:
        return 0;
    }
    return 1;
}

// Writes the typed value into the parameter. 0 means refused with the edit not taken; 1 lets
// EndEditInPlace refresh the page. The validity rule, if there is one, is asked before a value is
// set.
int CAppLnkWnd::StoreInPlace(CAppCtrlList* list, CAppParam* param, CAppRuleCheckParam* rule)
{
    const QString text = list->GetInPlaceValue();
    switch (CAppDynamic::GetClassIndex(param)) {
    case kClassNumeric: {
        CAppVariant typed;
        // The rule judges the text as typed, before it is converted to the parameter's type and
        // held against the limits.
        typed.AssignString(text);
        if (rule && !rule->IsValueValid(typed))
            return 0;
        auto* numeric = static_cast<CAppParamNumeric*>(param);
        CAppVariant value;
        if (!numericInRange(numeric, text, value))
            return 0;
        // The parameter may still throw on a value within its limits; that counts as a refusal,
        // and the base stays as it was.
        try {
            numeric->SetVariant(value);
        } catch (...) {
            numericInRange(numeric, QString(), value);
            return 0;
        }
        numeric->SetBase(static_cast<CAppTools::EN_BASE>(list->GetInPlaceBase()), m_pResources);
        return 1;
    }
    case kClassValue: {
        CAppVariant value;
        value.AssignString(text);
        if (rule && !rule->IsValueValid(value))
            return 0;
        static_cast<CAppParamValue*>(param)->SetVariant(value);
        return 1;
    }
    case kClassEnumSingle: {
        auto* choice = static_cast<CAppParamEnumSingle*>(param);
        for (unsigned i = 0; i < choice->GetCount(); ++i) {
            quint32 entryValue = 0;
            QString entryText;
            choice->GetEntry(i, entryValue, entryText);
            // Entries are matched by their text, so of two entries with the same text the first
            // one is chosen.
            if (entryText != text)
                continue;
            if (rule && !rule->IsValueValid(CAppVariant(entryValue)))
                return 0;
            choice->SetVariant(CAppVariant(entryValue));
            return 1;
        }
        // A text of no entry changes nothing and ends the edit.
        return 1;
    }
    case kClassAddress: {
        const QByteArray bytes = list->GetInPlaceArray();
        if (rule && !rule->IsDataValid(bytes))
            return 0;
        static_cast<CAppParamAddress*>(param)->SetData(bytes);
        return 1;
    }
    default:
        return 0;
    }
}

int CAppLnkWnd::EndEditInPlace(CAppCtrlList* list, CAppRuleMultiColumns* columns)
{
    if (!list)
        RaiseBadPointer();
    // The parameter is worked out anew from the list's in-place row and column, not remembered
    // from the start of the edit.
    CAppParam* param = InPlaceParam(list, columns, 0);
    if (!param)
        return 0;
    std::unique_ptr<CAppRuleCheckParam> rule;
    if (m_pResources) {
        CAppParamGroup* classProfile = nullptr;
        try {
            // The rule comes from the profile of the edited parameter, not from that of the page,
            // so a cell is checked by its own parameter's rule.
            classProfile = m_pResources->FindProfile(param);
        } catch (const CAppException&) {
            classProfile = nullptr; // a parameter without a profile has no validity rule
        }
        CAppRuleCheckParam* created = nullptr;
        if (classProfile)
            m_pResources->CreateRule<CAppRuleCheckParam>(created, QStringLiteral("SYS_VALID"), classProfile);
        rule.reset(created);
        if (rule) {
            // The rule must know the page and the parameter before StoreInPlace asks it about a
            // value.
            rule->SetLink(this);
            rule->SetParam(param);
        }
    }
    if (!StoreInPlace(list, param, rule.get()))
        return 0;
    // Comes after the value is stored, so that the page is shown again with the new value; a
    // refused edit doesn't get here.
    OnActive();
    return 1;
}

// The list's reports and the property walks.

int CAppLnkWnd::OnListChange(unsigned listId, CAppRuleMultiColumns* columns)
{
    // Anything thrown on the way, such as a bad pointer, turns into the answer 0 and doesn't reach
    // the caller.
    try {
        CAppCtrlList* list = nullptr;
        GetCtrl(listId, list);
        switch (list->GetOnChangeType()) {
        case OPERATION_SELECT:
            SetDescription(GetParam(list, list->GetCurrentItem()));
            return 1;
        case OPERATION_BEGIN_EDIT: {
            CAppParam* param = nullptr;
            const int opened = BeginEditInPlace(list, columns, param);
            // The description follows the cell's parameter, which a column rule may have chosen,
            // and only when an editor really opened.
            if (opened && param)
                SetDescription(param);
            return opened;
        }
        case OPERATION_END_EDIT:
            return EndEditInPlace(list, columns);
        default:
            return 1;
        }
    } catch (...) {
        return 0;
    }
}

void CAppLnkWnd::OnListProperties(unsigned listId)
{
    CAppCtrlList* list = nullptr;
    GetCtrl(listId, list);
    if (list->GetOnChangeType() != OPERATION_PROPERTIES)
        return;
    // One sheet serves the whole walk, and its buttons are set anew for each row.
    CAppSheet sheet;
    sheet.SetReadOnly(IsFlagsEnable(FLAG_READ_ONLY));
    int row = list->GetCurrentItem();
    // Ends when the row holds no parameter or the sheet closes with another result than the two
    // walk requests. From row 1 of three rows, 501 leads to row 2, where a missing neighbour
    // disables Next.
    while (CAppParam* param = GetParam(list, row)) {
        list->SetCurrentItem(static_cast<unsigned>(row));
        const int next = list->GetNextItem(static_cast<unsigned>(row));
        const int previous = list->GetPreviousItem(static_cast<unsigned>(row));
        // A neighbour that has no properties blocks the walk in that direction; it isn't skipped.
        sheet.EnableNext(IsProperties(GetParam(list, next)));
        sheet.EnablePrevious(IsProperties(GetParam(list, previous)));
        const unsigned result = OnProperties(param, &sheet);
        if (result == kWalkPrevious)
            row = previous;
        else if (result == kWalkNext)
            row = next;
        else
            break;
    }
}

void CAppLnkWnd::OnTreeProperties(unsigned treeId)
{
    CAppCtrlTree* tree = nullptr;
    GetCtrl(treeId, tree);
    if (tree->GetOnChangeType() != OPERATION_PROPERTIES)
        return;
    CAppSheet sheet;
    sheet.SetReadOnly(IsFlagsEnable(FLAG_READ_ONLY));
    QTreeWidgetItem* node = tree->GetCurrentItem();
    while (CAppParam* param = GetParam(tree, node)) {
        // The key is kept because the node pointer may be gone once the sheet closes; a refilled
        // tree has new items.
        const QString key = param->GetFullKey();
        tree->SelectNode(key);
        sheet.EnableNext(IsProperties(GetParam(tree, tree->GetNextItem(node))));
        sheet.EnablePrevious(IsProperties(GetParam(tree, tree->GetPreviousItem(node))));
        const unsigned result = OnProperties(param, &sheet);
        if (result != kWalkPrevious && result != kWalkNext)
            break;
        // The sheet's end may have filled the tree again.
        node = tree->SelectNode(key);
        // Unlike in the list walk, the neighbour is looked up after the sheet has closed, starting
        // from the node just found again. If there is none, GetParam answers null and the loop
        // ends.
        node = result == kWalkPrevious ? tree->GetPreviousItem(node) : tree->GetNextItem(node);
    }
}
