#pragma once
// The rule that validates a page or a whole properties sheet: each question
// answers 1 (valid) unless a derived rule decides otherwise.

#include "CAppRuleOnPage.h"
#include "KORVO_Kel_export.h"

#include "CAppVariant.h"

#include <QByteArray>
#include <QList>

class KORVO_KEL_EXPORT CAppRuleCheckParam : public kel::detail::RuleOnPage
{
    KEL_DECLARE_DYNCREATE(CAppRuleCheckParam)

public:
    virtual int IsDataValid(const QByteArray& bytes);
    virtual int IsValueValid(const CAppVariant& value);
    virtual int IsEnumMultiValid(const QList<quint32>& values);
    virtual int IsValid();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
