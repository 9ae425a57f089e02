/*
 * Lets the user pick a numeric parameter's value by name or type it as a number. OnUserInit
 * creates the controls; OnUserActive fills them from the parameter and keeps the default as a name
 * or as formatted text, which OnUserChange later puts into the combo. OnUserExit turns the combo's
 * text back into a value: a known name is stored at once, a number after conversion, limits and
 * rule. It answers 0 through KeepPage when a number is refused, and nothing is stored then.
 */
#include "CUserLnkParamNumAndEnum.h"

#include "EdsParamEditorTools.h"

#include "CUserCtrlCombo.h"
#include "UserParamNumAndEnum.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlStatic.h"
#include "CAppEmptyProfile.h"

#include <QAbstractItemModel>

using namespace edseditor;

KEL_IMPLEMENT_DYNCREATE(CUserLnkParamNumAndEnum, CAppLnkSheet)

CUserLnkParamNumAndEnum::CUserLnkParamNumAndEnum() = default;

CUserLnkParamNumAndEnum::~CUserLnkParamNumAndEnum() = default;

void CUserLnkParamNumAndEnum::OnUserCreate()
{
    AddView(kDialogId, QString());
}

int CUserLnkParamNumAndEnum::OnUserInit()
{
    AddNumberCtrls(*this, new CUserCtrlCombo);
    return CAppLnkWnd::OnUserInit();
}

void CUserLnkParamNumAndEnum::OnUserActive()
{
    auto* param = GetUserParamAs<CUserParamNumAndEnum>();
    auto* combo = Ctrl<CUserCtrlCombo>(*this, kValueId);
    auto* button = Ctrl<CAppCtrlButton>(*this, kDefaultId);
    int scaled = ShowNumberLimits(*this, param, m_strMinimum, m_strMaximum);
    // The drop-down list answers no read-only message of its own.
    if (IsReadOnlyEditor(*this))
        combo->setEnabled(false);
    // Each visit fills the list afresh, sorted as the drop-down list keeps
    // its entries; the selection follows its entry.
    combo->clear();
    // The clear comes first because the page can be activated repeatedly, and the sort runs once
    // SetParam has supplied the entries.
    combo->SetParam(param);
    combo->model()->sort(0);
    m_DefaultValue = param->GetDefaultValue();
    // An empty name tells OnUserChange that the default is a number, so a name left from an
    // earlier visit must not survive.
    m_strDefaultName.clear();
    if (m_DefaultValue.IsEmpty()) {
        button->setText(QString());
        button->setEnabled(false);
        return;
    }
    QString name;
    if (param->ValueToText(m_DefaultValue, name)) {
        m_strDefaultName = name;
        button->setText(name);
        return;
    }
    // The default has no name here. Its formatted text replaces the raw value, so the button's
    // caption and what OnUserChange gives the combo stay the same.
    const QString text = param->FormatScaledValue(m_DefaultValue, scaled);
    m_DefaultValue = CAppVariant(text);
    button->setText(text);
}

int CUserLnkParamNumAndEnum::OnUserChange(unsigned controlId)
{
    if (controlId != kDefaultId)
        return 1;
    auto* combo = Ctrl<CUserCtrlCombo>(*this, kValueId);
    if (m_strDefaultName.isEmpty())
        combo->SetValue(m_DefaultValue);
    else
        combo->SelectText(m_strDefaultName);
    return 1;
}

int CUserLnkParamNumAndEnum::KeepPage()
{
    Ctrl<CUserCtrlCombo>(*this, kValueId)->setFocus();
    return 0;
}

int CUserLnkParamNumAndEnum::OnUserExit()
{
    if (IsReadOnlyEditor(*this))
        return 1;
    auto* param = GetUserParamAs<CUserParamNumAndEnum>();
    const QString text = Ctrl<CUserCtrlCombo>(*this, kValueId)->GetText();
    CAppVariant value;
    // Names are tried before numbers, so text that matches an entry is not read as a number and
    // skips the limits and the rule.
    if (param->TextToValue(text, value)) {
        param->SetVariant(value);
        return 1;
    }
    if (param->GetDescriptor() & kDescriptorScaling) {
        // A scaled value is a decimal number (12.5), which no conversion to
        // the raw type would take: it goes back through the inverse scaling.
        if (!CUserParamNumericEIP::IsDecimalText(text) || text.isEmpty())
            return KeepPage();
        value = param->ParseScaledValue(text);
    } else {
        int error = 0;
        value = param->ParseValueText(text, error);
        if (error)
            return KeepPage();
    }
    // The value is raw by now, unscaled if need be, so it is compared with the parameter's raw
    // limits and not with the texts shown.
    if (!IsWithinLimits(value, param->GetMinValue(), param->GetMaxValue()))
        return KeepPage();
    if (!IsValueAccepted(*this, value))
        return KeepPage();
    param->SetVariant(value);
    return 1;
}

QString CUserLnkParamNumAndEnum::OnUserToolTips(unsigned)
{
    return QString();
}

KEL_IMPLEMENT_EMPTY_PROFILE(CUserLnkParamNumAndEnum)
