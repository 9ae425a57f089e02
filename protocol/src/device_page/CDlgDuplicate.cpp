/*
 * Adds two check boxes to the count dialog and carries their state in and out through the 0/1
 * members.
 */
#include "CDlgDuplicate.h"

#include <QCheckBox>
#include <QVBoxLayout>

CDlgDuplicate::CDlgDuplicate(QWidget* parent)
    : CDlgDuplicateCount(kDialogId, QStringLiteral("Duplicate selected device"), parent),
      m_pIncrementIp(new QCheckBox(QStringLiteral("Increment IP Address"), this)),
      m_pIncrementInstances(new QCheckBox(QStringLiteral("Increment Instances"), this))
{
    m_pIncrementIp->setObjectName(QString::number(kIncrementIpId));
    m_pIncrementInstances->setObjectName(QString::number(kIncrementInstancesId));
    Layout()->addWidget(m_pIncrementIp);
    Layout()->addWidget(m_pIncrementInstances);
    // Comes last so that the buttons stand below the boxes in the layout.
    AddButtons();
}

CDlgDuplicate::~CDlgDuplicate() = default;

void CDlgDuplicate::OnInitDialog()
{
    CDlgDuplicateCount::OnInitDialog();
    m_pIncrementIp->setChecked(m_bIncrementIp != 0);
    m_pIncrementInstances->setChecked(m_bIncrementInstances != 0);
    m_pIncrementInstances->setVisible(m_bShowInstances != 0);
}

// Called by the base's OnOK only after the count passed its check, so a refused count leaves these
// members as they were.
void CDlgDuplicate::StoreChoices()
{
    m_bIncrementIp = m_pIncrementIp->isChecked() ? 1 : 0;
    m_bIncrementInstances = m_pIncrementInstances->isChecked() ? 1 : 0;
}
