#pragma once
// The script that answers a library's modal requests (its boxes and file
// dialogs) in a run under test, in place of a user: one line answers one
// request, in order, its first word naming the kind of request. Every
// request is recorded, one line each, in memory and in a record file when
// one is named, so that the test reads what was shown.

#include <QString>
#include <QStringList>

#include <optional>

class ScriptAnswers
{
public:
    explicit ScriptAnswers(QStringList lines, QString recordFile = QString());

    // The lines of a script file (a missing file is an empty script).
    static QStringList ReadLines(const QString& scriptFile);

    // The rest of the next line when its first word is the kind; the line
    // is then used.
    std::optional<QString> Take(const QString& kind);
    // The next line, left for the next request; nothing once all are used.
    std::optional<QString> Peek() const;
    void Skip() { ++m_next; }

    // Records a request; line breaks become "\n".
    void Record(const QString& line);
    const QStringList& Recorded() const { return m_recorded; }

    // The first word of a text, and what follows it, both trimmed.
    static std::pair<QString, QString> SplitWord(const QString& text);

private:
    QStringList m_lines;
    qsizetype m_next = 0;
    QString m_strRecordFile;
    QStringList m_recorded;
};
