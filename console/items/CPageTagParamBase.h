#pragma once
// The controls of the customisation page (template 2019), which the pages
// of one item and of several items share: the deadband (1143), the format
// list (1009), the range box (5267) with the lower and upper limits (1155,
// 1087) and the linear processing box (5268) with the coefficient and the
// constant (1088, 1089).

#include "CTagPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CPageTagParamBase : public CTagPage
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 2019;
    static constexpr int kLowerId = 1155;
    static constexpr int kUpperId = 1087;
    static constexpr int kScaleId = 1088;
    static constexpr int kConstantId = 1089;

    QComboBox* GetFormatList() const { return m_pFormatList; }
    QCheckBox* GetRangeBox() const { return m_pRange; }
    QCheckBox* GetLinearBox() const { return m_pLinear; }
    QLineEdit* GetDeadbandEdit() const { return m_pDeadband; }
    QLineEdit* GetLowerEdit() const { return m_pLower; }
    QLineEdit* GetUpperEdit() const { return m_pUpper; }
    QLineEdit* GetScaleEdit() const { return m_pScale; }
    QLineEdit* GetConstantEdit() const { return m_pConstant; }

protected:
    CPageTagParamBase(const ItemUi& ui, QWidget* parent);
    // Adds a format entry: its text and the format as item data.
    void AddFormat(int format);
    // The item data of the selected entry; -1 when none is selected.
    int SelectedFormat() const;
    void EnableLimits(bool on);
    void EnableScaling(bool on);
    // Default: no range and no linear processing.
    void ClearValues();
    // The deadband text: empty (when allowed), or a number from 0 to 100.
    bool ReadDeadband(bool emptyAllowed, double& value);
    QLineEdit* EditOfId(int id) const;

    QComboBox* m_pFormatList;
    QCheckBox* m_pRange;
    QCheckBox* m_pLinear;
    QLineEdit* m_pDeadband;
    QLineEdit* m_pLower;
    QLineEdit* m_pUpper;
    QLineEdit* m_pScale;
    QLineEdit* m_pConstant;
};
