// The customisation page of several items.

#include "CPageTagParamMulti.h"

#include "CTag.h"
#include "CTagList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>

// Edits the parameters of a list of items at once, through the CTagList the caller passes in.
// OnInitDialog shows the common texts and box states, UpdateData lets the list check the texts,
// and OnOK writes the result to the items one by one. m_nLimits and m_nScaling keep the states
// found at the start, so that a box can return to them when its fields are emptied. With a null
// list the page shows nothing and OnOK does nothing.
CPageTagParamMulti::CPageTagParamMulti(CTagList* values, const ItemUi& ui, QWidget* parent)
    : CPageTagParamBase(ui, parent), m_pValues(values)
{
    m_pDeadband->setMaxLength(kDeadbandLength);
    connect(m_pFormatList, &QComboBox::activated, this, &CPageTagParamMulti::OnFormatChanged);
    connect(m_pRange, &QCheckBox::clicked, this, [this] { EnableLimits(IsOn(m_pRange)); });
    connect(m_pLinear, &QCheckBox::clicked, this, [this] { EnableScaling(IsOn(m_pLinear)); });
    for (QLineEdit* edit : {m_pLower, m_pUpper})
        connect(edit, &QLineEdit::textEdited, this, &CPageTagParamMulti::OnLimitsEdited);
    for (QLineEdit* edit : {m_pScale, m_pConstant})
        connect(edit, &QLineEdit::textEdited, this, &CPageTagParamMulti::OnScalingEdited);
}

Qt::CheckState CPageTagParamMulti::StateOf(int flag)
{
    switch (flag) {
    case 0:
        return Qt::Unchecked;
    case 1:
        return Qt::Checked;
    default:
        return Qt::PartiallyChecked;
    }
}

bool CPageTagParamMulti::IsOn(const QCheckBox* box)
{
    // Indeterminate counts as on: the fields stay open for editing, and OnOK applies their texts
    // instead of clearing the items' settings.
    return box->checkState() != Qt::Unchecked;
}

void CPageTagParamMulti::OnInitDialog()
{
    if (!m_pValues)
        return;
    QString deadband, format, lower, upper, scale, constant;
    m_pValues->GetCommonTexts(deadband, format, m_nLimits, lower, upper, m_nScaling, scale, constant);
    m_pDeadband->setText(deadband);
    std::array<int, 6> formats{};
    // count starts as the capacity of the array, 6, and bounds the loop after the call, so it must
    // not come back larger.
    int count = int(formats.size());
    m_pValues->GetFormats(formats.data(), count);
    int selected = -1;
    for (int index = 0; index < count; ++index) {
        AddFormat(formats[size_t(index)]);
        if (m_pFormatList->itemText(index) == format)
            selected = index;
    }
    // The blank entry stands for formats that differ. It is appended last so that index 0 stays
    // the entry treated as Default, and its data -1 tells OnOK to leave the formats alone.
    m_pFormatList->addItem(QString(), -1);
    if (format.isEmpty())
        selected = m_pFormatList->count() - 1;
    m_pFormatList->setCurrentIndex(selected);
    // Tristate lets the user click back to indeterminate after having changed the box.
    m_pRange->setTristate(true);
    m_pLinear->setTristate(true);
    if (selected == 0) {
        ClearValues();
        return;
    }
    m_pRange->setCheckState(StateOf(m_nLimits));
    m_pLinear->setCheckState(StateOf(m_nScaling));
    EnableLimits(IsOn(m_pRange));
    EnableScaling(IsOn(m_pLinear));
    m_pLower->setText(lower);
    m_pUpper->setText(upper);
    m_pScale->setText(scale);
    m_pConstant->setText(constant);
}

void CPageTagParamMulti::OnFormatChanged()
{
    if (m_pFormatList->currentIndex() == 0) {
        ClearValues();
        return;
    }
    m_pRange->setEnabled(true);
    m_pLinear->setEnabled(true);
    EnableLimits(IsOn(m_pRange));
    EnableScaling(IsOn(m_pLinear));
}

void CPageTagParamMulti::OnLimitsEdited()
{
    // textEdited fires for typing, not for setText, so filling the page does not get here. With
    // m_nLimits at 2, typing a limit checks the box, and emptying both fields makes it
    // indeterminate again.
    const bool typed = !m_pLower->text().isEmpty() || !m_pUpper->text().isEmpty();
    m_pRange->setCheckState(typed ? Qt::Checked : StateOf(m_nLimits));
}

void CPageTagParamMulti::OnScalingEdited()
{
    const bool typed = !m_pScale->text().isEmpty() || !m_pConstant->text().isEmpty();
    m_pLinear->setCheckState(typed ? Qt::Checked : StateOf(m_nScaling));
}

bool CPageTagParamMulti::UpdateData()
{
    double deadband = 0;
    // The number is only checked here and then dropped; OnOK parses the text again.
    if (!ReadDeadband(true, deadband))
        return false;
    if (!m_pValues)
        return true;
    QString message;
    int field = 0;
    const int format = SelectedFormat();
    // The list reports the id of the field it refused, and EditOfId finds the edit to focus.
    if (!m_pValues->CheckLimits(m_pLower->text(), kLowerId, m_pUpper->text(), kUpperId, format, message,
                                field))
        return Refuse(EditOfId(field), message);
    if (!m_pValues->CheckScaling(m_pScale->text(), kScaleId, m_pConstant->text(), kConstantId, format,
                                 message, field))
        return Refuse(EditOfId(field), message);
    return true;
}

void CPageTagParamMulti::OnOK()
{
    if (!m_pValues)
        return;
    const QString deadbandText = m_pDeadband->text();
    double deadband = 0;
    // An empty field leaves the deadband of the items as it is: 0 has to be typed to be written.
    const bool deadbandSet = !deadbandText.isEmpty() && ParseReal(deadbandText, deadband);
    const int format = SelectedFormat();
    const bool limits = IsOn(m_pRange);
    const bool scaling = IsOn(m_pLinear);
    for (int index = 0; index < m_pValues->GetCount(); ++index) {
        CTag* value = m_pValues->GetAt(index);
        if (deadbandSet)
            value->SetDeadband(float(deadband));
        // The format is set first, so ApplyLimits and ApplyScaling run on an item that already has
        // the new one.
        if (format != -1)
            value->SetFormat(format);
        if (limits)
            value->ApplyLimits(m_pLower->text(), m_pUpper->text());
        else
            value->ClearLimits();
        // An unchecked box clears the scaling of the items in the list, even where it was
        // unchecked from the start.
        if (scaling)
            value->ApplyScaling(m_pScale->text(), m_pConstant->text());
        else
            value->ClearScaling();
    }
}
