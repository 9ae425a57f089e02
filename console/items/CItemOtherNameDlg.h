#pragma once
// The name of the byte, word, dword or real items a numeric page defines
// (template 134), with their data type: one name for a lone element or an
// array, a pattern for several single items. A type or the array is offered
// only when the selected bytes hold it.

#include "CItemNameDlg.h"

#include <array>

class CItemOtherNameDlg final : public CItemNameDlg
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 134;
    enum Type { kByte = 0, kWord = 1, kDword = 2, kReal = 3 };

    explicit CItemOtherNameDlg(const ItemUi& ui, QWidget* parent = nullptr);
    void OnInitDialog();

    std::array<int, 4> m_anElementSize{1, 2, 4, 4};
    int m_nType = kByte;

private:
    void ReadType();
    void ShowType();
    void UpdateArrayButton();
    void UpdateTypeButtons();
    bool IsOneElement() const;
    void BuildDefaultName();
    void OnTypeClicked();
    void OnModeClicked();
    void OnOK() override;

    std::array<QRadioButton*, 4> m_apType{};
};
