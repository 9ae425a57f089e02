// Copying the seed files: name checks, the temporary copy and its rename.

#include "SeedInstall.h"

#include "NativePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace korvo::platform {
namespace {

constexpr qint64 kCopyChunkBytes = 64 * 1024;

// Owner may read and write, everyone may read: the stored data is the
// user's to edit, whatever the installed seed's mode.
constexpr QFileDevice::Permissions kCopyPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther;

void addFailure(SeedInstallReport& report, const QString& name, const QString& path, const QString& reason)
{
    report.failures.append({name, path, reason});
}

// Something of that name is there, a dangling symbolic link included.
bool targetExists(const QString& path)
{
    QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool makeFolder(const QString& folder, QString& reason)
{
    std::error_code failure;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), failure);
    if (!failure)
        return true;
    reason = QString::fromLocal8Bit(failure.message());
    return false;
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::generic_category().message(code));
}

// Copies the whole source into the open temporary file and makes it durable.
bool copyContent(QFile& source, QTemporaryFile& copy, QString& reason)
{
    for (;;) {
        QByteArray chunk = source.read(kCopyChunkBytes);
        if (chunk.isEmpty()) {
            if (source.error() == QFileDevice::NoError)
                break;
            reason = source.errorString();
            return false;
        }
        if (copy.write(chunk) != chunk.size() || !copy.flush()) {
            reason = copy.errorString();
            return false;
        }
    }
    if (::fsync(copy.handle()) != 0) {
        reason = systemText(errno);
        return false;
    }
    return true;
}

enum class PlaceResult { Placed, TargetAppeared, Failed };

// Gives the file a second name and drops the first, never replacing a file
// that has the second name already: an atomic rename that refuses an
// existing target where the file system offers it, else a hard link.
PlaceResult renameWithoutReplacing(const QString& from, const QString& to, QString& reason)
{
    QByteArray fromPath = QFile::encodeName(from);
    QByteArray toPath = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, fromPath.constData(), AT_FDCWD, toPath.constData(), RENAME_NOREPLACE) == 0)
        return PlaceResult::Placed;
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        if (::link(fromPath.constData(), toPath.constData()) == 0) {
            ::unlink(fromPath.constData());
            return PlaceResult::Placed;
        }
        failure = errno;
    }
    if (failure == EEXIST)
        return PlaceResult::TargetAppeared;
    reason = systemText(failure);
    return PlaceResult::Failed;
}

// Writes a complete temporary copy of `sourcePath` beside `targetPath` and
// renames it to the target, which the rename never replaces.
PlaceResult placeCopy(const QString& sourcePath, const QString& targetPath, QString& failedPath,
                      QString& reason)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        failedPath = sourcePath;
        reason = source.errorString();
        return PlaceResult::Failed;
    }
    QFileInfo target(targetPath);
    QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    failedPath = targetPath;
    if (!copy.open()) {
        reason = copy.errorString();
        return PlaceResult::Failed;
    }
    // Asking for the name gives an unnamed temporary file its name while it
    // is still open.
    QString temporaryPath = copy.fileName();
    if (!copyContent(source, copy, reason))
        return PlaceResult::Failed;
    if (!copy.setPermissions(kCopyPermissions)) {
        reason = copy.errorString();
        return PlaceResult::Failed;
    }
    copy.close();
    // A target made meanwhile (by another first start) is kept; the
    // temporary file then goes with `copy`.
    return renameWithoutReplacing(temporaryPath, targetPath, reason);
}

} // namespace

QString seedFolder(const QString& programFolder)
{
    return joinPath(toNativePath(programFolder), QStringLiteral("stored-data"));
}

bool isSeedFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

void installSeedFile(const QString& seedFolder, const QString& storedDataFolder, const QString& name,
                     SeedInstallReport& report)
{
    QString storedData = toNativePath(storedDataFolder);
    if (!isSeedFileName(name)) {
        addFailure(report, name, storedData, QStringLiteral("the name leaves the stored-data folder"));
        return;
    }
    QString targetPath = joinPath(storedData, name);
    if (targetExists(targetPath)) {
        report.kept.append(name);
        return;
    }
    QString reason;
    QString targetFolder = QFileInfo(targetPath).absolutePath();
    if (!makeFolder(targetFolder, reason)) {
        addFailure(report, name, targetFolder, reason);
        return;
    }
    QString failedPath;
    QString sourcePath = joinPath(toNativePath(seedFolder), name);
    switch (placeCopy(sourcePath, targetPath, failedPath, reason)) {
    case PlaceResult::Placed:
        report.copied.append(name);
        break;
    case PlaceResult::TargetAppeared:
        report.kept.append(name);
        break;
    case PlaceResult::Failed:
        addFailure(report, name, failedPath, reason);
        break;
    }
}

SeedInstallReport installSeedFiles(const QString& seedFolder, const QString& storedDataFolder)
{
    SeedInstallReport report;
    QDir seed(toNativePath(seedFolder));
    if (!seed.exists()) {
        addFailure(report, QString(), seed.path(), QStringLiteral("the seed folder does not exist"));
        return report;
    }
    QStringList names;
    QDirIterator files(seed.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        names.append(seed.relativeFilePath(files.next()));
    names.sort();
    for (const QString& name : names)
        installSeedFile(seed.path(), storedDataFolder, name, report);
    return report;
}

} // namespace korvo::platform
