#pragma once
// Writing a configuration folder into a backup archive. The archive appears
// only when it was written whole: a failed backup leaves no partial file and
// an existing archive of that path as it was.

#include <QString>

// The backup of the configuration configName (a folder below the
// configuration root) into archivePath: 1 with error 0 when written; 0 with
// error 10078 when the path or a name is refused ("Failed to create the
// backup..."), 0 with error 10057 when a file cannot be read or the archive
// cannot be made. Shows its own messages.
int BackupConfiguration(const QString& archivePath, const QString& configName, int* error);

// The test of the archive path: refused from 260 characters, and in the
// platform's long-path form ("\\?\").
bool IsArchivePathRefused(const QString& archivePath);
