#pragma once
// The rule of a multi-column list page: it names the columns, gives the
// texts of a row, and adds, removes and moves rows. The execute argument
// asks (0) whether an operation is available or carries it out (1).

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

#include <QStringList>

class CAppParamListKey;

class KORVO_KEL_EXPORT CAppRuleMultiColumns : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleMultiColumns)

public:
    // Keeps the entry as the rule's list too; an entry that is not a key
    // list raises "Bad pointer".
    void SetProfile(CAppParam* profile) override;

    // The column titles; raises "Base class call not allowed" here.
    virtual void AddColumns(QStringList& titles);
    // One text per column for the row; raises "Base class call not allowed".
    virtual void ShowParam(CAppParam* row, QStringList& values);
    // These answer 0 (not available) or null here.
    virtual int AddParam(CAppParam* group, int execute);
    virtual int RemoveParam(CAppParam* row, int execute);
    virtual int MoveUpParam(CAppParam* row, int execute);
    virtual int MoveDownParam(CAppParam* row, int execute);
    virtual CAppParam* GetParamToEdit(CAppParam* row, int column);

protected:
    CAppParamListKey* GetList() const { return m_pList; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppParamListKey* m_pList = nullptr;
};
