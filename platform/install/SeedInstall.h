#pragma once
// First start of the stored data: the build and the installer put the files
// that the stored-data folder starts with (description files, generic EDS
// files) into a seed folder beside the programs; the console copies each of
// them into the user's stored-data folder when it is missing there. A file
// that is already there belongs to the user and is never replaced.

#include <QList>
#include <QString>
#include <QStringList>

namespace korvo::platform {

// The seed folder: "stored-data" in the programs' folder.
QString seedFolder(const QString& programFolder);

// A seed file that could not be installed.
struct SeedFileFailure
{
    QString name;   // the file's name relative to the seed folder
    QString path;   // the path that could not be read, made or written
    QString reason; // the system's text, or why the name was refused
};

// What one installation did, by relative name ('/' between folders).
struct SeedInstallReport
{
    QStringList copied;
    QStringList kept; // already in the stored-data folder, left untouched
    QList<SeedFileFailure> failures;

    bool succeeded() const { return failures.isEmpty(); }
};

// True for a name that stays inside the folder it is taken relative to: not
// empty, not absolute, no empty, "." or ".." part, no backslash (a folder
// separator on the system that wrote the name, a plain character here).
bool isSeedFileName(const QString& name);

// Copies the seed file `name` into the stored-data folder unless something of
// that name is there already, and records the outcome in the report. The copy
// is written to a temporary file beside the target and then renamed into
// place without replacing anything, so a failure or a concurrent first start
// never leaves a partial file. Missing folders are created; the copy is
// readable and writable by the user whatever the seed file's permissions.
void installSeedFile(const QString& seedFolder, const QString& storedDataFolder, const QString& name,
                     SeedInstallReport& report);

// Installs every file below the seed folder, in name order. A missing seed
// folder is reported as a failure; nothing is copied then.
SeedInstallReport installSeedFiles(const QString& seedFolder, const QString& storedDataFolder);

} // namespace korvo::platform
