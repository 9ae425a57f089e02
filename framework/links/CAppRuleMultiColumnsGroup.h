#pragma once
// The multi-column rule whose rows are the groups below the edited group.
// Its list holds: the key path of the model row that new rows copy, the base
// key of new rows, then n column key paths (below a row) and n titles.

#include "CAppRuleMultiColumns.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QStringList>

class KORVO_KEL_EXPORT CAppRuleMultiColumnsGroup : public CAppRuleMultiColumns
{
    KEL_DECLARE_DYNCREATE(CAppRuleMultiColumnsGroup)

public:
    // Fewer than 2 list entries, or an odd count, raises "Bad Count of
    // Element". Called once per rule object.
    void AddColumns(QStringList& titles) override;
    // "###" for a value-hidden parameter, "-" for a missing one.
    void ShowParam(CAppParam* row, QStringList& values) override;
    // Copies the model row into the group under the new-row key and opens
    // its properties sheet; a cancelled sheet takes the row back (0).
    int AddParam(CAppParam* group, int execute) override;
    int RemoveParam(CAppParam* row, int execute) override;
    int MoveUpParam(CAppParam* row, int execute) override;
    int MoveDownParam(CAppParam* row, int execute) override;
    CAppParam* GetParamToEdit(CAppParam* row, int column) override;
    // The base key of new rows (list entry 1).
    virtual void GetRootName(QString& name);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // Applies the operation to the row's parent: 0 without a row or parent.
    template <typename Operation> int OnRowOfParent(CAppParam* row, int execute, Operation operation);

    QString m_strModelKey;
    QString m_strNewKey;
    QStringList m_ColumnKeys;
};
