// Copy, delete and rename of configuration folders on the file system.

#include "ConfigFolderOps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// Copies, deletes and renames configuration folders and reports the outcome only as true or false.
// Copying uses Qt's file classes; deleting and renaming use std::filesystem on paths converted by
// fsPath, with an error_code for the operation itself. Each holds a WaitCursor, whose destructor
// ends the wait cursor on every way out.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bShown = true;
    }
}

WaitCursor::~WaitCursor()
{
    // Qt stacks override cursors, so exactly the one set by this object is taken off.
    if (m_bShown)
        QApplication::restoreOverrideCursor();
}

bool CopyConfigFolder(const QString& sourceFolder, const QString& targetFolder)
{
    WaitCursor wait;
    // mkdir creates only the last level, so the parent folder must exist.
    if (QFileInfo::exists(targetFolder) || !QDir().mkdir(targetFolder))
        return false;
    const QDir source(sourceFolder);
    const QStringList files = source.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : files) {
        const QFileInfo file(source.filePath(name));
        // The System filter can also list broken links and special files; one of these ends the
        // copy.
        if (!file.isFile())
            return false;
        if (!QFile::copy(file.filePath(), QDir(targetFolder).filePath(name)))
            return false;
    }
    return true;
}

bool DeleteConfigFolder(const QString& path, bool ask)
{
    (void)ask;
    WaitCursor wait;
    std::error_code error;
    std::filesystem::remove_all(fsPath(path), error);
    // symlink_status looks at a link itself and not at its target. A path that never existed
    // counts as deleted.
    return !error && !std::filesystem::exists(std::filesystem::symlink_status(fsPath(path)));
}

bool RenameConfigFolder(const QString& oldPath, const QString& newPath)
{
    WaitCursor wait;
    const std::filesystem::path from = fsPath(oldPath);
    const std::filesystem::path to = fsPath(newPath);
    std::error_code error;
    // The target is tested first because on some systems rename would replace an existing file or
    // empty folder.
    if (!std::filesystem::exists(std::filesystem::symlink_status(from)) ||
        std::filesystem::exists(std::filesystem::symlink_status(to)))
        return false;
    std::filesystem::rename(from, to, error);
    return !error;
}
