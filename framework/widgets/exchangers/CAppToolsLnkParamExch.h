#pragma once
// What the exchangers of a page are made of: the control they fill, never
// null, and the parameter they are bound to, of the kind they take. A missing
// control, a missing parameter or one of another kind raises "Bad pointer".

#include "CAppException.h"
#include "CAppRuleTexts.h"
#include "CAppToolsLnk.h"

namespace CAppToolsLnk {

// The pointer, which must not be null: null raises "Bad pointer".
template <typename Pointer> Pointer* Required(Pointer* pointer)
{
    if (!pointer)
        KEL_THROW(kel::detail::kBadPointerText);
    return pointer;
}

// Joins one control of the Control class to one parameter of the Param kind.
template <typename Control, typename Param> class ParamExch : public RuleExchData
{
protected:
    explicit ParamExch(Control* control) : m_pCtrl(Required(control)) {}

    // Binds the parameter, which must be of the Param kind.
    void BindParam(CAppParam* param) { m_pParam = Required(dynamic_cast<Param*>(param)); }
    // The bound parameter; none raises "Bad pointer".
    Param* BoundParam() const { return Required(m_pParam); }

    Control* m_pCtrl;
    Param* m_pParam = nullptr;
};

} // namespace CAppToolsLnk
