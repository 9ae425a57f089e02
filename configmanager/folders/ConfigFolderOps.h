#pragma once
// The folder operations of the configuration manager, silent and with the
// wait cursor: copy the files of a folder into a new one, delete a tree,
// rename. Nothing goes to a recycle bin.

#include <QString>

// Creates the target folder (false when it cannot be made, also when it
// already exists) and copies every file directly in the source folder into
// it; subfolders are not copied. False when a file could not be copied; the
// target then stays as far as it was filled.
bool CopyConfigFolder(const QString& sourceFolder, const QString& targetFolder);

// Deletes a file, or a folder with everything below it; a symbolic link is
// removed itself, never followed. ask is kept for the callers' signature:
// no caller asks. True when nothing of it is left.
bool DeleteConfigFolder(const QString& path, bool ask = false);

// Renames a file or folder; false when the new name exists or the rename fails.
bool RenameConfigFolder(const QString& oldPath, const QString& newPath);

// The wait cursor while an operation runs (nothing without an application).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_bShown = false;
};
