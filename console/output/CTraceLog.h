#pragma once
// The trace journal: start-up and saving events, one "date, text" line each,
// appended to KORVO.log only while the machine-wide trace switch is on.

#include <QString>

class COutputInfoHost;

class CTraceLog
{
public:
    explicit CTraceLog(const COutputInfoHost& host);

    // The journal goes to KORVO.log in this folder, made UTF-16 with mark.
    void SetDirectory(const QString& folder);
    // Writes one line when the trace switch is on, after cutting a journal
    // longer than its limit; a failed cut drops the line. Nothing is reported.
    void AddLine(const QString& text);

    const QString& GetFile() const { return m_strFile; }
    quint32 GetMaxSize() const { return m_nMaxSize; }

private:
    const COutputInfoHost& m_host;
    QString m_strFile;
    quint32 m_nMaxSize = 1024;
};
