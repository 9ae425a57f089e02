/*
 * Does the display work the numeric editors share when they are activated: disables a read-only
 * page's controls, then shows description, limits and unit. The scaled flag filled in by the
 * formatting goes back to the caller.
 */
#include "EdsParamEditorTools.h"

#include "UserParamNumericEIP.h"

namespace edseditor {

int ShowNumberLimits(CAppLnkWnd& link, CUserParamNumericEIP* param, QString& minimum, QString& maximum)
{
    if (IsReadOnlyEditor(link))
        link.DisableAllCtrl(1);
    link.SetDescription(param);
    int scaled = 0;
    minimum = param->FormatScaledValue(param->GetMinValue(), scaled);
    maximum = param->FormatScaledValue(param->GetMaxValue(), scaled);
    Ctrl<CAppCtrlStatic>(link, kMinimumId)->SetValue(minimum);
    Ctrl<CAppCtrlStatic>(link, kMaximumId)->SetValue(maximum);
    Ctrl<CAppCtrlStatic>(link, kUnitId)->SetValue(param->GetUnit(link.GetResources()));
    return scaled;
}

} // namespace edseditor
