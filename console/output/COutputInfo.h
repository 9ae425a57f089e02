#pragma once
// The console's message sink: every message of the console, the framework and
// the protocol library arrives here, is kept for the output view and appended
// to KORVO.log in the configuration folder.

#include "COutputInfoInterface.h"

#include <QPointer>
#include <QString>

#include <list>
#include <memory>

class CConfigEdit;
class COutputInfoHost;

// One kept line of the output view.
struct st_line
{
    QString m_strDate;  // "%m/%d/%y %X" and three blanks
    QString m_strLevel; // level word, 13 characters
    QString m_strText;  // the message, each line feed as two blanks
};

class COutputInfo final : public COutputInfoInterface
{
public:
    COutputInfo();
    ~COutputInfo();
    COutputInfo(const COutputInfo&) = delete;
    COutputInfo& operator=(const COutputInfo&) = delete;

    // The application object; null before it exists and after it is gone.
    void SetHost(COutputInfoHost* host) { m_pHost = host; }

    void AddMessage(QString text, int level) override;
    // Debug messages are neither shown nor written.
    void AddDebugMessage(QString text) override;
    int ShowMessageBox(const QString& text, unsigned style) override;

    // The view attaches itself when it is built; a destroyed view is forgotten.
    void SetOutputView(CConfigEdit* view);
    CConfigEdit* GetOutputView() const { return m_pView.data(); }

    // Points the log at KORVO.log in the host's configuration folder and
    // writes the opening line.
    void OpenLog();
    // Writes the closing line, when there is a log, and drops every line.
    void CloseLog();

    void ShowAllLines();
    void ClearLines();
    // Every row of the view: its columns' texts without separator, then CR LF.
    void CopyLines(QString& out) const;
    // The view drops its first row's line.
    void DeleteLine(const st_line* line);
    qsizetype GetLineCount() const { return static_cast<qsizetype>(m_lines.size()); }

    const QString& GetLogFile() const { return m_strLogFile; }
    quint32 GetMaxLogSize() const { return m_nMaxLogSize; }
    void SetMaxLogSize(quint32 kilobytes) { m_nMaxLogSize = kilobytes; }
    qint32 GetAddDate() const { return m_bAddDate; }
    void SetAddDate(qint32 on) { m_bAddDate = on; }
    qint32 GetAddLevel() const { return m_bAddLevel; }
    void SetAddLevel(qint32 on) { m_bAddLevel = on; }

private:
    void AddLine(const QString& text, int level);
    void ShowLine(st_line* line);
    void WriteLogLine(const QString& fileLine);
    void WriteFrameLine(unsigned stringId);
    QDateTime Now() const;

    COutputInfoHost* m_pHost = nullptr;
    QPointer<CConfigEdit> m_pView;
    qint32 m_bAddDate = 1;
    qint32 m_bAddLevel = 1;
    QString m_strLogFile;
    quint32 m_nMaxLogSize = 1024;
    std::list<std::unique_ptr<st_line>> m_lines;
};

// The process's one sink.
extern COutputInfo theOutputInfo;
