#pragma once
// User-visible errors of the framework: "Error: " lines handed to the host's
// message sink, with the file and object being read when those are set.

#include "KORVO_Kel_export.h"

#include <QString>

class COutputInfoInterface;

class KORVO_KEL_EXPORT CAppLog
{
public:
    // Installs the host's sink (not owned); null removes it.
    static void SetPtr(COutputInfoInterface* sink);
    static COutputInfoInterface* GetPtr();

    // File and parent (object) names quoted in later messages; empty leaves
    // the part out.
    static void SetFileName(const QString& fileName);
    static void SetParentName(const QString& parentName);

    // Sends one error line to the sink at level 0; without a sink the error
    // is lost.
    static void DisplayErrorMessage(const QString& text);

    CAppLog() = delete;

private:
    static void WriteInfos(QString& line);

    static COutputInfoInterface* m_ptrOutputInfoInterface;
    static QString m_strFileName;
    static QString m_strParentName;
};
