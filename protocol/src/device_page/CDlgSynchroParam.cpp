/*
 * Asks the user which side's values win when device and configuration differ. m_nChoice carries
 * the answer both ways: OnInitDialog checks the radio button it names, and the button callback
 * writes the choice back.
 */
#include "CDlgSynchroParam.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgSynchroParam::CDlgSynchroParam(QWidget* parent)
    : CDeviceDialog(kDialogId, QStringLiteral("Synchronize Action"), parent),
      m_pSend(new QRadioButton(QStringLiteral("Send Values (KORVO to Device)"), this)),
      m_pReceive(new QRadioButton(QStringLiteral("Receive Values (Device to KORVO)"), this))
{
    m_pSend->setObjectName(QString::number(kSendId));
    m_pReceive->setObjectName(QString::number(kReceiveId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("At least one value from device is different from KORVO value."), this));
    layout->addWidget(new QLabel(QStringLiteral("What would you like to do :"), this));
    layout->addWidget(m_pSend);
    layout->addWidget(m_pReceive);
    layout->addWidget(MakeButtons([this] {
        // Stored before accept(), since the caller may read it as soon as the dialog ends.
        m_nChoice = m_pReceive->isChecked() ? 1 : 0;
        accept();
    }));
}

CDlgSynchroParam::~CDlgSynchroParam() = default;

// Any value but 1 selects sending, so one button is checked whatever the creator set.
void CDlgSynchroParam::OnInitDialog()
{
    (m_nChoice == 1 ? m_pReceive : m_pSend)->setChecked(true);
}
