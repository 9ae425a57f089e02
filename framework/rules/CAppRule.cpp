/*
 * Holds two borrowed pointers for derived rules; the destructor leaves both objects alone, and
 * each getter returns null until its setter has run.
 */
#include "CAppRule.h"

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppRule)

CAppRule::CAppRule() = default;

CAppRule::~CAppRule() = default;

void CAppRule::SetProfile(CAppParam* profile)
{
    m_pProfile = profile;
}

CAppParam* CAppRule::GetProfile()
{
    return m_pProfile;
}

void CAppRule::SetResources(CAppResources* resources)
{
    m_pResources = resources;
}

CAppResources* CAppRule::GetResources()
{
    return m_pResources;
}
