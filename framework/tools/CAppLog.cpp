/*
 * Builds one error line from a prefix, the current file and parent names and the caller's text,
 * and passes it to the installed sink. Sink and names are static state shared by all callers, and
 * a name stays in later messages until it is replaced or emptied.
 */
#include "CAppLog.h"

#include "CAppFormat.h"
#include "COutputInfoInterface.h"
#include "KelStrings.h"

namespace {
constexpr unsigned kErrorPrefixText = 13690;
constexpr unsigned kFilePartText = 13693;
constexpr unsigned kParentPartText = 13694;
} // namespace

COutputInfoInterface* CAppLog::m_ptrOutputInfoInterface = nullptr;
QString CAppLog::m_strFileName;
QString CAppLog::m_strParentName;

// The pointer is kept as it is, so it must be cleared before the sink is destroyed.
void CAppLog::SetPtr(COutputInfoInterface* sink)
{
    m_ptrOutputInfoInterface = sink;
}

COutputInfoInterface* CAppLog::GetPtr()
{
    return m_ptrOutputInfoInterface;
}

void CAppLog::SetFileName(const QString& fileName)
{
    m_strFileName = fileName;
}

void CAppLog::SetParentName(const QString& parentName)
{
    m_strParentName = parentName;
}

void CAppLog::WriteInfos(QString& line)
{
    if (!m_strFileName.isEmpty())
        line += KelFormat(KelString(kFilePartText), m_strFileName);
    if (!m_strParentName.isEmpty())
        line += KelFormat(KelString(kParentPartText), m_strParentName);
}

void CAppLog::DisplayErrorMessage(const QString& text)
{
    if (!m_ptrOutputInfoInterface)
        return;
    QString line = KelString(kErrorPrefixText);
    WriteInfos(line);
    line += text;
    m_ptrOutputInfoInterface->AddMessage(line, COutputInfoInterface::Error);
}
