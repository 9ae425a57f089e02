#pragma once
// What the writing steps of CWriteXML share: the catch-all of each step
// and the formatting of a template with exactly its placeholders.

#include "CWriteXML.h"

#include "CAppException.h"
#include "CAppFormat.h"

// Message 11200 with the step's name, into the library's shared message
// text and to the output window at error level.
void ReportStepFault(const char* step);

template <typename Body> int CWriteXML::RunStep(const char* name, Body body)
{
    try {
        return body();
    } catch (...) {
        ReportStepFault(name);
        return 0;
    }
}

template <typename... Arguments>
void CWriteXML::AppendTemplate(const QString& text, const Arguments&... arguments)
{
    bool complete = false;
    const QString filled =
        CAppFormat::Format(text, QList<CAppFormatArg>{CAppFormatArg(arguments)...}, &complete);
    if (!complete)
        KEL_THROW(QStringLiteral("A template does not take %d values"), int(sizeof...(Arguments)));
    m_strOutput += filled;
}
