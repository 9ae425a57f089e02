// Profile files read whole, decoded by their byte-order mark, edited as lines
// and written back atomically, under the file's lock, in the encoding they had.

#include "PrivateProfile.h"

#include "LockedFileChange.h"
#include "NativePath.h"
#include "ProfileDocument.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace korvo::profile {
namespace {

constexpr char kByteOrderMark[] = "\xFF\xFE";

// What loadBytes found. A missing file is a valid result with exists false, no bytes and the
// eight-bit encoding, which a file created by an edit then gets.
struct LoadedProfile
{
    bool exists = false;
    ProfileEncoding encoding = ProfileEncoding::EightBit;
    QByteArray bytes;
};

QString describe(const QString& path, const QString& what)
{
    return QStringLiteral("%1: %2").arg(path, what);
}

// Reads the file from its measured size on, one byte past the cap at most:
// a file that grew since it was measured is read on in small steps, and one
// that grew past the cap comes back too long to be taken.
QByteArray readCapped(QFile& file, qint64 measuredSize)
{
    constexpr qint64 kGrowthStep = 64 * 1024;
    QByteArray bytes;
    // The extra byte lets the first read run past the measured end: a file measured at 100 bytes
    // is asked for 101, and one that has grown fills the request.
    qint64 want = std::min(measuredSize, kMaximumProfileFileBytes) + 1;
    while (want > 0) {
        QByteArray chunk = file.read(want);
        if (chunk.isEmpty())
            break;
        bytes.append(chunk);
        // The remainder reaches 0 once one byte more than the cap is held, which ends the loop;
        // that one byte is enough for loadBytes to see that the file is too long.
        want = std::min(kGrowthStep, kMaximumProfileFileBytes + 1 - bytes.size());
    }
    return bytes;
}

// Three outcomes: nullopt with a reason for a folder, an oversized file or one that does not open;
// a result with exists false for a missing file; otherwise the bytes and their encoding. Callers
// must test exists as well as the optional.
std::optional<LoadedProfile> loadBytes(const QString& nativePath, QString* error)
{
    LoadedProfile loaded;
    QFileInfo info(nativePath);
    if (!info.exists())
        return loaded;
    if (info.isDir()) {
        if (error)
            *error = describe(nativePath, QStringLiteral("is a folder"));
        return std::nullopt;
    }
    // Refuses by the measured size before anything is read; the test after reading catches a file
    // that grew in between.
    if (info.size() > kMaximumProfileFileBytes) {
        if (error)
            *error = describe(nativePath, QStringLiteral("is too large for a settings file"));
        return std::nullopt;
    }
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = describe(nativePath, file.errorString());
        return std::nullopt;
    }
    loaded.exists = true;
    loaded.bytes = readCapped(file, info.size());
    if (loaded.bytes.size() > kMaximumProfileFileBytes) {
        if (error)
            *error = describe(nativePath, QStringLiteral("is too large for a settings file"));
        return std::nullopt;
    }
    if (loaded.bytes.startsWith(kByteOrderMark))
        loaded.encoding = ProfileEncoding::Utf16LittleEndian;
    return loaded;
}

// Skipping two bytes relies on loadBytes, which sets the UTF-16 encoding only when the bytes begin
// with the two-byte mark. All other content goes through textcodec::decode.
QString decodeText(const LoadedProfile& loaded)
{
    if (loaded.encoding == ProfileEncoding::Utf16LittleEndian) {
        // The units after the byte-order mark.
        std::string_view units(loaded.bytes.constData() + 2, static_cast<size_t>(loaded.bytes.size() - 2));
        return QString::fromStdU16String(textcodec::fromUtf16LittleEndian(units));
    }
    std::u16string decoded = textcodec::decode(
        std::string_view(loaded.bytes.constData(), static_cast<size_t>(loaded.bytes.size())));
    return QString::fromStdU16String(decoded);
}

// The counterpart of decodeText: the mark dropped there is put back here, so the next load
// recognises the encoding again.
QByteArray encodeText(const QString& text, ProfileEncoding encoding)
{
    if (encoding == ProfileEncoding::Utf16LittleEndian) {
        std::string units = textcodec::utf16LittleEndian(text.toStdU16String());
        return QByteArray(kByteOrderMark, 2) + QByteArray(units.data(), static_cast<qsizetype>(units.size()));
    }
    std::string encoded = textcodec::encode(text.toStdU16String());
    return QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size()));
}

// For the reading functions, which have no way to report an error: a missing file and one that
// cannot be loaded both come back as nullopt. No lock is taken here.
std::optional<ProfileDocument> readDocument(const QString& path)
{
    std::optional<LoadedProfile> loaded = loadBytes(platform::toNativePath(path), nullptr);
    if (!loaded || !loaded->exists)
        return std::nullopt;
    return ProfileDocument::parse(decodeText(*loaded));
}

// Loads the file and writes back what change makes of it: all under the
// file's lock, so that a second program changing the file at once sees this
// change and keeps it.
template <typename Change> bool changeProfile(const QString& path, QString* error, Change change)
{
    QString nativePath = platform::toNativePath(path);
    return platform::changeFileLocked(
        nativePath,
        [&](bool) {
            // The load must happen inside the callback, while the lock is held. Bytes read before
            // it could be outdated by the time they are written back, and another program's change
            // would be lost. A failed load refuses the change, so nothing is written over a file
            // that could not be read.
            std::optional<LoadedProfile> loaded = loadBytes(nativePath, error);
            return loaded ? change(nativePath, *loaded) : platform::FileChange::refuse();
        },
        error);
}

// Lets edit change the document, and writes it back in its encoding when edit
// reports a change.
template <typename Edit> bool editDocument(const QString& path, QString* error, Edit edit)
{
    using platform::FileChange;
    return changeProfile(path, error, [&](const QString& nativePath, const LoadedProfile& loaded) {
        // The owner's write bit plays the read-only attribute (also for root,
        // whom access checks would let through).
        if (loaded.exists && !(QFileInfo(nativePath).permissions() & QFileDevice::WriteOwner)) {
            if (error)
                *error = describe(nativePath, QStringLiteral("is read-only"));
            return FileChange::refuse();
        }
        // A missing file is edited as an empty document, so the first value written creates it.
        ProfileDocument document = ProfileDocument::parse(loaded.exists ? decodeText(loaded) : QString());
        if (!edit(document))
            return FileChange::keep();
        return FileChange::replace(encodeText(document.toText(), loaded.encoding));
    });
}

// Keeps a name or value on one line, since a line break inside it would split the entry when the
// file is parsed again. The pair "\r\n" goes first so that it becomes one space, not two.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// Trailing spaces are cut from the default only; a value found in the file is returned as the
// document gives it. A negative bufferUnits means no limit. Otherwise the text keeps at most one
// unit less: "hello" with 5 gives "hell", and 0 or 1 gives an empty text.
QString readProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue, qsizetype bufferUnits)
{
    std::optional<QString> found;
    if (std::optional<ProfileDocument> document = readDocument(path))
        found = document->value(section, key);
    QString text = found ? *found : defaultValue;
    if (!found) {
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
    }
    if (bufferUnits >= 0)
        text.truncate(std::max<qsizetype>(bufferUnits - 1, 0));
    return text;
}

// The empty default makes a missing key and an empty value look alike, and both give defaultValue.
// A text without a leading number, such as "abc", gives 0 instead.
int readProfileInt(const QString& path, const QString& section, const QString& key, int defaultValue)
{
    QString text = readProfileString(path, section, key, QString());
    return text.isEmpty() ? defaultValue : leadingNumber(text);
}

QStringList readProfileSectionNames(const QString& path)
{
    std::optional<ProfileDocument> document = readDocument(path);
    return document ? document->sectionNames() : QStringList();
}

// A missing file and a missing section both give an empty list.
QStringList readProfileKeyNames(const QString& path, const QString& section)
{
    std::optional<ProfileDocument> document = readDocument(path);
    if (!document)
        return {};
    return document->keyNames(section).value_or(QStringList());
}

bool writeProfileString(const QString& path, const QString& section, const QString& key, const QString& value,
                        QString* error)
{
    // Returning true has the file written each time, even when the value was already the same. The
    // delete functions return what the removal reports, so the file is kept as it is when that is
    // false.
    return editDocument(path, error, [&](ProfileDocument& document) {
        document.setValue(oneLine(section), oneLine(key), oneLine(value));
        return true;
    });
}

bool deleteProfileKey(const QString& path, const QString& section, const QString& key, QString* error)
{
    return editDocument(path, error,
                        [&](ProfileDocument& document) { return document.removeKey(section, key); });
}

bool deleteProfileSection(const QString& path, const QString& section, QString* error)
{
    return editDocument(path, error,
                        [&](ProfileDocument& document) { return document.removeSection(section); });
}

// Nothing to do: the write functions hold no pending changes, as each passes its change to the
// locked file update before it returns.
bool flushProfile(const QString&)
{
    return true;
}

// Converts the file under its lock. A missing file is created with the mark alone, so later edits
// find and keep UTF-16. A file already in UTF-16, or of at most two bytes, is left as it is.
bool makeProfileUnicode(const QString& path, QString* error)
{
    using platform::FileChange;
    return changeProfile(path, error, [](const QString&, const LoadedProfile& loaded) {
        if (!loaded.exists)
            return FileChange::replace(QByteArray(kByteOrderMark, 2));
        if (loaded.bytes.size() <= 2 || loaded.encoding == ProfileEncoding::Utf16LittleEndian)
            return FileChange::keep();
        return FileChange::replace(encodeText(decodeText(loaded), ProfileEncoding::Utf16LittleEndian));
    });
}

// Judged by the byte-order mark alone; nullopt when the file is missing or cannot be loaded.
std::optional<ProfileEncoding> profileEncoding(const QString& path)
{
    std::optional<LoadedProfile> loaded = loadBytes(platform::toNativePath(path), nullptr);
    if (!loaded || !loaded->exists)
        return std::nullopt;
    return loaded->encoding;
}

// Skips spaces and tabs, takes one optional sign and stops at the first character that is no
// digit: " -12abc" gives -12, and a text without digits gives 0.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Holding the value at 2147483648, one above INT_MAX, keeps the next multiplication within
        // long long however many digits follow, and still lets "-2147483648" come out exactly.
        // Without the sign the same value is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace korvo::profile
