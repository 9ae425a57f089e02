/*
 * Shows groups as rows, with each column read through a key path below the row. AddColumns must
 * come first: it splits the list into the model path, the new-row key, the column paths and the
 * titles, and the other methods work from the keys it stored. Adding copies the model into the
 * edited group and then lets the user fill in the sheet. Removing and moving go through the row's
 * parent.
 */
#include "CAppRuleMultiColumnsGroup.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"
#include "CAppStreamBinClone.h"

#include <memory>

namespace {
constexpr unsigned kSheetCancelled = 2;

// A deep copy of the row, owned by the caller.
std::unique_ptr<CAppParam> cloneOf(CAppParam* source)
{
    CAppStreamBin::CloneRecord record(CAppParamGroup::ADD_KEY);
    CAppParam* clone = nullptr;
    try {
        record.GetClone(clone, source);
    } catch (...) {
        // GetClone may have set the pointer before it raised, and no smart pointer owns the copy
        // yet.
        delete clone;
        throw;
    }
    return std::unique_ptr<CAppParam>(clone);
}
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppRuleMultiColumnsGroup, CAppRuleMultiColumns)

void CAppRuleMultiColumnsGroup::AddColumns(QStringList& titles)
{
    CAppParamListKey* list = GetList();
    const unsigned count = list ? list->GetCount() : 0;
    // The list holds 2 + 2n entries. With 8, columns is 3: the paths are entries 2 to 4 and the
    // titles 5 to 7.
    if (count < 2 || count % 2 != 0)
        KEL_THROW(kel::detail::kBadCountOfElementText);
    m_strModelKey = list->GetAt(0u);
    m_strNewKey = list->GetAt(1u);
    titles.clear();
    const unsigned columns = (count - 2) / 2;
    for (unsigned i = 0; i < columns; ++i) {
        m_ColumnKeys.append(list->GetAt(2 + i));
        titles.append(list->GetAt(2 + columns + i));
    }
}

void CAppRuleMultiColumnsGroup::ShowParam(CAppParam* row, QStringList& values)
{
    values.clear();
    CAppParamGroup* group = row ? row->GetGroup() : nullptr;
    // Appends one text per column in each case, so the values stay in line with the titles; a row
    // that is no group gives empty texts.
    for (const QString& key : m_ColumnKeys) {
        CAppParam* cell = nullptr;
        if (!group)
            values.append(QString());
        else if (!group->GetAt<CAppParam>(key, cell) || !cell)
            values.append(QStringLiteral("-"));
        else if (cell->IsFlagsEnable(CAppParam::FLAG_VALUE_HIDDEN))
            values.append(QStringLiteral("###"));
        else
            values.append(cell->GetFmtValue(GetResources()));
    }
}

int CAppRuleMultiColumnsGroup::AddParam(CAppParam* group, int execute)
{
    CAppParamGroup* target = group ? group->GetGroup() : nullptr;
    if (!target)
        return 0;
    // Asking needs just a group. The model is looked up when the operation runs, so a 1 here can
    // still be followed by a 0.
    if (!execute)
        return 1;
    CAppParamGroup* model = nullptr;
    if (!target->GetAt<CAppParamGroup>(m_strModelKey, model) || !model)
        return 0;
    std::unique_ptr<CAppParam> clone = cloneOf(model);
    if (!clone)
        return 0;
    const QString formerName = clone->GetName();
    CAppParam* row = clone.get();
    target->SetAt(m_strNewKey, row, CAppParamGroup::ADD_AUTO_KEY);
    // The parent shows whether the group took the row. Until then the smart pointer owns the copy
    // and deletes it on return; after release the group does.
    if (row->GetParent() != target)
        return 0;
    (void)clone.release();
    // A model named "Port" and an auto index of 3 give "Port 3".
    row->SetName(QStringLiteral("%1 %2").arg(formerName).arg(target->GetAutoIndex()));
    CAppResources* resources = GetResources();
    // Without resources no sheet can be opened, which counts as cancelled and removes the row
    // again.
    const unsigned result =
        resources ? resources->OnProperties(row, nullptr, nullptr, nullptr) : kSheetCancelled;
    if (result == kSheetCancelled) {
        target->RemoveParam(row->GetKey());
        return 0;
    }
    return 1;
}

// Shared frame of the three row operations, which differ in the call made on the parent. A null
// row gives 0, and a query gives 1 without touching anything.
template <typename Operation>
int CAppRuleMultiColumnsGroup::OnRowOfParent(CAppParam* row, int execute, Operation operation)
{
    if (!row)
        return 0;
    if (!execute)
        return 1;
    if (CAppParamGroup* parent = row->GetParent())
        operation(parent, row->GetKey());
    return 1;
}

int CAppRuleMultiColumnsGroup::RemoveParam(CAppParam* row, int execute)
{
    return OnRowOfParent(row, execute,
                         [](CAppParamGroup* parent, const QString& key) { parent->RemoveParam(key); });
}

int CAppRuleMultiColumnsGroup::MoveUpParam(CAppParam* row, int execute)
{
    return OnRowOfParent(row, execute,
                         [](CAppParamGroup* parent, const QString& key) { parent->MoveUp(key); });
}

int CAppRuleMultiColumnsGroup::MoveDownParam(CAppParam* row, int execute)
{
    return OnRowOfParent(row, execute,
                         [](CAppParamGroup* parent, const QString& key) { parent->MoveDown(key); });
}

CAppParam* CAppRuleMultiColumnsGroup::GetParamToEdit(CAppParam* row, int column)
{
    CAppParamGroup* group = row ? row->GetGroup() : nullptr;
    if (!group || column < 0 || column >= m_ColumnKeys.size())
        return nullptr;
    CAppParam* cell = nullptr;
    // A path that leads nowhere leaves the cell null, which is then the answer.
    group->GetAt<CAppParam>(m_ColumnKeys.at(column), cell);
    return cell;
}

void CAppRuleMultiColumnsGroup::GetRootName(QString& name)
{
    CAppParamListKey* list = GetList();
    if (!list)
        KEL_THROW(kel::detail::kBadPointerText);
    // Read from the list and not from m_strNewKey, so it works before AddColumns has run.
    name = list->GetAt(1u);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleMultiColumnsGroup)
