#pragma once
// The customisation page of one item (template 2019): deadband, format,
// range and linear processing. The caller fills the members from the item
// and stores them back after the sheet ends; range and linear processing
// need a format other than Default.

#include "CPageTagParamBase.h"

class CPageTagParam final : public CPageTagParamBase
{
    Q_OBJECT

public:
    explicit CPageTagParam(const ItemUi& ui, QWidget* parent = nullptr);

    int m_nFormatIndex = -1;
    int m_bRange = 0;
    int m_bLinear = 0;
    float m_fDeadband = 0;
    float m_fLower = 0;
    float m_fUpper = 0;
    float m_fScale = 0;
    float m_fConstant = 0;
    quint32 m_lLower = 0;
    quint32 m_lUpper = 0;
    quint32 m_lScale = 0;
    quint32 m_lConstant = 0;
    int m_bReal = 0;
    int m_nDataType = 0;
    // The item's format as the page opens, the chosen one once it closed.
    int m_nFormat = 0;

    bool UpdateData() override;
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    void ShowValues();
    void OnFormatChanged();
    void OnRangeClicked();
    void OnLinearClicked();
    bool ReadRealValues();
    bool ReadIntegerValues(int format);
    bool ReadRealField(QLineEdit* field, bool refuseZero, float& value);
    bool ReadIntegerLimit(QLineEdit* field, int format, quint32& value, double& read);
    bool ReadScaleField(QLineEdit* field, bool refuseZero, quint32& value);
};
