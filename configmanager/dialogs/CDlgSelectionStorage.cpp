// The selection dialog's storage commands: backup into an archive, restore
// from one under a chosen name.

#include "CDlgSelection.h"

#include "CDlgRestoreConfig.h"

#include "BackupWriter.h"
#include "RestoreArchive.h"

#include "ConfigFolderOps.h"
#include "ConfigManagerHost.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "NativePath.h"

#include <QFile>
#include <QLineEdit>

namespace {

// Saves the configuration named in the active field to an archive and restores an archive into a
// configuration folder. OnRestore goes through path check, opening, scan, naming and extraction in
// that order and leaves at the first step that does not succeed. AskRestoreName supplies the
// target name and whether the dialog made its folder, which decides about cleaning up after a
// failed extraction.
constexpr char kBackupExtension[] = ".apa";
// Follows the description text: a bar separates it from the pattern, and two bars end the filter
// list.
constexpr char kBackupFilterTail[] = " (*.apa)|*.apa||";

void restoreFailed()
{
    AppMessageBox(ConfigManagerString(cfgmgr::kMsgRestoreFailed));
}

} // namespace

void CDlgSelection::OnBackup()
{
    const QString name = m_pActive->text();
    const QString path =
        CurrentConfigManagerHost().SaveFileName(this, name + QLatin1String(kBackupExtension));
    if (path.isEmpty())
        return;
    int error = 0;
    BackupConfiguration(path, name, &error);
}

void CDlgSelection::OnRestore()
{
    const QString filter = ConfigManagerString(cfgmgr::kFilterBackupFiles) + QLatin1String(kBackupFilterTail);
    const QString path = CurrentConfigManagerHost().OpenFileName(this, filter);
    if (path.isEmpty())
        return;
    if (IsArchivePathRefused(path))
        return restoreFailed();
    QFile archive(korvo::platform::toNativePath(path));
    if (!archive.open(QIODevice::ReadOnly))
        return restoreFailed();
    // The scan has to come before the naming dialog, which is given the configuration name found
    // in the archive.
    const std::optional<ArchiveContents> contents = ScanArchive(archive);
    if (!contents)
        return restoreFailed();
    QString target;
    bool madeFolder = false;
    if (!AskRestoreName(contents->configName, &target, &madeFolder))
        return restoreFailed();
    const QString folder = ConfigRoot() + target;
    // After a failure only a folder made by the naming dialog is deleted; one that was there
    // before is kept.
    if (!RestoreEntries(archive, *contents, folder)) {
        if (madeFolder)
            DeleteConfigFolder(folder);
        return restoreFailed();
    }
    archive.close();
    FillList();
    SelectName(target, Qt::CaseInsensitive);
    m_strPath = folder;
    m_strActive = target;
    UpdateFields();
    m_nResult = 1;
}

bool CDlgSelection::AskRestoreName(const QString& archiveName, QString* target, bool* madeFolder)
{
    CDlgRestoreConfig dialog(archiveName, ListNames(), this);
    if (CurrentConfigManagerHost().RunDialog(dialog) != QDialog::Accepted)
        return false;
    // Set once the dialog is confirmed, since it may have made a folder by then; an extraction
    // that fails later still reports a change.
    m_nResult = 1;
    *target = dialog.TargetName();
    *madeFolder = dialog.MadeFolder();
    return true;
}
