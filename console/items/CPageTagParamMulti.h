#pragma once
// The customisation page of several items (template 2019): what the items
// share is shown, what differs is left empty (a box that differs shows
// indeterminate), and only what the user sets is written to every item on
// OK, through the items' value objects.

#include "CPageTagParamBase.h"

class CTagList;

class CPageTagParamMulti final : public CPageTagParamBase
{
    Q_OBJECT

public:
    static constexpr int kDeadbandLength = 32;

    CPageTagParamMulti(CTagList* values, const ItemUi& ui, QWidget* parent = nullptr);

    CTagList* m_pValues;
    int m_nLimits = 0;
    int m_nScaling = 0;

    bool UpdateData() override;
    void OnOK() override;

protected:
    void OnInitDialog() override;

private:
    void OnFormatChanged();
    void OnLimitsEdited();
    void OnScalingEdited();
    static Qt::CheckState StateOf(int flag);
    static bool IsOn(const QCheckBox* box);
};
