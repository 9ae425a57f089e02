#pragma once
// The console's drop-down list box as the protocol library drives it.

#include "KorvoProtocol.h"

class QComboBox;

class ComboBoxControl final : public CComboBoxInterface
{
public:
    explicit ComboBoxControl(QComboBox* combo) : m_pCombo(combo) {}

    void ShowWindow(bool show) override;
    void ResetContent() override;
    int AddString(const QString& text) override;
    void SetItemData(int index, quintptr data) override;
    quintptr GetItemData(int index) override;
    void SetCurSel(int index) override;
    int GetCurSel() override;

private:
    QComboBox* m_pCombo;
};
