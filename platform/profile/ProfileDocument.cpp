// Line-level reading and editing of profile files.

#include "ProfileDocument.h"

namespace korvo::profile {
namespace {

// Keeps an ini file as plain lines and classifies them afresh on every call, with no parsed tree
// beside them. Lookups run from findSection, which gives a Span of line indexes, to findKey, which
// searches inside it; edits use the same two and then change m_lines in place. A Span or line
// index therefore holds only until the next insertion or removal.
enum class LineKind { Blank, Comment, Section, Entry };

struct ParsedLine
{
    LineKind kind = LineKind::Blank;
    QString name;  // section or key name
    QString value; // entry value, blanks removed
};

ParsedLine parseLine(const QString& line)
{
    ParsedLine parsed;
    // The trimmed copy serves classification only; the stored line keeps its indentation.
    QString text = line.trimmed();
    if (text.isEmpty())
        return parsed;
    // A semicolon counts only at the start of a line: "a=1 ; x" is an entry whose value is "1 ;
    // x".
    if (text.startsWith(QLatin1Char(';'))) {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (text.startsWith(QLatin1Char('['))) {
        parsed.kind = LineKind::Section;
        qsizetype close = text.indexOf(QLatin1Char(']'));
        // For "[Net] x" close is 4, so three characters, "Net", are taken and the rest is ignored.
        // Without a closing bracket the whole remainder is the name.
        parsed.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    qsizetype equals = text.indexOf(QLatin1Char('='));
    // A line without an equals sign is still an entry with an empty value, so keyNames lists it
    // and setValue can give it a value.
    if (equals < 0) {
        parsed.name = text;
        return parsed;
    }
    // The first equals sign splits the line: "a=b=c" has the name "a" and the value "b=c".
    parsed.name = text.left(equals).trimmed();
    parsed.value = text.mid(equals + 1).trimmed();
    return parsed;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutQuotes(const QString& value)
{
    // A lone quote character is its own first and last character; the size check keeps it from
    // being taken for a pair.
    if (value.size() >= 2) {
        QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

ProfileDocument ProfileDocument::parse(const QString& text)
{
    ProfileDocument document;
    if (text.isEmpty())
        return document;
    // Splitting at LF and dropping one CR accepts both line-ending styles; toText then writes CR
    // LF for all lines.
    document.m_lines = text.split(QLatin1Char('\n'));
    for (QString& line : document.m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // A final line break leaves one empty piece behind; it is not a line.
    if (document.m_lines.back().isEmpty())
        document.m_lines.removeLast();
    return document;
}

std::optional<ProfileDocument::Span> ProfileDocument::findSection(const QString& section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        ParsedLine parsed = parseLine(m_lines[i]);
        if (parsed.kind != LineKind::Section || !sameName(parsed.name, section))
            continue;
        // The section runs to the next header of whatever name, or to the end of the file, so
        // comments and blank lines before that header belong to it.
        qsizetype end = i + 1;
        while (end < m_lines.size() && parseLine(m_lines[end]).kind != LineKind::Section)
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> ProfileDocument::findKey(const Span& span, const QString& key) const
{
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        ParsedLine parsed = parseLine(m_lines[i]);
        if (parsed.kind == LineKind::Entry && sameName(parsed.name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> ProfileDocument::value(const QString& section, const QString& key) const
{
    std::optional<Span> span = findSection(section);
    if (!span)
        return std::nullopt;
    std::optional<qsizetype> line = findKey(*span, key);
    if (!line)
        return std::nullopt;
    // Blanks inside the quotes survive, because trimming came first. setValue adds no quotes, so a
    // value with outer blanks must arrive already quoted to keep them.
    return withoutQuotes(parseLine(m_lines[*line]).value);
}

QStringList ProfileDocument::sectionNames() const
{
    QStringList names;
    for (const QString& line : m_lines) {
        ParsedLine parsed = parseLine(line);
        if (parsed.kind == LineKind::Section)
            names.append(parsed.name);
    }
    return names;
}

std::optional<QStringList> ProfileDocument::keyNames(const QString& section) const
{
    // A section that exists without keys gives an empty list, not nullopt.
    std::optional<Span> span = findSection(section);
    if (!span)
        return std::nullopt;
    QStringList names;
    for (qsizetype i = span->header + 1; i < span->end; ++i) {
        ParsedLine parsed = parseLine(m_lines[i]);
        if (parsed.kind == LineKind::Entry)
            names.append(parsed.name);
    }
    return names;
}

void ProfileDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    std::optional<Span> span = findSection(section);
    if (!span) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(key + QLatin1Char('=') + value);
        return;
    }
    if (std::optional<qsizetype> line = findKey(*span, key)) {
        // The line is rebuilt from its parsed name, so "  Port = 5" set to 7 becomes "Port=7".
        m_lines[*line] = parseLine(m_lines[*line]).name + QLatin1Char('=') + value;
        return;
    }
    // After the section's last non-blank line, so blank lines that separate
    // it from the next section stay between them.
    qsizetype insertAt = span->end;
    // The bound keeps the new key below the header when the section holds nothing but blank lines.
    while (insertAt > span->header + 1 && parseLine(m_lines[insertAt - 1]).kind == LineKind::Blank)
        --insertAt;
    m_lines.insert(insertAt, key + QLatin1Char('=') + value);
}

bool ProfileDocument::removeKey(const QString& section, const QString& key)
{
    std::optional<Span> span = findSection(section);
    if (!span)
        return false;
    std::optional<qsizetype> line = findKey(*span, key);
    if (!line)
        return false;
    // Just the first match goes; a later duplicate of the key then becomes the one lookups find.
    m_lines.removeAt(*line);
    return true;
}

bool ProfileDocument::removeSection(const QString& section)
{
    std::optional<Span> span = findSection(section);
    if (!span)
        return false;
    m_lines.remove(span->header, span->end - span->header);
    return true;
}

QString ProfileDocument::toText() const
{
    QString text;
    for (const QString& line : m_lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

} // namespace korvo::profile
