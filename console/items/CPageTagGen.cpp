// The item identification page.

#include "CPageTagGen.h"

#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "ItemNames.h"
#include "ItemRecords.h"
#include "ItemTexts.h"
#include "ItemTypes.h"
#include "MessageBoxes.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// Shows one item's identity and lets its name be edited. The constructor builds the fields,
// OnInitDialog derives the offsets from the item and fills them, and UpdateData takes the typed
// name back once CheckName passes it. The page never writes to the item: the accepted name waits
// in m_strName for the caller to copy.
CPageTagGen::CPageTagGen(const ItemUi& ui, QWidget* parent) : CTagPage(kTemplateId, ui, parent)
{
    m_pName = MakeEdit("5087", QStringLiteral("Item Name"));
    // Qt also cuts text set by code to this length, so a longer stored name appears shortened
    // while m_strName keeps it whole.
    m_pName->setMaxLength(CUseTag::kMaxItemNameLength);
    SetUpperCaseStyle(m_pName);
    m_pDataType = MakeEdit("5265", QStringLiteral("Data Type"), true);
    m_pBlockOffset = MakeEdit("5263", QStringLiteral("Block Offset"), true);
    m_pItemOffset = MakeEdit("1002", QStringLiteral("Item Offset"), true);
    m_pBitEdit = MakeEdit("1003", QStringLiteral("Bit"), true);
    m_pSyntax = MakeEdit("5261", QStringLiteral("Corresponding IEC Syntax :"), true);
    m_pBitLabel = new QLabel(QStringLiteral("Bit in the byte :"), this);
    m_pBitLabel->setObjectName(QStringLiteral("5298"));
    m_pBitNote = new QLabel(QStringLiteral("(0 to 7)"), this);
    m_pBitNote->setObjectName(QStringLiteral("5299"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Item &Name :"), m_pName);
    layout->addRow(QStringLiteral("Data Type :"), m_pDataType);
    layout->addRow(QStringLiteral("Block Offset in the Device (bytes) :"), m_pBlockOffset);
    layout->addRow(QStringLiteral("Item Offset in the Block (bytes) :"), m_pItemOffset);
    layout->addRow(m_pBitLabel, m_pBitEdit);
    layout->addRow(QString(), m_pBitNote);
    layout->addRow(QStringLiteral("Corresponding IEC Syntax :"), m_pSyntax);
}

void CPageTagGen::OnInitDialog()
{
    if (!m_pItem)
        return;
    m_strSyntax = m_pItem->strSyntax;
    m_strName = m_pItem->strName;
    // Read-only items still open the page, but their name cannot be typed over.
    m_pName->setReadOnly(m_pItem->byReadOnly != 0);
    const bool bit = m_pItem->dwDataType == kItemBit;
    const int place = int(m_pItem->desc.dwPlace);
    // A bit item's place counts bits, so 19 is byte 2, bit 3; for other types it is already the
    // byte offset.
    m_nItemOffset = bit ? place / 8 : place;
    m_nBit = bit ? place % 8 : 0;
    ShowData();
    m_pBitEdit->setVisible(bit);
    m_pBitLabel->setVisible(bit);
    m_pBitNote->setVisible(bit);
    // A stored name the rules refuse says so as the page shows.
    CheckName(m_strName);
}

void CPageTagGen::ShowData()
{
    m_pName->setText(m_strName);
    m_pDataType->setText(m_strDataType);
    m_pBlockOffset->setText(QString::number(m_nBlockOffset));
    m_pItemOffset->setText(QString::number(m_nItemOffset));
    m_pBitEdit->setText(QString::number(m_nBit));
    m_pSyntax->setText(m_strSyntax);
}

// The interface's rules come first, then the search for a duplicate in the device's modules.
// Either check is skipped when its pointer is null, and only the duplicate case shows a message
// from here.
bool CPageTagGen::CheckName(const QString& name) const
{
    if (m_pItems && !m_pItems->CheckName(name, 0, 0))
        return false;
    if (m_pModules && CUseTag::IsItemNameUsed(m_pItem, name, *m_pModules)) {
        m_ui.Show(ConsoleString(kItemNameExistsText), mb::kOk | mb::kIconError);
        return false;
    }
    return true;
}

bool CPageTagGen::UpdateData()
{
    const QString name = m_pName->text();
    // On refusal m_strName keeps its former value, and the text is selected for retyping.
    if (!CheckName(name)) {
        m_pName->setFocus();
        m_pName->selectAll();
        return false;
    }
    m_strName = name;
    return true;
}
