// Choosing, or making, the configuration a backup is restored into.

#include "CDlgRestoreConfig.h"

#include "DialogParts.h"

#include "ConfigManagerHost.h"
#include "ConfigNames.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"

#include <QDir>
#include <QLineEdit>

// Settles which folder a backup goes into. Accepting reads the name, and CreateConfig either picks
// the matching listed configuration or makes a new folder with a default description. The target
// name and the made-folder flag are set only on success, so the caller should read them after the
// dialog was accepted.
CDlgRestoreConfig::CDlgRestoreConfig(const QString& name, const QStringList& listNames, QWidget* parent)
    : QDialog(parent), m_pName(MakeEdit(this, QStringLiteral("2048"), cfgmgr::kMaxNameUnits)),
      m_listNames(listNames)
{
    setObjectName(QStringLiteral("2017"));
    setWindowTitle(QStringLiteral("New Configuration"));
    LayoutFieldsWithOkCancel(*this, {{QStringLiteral("Configuration name :"), m_pName}});
    m_pName->setText(name);
    m_pName->setFocus();
}

void CDlgRestoreConfig::accept()
{
    if (!ReadDialogName(m_pName, &m_strName) || !CreateConfig())
        return;
    QDialog::accept();
}

bool CDlgRestoreConfig::CreateConfig()
{
    // Typing "LINE1" when the list holds "Line1" selects the existing folder "Line1" and creates
    // nothing.
    const QString existing = FindNameIgnoringCase(m_listNames, m_strName);
    if (!existing.isEmpty()) {
        m_strTarget = existing;
        m_bMadeFolder = false;
        return true;
    }
    const QString folder = ConfigRoot() + m_strName;
    // The root is tested first, since an empty one would leave a path relative to the working
    // directory.
    if (ConfigRoot().isEmpty() || !QDir().mkdir(folder)) {
        DialogMessageBox(
            this, ConfigManagerFormat(cfgmgr::kMsgFailedTo, {ConfigManagerString(cfgmgr::kWordCreate)}));
        return false;
    }
    if (!WriteNewDescription(this, folder, ConfigManagerFormat(cfgmgr::kDefaultDescription, {m_strName})))
        return false;
    m_strTarget = m_strName;
    m_bMadeFolder = true;
    return true;
}
