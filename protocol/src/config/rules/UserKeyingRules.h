#pragma once
// The electronic keying rules of a connection's keying group: the keying
// mode shows the selectors and custom values it uses, the compatibility
// choice names the selectors' first entry, and a selector shows or hides
// its custom value. None refuses a value that is a number; one that is not
// is refused without a message.

#include "CAppDynamic.h"
#include "CAppRuleCheckParam.h"

// "Rule Valid Keying": the edited parameter is the keying mode (0 to 4).
class CUserRuleValidKeying : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(CUserRuleValidKeying)

public:
    int IsValueValid(const CAppVariant& value) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// "Rule Valid Custom Keying": the edited parameter is the compatibility
// choice (1 = compatible).
class CUserRuleCustomValidKeying : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(CUserRuleCustomValidKeying)

public:
    int IsValueValid(const CAppVariant& value) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// "Rule Valid Keying Custom": the edited parameter is one of the five
// selectors (0 = the first entry).
class CUserRuleValidCustomKeying : public CAppRuleCheckParam
{
    KEL_DECLARE_DYNCREATE(CUserRuleValidCustomKeying)

public:
    int IsValueValid(const CAppVariant& value) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// The registration records of the three rules, for the load sequence.
const CAppDynamic::ST_REGISTRATION& GetValidKeyingRegistration();
const CAppDynamic::ST_REGISTRATION& GetCustomValidKeyingRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidCustomKeyingRegistration();
