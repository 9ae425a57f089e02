// The rename dialog's check.

#include "CDlgRename.h"

#include "DialogParts.h"

#include "ConfigManagerIds.h"

#include <QLineEdit>

// Shows the old name read-only and takes a new one. Accepting stores the name for NewName() and
// closes the dialog; no folder is touched here.
CDlgRename::CDlgRename(const QString& oldName, QWidget* parent)
    : QDialog(parent), m_pOldName(MakeEdit(this, QStringLiteral("2047"), cfgmgr::kMaxNameUnits, true)),
      m_pNewName(MakeEdit(this, QStringLiteral("2048"), cfgmgr::kMaxNameUnits))
{
    setObjectName(QStringLiteral("2016"));
    setWindowTitle(QStringLiteral("Rename Configuration"));
    LayoutFieldsWithOkCancel(
        *this, {{QStringLiteral("Old name :"), m_pOldName}, {QStringLiteral("New name :"), m_pNewName}});
    m_pOldName->setText(oldName);
    m_pNewName->setFocus();
}

void CDlgRename::accept()
{
    // ReadDialogName's refusal returns before the base class accepts, so the dialog stays open.
    if (!ReadDialogName(m_pNewName, &m_strNewName))
        return;
    QDialog::accept();
}
