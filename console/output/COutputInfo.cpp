// The message sink: line format, the kept lines and the view's rows, and the
// log file with its opening and closing lines.

#include "COutputInfo.h"

#include "CConfigEdit.h"
#include "LogFile.h"
#include "OutputInfoHost.h"

#include "ConsoleStrings.h"
#include "ConsoleText.h"

#include "NativePath.h"

#include <QStringList>

COutputInfo theOutputInfo;

namespace {

constexpr unsigned kMsgLevelWords = 33079; // + level 0 to 3
constexpr unsigned kMsgLoggerFile = 308;
constexpr unsigned kMsgCloseAt = 309;
constexpr unsigned kMsgOpenAt = 310;
constexpr unsigned kMsgFileError = 331;
constexpr unsigned kMessageBoxOk = 0;

// The view shows at most this many rows plus the one being added.
constexpr int kMaximumKeptRows = 400;

const QString kLogFileName = QStringLiteral("KORVO.log");
const QString kTemporaryFileName = QStringLiteral("consoletemp.log");
// Stored as part of the date text, so that log lines and copied rows are spaced alike.
const QString kDateSeparator = QStringLiteral("   ");
const QString kEndOfLine = QStringLiteral("\r\n");

} // namespace

COutputInfo::COutputInfo() = default;

COutputInfo::~COutputInfo()
{
    CloseLog();
}

void COutputInfo::AddMessage(QString text, int level)
{
    // A level above Debug is shown as Information. One below Error passes unchanged and ends up
    // without a level word in AddLine.
    if (level > COutputInfoInterface::Debug)
        level = COutputInfoInterface::Information;
    AddLine(text, level);
}

void COutputInfo::AddDebugMessage(QString text)
{
    (void)text;
}

int COutputInfo::ShowMessageBox(const QString& text, unsigned style)
{
    return m_pHost ? m_pHost->ShowMessageBox(text, style) : 0;
}

void COutputInfo::SetOutputView(CConfigEdit* view)
{
    m_pView = view;
}

QDateTime COutputInfo::Now() const
{
    return m_pHost ? m_pHost->CurrentDateTime() : QDateTime::currentDateTime();
}

void COutputInfo::AddLine(const QString& text, int level)
{
    // Without a view the message is dropped altogether, from the log file as well.
    if (!m_pView)
        return;
    auto line = std::make_unique<st_line>();
    QString fileLine = text;
    // The file gets the text without its trailing line feeds and with one CR LF, the view gets two
    // spaces for each line feed. "a\n\n" is logged as "a" and a line end, and shown as "a" with
    // four spaces.
    while (fileLine.endsWith(QLatin1Char('\n')))
        fileLine.chop(1);
    fileLine += kEndOfLine;
    if (level >= COutputInfoInterface::Error && level <= COutputInfoInterface::Debug) {
        // Level and date are stored even when their columns are off, so ShowAllLines can show them
        // once the options change. The level is prepended before the date, which puts the date
        // first in the file.
        line->m_strLevel = ConsoleString(kMsgLevelWords + static_cast<unsigned>(level));
        if (m_bAddLevel)
            fileLine.prepend(line->m_strLevel);
    }
    line->m_strDate = CLocaleTimeText(Now()) + kDateSeparator;
    if (m_bAddDate)
        fileLine.prepend(line->m_strDate);
    line->m_strText = QString(text).replace(QLatin1Char('\n'), QStringLiteral("  "));
    st_line* kept = line.get();
    // Kept before it is shown, because the row points to the line. The trimming in ShowLine cannot
    // delete this line, as it has no row yet.
    m_lines.push_back(std::move(line));
    ShowLine(kept);
    WriteLogLine(fileLine);
}

void COutputInfo::WriteLogLine(const QString& fileLine)
{
    // An empty path means that no log is open.
    if (m_strLogFile.isEmpty())
        return;
    korvo::console::LogTrimming trimming;
    // The limit is given in units of 1024 bytes: 512 means 524288. The cast comes first so that
    // the product is computed in 64 bits.
    trimming.limitBytes = static_cast<qint64>(m_nMaxLogSize) * 1024;
    trimming.temporaryPath = korvo::console::SiblingPath(m_strLogFile, kTemporaryFileName);
    trimming.reopenCreates = true;
    // A failure is reported by message box; a message through AddLine would lead straight back to
    // this write.
    if (korvo::console::AppendLogLine(m_strLogFile, fileLine, trimming) ==
        korvo::console::LogAppendResult::FileError)
        ShowMessageBox(ConsoleString(kMsgFileError), kMessageBoxOk);
}

void COutputInfo::ShowLine(st_line* line)
{
    CConfigEdit* view = m_pView.data();
    if (!view)
        return;
    // At 401 rows one is taken out, leaving 400, and the new row makes it 401 again. Each line is
    // deleted only after its row is gone.
    while (view->GetRowCount() > kMaximumKeptRows) {
        const st_line* first = view->TakeFirstRow();
        if (!first)
            break;
        DeleteLine(first);
    }
    // Same order and same options as in CConfigEdit::BuildColumns, or texts would land under the
    // wrong titles.
    QStringList columns;
    if (m_bAddDate)
        columns << line->m_strDate;
    if (m_bAddLevel)
        columns << line->m_strLevel;
    columns << line->m_strText;
    view->AppendRow(line, columns);
}

void COutputInfo::DeleteLine(const st_line* line)
{
    // The row's own line goes, wherever a sort has put it in the view.
    m_lines.remove_if([line](const std::unique_ptr<st_line>& kept) { return kept.get() == line; });
}

void COutputInfo::ShowAllLines()
{
    // The pointers are copied because ShowLine may erase from m_lines, which a direct walk over
    // the list would not survive. The view should be empty beforehand, as in SetOptions, or lines
    // appear twice.
    std::vector<st_line*> lines;
    lines.reserve(m_lines.size());
    for (const std::unique_ptr<st_line>& line : m_lines)
        lines.push_back(line.get());
    // Showing a line may drop the oldest ones, which were shown before it.
    for (st_line* line : lines)
        ShowLine(line);
}

void COutputInfo::ClearLines()
{
    // No row may keep a line that is gone.
    if (CConfigEdit* view = m_pView.data())
        view->DeleteAllRows();
    m_lines.clear();
}

void COutputInfo::CopyLines(QString& out) const
{
    CConfigEdit* view = m_pView.data();
    if (!view)
        return;
    // Reads the rows, not m_lines, so the copy follows the sort and the columns on display. The
    // text is appended to what out already holds.
    for (int row = 0; row < view->GetRowCount(); ++row)
        out += view->GetRowText(row) + kEndOfLine;
}

void COutputInfo::WriteFrameLine(unsigned stringId)
{
    QString line = ConsoleString(kMsgLoggerFile) + korvo::platform::lastPathComponent(m_strLogFile) +
                   ConsoleString(stringId) + CLocaleTimeText(Now()) + QStringLiteral(" ---") + kEndOfLine;
    // Written without trimming, and the result is not looked at, so a failure here shows no
    // message box.
    korvo::console::AppendLogLine(m_strLogFile, line, std::nullopt);
}

void COutputInfo::OpenLog()
{
    QString folder = m_pHost ? m_pHost->GetConfigDir() : QString();
    // Without a configuration folder the path stays empty, which turns file logging off while the
    // view goes on working.
    if (folder.isEmpty()) {
        m_strLogFile.clear();
        return;
    }
    m_strLogFile = folder + QLatin1Char('\\') + kLogFileName;
    // A log created by the sink itself starts with the byte-order mark too.
    korvo::console::ConvertFileToUnicode(m_strLogFile);
    WriteFrameLine(kMsgOpenAt);
}

void COutputInfo::CloseLog()
{
    ClearLines();
    // The closing line needs the path, so the path is cleared after it. A second call finds it
    // empty and writes no further closing line.
    if (!m_strLogFile.isEmpty())
        WriteFrameLine(kMsgCloseAt);
    m_strLogFile.clear();
}
