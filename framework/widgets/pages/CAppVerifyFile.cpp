/*
 * Turns a developer's corrections into text records and adds them to a UTF-16 file. Record builds
 * the text and gives an empty string when nothing changed; Append then encodes it, puts it behind
 * the old content and replaces the file. The flag for the date line lives in the object, so
 * callers that share one instance get a single date line between them.
 */
#include "CAppVerifyFile.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppTools.h"
#include "wire/ByteWriter.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The characters an attribute value between double quotes gives as
// references; line breaks and tabs too, which a reader would turn into
// blanks.
struct Reference
{
    char16_t character;
    const char* text;
};
constexpr Reference kReferences[] = {
    {u'&', "&amp;"}, {u'<', "&lt;"},   {u'>', "&gt;"},   {u'"', "&quot;"},
    {u'\t', "&#9;"}, {u'\n', "&#10;"}, {u'\r', "&#13;"},
};

// A line of the record: the label, then the text between double quotes.
QString quotedLine(const QString& label, const QString& text)
{
    return label + u'"' + text + u'"' + kLineEnd;
}

// Only the value is escaped; the name goes in as it stands. The equals text carries its own
// spacing, because the name and help lines differ there.
QString propertyLine(const QString& name, const QString& equals, const QString& value)
{
    return QStringLiteral("  <Property Name=\"") + name + QStringLiteral("\" Value") + equals + u'"' +
           CAppVerifyFile::XmlAttribute(value) + QStringLiteral("\" />") + kLineEnd;
}

} // namespace

CAppVerifyFile& CAppVerifyFile::Process()
{
    static CAppVerifyFile file;
    return file;
}

QString CAppVerifyFile::XmlAttribute(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    // Each source character is looked up once and the inserted references are not scanned again,
    // so their ampersands stay single. A<B grows from 3 to 6 characters.
    for (QChar character : text) {
        const auto reference =
            std::find_if(std::begin(kReferences), std::end(kReferences),
                         [character](const Reference& r) { return r.character == character; });
        if (reference == std::end(kReferences))
            escaped += character;
        else
            escaped += QLatin1String(reference->text);
    }
    return escaped;
}

QString CAppVerifyFile::Record(const Entry& entry)
{
    // The multi-line edits end their lines as the help text may not: the
    // texts are compared and written with CR LF line ends.
    const QString help = CAppTools::FormatReturn(entry.help);
    const QString typedHelp = CAppTools::FormatReturn(entry.typedHelp);
    const QString note = CAppTools::FormatReturn(entry.note);
    // Names are compared exactly, while help texts are compared after their line ends were made
    // equal.
    const bool newName = entry.typedName != entry.name;
    const bool newHelp = typedHelp != help;
    if (!newName && !newHelp && note.isEmpty())
        return QString();

    // Key, alias and old name are written in every record, the old help only beside a new one. A
    // changed name alone gives seven lines: dashes, key, alias, name, marker, property line and a
    // closing blank line.
    QString record = QString(36, u'-') + kLineEnd;
    record += quotedLine(QStringLiteral("Key :"), entry.key);
    record += quotedLine(QStringLiteral("Alias :"), entry.alias);
    record += quotedLine(QStringLiteral("Name :"), entry.name);
    if (newName) {
        record += QStringLiteral(">>>>>> New Name Value : ") + kLineEnd;
        record += propertyLine(QStringLiteral("Name"), QStringLiteral("="), entry.typedName);
    }
    if (newHelp) {
        record += quotedLine(QStringLiteral("Help :"), help);
        record += QStringLiteral(">>>>>> New Help Value : ") + kLineEnd;
        record += propertyLine(QStringLiteral("Help"), QStringLiteral(" ="), typedHelp);
    }
    if (!note.isEmpty())
        record += quotedLine(QStringLiteral(">>>>>> Note :"), note);
    return record + kLineEnd;
}

// Characters outside the basic plane are two QChars and so take four bytes. No byte-order mark is
// added, which lets Append join encoded pieces freely.
QByteArray CAppVerifyFile::Utf16Le(const QString& text)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(text.size()) * 2);
    korvo::wire::ByteWriter writer(bytes);
    for (QChar character : text)
        writer.u16le(character.unicode());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString CAppVerifyFile::DateLine() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDate day = now.date();
    const QTime time = now.time();
    // Month comes before day: 5 March, 14:07 gives 03\05 @ 14:07.
    return KelFormat(QStringLiteral("%02u\\%02u @ %02u:%u"), unsigned(day.month()), unsigned(day.day()),
                     unsigned(time.hour()), unsigned(time.minute())) +
           kLineEnd;
}

void CAppVerifyFile::RaiseFileError(const QString& path, const QString& reason)
{
    const QString text = path + QStringLiteral(" cannot be written: ") + reason;
    CAppLog::DisplayErrorMessage(text);
    // The text is passed as an argument, not as the format, so a percent sign in the path does no
    // harm.
    KEL_THROW(QStringLiteral("%s"), text);
}

void CAppVerifyFile::Append(const QString& folder, const QString& record)
{
    const QString path = folder + QString::fromUtf16(kFileName);
    QByteArray content;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            RaiseFileError(path, old.errorString());
        content = old.readAll();
        // readAll reports no failure by itself; a short read shows only in the size, and going on
        // would drop old records.
        if (content.size() != old.size())
            RaiseFileError(path, old.errorString());
        old.close();
    }
    if (!m_bDateWritten)
        content += Utf16Le(DateLine());
    content += Utf16Le(record);
    QSaveFile file(path);
    // Until commit succeeds the data sits in a temporary file, so raising here leaves the old file
    // untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        RaiseFileError(path, file.errorString());
    // Set only after the commit, so that a failed attempt leaves the date line for the next one.
    m_bDateWritten = true;
}
