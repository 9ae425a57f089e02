/*
 * Holds the key list of a multi-column rule and supplies the answers a derived rule starts from.
 * SetProfile has to run before GetList gives a list. Titles and row texts must come from a derived
 * class, while the row operations may be left as they are and then count as not available.
 */
#include "CAppRuleMultiColumns.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamListKey.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleMultiColumns, CAppRule)

void CAppRuleMultiColumns::SetProfile(CAppParam* profile)
{
    CAppRule::SetProfile(profile);
    if (!CAppDynamic::GetPtrClass(CAppParamListKey::GetThisClass(), profile))
        KEL_THROW(kel::detail::kBadPointerText);
    // Stored after the class test, so the pointer is either null or a list that passed it.
    m_pList = static_cast<CAppParamListKey*>(profile);
}

void CAppRuleMultiColumns::AddColumns(QStringList& titles)
{
    (void)titles;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

void CAppRuleMultiColumns::ShowParam(CAppParam* row, QStringList& values)
{
    (void)row;
    (void)values;
    KEL_THROW(kel::detail::kBaseClassCallText);
}

int CAppRuleMultiColumns::AddParam(CAppParam* group, int execute)
{
    (void)group;
    (void)execute;
    return 0;
}

int CAppRuleMultiColumns::RemoveParam(CAppParam* row, int execute)
{
    (void)row;
    (void)execute;
    return 0;
}

int CAppRuleMultiColumns::MoveUpParam(CAppParam* row, int execute)
{
    (void)row;
    (void)execute;
    return 0;
}

int CAppRuleMultiColumns::MoveDownParam(CAppParam* row, int execute)
{
    (void)row;
    (void)execute;
    return 0;
}

CAppParam* CAppRuleMultiColumns::GetParamToEdit(CAppParam* row, int column)
{
    (void)row;
    (void)column;
    return nullptr;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleMultiColumns)
