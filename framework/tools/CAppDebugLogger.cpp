/*
 * Counts developer messages in memory as rows and writes them to Log.txt when the logger ends.
 * Info sets a pending location; the next Record joins it to its text, finds or adds the row for
 * that pair, and clears the location. Info therefore has to come directly before the Trace or
 * Warning it belongs to. The three lists must grow together, since one row number from the index
 * addresses them all.
 */
#include "CAppDebugLogger.h"

#include "CAppException.h"
#include "CAppToolsBinFile.h"
#include "DeveloperLogFolder.h"
#include "KelStrings.h"
#include "NativePath.h"

#include <QLocale>

namespace {

constexpr unsigned kLocationText = 57859;
constexpr unsigned kEndLoggerText = 57857;
// The logger's own lines carry these fixed locations in its source.
constexpr unsigned kStartLoggerLine = 65;
constexpr unsigned kEndLoggerLine = 138;
constexpr int kTextColumnWidth = 75;
constexpr int kDateTextLimit = 128;
constexpr unsigned kLogFileBufferBytes = 4096;

// The source file's name without its folders.
QString fileNameOnly(const QString& sourceFile)
{
    // Takes whichever separator comes last, so both path styles work: "src/a\b.cpp" gives "b.cpp".
    // A name without either gives -1 and is returned whole.
    const qsizetype cut = qMax(sourceFile.lastIndexOf(u'\\'), sourceFile.lastIndexOf(u'/'));
    return cut < 0 ? sourceFile : sourceFile.mid(cut + 1);
}

} // namespace

CAppDebug::Logger::Logger(Clock clock) : m_clock(clock)
{
    Info(QStringLiteral(__FILE__), kStartLoggerLine);
    Trace(QStringLiteral("Start Logger %s"), DateText());
}

CAppDebug::Logger::~Logger()
{
    try {
        // Recorded before Write, so that the closing line is in the file too.
        Info(QStringLiteral(__FILE__), kEndLoggerLine);
        Trace(KelString(kEndLoggerText), DateText());
        Write();
    } catch (...) {
        // The log is dropped; unloading goes on.
    }
}

QString CAppDebug::Logger::DateText() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    if (!now.isValid())
        return QString();
    // The C locale keeps day and month names in English whatever the system's language.
    return QLocale::c().toString(now, QStringLiteral("dddd, MMMM dd, yyyy 'At' HH:mm")).left(kDateTextLimit);
}

void CAppDebug::Logger::Info(const QString& sourceFile, unsigned line)
{
    m_strPending = KelFormat(KelString(kLocationText), line) + fileNameOnly(sourceFile);
}

void CAppDebug::Logger::Record(const QString& text)
{
    const QString key = text + m_strPending;
    auto found = m_rowIndex.constFind(key);
    int row;
    if (found == m_rowIndex.constEnd()) {
        row = static_cast<int>(m_rowTexts.size());
        m_rowTexts.append(text);
        m_rowLocations.append(m_strPending);
        // Starts at 0 because the increment at the end, shared with known rows, makes it 1.
        m_rowCounts.append(0);
        m_rowIndex.insert(key, row);
    } else {
        row = found.value();
    }
    m_strPending.clear();
    if (row < 0 || row >= m_rowCounts.size() || m_rowTexts.size() != m_rowCounts.size() ||
        m_rowLocations.size() != m_rowCounts.size()) {
        // Raised without recording, since recording is what failed.
        CAppException bug;
        bug.SetMessage(QStringLiteral("Exception >Internal Bug"));
        bug.SetPrgFile(QStringLiteral(__FILE__));
        bug.SetPrgLine(__LINE__);
        throw bug;
    }
    ++m_rowCounts[row];
}

void CAppDebug::Logger::Write() const
{
    CAppToolsBin::File file(kLogFileBufferBytes);
    if (!file.Open(korvo::platform::joinPath(DeveloperLogFolder(m_strPath), QStringLiteral("Log.txt")), true))
        return;
    const QString rowFormat = QStringLiteral("%-75s ** count:%04u %s \r\n");
    for (qsizetype row = 0; row < m_rowTexts.size(); ++row) {
        const QString& text = m_rowTexts.at(row);
        // A text of 74 characters is padded to the column. One of 75 gets its own line, with the
        // count below it after a blank column, so the counts stay aligned.
        if (text.size() < kTextColumnWidth) {
            file.Write(KelFormat(rowFormat, text, m_rowCounts.at(row), m_rowLocations.at(row)));
        } else {
            file.Write(KelFormat(QStringLiteral("%s \r\n"), text));
            file.Write(
                KelFormat(rowFormat, QStringLiteral(" "), m_rowCounts.at(row), m_rowLocations.at(row)));
        }
    }
    file.Close();
}

unsigned CAppDebug::Logger::MemoryUsed() const
{
    qsizetype bytes = 0;
    // Two bytes per UTF-16 unit and four for the counter: a text of 10 with a location of 20 gives
    // 64.
    for (qsizetype row = 0; row < m_rowTexts.size(); ++row)
        bytes += (m_rowTexts.at(row).size() + m_rowLocations.at(row).size()) * 2 + 4;
    return static_cast<unsigned>(bytes);
}
