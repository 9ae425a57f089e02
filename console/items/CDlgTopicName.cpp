// The device name dialog.

#include "CDlgTopicName.h"

#include "ConsoleStrings.h"
#include "ItemNames.h"
#include "DialogControls.h"
#include "ItemTexts.h"
#include "KorvoProtocol.h"
#include "MessageBoxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Offers a device's name for editing in a single field and hands the result back in m_strName.
// Cancel goes straight to reject, while OK goes to OnOK, which closes the dialog only when the
// name passes its checks. Until then m_strName holds the name passed in.
CDlgTopicName::CDlgTopicName(const QString& name, int deviceNumber, CInterfaceTag* items, MessageBoxes& boxes,
                             QWidget* parent)
    : QDialog(parent), m_strName(name), m_nDeviceNumber(deviceNumber), m_pItems(items), m_boxes(boxes)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Properties"));
    m_pName = new QLineEdit(name.left(kMaxNameLength), this);
    m_pName->setObjectName(QStringLiteral("5297"));
    m_pName->setMaxLength(kMaxNameLength);
    SetUpperCaseStyle(m_pName);
    auto* label = new QLabel(QStringLiteral("Device &Name:"), this);
    label->setBuddy(m_pName);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pName);
    QPushButton* ok = MakeButton(this, kIdOk, QStringLiteral("OK"));
    QPushButton* cancel = MakeButton(this, kIdCancel, QStringLiteral("Cancel"));
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtonRow(layout, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &CDlgTopicName::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgTopicName::OnOK()
{
    const QString name = m_pName->text();
    // The name rules are tested before uniqueness. Without an item interface both tests are
    // skipped and the text is taken as typed.
    if (m_pItems && !m_pItems->CheckName(name, 0, 1))
        return;
    if (m_pItems && m_pItems->IsDeviceNameUsed(m_nDeviceNumber, name)) {
        // The dialog stays open with the typed text, so the user can correct it.
        m_boxes.Show(ConsoleString(kDeviceNameUsedText), mb::kOk | mb::kIconError);
        return;
    }
    m_strName = name;
    accept();
}
