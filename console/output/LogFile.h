#pragma once
// The console's log file (KORVO.log): UTF-16LE lines appended one at a time,
// the file opened and closed for each, and kept below a size limit by
// cutting away its oldest third.

#include <QString>

#include <optional>

namespace korvo::console {

// Makes sure the text file exists and is UTF-16LE with the byte-order mark
// FF FE: a missing file is created holding only the mark; a file of more than
// 2 bytes without it is rewritten from the ANSI code page; files of 0 to 2
// bytes stay as they are. False when the file cannot be read or written.
bool ConvertFileToUnicode(const QString& path);

// The file of that name in the folder of path.
QString SiblingPath(const QString& path, const QString& name);

// How an oversized log is cut before a line is appended.
struct LogTrimming
{
    qint64 limitBytes = 0;     // the log is cut when it is longer
    QString temporaryPath;     // the copy of its tail, renamed over the log
    bool reopenCreates = true; // whether the reopen after the cut may create the log
};

enum class LogAppendResult {
    NotOpened, // the log could not be opened: nothing was written
    Written,
    FileError, // a write, the cut or the reopen failed
};

// Appends the line (as UTF-16LE, no mark) at the end of the log, creating the
// log when missing, after cutting it when trimming is given and the log is
// longer than its limit.
LogAppendResult AppendLogLine(const QString& logPath, const QString& line,
                              const std::optional<LogTrimming>& trimming);

// Keeps the last two thirds of the log: the temporary file (truncated) gets
// FF FE and the log's bytes from a third of its length (made even, a UTF-16
// boundary) in 4096-byte blocks, and is then renamed over the log. On any
// failure the log is left as it was and the temporary file removed.
bool TrimLogFile(const QString& logPath, const QString& temporaryPath);

} // namespace korvo::console
