/*
 * Asks for a number of copies and accepts only one between 1 and m_nMaximum. A derived constructor
 * adds its own widgets, if it has some, and then calls AddButtons. OnOK checks the text, sets
 * m_nCount and calls StoreChoices before accepting, so the results are in place when the dialog
 * ends.
 */
#include "CDlgDuplicateCount.h"

#include "BaseHostMessages.h"

#include "CAppTools.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kLabelTemplate = QStringLiteral("Number of Duplication (1-%d):");

} // namespace

CDlgDuplicateCount::CDlgDuplicateCount(unsigned dialogId, const QString& title, QWidget* parent)
    : CDeviceDialog(dialogId, title, parent), m_pLabel(new QLabel(kLabelTemplate, this)),
      m_pCount(new QLineEdit(this)), m_pLayout(new QVBoxLayout(this))
{
    m_pLabel->setObjectName(QString::number(kLabelId));
    m_pLabel->setBuddy(m_pCount);
    m_pCount->setObjectName(QString::number(kCountId));
    m_pLayout->addWidget(m_pLabel);
    m_pLayout->addWidget(m_pCount);
}

CDlgDuplicateCount::~CDlgDuplicateCount() = default;

void CDlgDuplicateCount::AddButtons()
{
    m_pLayout->addWidget(MakeButtons([this] { OnOK(); }));
}

void CDlgDuplicateCount::OnInitDialog()
{
    m_pLabel->setText(KelFormat(kLabelTemplate, static_cast<int>(m_nMaximum)));
    m_pCount->setText(QString::number(m_nCount));
    m_pCount->selectAll();
}

bool CDlgDuplicateCount::OnOK()
{
    bool number = false;
    const qulonglong count = m_pCount->text().trimmed().toULongLong(&number);
    // Compared as 64 bits before the cast below: 4294967297 would otherwise become 1. A maximum of
    // 0 refuses every count.
    if (!number || count < 1 || count > m_nMaximum) {
        CAppTools::MessageBoxW(QStringLiteral("Enter an integer between 1 and %1.").arg(m_nMaximum),
                               kBoxExclamation);
        m_pCount->selectAll();
        m_pCount->setFocus();
        return false;
    }
    m_nCount = static_cast<quint32>(count);
    StoreChoices();
    accept();
    return true;
}
