/*
 * Holds a link's pointers to its resources, profile and user parameter and decides which
 * parameters its view may show. The pointers start as null and the setters raise on null, so one
 * that has been set can be replaced but not cleared.
 */
#include "CAppLnkWnd.h"

#include "CAppException.h"
#include "CAppParam.h"
#include "CAppResources.h"
#include "CAppRuleFilter.h"
#include "CAppEmptyProfile.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr quint32 kViewClassBits[] = {0x4, 0x8, 0x10, 0x20};
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppLnkWnd)

CAppLnkWnd::CAppLnkWnd() = default;

CAppLnkWnd::~CAppLnkWnd() = default;

void CAppLnkWnd::SetProfile(CAppParamGroup* profile)
{
    if (!profile)
        KEL_THROW(kBadPointerText);
    m_pProfile = profile;
}

void CAppLnkWnd::SetResources(CAppResources* resources)
{
    if (!resources)
        KEL_THROW(kBadPointerText);
    m_pResources = resources;
}

void CAppLnkWnd::SetUserParam(CAppParam* param)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    m_pUserParam = param;
}

int CAppLnkWnd::CanShowParam(CAppParam* param, CAppRuleFilter* filter)
{
    if (!param || param->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        return 0;
    // Each class bit on the parameter must also be on the resources: a parameter with 0x4 and 0x10
    // is refused by resources with only 0x4. Without resources, one such bit is enough to refuse
    // it, while a parameter with none of them passes.
    for (quint32 bit : kViewClassBits) {
        if (param->IsFlagsEnable(bit) && !(m_pResources && m_pResources->IsFlagsEnable(bit)))
            return 0;
    }
    if (filter && !filter->Find(param, 0))
        return 0;
    return 1;
}

void CAppLnkWnd::OnUserCreate() {}

int CAppLnkWnd::OnExit()
{
    return 1;
}

void CAppLnkWnd::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateEmptyProfile(resources, QStringLiteral("CAppLnkWnd"));
}
