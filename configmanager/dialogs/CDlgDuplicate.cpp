// Duplicating a configuration folder.

#include "CDlgDuplicate.h"

#include "DialogParts.h"

#include "ConfigFolderOps.h"
#include "ConfigManagerHost.h"
#include "ConfigNames.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "NxSrcWin.h"

#include <QFileInfo>
#include <QLineEdit>

// Copies a configuration's folder under a new name. Accepting reads the name, then DuplicateConfig
// checks it and copies the top folder followed by its EDS folder. The dialog closes only when both
// steps succeed; otherwise it stays open for another try.
CDlgDuplicate::CDlgDuplicate(const QString& source, const QStringList& listNames, QWidget* parent)
    : QDialog(parent), m_pSource(MakeEdit(this, QStringLiteral("2047"), cfgmgr::kMaxNameUnits, true)),
      m_pNewName(MakeEdit(this, QStringLiteral("2048"), cfgmgr::kMaxNameUnits)), m_strSource(source),
      m_listNames(listNames)
{
    setObjectName(QStringLiteral("2015"));
    setWindowTitle(QStringLiteral("Duplicate Configuration"));
    LayoutFieldsWithOkCancel(*this, {{QStringLiteral("Configuration :"), m_pSource},
                                     {QStringLiteral("New configuration name :"), m_pNewName}});
    m_pSource->setText(source);
    m_pNewName->setFocus();
}

void CDlgDuplicate::accept()
{
    if (!ReadDialogName(m_pNewName, &m_strNewName) || !DuplicateConfig())
        return;
    QDialog::accept();
}

bool CDlgDuplicate::DuplicateConfig()
{
    const QString failed =
        ConfigManagerFormat(cfgmgr::kMsgFailedTo, {ConfigManagerString(cfgmgr::kWordDuplicate)});
    // The name is reserved in any case: "Default" and "default" are both refused.
    if (m_strNewName.toUpper() == QLatin1String("DEFAULT")) {
        DialogMessageBox(this, failed);
        return false;
    }
    if (!FindNameIgnoringCase(m_listNames, m_strNewName).isEmpty()) {
        DialogMessageBox(this, ConfigManagerString(cfgmgr::kMsgAlreadyExists));
        return false;
    }
    const QString source = ConfigFolderOf(m_strSource);
    const QString target = ConfigRoot() + m_strNewName;
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too. This
    // must be known before the copy, which may create the target.
    const bool targetExisted = QFileInfo(target).exists() || QFileInfo(target).isSymLink();
    bool copied = !ConfigRoot().isEmpty() && CopyConfigFolder(source, target);
    // A source without an EDS folder is still a complete copy.
    const QString sourceEds = NxSrcWin_ChildFolder(source, QStringLiteral("EDS"));
    if (copied && QFileInfo(sourceEds).isDir())
        copied = CopyConfigFolder(sourceEds, target + QStringLiteral("/EDS"));
    if (!copied) {
        // Only a folder that was not there before is removed, so a failed copy never deletes an
        // earlier one.
        if (!targetExisted && !ConfigRoot().isEmpty())
            DeleteConfigFolder(target);
        DialogMessageBox(this, failed);
        return false;
    }
    return true;
}
