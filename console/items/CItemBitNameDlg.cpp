// The bit item name dialog.

#include "CItemBitNameDlg.h"

#include "ItemNames.h"
#include "ItemTypes.h"

#include <QLineEdit>
#include <QRadioButton>

// Proposes a name for the selected bits and hands back the edited one only after the shared checks
// pass. Count and mode choose its form: a plain name, a '*' pattern or an array name. The caller
// fills direction, count, first row and module before OnInitDialog, and reads m_strName after
// acceptance.
CItemBitNameDlg::CItemBitNameDlg(const ItemUi& ui, QWidget* parent) : CItemNameDlg(kTemplateId, ui, parent)
{
    BuildLayout(nullptr);
    connect(m_pSingle, &QRadioButton::clicked, this, &CItemBitNameDlg::OnModeClicked);
    connect(m_pArray, &QRadioButton::clicked, this, &CItemBitNameDlg::OnModeClicked);
}

void CItemBitNameDlg::OnInitDialog()
{
    m_nMode = kSingle;
    m_strEdit = m_strName;
    m_pArray->setEnabled(m_nCount >= 2);
    BuildDefaultName();
    ShowData();
    StartName();
}

void CItemBitNameDlg::BuildDefaultName()
{
    if (m_nMode == kArray)
        m_strEdit = ArrayItemName(Root(), m_nDirection, kItemBit, m_nFirst, m_nCount);
    else if (m_nCount > 1)
        m_strEdit = ItemNamePattern(Root(), m_nDirection, kItemBit);
    else
        m_strEdit = ItemNameAt(Root(), m_nDirection, kItemBit, m_nFirst);
}

void CItemBitNameDlg::OnModeClicked()
{
    // Picks up the new mode; the text read with it is then replaced by that mode's default name.
    ReadData();
    BuildDefaultName();
    ShowData();
}

void CItemBitNameDlg::OnOK()
{
    ReadData();
    if (!CheckNameRules(m_strEdit))
        return;
    if (m_nMode == kArray || m_nCount < 2) {
        if (!AcceptsSingleName(m_strEdit))
            return;
    } else if (!AcceptsPattern(m_strEdit, m_nFirst, m_nCount)) {
        return;
    }
    m_strName = m_strEdit;
    accept();
}
