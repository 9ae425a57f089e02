// The drop-down list box of the protocol library.

#include "ComboBoxControl.h"

#include <QComboBox>

// Passes the protocol library's list box calls on to a Qt combo box it does not own; with an index
// out of range, writing data does nothing and reading it gives 0.
void ComboBoxControl::ShowWindow(bool show)
{
    m_pCombo->setVisible(show);
}

void ComboBoxControl::ResetContent()
{
    m_pCombo->clear();
}

int ComboBoxControl::AddString(const QString& text)
{
    m_pCombo->addItem(text);
    return m_pCombo->count() - 1;
}

void ComboBoxControl::SetItemData(int index, quintptr data)
{
    if (index >= 0 && index < m_pCombo->count())
        m_pCombo->setItemData(index, QVariant::fromValue(data));
}

quintptr ComboBoxControl::GetItemData(int index)
{
    if (index < 0 || index >= m_pCombo->count())
        return 0;
    return m_pCombo->itemData(index).value<quintptr>();
}

void ComboBoxControl::SetCurSel(int index)
{
    // Any index out of range becomes -1, which clears the selection.
    m_pCombo->setCurrentIndex(index >= 0 && index < m_pCombo->count() ? index : -1);
}

int ComboBoxControl::GetCurSel()
{
    return m_pCombo->currentIndex();
}
