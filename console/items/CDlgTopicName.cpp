// The device name dialog.

#include "CDlgTopicName.h"

#include "KorvoProtocol.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDlgTopicName::CDlgTopicName(const QString& name, int deviceNumber, CInterfaceTag* items, QWidget* parent)
    : QDialog(parent), m_strName(name), m_nDeviceNumber(deviceNumber), m_pItems(items)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Device Name"));
    m_pName = new QLineEdit(name, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pName);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgTopicName::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDlgTopicName::OnOK()
{
    QString name = m_pName->text().trimmed();
    if (name.isEmpty() || (m_pItems && m_pItems->IsDeviceNameUsed(m_nDeviceNumber, name)))
        return;
    m_strName = name;
    accept();
}
