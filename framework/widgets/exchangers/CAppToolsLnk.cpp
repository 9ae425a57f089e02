/*
 * Keeps the controls and exchangers of one page and hands them out by index. The view owns both,
 * but a control can also die with its parent widget, so controls are held through QPointer and
 * exchangers through unique_ptr. A dead control keeps its slot, so the other indexes do not shift.
 */
#include "CAppToolsLnk.h"

#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"
#include "CAppException.h"

#include <stdexcept>

namespace CAppToolsLnk {

RuleExchData::RuleExchData() = default;

RuleExchData::~RuleExchData() = default;

int RuleExchData::ParamToCtrl()
{
    return 1;
}

int RuleExchData::CtrlToParam()
{
    return 1;
}

void RuleExchData::SetParam(CAppParam*) {}

View::View(QWidget* pageWindow) : m_pWnd(pageWindow)
{
    if (!pageWindow)
        KEL_THROW(kel::detail::kBadPointerText);
}

View::~View()
{
    // A control whose page went first is gone already.
    for (QPointer<QWidget>& control : m_Ctrls)
        delete control.data();
    m_Ctrls.clear();
    m_ExchData.clear();
}

void View::AddCtrlChild(QWidget* control)
{
    if (!control)
        KEL_THROW(kel::detail::kBadPointerText);
    m_Ctrls.emplace_back(control);
}

QWidget* View::GetCtrlChildAt(unsigned index) const
{
    if (index >= m_Ctrls.size())
        throw std::invalid_argument("control index out of range");
    return m_Ctrls[index].data();
}

bool View::HasCtrlChild(const QWidget* control) const
{
    // A destroyed control reads as null in the list, so without this test a null argument would
    // match its slot.
    if (!control)
        return false;
    for (const QPointer<QWidget>& held : m_Ctrls) {
        if (held.data() == control)
            return true;
    }
    return false;
}

void View::AddExchData(RuleExchData* exchanger)
{
    if (!exchanger)
        KEL_THROW(kel::detail::kBadPointerText);
    m_ExchData.emplace_back(exchanger);
}

RuleExchData* View::GetExchDataAt(unsigned index) const
{
    if (index >= m_ExchData.size())
        throw std::invalid_argument("exchanger index out of range");
    return m_ExchData[index].get();
}

} // namespace CAppToolsLnk
