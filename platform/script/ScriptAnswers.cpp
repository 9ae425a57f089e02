// Reading a script's answers and recording the requests.

#include "ScriptAnswers.h"

#include <QFile>

// Keeps a queue of answer lines read through one cursor, m_next: Peek and Take look at the line
// under it, and only Skip, called directly or by a matching Take, moves it. Blank lines are
// dropped at construction, so none is ever taken for an answer. Recording does not touch the
// cursor.
ScriptAnswers::ScriptAnswers(QStringList lines, QString recordFile)
    : m_lines(std::move(lines)), m_strRecordFile(std::move(recordFile))
{
    m_lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
}

QStringList ScriptAnswers::ReadLines(const QString& scriptFile)
{
    QFile file(scriptFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

std::pair<QString, QString> ScriptAnswers::SplitWord(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0)
        return {trimmed, QString()};
    return {trimmed.left(blank), trimmed.mid(blank + 1).trimmed()};
}

std::optional<QString> ScriptAnswers::Peek() const
{
    if (m_next >= m_lines.size())
        return std::nullopt;
    return m_lines.at(m_next);
}

std::optional<QString> ScriptAnswers::Take(const QString& kind)
{
    const std::optional<QString> line = Peek();
    if (!line)
        return std::nullopt;
    auto [word, rest] = SplitWord(*line);
    // A line of another kind stays under the cursor, so each later Take of this kind fails too
    // until that line is taken or skipped.
    if (word != kind)
        return std::nullopt;
    Skip();
    return rest;
}

void ScriptAnswers::Record(const QString& line)
{
    QString flat = line;
    flat.replace(u'\n', QStringLiteral("\\n"));
    m_recorded.append(flat);
    if (m_strRecordFile.isEmpty())
        return;
    QFile file(m_strRecordFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(flat.toUtf8() + '\n');
}
