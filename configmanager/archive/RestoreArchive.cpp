// The check of an archive and the all-or-nothing restore of its files.

#include "RestoreArchive.h"

#include "BackupArchive.h"

#include "ConfigFolderOps.h"

#include "NxSrcWin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr qint64 kRestoreChunkBytes = 1 << 20;

// Each pair is a restored file name and the older form that Stage marks for deletion along with
// it.
const std::pair<const char16_t*, const char16_t*> kOlderForms[] = {
    {u"EipIOBin.10", u"EipIOBinV2.10"},
    {u"ExtendParamConf.10", u"ExtendParamConfV2.10"},
};

std::filesystem::path restorePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool pathExists(const QString& path)
{
    // symlink_status does not follow links, so a dangling link counts as present and Commit moves
    // it aside. A path whose status cannot be read counts as absent.
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(restorePath(path), error));
}

bool renamePath(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(restorePath(from), restorePath(to), error);
    return !error;
}

bool readHead(QFile& archive, qint64 offset, backup::Head& head)
{
    return archive.seek(offset) &&
           archive.read(reinterpret_cast<char*>(head.data()), qint64(head.size())) == qint64(head.size());
}

// A name of the folder's own that nothing else uses, reserved by an empty file.
QString reserveName(const QString& folder)
{
    QTemporaryFile file(folder + QStringLiteral("/.restore-XXXXXX"));
    // The empty file must outlive this object to hold the name; Commit then renames the old file
    // over it.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

// Copies an entry's bytes into a new file beside its target.
QString stageEntry(QFile& archive, const ArchiveEntry& entry, const QString& folder)
{
    // Staging in the target's own folder lets Commit put the file in place by a rename instead of
    // a second copy.
    QTemporaryFile staged(folder + QStringLiteral("/.restore-XXXXXX"));
    staged.setAutoRemove(false);
    if (!staged.open() || !archive.seek(entry.offset))
        return QString();
    // An entry of length 0 gives an empty buffer, skips the loop and stages an empty file. One of
    // 1,500,000 bytes is copied as 1,048,576 and then 451,424.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<qint64>(entry.length, kRestoreChunkBytes)));
    qint64 left = entry.length;
    bool copied = true;
    while (copied && left > 0) {
        const qint64 want = std::min(left, kRestoreChunkBytes);
        copied = archive.read(buffer.data(), want) == want && staged.write(buffer.data(), want) == want;
        left -= want;
    }
    // Flushing here brings out a failed buffered write while the staged file can still be dropped.
    copied = copied && staged.flush();
    const QString path = staged.fileName();
    staged.close();
    if (!copied || staged.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

// What the restore does to one path of the folder: put a staged file there,
// or delete what is there.
struct Change
{
    QString target;
    QString staged; // empty: delete
    QString saved;  // where the file that was there waits until the end
    // Tells RollBack where the new file is: at target when true, still under its staged name when
    // false.
    bool placed = false;
};

// Stage is called for each entry and only writes temporary files, making the EDS folder if needed;
// Commit then swaps them in. Unless Commit reached its end, the destructor undoes everything, so a
// caller can simply return on failure.
class RestoreTransaction
{
public:
    explicit RestoreTransaction(QString folder) : m_strFolder(std::move(folder)) {}
    ~RestoreTransaction()
    {
        if (!m_bCommitted)
            RollBack();
    }
    RestoreTransaction(const RestoreTransaction&) = delete;
    RestoreTransaction& operator=(const RestoreTransaction&) = delete;

    bool Stage(QFile& archive, const ArchiveEntry& entry);
    bool Commit();

private:
    QString EdsFolder();
    // The reference holds only until the next call, which may grow m_changes and move its
    // elements.
    Change& ChangeOf(const QString& target);
    void RollBack();

    QString m_strFolder;
    QString m_strEdsFolder;
    bool m_bMadeEdsFolder = false;
    std::vector<Change> m_changes;
    bool m_bCommitted = false;
};

QString RestoreTransaction::EdsFolder()
{
    if (m_strEdsFolder.isEmpty()) {
        const QString folder = NxSrcWin_ChildFolder(m_strFolder, QString::fromUtf16(backup::kEdsFolder));
        if (!QFileInfo(folder).isDir()) {
            // Something other than a folder under that name, or a failed mkdir, gives an empty
            // path, which makes Stage fail.
            if (pathExists(folder) || !QDir().mkdir(folder))
                return QString();
            // Only a folder made here is removed again by RollBack; one that was there before
            // stays.
            m_bMadeEdsFolder = true;
        }
        m_strEdsFolder = folder;
    }
    return m_strEdsFolder;
}

Change& RestoreTransaction::ChangeOf(const QString& target)
{
    auto found = std::find_if(m_changes.begin(), m_changes.end(),
                              [&](const Change& change) { return change.target == target; });
    if (found != m_changes.end())
        return *found;
    m_changes.push_back(Change{target, QString(), QString(), false});
    return m_changes.back();
}

bool RestoreTransaction::Stage(QFile& archive, const ArchiveEntry& entry)
{
    const QString folder = entry.eds ? EdsFolder() : m_strFolder;
    if (folder.isEmpty())
        return false;
    const QString target = folder + u'/' + entry.fileName;
    const QFileInfo existing(target);
    // A real folder in the target's place refuses the restore. A link to a folder passes, because
    // Commit renames the link itself.
    if (existing.isDir() && !existing.isSymLink())
        return false;
    const QString staged = stageEntry(archive, entry, folder);
    if (staged.isEmpty())
        return false;
    Change& change = ChangeOf(target);
    // An archive may name the same file twice: the later entry wins, and the earlier staged copy
    // is removed so that it is not left behind.
    if (!change.staged.isEmpty())
        QFile::remove(change.staged);
    change.staged = staged;
    if (entry.eds)
        return true;
    // The older form of a channel file goes with its restore.
    for (const auto& [name, older] : kOlderForms) {
        // An older form staged earlier in the archive is dropped here and becomes a deletion. One
        // that follows later fills the same change again and is placed.
        if (entry.fileName == QString::fromUtf16(name)) {
            Change& deletion = ChangeOf(m_strFolder + u'/' + QString::fromUtf16(older));
            if (!deletion.staged.isEmpty())
                QFile::remove(deletion.staged);
            deletion.staged.clear();
        }
    }
    return true;
}

bool RestoreTransaction::Commit()
{
    for (Change& change : m_changes) {
        // The old file is moved aside before the new one takes its name, so RollBack can put it
        // back.
        if (pathExists(change.target)) {
            change.saved = reserveName(QFileInfo(change.target).absolutePath());
            if (change.saved.isEmpty() || !renamePath(change.target, change.saved)) {
                if (!change.saved.isEmpty())
                    QFile::remove(change.saved);
                // The target was not moved, so saved must be empty: otherwise RollBack would try
                // to rename a reserved name over the untouched file.
                change.saved.clear();
                return false;
            }
        }
        if (!change.staged.isEmpty()) {
            if (!renamePath(change.staged, change.target))
                return false;
            change.placed = true;
        }
    }
    // The old files are given up only after every change is in place; up to here each of them can
    // still be brought back.
    for (const Change& change : m_changes) {
        if (!change.saved.isEmpty())
            DeleteConfigFolder(change.saved);
    }
    m_bCommitted = true;
    return true;
}

void RestoreTransaction::RollBack()
{
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        // A placed file is removed from its target before the saved one returns there. A change
        // that Commit had not reached only loses its staged file.
        if (change->placed)
            QFile::remove(change->target);
        else if (!change->staged.isEmpty())
            QFile::remove(change->staged);
        if (!change->saved.isEmpty())
            renamePath(change->saved, change->target);
    }
    // This comes after the loop, which has by then removed the staged and placed files from the
    // folder.
    if (m_bMadeEdsFolder)
        DeleteConfigFolder(m_strEdsFolder);
}

} // namespace

// Walks the whole archive before anything is written, so one bad entry refuses all of it. A file
// of just the 260 header bytes is valid and has no entries.
std::optional<ArchiveContents> ScanArchive(QFile& archive)
{
    const qint64 size = archive.size();
    backup::Head header{};
    if (size < qint64(backup::kHeaderBytes) || !readHead(archive, 0, header))
        return std::nullopt;
    ArchiveContents contents{backup::ReadArchiveName(header), {}};
    qint64 position = qint64(backup::kHeaderBytes);
    while (position < size) {
        backup::Head head{};
        // A rest of 1 to 259 bytes cannot hold an entry head, so trailing bytes refuse the
        // archive.
        if (size - position < qint64(backup::kEntryHeadBytes) || !readHead(archive, position, head))
            return std::nullopt;
        const std::optional<backup::EntryHead> decoded = backup::DecodeEntryHead(head);
        if (!decoded)
            return std::nullopt;
        ArchiveEntry entry;
        entry.relativeName = backup::RelativeName(decoded->ansiName);
        if (!backup::IsSafeEntryName(entry.relativeName, &entry.eds, &entry.fileName))
            return std::nullopt;
        entry.offset = position + qint64(backup::kEntryHeadBytes);
        entry.length = decoded->length;
        // The length is compared with the bytes that remain. In a file of 1000 bytes the first
        // entry's data starts at 520, so a length of 480 ends the walk exactly and 481 is refused.
        if (qint64(entry.length) > size - entry.offset)
            return std::nullopt;
        position = entry.offset + qint64(entry.length);
        contents.entries.push_back(entry);
    }
    return contents;
}

// contents must come from ScanArchive on this same archive: the offsets, lengths and file names
// are used here without another check.
bool RestoreEntries(QFile& archive, const ArchiveContents& contents, const QString& folder)
{
    WaitCursor wait;
    RestoreTransaction transaction(folder);
    for (const ArchiveEntry& entry : contents.entries) {
        if (!transaction.Stage(archive, entry))
            return false;
    }
    return transaction.Commit();
}
