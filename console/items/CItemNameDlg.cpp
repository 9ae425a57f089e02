// The item name dialogs' shared part.

#include "CItemNameDlg.h"

#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "DialogControls.h"
#include "ItemNames.h"
#include "ItemRecords.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Supplies the widgets, the widget-to-member transfer and the name checks on which the bit and
// numeric name dialogs build. A derived constructor calls BuildLayout once, with its own box or
// null; its handlers then read the widgets, rebuild the name and show it again. Its OnOK picks the
// single-name or the pattern check. A failed check returns false and leaves the dialog open.
constexpr unsigned kNameLabelText = 1378;
constexpr unsigned kStarRefusedText = 33661;
constexpr unsigned kDuplicatedText = 33662;
constexpr unsigned kStarNeededText = 33663;
constexpr unsigned kOkButton = 1007;

} // namespace

CItemNameDlg::CItemNameDlg(unsigned templateId, const ItemUi& ui, QWidget* parent) : QDialog(parent), m_ui(ui)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(QStringLiteral("Item Name Definition"));
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("5285"));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1006"));
    SetUpperCaseStyle(m_pEdit);
    m_pSingle = new QRadioButton(QStringLiteral("One or Several Single Item(s)"), this);
    m_pSingle->setObjectName(QStringLiteral("5284"));
    m_pArray = new QRadioButton(QStringLiteral("One Item of Array Type"), this);
    m_pArray->setObjectName(QStringLiteral("5283"));
}

void CItemNameDlg::BuildLayout(QWidget* above)
{
    auto* layout = new QVBoxLayout(this);
    if (above)
        layout->addWidget(above);
    auto* modeBox = new QGroupBox(QStringLiteral("Define Selected Area  As"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    // Radio buttons exclude each other within one parent, so this pair needs a box of its own,
    // apart from the data type buttons of the numeric dialog.
    m_pSingle->setParent(modeBox);
    m_pArray->setParent(modeBox);
    modeLayout->addWidget(m_pSingle);
    modeLayout->addWidget(m_pArray);
    layout->addWidget(modeBox);
    layout->addWidget(m_pLabel);
    layout->addWidget(m_pEdit);
    QPushButton* ok = MakeButton(this, kOkButton, QStringLiteral("&OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, QStringLiteral("&Cancel"));
    QPushButton* help = MakeButton(this, kIdHelp, QStringLiteral("&Help"));
    ok->setDefault(true);
    AddButtonRow(layout, {ok, cancel, help});
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { m_ui.Help(); });
    // The help key opens the help document too.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            [this] { m_ui.Help(); });
}

void CItemNameDlg::StartName()
{
    m_pLabel->setText(KelFormat(ConsoleString(kNameLabelText), CUseTag::kMaxItemNameLength));
}

void CItemNameDlg::ReadData()
{
    m_strEdit = m_pEdit->text();
    m_nMode = m_pArray->isChecked() ? kArray : kSingle;
}

void CItemNameDlg::ShowData()
{
    m_pEdit->setText(m_strEdit);
    // Qt ignores unchecking the checked button of an exclusive pair; the call with true is what
    // flips it. setChecked emits no clicked signal, so the mode handlers are not entered again.
    m_pArray->setChecked(m_nMode == kArray);
    m_pSingle->setChecked(m_nMode != kArray);
}

QString CItemNameDlg::Root() const
{
    return m_pModule ? m_pModule->strRoot : QString();
}

void CItemNameDlg::Refuse(unsigned textId) const
{
    m_ui.Show(ConsoleString(textId), mb::kOk | mb::kIconError);
}

bool CItemNameDlg::CheckNameRules(const QString& text) const
{
    // Nonzero means the name passes. Without an interface there are no rules to apply, and the
    // name passes too.
    return !m_pItems || m_pItems->CheckName(text, 1, 0) != 0;
}

bool CItemNameDlg::CheckNameLength(const QString& name) const
{
    // The length check exists on CUseTag only; with another kind of interface the name passes.
    auto* full = dynamic_cast<CUseTag*>(m_pItems);
    return !full || full->CheckItemNameLength(name) != 0;
}

bool CItemNameDlg::AcceptsSingleName(const QString& text) const
{
    if (HasNameStar(text, kStarScan)) {
        Refuse(kStarRefusedText);
        return false;
    }
    // The name is for an item not made yet, so no record is passed as its present holder, unlike a
    // rename.
    if (m_pDevice && CUseTag::IsItemNameUsed(nullptr, text, m_pDevice->modules)) {
        Refuse(kDuplicatedText);
        return false;
    }
    return true;
}

bool CItemNameDlg::AcceptsPattern(const QString& text, int first, int count) const
{
    if (!HasNameStar(text, kStarScan)) {
        Refuse(kStarNeededText);
        return false;
    }
    // Tries each name the pattern will make and stops at the first refusal. The number grows by
    // one per item, not by the item's size: first 4 and count 3 test the numbers 4, 5 and 6.
    for (int index = 0; index < count; ++index) {
        QString name = text;
        ReplaceNameStar(name, qint64(first) + index, kStarScan);
        if (!CheckNameLength(name))
            return false;
        if (m_pDevice && CUseTag::IsItemNameUsed(nullptr, name, m_pDevice->modules)) {
            Refuse(kDuplicatedText);
            return false;
        }
    }
    return true;
}
