// The trace journal and its cut.

#include "CTraceLog.h"

#include "LogFile.h"
#include "OutputInfoHost.h"

#include "ConsoleText.h"

namespace {

const QString kTraceLogFileName = QStringLiteral("KORVO.log");
// Lies beside the journal, so that the rename that replaces the journal stays
// on one file system and never depends on the current directory.
const QString kTraceTemporaryFileName = QStringLiteral("VexorTemp.log");

} // namespace

CTraceLog::CTraceLog(const COutputInfoHost& host) : m_host(host), m_strFile(kTraceLogFileName) {}

void CTraceLog::SetDirectory(const QString& folder)
{
    m_strFile = folder + QLatin1Char('\\') + kTraceLogFileName;
    korvo::console::ConvertFileToUnicode(m_strFile);
}

void CTraceLog::AddLine(const QString& text)
{
    if (!m_host.IsTraceEnabled())
        return;
    korvo::console::LogTrimming trimming;
    trimming.limitBytes = static_cast<qint64>(m_nMaxSize) * 1024;
    trimming.temporaryPath = korvo::console::SiblingPath(m_strFile, kTraceTemporaryFileName);
    trimming.reopenCreates = false;
    QString line =
        CLocaleTimeText(m_host.CurrentDateTime()) + QStringLiteral("   ") + text + QStringLiteral("\r\n");
    korvo::console::AppendLogLine(m_strFile, line, trimming);
}
