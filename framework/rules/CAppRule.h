#pragma once
// The base of the strategy objects that profile entries name: a rule keeps
// the entry that named it and the resources it came from, and lives for one
// use (whoever creates it deletes it).

#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

class CAppParam;
class CAppResources;

class KORVO_KEL_EXPORT CAppRule
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppRule)

public:
    CAppRule();
    virtual ~CAppRule();
    CAppRule(const CAppRule&) = delete;
    CAppRule& operator=(const CAppRule&) = delete;

    virtual void SetProfile(CAppParam* profile);
    virtual CAppParam* GetProfile();
    virtual void SetResources(CAppResources* resources);
    virtual CAppResources* GetResources();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppParam* m_pProfile = nullptr;
    CAppResources* m_pResources = nullptr;
};
