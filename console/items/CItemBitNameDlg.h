#pragma once
// The name of the bit items a bit page defines (template 238): one name for
// a lone bit or a bit array, a pattern for several single bits.

#include "CItemNameDlg.h"

class CItemBitNameDlg final : public CItemNameDlg
{
    Q_OBJECT

public:
    static constexpr unsigned kTemplateId = 238;

    explicit CItemBitNameDlg(const ItemUi& ui, QWidget* parent = nullptr);
    // Takes the members the caller filled: proposes the default name.
    void OnInitDialog();

private:
    void BuildDefaultName();
    void OnModeClicked();
    void OnOK() override;
};
