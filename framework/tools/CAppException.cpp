/*
 * Builds the exception's text and counts each formatted exception in the developer log as it is
 * constructed, whether or not it is caught later. The default constructor skips the log, which
 * lets the logger raise its own failure without calling itself.
 */
#include "CAppException.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppTools.h"
#include "KelStrings.h"

namespace {
constexpr unsigned kInternalErrorText = 57790;
}

CAppException::CAppException() : m_strMessage(KelString(kInternalErrorText)) {}

QString CAppException::FormatOfId(int stringId)
{
    return CAppTools::LoadStringW(static_cast<unsigned>(stringId));
}

void CAppException::Build(const QString& file, unsigned line, const QString& format,
                          const QList<CAppFormatArg>& arguments)
{
    QString spaced = format;
    spaced.replace(QLatin1String("%20"), QLatin1String(" "));
    m_strMessage = QStringLiteral("Exception >") + CAppFormat::Format(spaced, arguments);
    m_nPrgLine = line;
    m_strPrgFile = file;
    CAppDebug::Logger* logger = CAppDebug::GetLogger();
    // Info must come first, because Record takes the location from it.
    logger->Info(file, line);
    logger->Record(m_strMessage);
}
