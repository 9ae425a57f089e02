// The numeric item name dialog.

#include "CItemOtherNameDlg.h"

#include "ItemNames.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Lets the user name the selected bytes as numeric items and choose their data type, keeping type
// and mode consistent with the byte count. A type click decides whether an array is possible, and
// a mode click decides which types are; either one then rebuilds the default name. The caller
// fills the selection before OnInitDialog and reads m_strName and m_nType after acceptance.
struct TypeButton
{
    const char* id;
    const char* text;
};
// The order must follow the Type enum and m_anElementSize, since the button index serves as the
// type.
constexpr TypeButton kTypeButtons[] = {{"5280", "Byte (8 bits)"},
                                       {"5279", "Word (16 bits)"},
                                       {"5282", "Dword (32 bits)"},
                                       {"5281", "IEEE float"}};

} // namespace

CItemOtherNameDlg::CItemOtherNameDlg(const ItemUi& ui, QWidget* parent)
    : CItemNameDlg(kTemplateId, ui, parent)
{
    auto* typeBox = new QGroupBox(QStringLiteral("New Item(s) Data Type"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    for (size_t type = 0; type < m_apType.size(); ++type) {
        m_apType[type] = new QRadioButton(QString::fromLatin1(kTypeButtons[type].text), typeBox);
        m_apType[type]->setObjectName(QString::fromLatin1(kTypeButtons[type].id));
        typeLayout->addWidget(m_apType[type]);
        connect(m_apType[type], &QRadioButton::clicked, this, &CItemOtherNameDlg::OnTypeClicked);
    }
    BuildLayout(typeBox);
    connect(m_pSingle, &QRadioButton::clicked, this, &CItemOtherNameDlg::OnModeClicked);
    connect(m_pArray, &QRadioButton::clicked, this, &CItemOtherNameDlg::OnModeClicked);
}

void CItemOtherNameDlg::OnInitDialog()
{
    m_anElementSize = {1, 2, 4, 4};
    m_strEdit = m_strName;
    m_nType = kByte;
    m_nMode = kSingle;
    // Runs before the default name is built, because it can force the mode back to single.
    UpdateArrayButton();
    UpdateTypeButtons();
    BuildDefaultName();
    ShowData();
    ShowType();
    StartName();
}

void CItemOtherNameDlg::ReadType()
{
    for (size_t type = 0; type < m_apType.size(); ++type)
        if (m_apType[type]->isChecked())
            m_nType = int(type);
}

void CItemOtherNameDlg::ShowType()
{
    m_apType[size_t(m_nType)]->setChecked(true);
}

void CItemOtherNameDlg::UpdateArrayButton()
{
    // An array needs at least two elements: 4 bytes for words, 8 for dwords or floats.
    const int needed = 2 * m_anElementSize[size_t(m_nType)];
    const bool possible = m_nCount >= needed;
    m_pArray->setEnabled(possible);
    if (!possible)
        m_nMode = kSingle;
}

void CItemOtherNameDlg::UpdateTypeButtons()
{
    const int count = m_nCount;
    const bool array = m_nMode == kArray;
    // The bytes must divide evenly into elements, and an array needs two of them. With 6 bytes,
    // words are offered (three of them) but dwords are not; with 4 bytes, a dword is offered as a
    // single item but not as an array.
    const bool word = count % 2 == 0 && (!array || count >= 4);
    const bool wide = count % 4 == 0 && (!array || count >= 8);
    m_apType[kByte]->setEnabled(true);
    m_apType[kWord]->setEnabled(word);
    m_apType[kDword]->setEnabled(wide);
    m_apType[kReal]->setEnabled(wide);
    // Byte is the fallback because its button is enabled for any count.
    if (array && !m_apType[size_t(m_nType)]->isEnabled())
        m_nType = kByte;
}

bool CItemOtherNameDlg::IsOneElement() const
{
    // Each limit is one above the element size, so 2 bytes are one word and 4 bytes one dword.
    switch (m_nType) {
    case kByte:
        return m_nCount < 2;
    case kWord:
        return m_nCount < 3;
    default:
        return m_nCount < 5;
    }
}

void CItemOtherNameDlg::BuildDefaultName()
{
    // Item data types are numbered one above the Type enum: kByte gives 1, kReal gives 4.
    const quint32 dataType = quint32(m_nType) + 1;
    // Tested before the mode, since a lone element gets a plain numbered name. Otherwise 8 bytes
    // as words give an array name with length 8 / 2 = 4.
    if (IsOneElement())
        m_strEdit = ItemNameAt(Root(), m_nDirection, dataType, m_nFirst);
    else if (m_nMode == kSingle)
        m_strEdit = ItemNamePattern(Root(), m_nDirection, dataType);
    else
        m_strEdit = ArrayItemName(Root(), m_nDirection, dataType, m_nFirst,
                                  m_nCount / m_anElementSize[size_t(m_nType)]);
}

void CItemOtherNameDlg::OnTypeClicked()
{
    ReadData();
    ReadType();
    UpdateArrayButton();
    BuildDefaultName();
    ShowData();
    ShowType();
}

void CItemOtherNameDlg::OnModeClicked()
{
    ReadData();
    ReadType();
    UpdateTypeButtons();
    BuildDefaultName();
    ShowData();
    ShowType();
}

void CItemOtherNameDlg::OnOK()
{
    ReadData();
    ReadType();
    if (!CheckNameRules(m_strEdit))
        return;
    if (m_nMode == kArray || IsOneElement()) {
        if (!AcceptsSingleName(m_strEdit))
            return;
    } else {
        // Checks the pattern as typed, '*' included; AcceptsPattern then checks the length of each
        // name made from it.
        if (!CheckNameLength(m_strEdit))
            return;
        if (!AcceptsPattern(m_strEdit, m_nFirst, m_nCount / m_anElementSize[size_t(m_nType)]))
            return;
    }
    m_strName = m_strEdit;
    accept();
}
