/*
 * Edits a numeric parameter in a numeric edit field, in scaled units when the descriptor asks for
 * scaling. OnUserActive formats the value, the limits and the default. OnUserChange judges each
 * edit against the limits and answers 0 for a refused one, and OnUserExit converts back to the raw
 * value, asks the validity rule and stores value and base. Scaled and raw values must not be
 * mixed: the limit texts are in shown units, the parameter's own limits in raw ones.
 */
#include "CUserLnkParamNumEIP.h"

#include "EdsParamEditorTools.h"

#include "UserParamNumericEIP.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"
#include "CAppTools.h"

using namespace edseditor;

KEL_IMPLEMENT_DYNCREATE(CUserLnkParamNumEIP, CAppLnkSheet)

CUserLnkParamNumEIP::CUserLnkParamNumEIP() = default;

CUserLnkParamNumEIP::~CUserLnkParamNumEIP() = default;

void CUserLnkParamNumEIP::OnUserCreate()
{
    AddView(kDialogId, QString());
}

int CUserLnkParamNumEIP::OnUserInit()
{
    AddNumberCtrls(*this, new CAppCtrlEditNumeric(1, 255));
    return CAppLnkWnd::OnUserInit();
}

bool CUserLnkParamNumEIP::IsScaling()
{
    return (GetUserParamAs<CUserParamNumericEIP>()->GetDescriptor() & kDescriptorScaling) != 0;
}

void CUserLnkParamNumEIP::OnUserActive()
{
    auto* param = GetUserParamAs<CUserParamNumericEIP>();
    auto* edit = Ctrl<CAppCtrlEditNumeric>(*this, kValueId);
    auto* button = Ctrl<CAppCtrlButton>(*this, kDefaultId);
    int scaled = ShowNumberLimits(*this, param, m_strMinimum, m_strMaximum);
    const QString current = param->FormatScaledValue(param->GetVariant(), scaled);
    edit->SetValideBase(static_cast<int>(param->GetAllowedBases(GetResources())));
    edit->SetBase(param->GetBase(GetResources()));
    if (scaled) {
        // A scaled value is a decimal number whatever the raw type: the
        // edit reads it as a real and the text keeps its precision.
        edit->SetValue(CAppVariant(current.toDouble()));
        // The text is set after the value, so the parameter's own formatting is what stays in the
        // field.
        edit->setText(current);
    } else {
        edit->SetValue(param->GetVariant());
    }
    const CAppVariant defaultValue = param->GetDefaultValue();
    if (defaultValue.IsEmpty()) {
        button->setText(QString());
        button->setEnabled(false);
        return;
    }
    button->setText(param->FormatScaledValue(defaultValue, scaled));
}

int CUserLnkParamNumEIP::OnUserChange(unsigned controlId)
{
    auto* param = GetUserParamAs<CUserParamNumericEIP>();
    auto* edit = Ctrl<CAppCtrlEditNumeric>(*this, kValueId);
    if (controlId == kDefaultId) {
        // The caption was formatted by OnUserActive in the same units as the edit, so it can be
        // copied without conversion.
        edit->setText(Ctrl<CAppCtrlButton>(*this, kDefaultId)->text());
        return 1;
    }
    if (controlId != kValueId)
        return 1;
    if (IsScaling()) {
        const QString text = edit->text();
        if (!CUserParamNumericEIP::IsDecimalText(text))
            return 0;
        // Typed text and limit texts are both in shown units, so all three are compared as reals
        // without undoing the scaling.
        const CAppVariant value(text.toDouble());
        return IsWithinLimits(value, CAppVariant(m_strMinimum.toDouble()),
                              CAppVariant(m_strMaximum.toDouble()))
                   ? 1
                   : 0;
    }
    if (edit->IsError())
        return 0;
    // Without scaling the edit already yields a raw value, which is compared with the parameter's
    // raw limits.
    return IsWithinLimits(edit->GetValue(), param->GetMinValue(), param->GetMaxValue()) ? 1 : 0;
}

int CUserLnkParamNumEIP::OnUserExit()
{
    if (IsReadOnlyEditor(*this))
        return 1;
    auto* param = GetUserParamAs<CUserParamNumericEIP>();
    auto* edit = Ctrl<CAppCtrlEditNumeric>(*this, kValueId);
    CAppVariant value = edit->GetValue();
    // With scaling the edit's own value is the shown number, so the raw value is parsed from the
    // text instead.
    if (IsScaling())
        value = param->ParseScaledValue(edit->text());
    // A refusal stores nothing; the text is selected for retyping and 0 is returned.
    if (!IsValueAccepted(*this, value)) {
        edit->setFocus();
        edit->selectAll();
        return 0;
    }
    param->SetVariant(value);
    // The base the user chose is kept with the parameter, and OnUserActive reads it back on the
    // next visit.
    param->SetBase(static_cast<CAppTools::EN_BASE>(edit->GetBase()), GetResources());
    return 1;
}

QString CUserLnkParamNumEIP::OnUserToolTips(unsigned)
{
    return QString();
}

KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkParamNumEIP)
