// The tests' own EDS reader: comments, quotes, sections and entries.

#include "EdsEntries.h"

#include <QFile>
#include <QRegularExpression>

namespace korvo::shipped {
namespace {

// The text with comments removed and every byte from the first zero byte
// on dropped.
QString withoutComments(const QByteArray& bytes)
{
    // Latin-1 turns each byte into one character, so no byte can fail to decode. Without a zero
    // byte indexOf gives -1 and the whole input is kept.
    const QString text =
        QString::fromLatin1(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    QString kept;
    bool inQuote = false;
    bool inComment = false;
    for (const QChar c : text) {
        if (inComment) {
            // The line break that ends a comment is kept, so the text before and after it stays
            // apart.
            if (c == u'\n') {
                inComment = false;
                kept.append(c);
            }
            continue;
        }
        if (c == u'"')
            inQuote = !inQuote;
        // A "$" inside quotes is text. Quotes inside a comment never reach the toggle above, so an
        // odd one there does no harm.
        if (c == u'$' && !inQuote) {
            inComment = true;
            continue;
        }
        kept.append(c);
    }
    return kept;
}

// Removes blanks and control characters everywhere, not only at the ends: "Param 1" becomes
// "Param1".
QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x00-\\x1f]"));
    return text.remove(blanks);
}

// A field unquoted: adjacent quoted strings are joined, blanks outside
// quotes dropped at both ends.
QString fieldText(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    if (!trimmed.startsWith(u'"'))
        return trimmed;
    // Takes only what stands between quotes, so "ab" "cd" gives abcd and the blanks or line breaks
    // between the pieces are dropped.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QString joined;
    for (const QRegularExpressionMatch& string : quoted.globalMatch(trimmed))
        joined += string.captured(1);
    return joined;
}

// Commas inside quotes do not split. Empty fields are kept so that positions hold: 1,,2 gives
// three fields, and an empty value gives one empty field.
QStringList fieldsOf(const QString& values)
{
    QStringList fields;
    QString field;
    bool inQuote = false;
    for (const QChar c : values) {
        if (c == u'"')
            inQuote = !inQuote;
        if (c == u',' && !inQuote) {
            fields.append(fieldText(field));
            field.clear();
            continue;
        }
        field.append(c);
    }
    fields.append(fieldText(field));
    return fields;
}

void addStatement(EdsContent& content, const QString& section, const QString& statement)
{
    // The first "=" splits the statement, so later ones belong to the value. A statement without
    // any is dropped.
    const qsizetype equals = statement.indexOf(u'=');
    if (equals < 0)
        return;
    // The lazy first group leaves all trailing digits to the second: "Param12" gives "Param" and
    // "12".
    static const QRegularExpression numbered(QStringLiteral("^(.*?)(\\d*)$"));
    const QRegularExpressionMatch match = numbered.match(withoutBlanks(statement.left(equals)));
    EdsEntry entry{section, match.captured(1), match.captured(2), fieldsOf(statement.mid(equals + 1))};
    // A keyword of digits only keeps them.
    if (entry.keyword.isEmpty())
        std::swap(entry.keyword, entry.number);
    content.entries.push_back(std::move(entry));
}

} // namespace

// Returns the first match in file order, or null. The pointer refers into entries, so it must not
// outlive this content.
const EdsEntry* EdsContent::find(const QString& section, const QString& keywordAndNumber) const
{
    for (const EdsEntry& entry : entries) {
        if (entry.section == section && entry.keyword + entry.number == keywordAndNumber)
            return &entry;
    }
    return nullptr;
}

EdsContent readEdsContent(const QString& path)
{
    EdsContent content;
    QFile file(path);
    // A file that cannot be opened gives the same empty content as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return content;
    const QString text = withoutComments(file.readAll());
    QString section;
    QString statement;
    bool inQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"')
            inQuote = !inQuote;
        // A bracket opens a section only where a statement would start; within a statement it is
        // ordinary text.
        if (!inQuote && c == u'[' && statement.trimmed().isEmpty()) {
            const qsizetype end = text.indexOf(u']', i);
            if (end < 0)
                break;
            section = withoutBlanks(text.mid(i + 1, end - i - 1));
            // A section that occurs twice is listed once, and its later entries carry the same
            // name.
            if (!content.sections.contains(section))
                content.sections.append(section);
            statement.clear();
            // Continues at the closing bracket, which the loop's own step then passes.
            i = end;
            continue;
        }
        // Only a semicolon outside quotes ends a statement, so text after the last one is not
        // recorded.
        if (!inQuote && c == u';') {
            addStatement(content, section, statement);
            statement.clear();
            continue;
        }
        statement.append(c);
    }
    return content;
}

bool isVendorKeyword(const QString& keyword)
{
    // Matches either digits and an underscore in front, as in "12_Name", or "_Vendor" with
    // optional digits at the end, as in "Name_Vendor3".
    static const QRegularExpression vendor(QStringLiteral("^\\d+_|_Vendor\\d*$"));
    return vendor.match(keyword).hasMatch();
}

} // namespace korvo::shipped
