#pragma once
// The rule kind meant for hooks into the streams of parameter trees.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppRuleStream : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleStream)

public:
    // Raises "Base class call not allowed": every such rule supplies it.
    virtual int Run(CAppParam* param, const QString& text, unsigned value);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
