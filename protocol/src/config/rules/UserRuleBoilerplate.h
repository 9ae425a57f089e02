#pragma once
// The definitions every rule class of the configuration tree shares: its
// creation and class record, its registration under the alias, the empty
// profile named after the class, and the registration row of the load
// sequence.

#include "CAppDynamic.h"
#include "CAppResources.h"

#define USER_RULE_DEFINE(ClassName, BaseName, Alias, RowGetter)                                              \
    KEL_IMPLEMENT_DYNCREATE(ClassName, BaseName)                                                             \
    KEL_IMPLEMENT_REGISTER(ClassName, Alias)                                                                 \
    void ClassName::_ResourcesInit(CAppResources* resources)                                                 \
    {                                                                                                        \
        resources->CreateProfile(QStringLiteral(#ClassName));                                                \
    }                                                                                                        \
    const CAppDynamic::ST_REGISTRATION& RowGetter()                                                          \
    {                                                                                                        \
        static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(ClassName);                     \
        return row;                                                                                          \
    }

// The declarations of the same, at the top of the class.
#define USER_RULE_CLASS_BODY(ClassName)                                                                      \
    KEL_DECLARE_DYNCREATE(ClassName)                                                                         \
                                                                                                             \
private:                                                                                                     \
    friend class CAppDynamic;                                                                                \
    static void _ResourcesInit(CAppResources* resources);                                                    \
                                                                                                             \
public:

// A value-check rule whose one operation is IsValueValid.
#define USER_VALUE_RULE(ClassName)                                                                           \
    class ClassName : public CAppRuleCheckParam                                                              \
    {                                                                                                        \
        USER_RULE_CLASS_BODY(ClassName)                                                                      \
        int IsValueValid(const CAppVariant& value) override;                                                 \
    };
