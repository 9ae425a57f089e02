#pragma once
// The rule that chooses which children a list or tree page shows: its profile
// is a key list, and Find gives back the parameter when it passes.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

#include <QString>

class CAppParamListKey;

class KORVO_KEL_EXPORT CAppRuleFilter : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleFilter)

public:
    // The parameter when it passes, else null. Raises "Base class call not
    // allowed" here: every filter supplies it.
    virtual CAppParam* Find(CAppParam* param, unsigned index);
    // The number of strings of the list.
    virtual unsigned GetCount();

    // The profile as a key list; another class, or none, raises "Bad pointer".
    CAppParamListKey* GetList();
    // The index-th string of the list.
    QString GetValue(unsigned index);

protected:
    // The parameter when the list holds its alias (or its key), the list's
    // strings read as patterns; else null. A null parameter raises "Bad
    // pointer".
    CAppParam* PassWhenListed(CAppParam* param, bool byAlias);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
