/*
 * Asks the user for EDS files or a folder through a replaceable picker object. The getter returns
 * the installed picker, or a static default while none is installed; the default's methods build a
 * dialog, run it modally and return the selection. Building is separate from running, so a dialog
 * can be obtained without being shown.
 */
#include "EdsWizardPickers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kEdsFilter = QStringLiteral("EtherNet/IP (*.eds)");

CEdsWizardPickers*& installed()
{
    // Returned by reference so that the setter changes the same pointer the getter reads. The
    // picker is not owned and must outlive its use; null brings the dialogs back.
    static CEdsWizardPickers* pickers = nullptr;
    return pickers;
}

// A start that names a file starts in its folder.
QString StartFolderOf(const QString& start)
{
    // A path that does not exist is no file and is passed on unchanged.
    const QFileInfo info(start);
    return info.isFile() ? info.absolutePath() : start;
}

} // namespace

QStringList CEdsWizardPickers::PickFiles(QWidget* parent, const QString& startFolder)
{
    const std::unique_ptr<QFileDialog> dialog = MakeEdsFilesDialog(parent, startFolder);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}

QString CEdsWizardPickers::PickFolder(QWidget* parent, const QString& startFolder, const QString& title)
{
    const std::unique_ptr<QFileDialog> dialog = MakeEdsFolderDialog(parent, startFolder, title);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

CEdsWizardPickers& GetEdsWizardPickers()
{
    static CEdsWizardPickers dialogs;
    return installed() ? *installed() : dialogs;
}

void SetEdsWizardPickers(CEdsWizardPickers* pickers)
{
    installed() = pickers;
}

std::unique_ptr<QFileDialog> MakeEdsFilesDialog(QWidget* parent, const QString& startFolder)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), StartFolderOf(startFolder));
    // Our own dialog, so that the filter ignores the letter case as the
    // platform's pickers did (".EDS" files are common).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(kEdsFilter);
    // Without CaseSensitive the pattern "*.eds" also matches "A.EDS"; AllDirs keeps folders
    // visible although their names do not match it.
    dialog->setFilter((dialog->filter() & ~QDir::CaseSensitive) | QDir::Files | QDir::AllDirs);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeEdsFolderDialog(QWidget* parent, const QString& startFolder,
                                                 const QString& title)
{
    const QFileInfo start(startFolder);
    // The dialog opens one level up so that the start folder itself can be selected: "/home/eds"
    // opens "/home" and selects "eds".
    auto dialog = std::make_unique<QFileDialog>(parent, title, start.absolutePath());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // No folder is made from here.
    dialog->setOption(QFileDialog::ReadOnly);
    // A path ending in a slash has no file name, so the whole path is selected instead.
    if (!startFolder.isEmpty())
        dialog->selectFile(start.fileName().isEmpty() ? startFolder : start.fileName());
    return dialog;
}
