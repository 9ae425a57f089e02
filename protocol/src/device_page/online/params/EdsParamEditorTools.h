#pragma once
// What the EDS parameter editors share: the read-only rule, the typed
// accessors of their controls, the range check of a typed value and the
// validity rule's word.

#include "CAppCtrlButton.h"
#include "CAppCtrlStatic.h"
#include "CAppLnkWnd.h"
#include "CAppParam.h"
#include "CAppRuleCheckParam.h"
#include "CAppVariant.h"

#include <QString>

class CUserParamNumericEIP;

namespace edseditor {

inline constexpr unsigned kDefaultId = 13501;
inline constexpr unsigned kMaximumId = 13521;
inline constexpr unsigned kMinimumId = 13522;
inline constexpr unsigned kUnitId = 13525;
inline constexpr unsigned kValueId = 13605;
// The parameter's own read-only flag.
inline constexpr quint32 kParamReadOnly = 0x2;
// The EDS descriptor's scaling bit.
inline constexpr quint16 kDescriptorScaling = 0x0004;

// Read-only when the link or the parameter says so.
inline bool IsReadOnlyEditor(CAppLnkWnd& link)
{
    return link.IsFlagsEnable(CAppLnkWnd::FLAG_READ_ONLY) ||
           (link.GetUserParam() && link.GetUserParam()->IsFlagsEnable(kParamReadOnly));
}

// The control becomes the page's item of that id and reports to the link.
template <typename Control> Control* AddLinkedCtrl(CAppLnkWnd& link, unsigned controlId, Control* control)
{
    link._AddCtrl(controlId, control);
    control->SetLink(&link);
    return control;
}

// The numeric editors' controls, in their order: the limits, the Default
// button, the value control given and the unit.
template <typename Value> void AddNumberCtrls(CAppLnkWnd& link, Value* valueCtrl)
{
    AddLinkedCtrl(link, kMaximumId, new CAppCtrlStatic);
    AddLinkedCtrl(link, kMinimumId, new CAppCtrlStatic);
    AddLinkedCtrl(link, kDefaultId, new CAppCtrlButton);
    AddLinkedCtrl(link, kValueId, valueCtrl);
    AddLinkedCtrl(link, kUnitId, new CAppCtrlStatic);
}

template <typename Control> Control* Ctrl(CAppLnkWnd& link, unsigned controlId)
{
    Control* control = nullptr;
    link.GetCtrl(controlId, control);
    return control;
}

// The numeric editors' first steps of a visit: the read-only state, the
// description and the limits (texts kept in the strings) and unit shown;
// non-zero when the parameter's values are scaled.
int ShowNumberLimits(CAppLnkWnd& link, CUserParamNumericEIP* param, QString& minimum, QString& maximum);

// True when the value lies neither below the minimum nor above the maximum;
// a limit without value bounds nothing.
inline bool IsWithinLimits(const CAppVariant& value, CAppVariant minimum, CAppVariant maximum)
{
    if (!minimum.IsEmpty() && CAppVariant(value).IsLessThan(minimum))
        return false;
    return maximum.IsEmpty() || !maximum.IsLessThan(value);
}

// The "SYS_VALID" rule's word on a value: false when it refuses.
inline bool IsValueAccepted(CAppLnkWnd& link, const CAppVariant& value)
{
    return !link.GetRuleValid() || link.GetRuleValid()->IsValueValid(value);
}

} // namespace edseditor
