// The backup: header, the files of the folder, the files of its EDS folder.

#include "BackupWriter.h"

#include "BackupArchive.h"

#include "ConfigFolderOps.h"
#include "ConfigManagerHost.h"
#include "ConfigNames.h"
#include "ConfigRoot.h"

#include "ConfigManagerIds.h"
#include "ConfigManagerStrings.h"
#include "NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxArchivePathUnits = 259;
constexpr qint64 kCopyChunkBytes = 1 << 20;

enum class Outcome { Written, NameRefused, FileUnreadable, ArchiveFailed };

struct Failure
{
    Outcome outcome;
    QString file;
};

// Copies exactly `length` bytes of the file into the archive: a file that
// changed its length meanwhile fails, rather than store a wrong length.
bool copyContent(QFile& file, qint64 length, QSaveFile& archive)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::min(length, kCopyChunkBytes)));
    qint64 left = length;
    while (left > 0) {
        const qint64 want = std::min(left, kCopyChunkBytes);
        const qint64 got = file.read(buffer.data(), want);
        if (got != want)
            return false;
        if (archive.write(buffer.data(), got) != got)
            return false;
        left -= got;
    }
    char extra = 0;
    return file.read(&extra, 1) == 0;
}

// One entry: the head, then the file's bytes.
std::optional<Failure> writeArchiveEntry(const QString& filePath, const QString& relativeName,
                                         QSaveFile& archive)
{
    if (!backup::IsSafeEntryName(relativeName))
        return Failure{Outcome::NameRefused, filePath};
    const std::optional<backup::Head> probe = backup::EncodeEntryHead(backup::EntryName(relativeName), 0);
    if (!probe)
        return Failure{Outcome::NameRefused, filePath};
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return Failure{Outcome::FileUnreadable, filePath};
    const qint64 length = file.size();
    // The length field holds 32 bits: a larger file cannot be stored whole.
    if (length < 0 || length > qint64(std::numeric_limits<std::uint32_t>::max()))
        return Failure{Outcome::FileUnreadable, filePath};
    const backup::Head head =
        *backup::EncodeEntryHead(backup::EntryName(relativeName), static_cast<std::uint32_t>(length));
    if (archive.write(reinterpret_cast<const char*>(head.data()), qint64(head.size())) != qint64(head.size()))
        return Failure{Outcome::ArchiveFailed, QString()};
    if (!copyContent(file, length, archive))
        return Failure{archive.error() != QFileDevice::NoError ? Outcome::ArchiveFailed
                                                               : Outcome::FileUnreadable,
                       filePath};
    return std::nullopt;
}

struct PlannedEntry
{
    QString path;
    QString relativeName;
};

// What the archive of a folder holds: its files, and the entries of its EDS
// folder. Listed before the archive is made, so that an archive written into
// the folder never holds itself.
std::vector<PlannedEntry> planFolder(const QString& folder)
{
    std::vector<PlannedEntry> planned;
    const QDir dir(folder);
    for (const QString& name : ListFolderEntries(folder)) {
        const QString path = dir.filePath(name);
        if (!QFileInfo(path).isDir()) {
            planned.push_back(PlannedEntry{path, name});
            continue;
        }
        // Only the EDS folder is kept, and only its own entries.
        if (name != QString::fromUtf16(backup::kEdsFolder))
            continue;
        for (const QString& inner : ListFolderEntries(path))
            planned.push_back(
                PlannedEntry{QDir(path).filePath(inner), QString::fromLatin1(backup::kEdsPrefix) + inner});
    }
    return planned;
}

int refuse(int* error, int code, const QString& message)
{
    AppMessageBox(message);
    if (error)
        *error = code;
    return 0;
}

} // namespace

bool IsArchivePathRefused(const QString& archivePath)
{
    return archivePath.size() > kMaxArchivePathUnits || archivePath.contains(QLatin1String("\\\\?\\"));
}

int BackupConfiguration(const QString& archivePath, const QString& configName, int* error)
{
    const QString pathRefused = ConfigManagerString(cfgmgr::kMsgBackupFailed);
    if (IsArchivePathRefused(archivePath))
        return refuse(error, cfgmgr::kErrorPathRefused, pathRefused);
    const std::optional<backup::Head> header = backup::EncodeHeader(configName);
    if (!header)
        return refuse(error, cfgmgr::kErrorPathRefused, pathRefused);
    WaitCursor wait;
    RebuildConfigRoot();
    // Only a folder directly below the root is a configuration.
    const QString folder = IsPlainConfigName(configName) ? ConfigFolderOf(configName) : QString();
    const std::vector<PlannedEntry> planned =
        !folder.isEmpty() && QFileInfo(folder).isDir() ? planFolder(folder) : std::vector<PlannedEntry>();
    QSaveFile archive(korvo::platform::toNativePath(archivePath));
    if (!archive.open(QIODevice::WriteOnly))
        return refuse(error, cfgmgr::kErrorCannotOpen, pathRefused);
    std::optional<Failure> failure;
    if (archive.write(reinterpret_cast<const char*>(header->data()), qint64(header->size())) !=
        qint64(header->size()))
        failure = Failure{Outcome::ArchiveFailed, QString()};
    for (auto entry = planned.begin(); !failure && entry != planned.end(); ++entry)
        failure = writeArchiveEntry(entry->path, entry->relativeName, archive);
    if (!failure && !archive.commit())
        failure = Failure{Outcome::ArchiveFailed, QString()};
    if (failure) {
        archive.cancelWriting();
        switch (failure->outcome) {
        case Outcome::NameRefused:
            return refuse(error, cfgmgr::kErrorPathRefused, pathRefused);
        case Outcome::FileUnreadable:
            return refuse(error, cfgmgr::kErrorCannotOpen,
                          ConfigManagerFormat(cfgmgr::kMsgCannotOpenFile, {failure->file}));
        default:
            return refuse(error, cfgmgr::kErrorCannotOpen, pathRefused);
        }
    }
    if (error)
        *error = cfgmgr::kErrorNone;
    return 1;
}
