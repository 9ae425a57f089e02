// The output window's preferences.

#include "CDlgPreferences.h"

#include "ConsoleStrings.h"
#include "DialogControls.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Edits the three preference fields through two check boxes and a text line. The fields go into
// the controls whenever the dialog is shown and come back only when OnOK accepts the size, so
// Cancel or a refused entry leaves them as they were. The caller must set them before showing the
// dialog and read them after it was accepted.
constexpr unsigned kRangeText = 170;

} // namespace

CDlgPreferences::CDlgPreferences(MessageBoxes& boxes, QWidget* parent) : QDialog(parent), m_boxes(boxes)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Preferences"));
    m_pAddDate = new QCheckBox(QStringLiteral("Add &date"), this);
    m_pAddDate->setObjectName(QString::number(kAddDateId));
    m_pAddLevel = new QCheckBox(QStringLiteral("Add &level"), this);
    m_pAddLevel->setObjectName(QString::number(kAddLevelId));
    m_pMaxLogSize = new QLineEdit(this);
    m_pMaxLogSize->setObjectName(QString::number(kMaxLogSizeId));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pAddDate);
    layout->addWidget(m_pAddLevel);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Maximum log file size (KB):"), m_pMaxLogSize);
    layout->addLayout(form);
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, QStringLiteral("Cancel"));
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &CDlgPreferences::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgPreferences::UpdateControls()
{
    m_pAddDate->setChecked(m_bAddDate != 0);
    m_pAddLevel->setChecked(m_bAddLevel != 0);
    m_pMaxLogSize->setText(QString::number(m_nMaxLogSize));
}

void CDlgPreferences::showEvent(QShowEvent* event)
{
    // Runs at each show event and overwrites what the controls held, including edits left from an
    // earlier showing.
    UpdateControls();
    QDialog::showEvent(event);
}

void CDlgPreferences::OnOK()
{
    bool number = false;
    // Parsed in 64 bits so that an entry such as 5000000000 reaches the range check as it is
    // instead of failing to fit 32 bits.
    const qulonglong size = m_pMaxLogSize->text().trimmed().toULongLong(&number);
    // Empty or non-numeric text, a minus sign included, keeps the dialog open without a message.
    if (!number)
        return;
    // Both limits are allowed: 1 and 2000000 pass, 0 and 2000001 bring up the warning.
    if (size < kLeastLogSize || size > kMostLogSize) {
        m_boxes.Show(CAppFormat::Format(ConsoleString(kRangeText), {kLeastLogSize, kMostLogSize}),
                     mb::kOk | mb::kIconWarning);
        return;
    }
    // Fields are written only after all checks have passed, so they never hold a half-accepted
    // state. The range check also makes the narrowing of the size lossless.
    m_bAddDate = m_pAddDate->isChecked() ? 1 : 0;
    m_bAddLevel = m_pAddLevel->isChecked() ? 1 : 0;
    m_nMaxLogSize = static_cast<quint32>(size);
    accept();
}
