// Appending to and cutting the UTF-16 log file.

#include "LogFile.h"

#include "ConsoleText.h"

#include "NativePath.h"
#include "PrivateProfile.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace korvo::console {
namespace {

constexpr qint64 kCopyBlockBytes = 4096;
const char kByteOrderMark[] = "\xFF\xFE";

bool writeAll(QFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

// Copies from the log's current position to the end of the temporary file.
bool copyTail(QFile& log, QFile& temporary)
{
    char block[kCopyBlockBytes];
    for (;;) {
        qint64 read = log.read(block, kCopyBlockBytes);
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (temporary.write(block, read) != read)
            return false;
    }
}

bool writeTail(const QString& logPath, QFile& temporary)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return false;
    qint64 start = log.size() / 3;
    if (start % 2 != 0)
        ++start;
    return log.seek(start) && copyTail(log, temporary);
}

// Opens the log for appending after a cut and writes the line feed that
// separates the kept tail from the new line.
bool reopenAfterTrim(QFile& log, bool mayCreate)
{
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append;
    if (!mayCreate)
        mode |= QIODevice::ExistingOnly;
    return log.open(mode) && writeAll(log, Utf16LittleEndianBytes(QStringLiteral("\n")));
}

} // namespace

QString SiblingPath(const QString& path, const QString& name)
{
    return path.left(path.size() - platform::lastPathComponent(path).size()) + name;
}

bool ConvertFileToUnicode(const QString& path)
{
    return korvo::profile::makeProfileUnicode(path);
}

bool TrimLogFile(const QString& logPath, const QString& temporaryPath)
{
    QString nativeLog = platform::toNativePath(logPath);
    QString nativeTemporary = platform::toNativePath(temporaryPath);
    QFile temporary(nativeTemporary);
    if (!temporary.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool copied = writeAll(temporary, QByteArray(kByteOrderMark, 2)) && writeTail(nativeLog, temporary) &&
                  temporary.flush();
    temporary.close();
    std::error_code error;
    // The copy replaces the log in one step: until the rename succeeds the
    // old log stays whole.
    if (copied)
        std::filesystem::rename(nativeTemporary.toStdString(), nativeLog.toStdString(), error);
    if (!copied || error) {
        QFile::remove(nativeTemporary);
        return false;
    }
    return true;
}

LogAppendResult AppendLogLine(const QString& logPath, const QString& line,
                              const std::optional<LogTrimming>& trimming)
{
    QString nativeLog = platform::toNativePath(logPath);
    QFile log(nativeLog);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return LogAppendResult::NotOpened;
    if (trimming && log.size() > trimming->limitBytes) {
        log.close();
        if (!TrimLogFile(logPath, trimming->temporaryPath) || !reopenAfterTrim(log, trimming->reopenCreates))
            return LogAppendResult::FileError;
    }
    bool written = writeAll(log, Utf16LittleEndianBytes(line)) && log.flush();
    log.close();
    return written ? LogAppendResult::Written : LogAppendResult::FileError;
}

} // namespace korvo::console
