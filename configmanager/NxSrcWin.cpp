// The parameter table and the read and write steps of the parameter access
// module, for UTF-16 and for 8-bit buffers.

#include "NxSrcWin.h"

#include "NativePath.h"
#include "PrivateProfile.h"
#include "Registry.h"
#include "RegistryDefaults.h"
#include "ShellOpen.h"
#include "TextCodec.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace {

// Reads and writes numbered settings that live either in the registry or in an ini file below the
// stored data folder. An id is an index into kParamTable, and the row's storage decides which
// reader NxSrcWin_GetParam calls; NxSrcWin_SetParam writes ini rows only. Ini access first needs
// the stored data folder from the registry, so it fails when that read fails. The code is
// templated on the character type, with Build supplying the conversions. Each build has its own
// message language, English until NxSrcWin_InitLanguage finds another.
enum class Storage { Registry, Ini, Reserved };

// One setting. Its position in kParamTable is its id, so inserting or moving a row changes the
// meaning of the ids that callers pass.
struct ParamRow
{
    // Appended directly to the root key's text, which is why a non-empty one starts with a
    // backslash. Empty means the root key itself.
    const char16_t* subKey;
    // Serves as the registry value name or the ini key, and also fills the hole in error messages.
    const char16_t* valueName;
    Storage storage;
};

// Rows 0 and 1 name the system key itself as their value.
const std::array<ParamRow, NxSrcWinParamCount> kParamTable = {{
    {u"", korvo::registry::kSystemKey, Storage::Registry},
    {u"", korvo::registry::kSystemKey, Storage::Registry},
    {u"\\SYSTEM", u"Path", Storage::Registry},
    {u"\\SYSTEM", u"HelpPath", Storage::Registry},
    {u"\\SYSTEM", u"ConfigPath", Storage::Ini},
    {u"\\SYSTEM", u"StoredDataDirectory", Storage::Registry},
    {u"\\SYSTEM", u"sLanguage", Storage::Registry},
    {u"\\SYSTEM", u"Service Pack", Storage::Registry},
    {u"\\SYSTEM", u"MAJOR VERSION", Storage::Registry},
    {u"\\SYSTEM", u"MINOR VERSION", Storage::Registry},
    {u"\\SYSTEM", u"REVISION", Storage::Registry},
    {u"\\SYSTEM", u"NoSplashscreen", Storage::Ini},
    {u"", u"", Storage::Reserved},
    {u"", u"", Storage::Reserved},
    {u"\\SYSTEM", u"BUILD NUMBER", Storage::Registry},
    {u"\\SYSTEM", u"VERSION", Storage::Registry},
    {u"\\SYSTEM", u"INCREMENTAL BUILD", Storage::Registry},
}};

// These ids are row positions in kParamTable and must be kept in step with it.
constexpr int kIdSystemKey = 1;
constexpr int kIdHelpPath = 3;
constexpr int kIdConfigPath = 4;
constexpr int kIdStoredData = 5;
constexpr int kIdLanguage = 6;

// Status codes of the registry reads and of the refused registry write. errorForCode turns them
// into messages; a code it does not list becomes "Error unknown."
constexpr int kStatusOk = 0;
constexpr int kStatusReadFailed = 6;
constexpr int kStatusOpenKeyFailed = 7;
constexpr int kStatusOpenRegistryFailed = 8;
constexpr int kStatusWriteRegistry = 15;

// A registry value is read into 250 bytes, terminator included.
constexpr int kRegistryDataBytes = 250;
// The versioned key's name is read into 10 bytes, terminator included.
constexpr int kVersionDataBytes = 10;

const char16_t kIniSection[] = u"SYSTEM";
const char16_t kIniFile[] = u"configpath.ini";
const char16_t kConfigFolder[] = u"Config";
const char16_t kVersionValue[] = u"LastInstalledVersion";

// Ids 2 to 5 hold the program, help, configuration and stored data paths. finalValue converts
// these to native form and upper-cases the rest.
bool isFolderId(int id)
{
    return id >= 2 && id <= 5;
}

// The range is tested before the table is indexed, so other functions can use kParamTable[id] once
// this has returned true. The reserved rows 12 and 13 count as unsupported.
bool isSupportedId(int id)
{
    return id >= 0 && id < NxSrcWinParamCount && kParamTable[id].storage != Storage::Reserved;
}

// What differs between the UTF-16 and the 8-bit builds of the module.
template <typename Char> struct Build;

template <> struct Build<char16_t>
{
    static constexpr bool eightBit = false;
    // One value per build for the whole process: setting the language of the UTF-16 build does not
    // change that of the 8-bit build.
    static inline int language = NxSrcWinLanguageEnglish;

    static QString fromBuffer(const char16_t* text) { return QString::fromUtf16(text); }
    static qsizetype units(const QString& text) { return text.size(); }
    // Copies text and its terminator; the caller's buffer is large enough.
    static void toBuffer(const QString& text, char16_t* out)
    {
        std::copy(text.utf16(), text.utf16() + text.size(), out);
        out[text.size()] = 0;
    }
    static QString upper(const QString& text)
    {
        QString out = text;
        for (QChar& unit : out) {
            // Half of a surrogate pair has no capital of its own, so pairs are left alone.
            // Capitals that need more than one unit are skipped as well, which keeps the text's
            // length unchanged.
            if (!unit.isSurrogate()) {
                char32_t capital = QChar::toUpper(unit.unicode());
                if (capital <= 0xFFFF)
                    unit = QChar(static_cast<char16_t>(capital));
            }
        }
        return out;
    }
};

// The 8-bit build works in code page bytes. Texts are QString in between and are converted at the
// buffers.
template <> struct Build<char>
{
    static constexpr bool eightBit = true;
    static inline int language = NxSrcWinLanguageEnglish;

    static std::string encode(const QString& text) { return korvo::textcodec::encode(text.toStdU16String()); }
    static QString fromBuffer(const char* text)
    {
        return QString::fromStdU16String(korvo::textcodec::decode(text));
    }
    // Counts bytes, not characters: a character that takes two bytes in the code page counts as 2
    // against every buffer limit.
    static qsizetype units(const QString& text) { return static_cast<qsizetype>(encode(text).size()); }
    // Needs room for units(text) + 1, since the terminator is added after the encoded bytes.
    static void toBuffer(const QString& text, char* out)
    {
        std::string bytes = encode(text);
        std::copy(bytes.begin(), bytes.end(), out);
        out[bytes.size()] = 0;
    }
    // The multibyte upper-casing: a character whose capital takes another
    // number of bytes, or none in the code page, stays as it is.
    static QString upper(const QString& text)
    {
        QString out = text;
        for (QChar& unit : out) {
            if (unit.isSurrogate())
                continue;
            char32_t capital = QChar::toUpper(unit.unicode());
            if (capital > 0xFFFF || capital == unit.unicode())
                continue;
            QChar candidate(static_cast<char16_t>(capital));
            bool lossless = false;
            std::string capitalBytes = korvo::textcodec::encode(std::u16string(1, candidate.unicode()),
                                                                korvo::textcodec::ansiCodePage(), &lossless);
            // Both conditions matter: without lossless a replacement character could take the
            // letter's place, and without the size test the text could outgrow the length that was
            // checked before.
            if (lossless && capitalBytes.size() == encode(QString(unit)).size())
                unit = candidate;
        }
        return out;
    }
};

enum class Message {
    NotSupported,
    ReadFailed,
    OpenKeyFailed,
    OpenRegistryFailed,
    WriteRegistry,
    Unknown,
    WriteIni,
    OpenFile
};

// The numbered holes are filled by the callers with QString::arg, so each text must keep the same
// holes as its French counterpart.
QString englishText(Message message)
{
    switch (message) {
    case Message::NotSupported:
        return QStringLiteral("The ID %1 is not supported.");
    case Message::ReadFailed:
        return QStringLiteral("Read param failure: %1 failed");
    case Message::OpenKeyFailed:
        return QStringLiteral("Can not open registry key which contains parameter : %1.");
    case Message::OpenRegistryFailed:
        return QStringLiteral("Open registry failed");
    case Message::WriteRegistry:
        return QStringLiteral("Writing in registry is not allowed.");
    case Message::Unknown:
        return QStringLiteral("Error unknown.");
    case Message::WriteIni:
        return QStringLiteral("Impossible to write %1 in ini file.");
    case Message::OpenFile:
        return QStringLiteral("Impossible to open %1. Error %2.");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString frenchText(Message message)
{
    switch (message) {
    case Message::NotSupported:
        return QStringLiteral("L'identifiant %1 n'est pas supporté.");
    case Message::ReadFailed:
        return QStringLiteral("Echec de lecture du paramètre : %1");
    case Message::OpenKeyFailed:
        return QStringLiteral("Impossible d'ouvrir la clé de registre du paramètre : %1.");
    case Message::OpenRegistryFailed:
        return QStringLiteral("Echec d'ouverture du registre");
    case Message::WriteRegistry:
        return QStringLiteral("L'écriture dans le registre n'est pas autorisée.");
    case Message::Unknown:
        return QStringLiteral("Erreur inconnue.");
    case Message::WriteIni:
        return QStringLiteral("Impossible d'écrire %1 dans le fichier ini.");
    case Message::OpenFile:
        return QStringLiteral("Impossible d'ouvrir %1. Erreur %2.");
    }
    return {};
}

// Only the 8-bit build has the French texts.
template <typename Char> QString messageText(Message message)
{
    if (Build<Char>::eightBit && Build<Char>::language == NxSrcWinLanguageFrench)
        return frenchText(message);
    return englishText(message);
}

// The text is composed in a buffer of NxSrcWinErrorUnits units and copied
// whole into the caller's.
template <typename Char> void putError(Char* errorText, const QString& text)
{
    if (!errorText)
        return;
    // Zero-filled, so copying the whole array also clears whatever stood behind the new text. The
    // caller's buffer therefore needs all NxSrcWinErrorUnits units, even for a short message.
    std::array<Char, NxSrcWinErrorUnits> composed{};
    QString cut = text;
    // Shortens by one QChar at a time and measures again, because in the 8-bit build one character
    // may take several bytes. One unit stays free for the terminator.
    while (Build<Char>::units(cut) > NxSrcWinErrorUnits - 1)
        cut.chop(1);
    Build<Char>::toBuffer(cut, composed.data());
    std::copy(composed.begin(), composed.end(), errorText);
}

// The name goes into the read and open-key messages; the other texts have no hole for it. A code
// of 0 writes an empty text, and a null errorText is accepted.
template <typename Char> void errorForCode(int code, const QString& name, Char* errorText)
{
    switch (code) {
    case kStatusOk:
        putError(errorText, QString());
        break;
    case kStatusReadFailed:
        putError(errorText, messageText<Char>(Message::ReadFailed).arg(name));
        break;
    case kStatusOpenKeyFailed:
        putError(errorText, messageText<Char>(Message::OpenKeyFailed).arg(name));
        break;
    case kStatusOpenRegistryFailed:
        putError(errorText, messageText<Char>(Message::OpenRegistryFailed));
        break;
    case kStatusWriteRegistry:
        putError(errorText, messageText<Char>(Message::WriteRegistry));
        break;
    default:
        putError(errorText, messageText<Char>(Message::Unknown));
        break;
    }
}

QString valueNameOf(int id)
{
    return QString::fromUtf16(kParamTable[id].valueName);
}

// Status of reading one value: as NxSrcWin_RegQueryValue, on texts.
template <typename Char>
int queryValue(const QString& keyText, const QString& valueName, int dataBytes, QString& value)
{
    korvo::registry::RegistryValue found;
    // A missing value is told apart from the other failures, which are all reported as a key that
    // could not be opened.
    switch (korvo::registry::queryRegistryValue(keyText, valueName, found)) {
    case korvo::registry::RegistryStatus::Ok:
        break;
    case korvo::registry::RegistryStatus::ValueMissing:
        return kStatusReadFailed;
    default:
        return kStatusOpenKeyFailed;
    }
    if (found.type == korvo::registry::RegistryValueType::Dword) {
        // Numbers are given as signed decimal text, so a stored 0xFFFFFFFF reads as "-1". The byte
        // limit below applies to texts only.
        value = QString::number(static_cast<qint32>(found.number));
        return kStatusOk;
    }
    // The limit is in bytes with the terminator counted. For 250 bytes, the UTF-16 build accepts
    // 124 units (125 * 2 = 250) and refuses 125 (252); the 8-bit build accepts 249 bytes.
    qsizetype bytes = (Build<Char>::units(found.text) + 1) * static_cast<qsizetype>(sizeof(Char));
    if (bytes > dataBytes)
        return kStatusReadFailed;
    value = found.text;
    return kStatusOk;
}

// The key below which the rows' sub-keys are read: the system key, and for
// the 8-bit build its versioned key named by LastInstalledVersion.
template <typename Char> bool rootKey(QString& key, Char* errorText)
{
    key = QString::fromUtf16(korvo::registry::kSystemKey);
    // The UTF-16 build returns without looking at the registry, so a missing system key shows up
    // later, as an open-key failure of the value being read.
    if (!Build<Char>::eightBit)
        return true;
    if (!korvo::registry::registryKeyExists(key)) {
        errorForCode(kStatusOpenRegistryFailed, QString(), errorText);
        return false;
    }
    QString version;
    // With a limit of 10 bytes, a version text of up to 9 bytes is accepted; a longer one counts
    // as a failed read.
    if (queryValue<Char>(key, QString::fromUtf16(kVersionValue), kVersionDataBytes, version) != kStatusOk) {
        errorForCode(kStatusReadFailed, QString::fromUtf16(kVersionValue), errorText);
        return false;
    }
    // With a version of "5.0", the rows marked \SYSTEM are read from the system key followed by
    // \5.0\SYSTEM.
    key += QLatin1Char('\\') + version;
    return true;
}

// Reads id 5 with the registry reader.
template <typename Char> bool storedDataDirectory(QString& folder, Char* errorText)
{
    std::array<Char, NxSrcWinValueUnits> buffer{};
    if (!NxSrcWin_ReadRegParam(kIdStoredData, buffer.data(), errorText))
        return false;
    folder = Build<Char>::fromBuffer(buffer.data());
    return true;
}

// The ini file lies in the Config folder itself, beside the configuration folders.
QString iniPath(const QString& storedData)
{
    return korvo::platform::joinPath(NxSrcWin_ConfigFolder(storedData), QString::fromUtf16(kIniFile));
}

// A configuration name names one folder below Config: no separators, no
// "." or "..", so a settings file cannot point elsewhere.
bool isFolderName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The last step of both readers. An sLanguage stored as "fra" therefore reaches the caller as
// "FRA", while a path keeps its letter case here.
template <typename Char> QString finalValue(int id, const QString& value)
{
    return isFolderId(id) ? korvo::platform::toNativePath(value) : Build<Char>::upper(value);
}

} // namespace

QString NxSrcWin_ChildFolder(const QString& parent, const QString& name)
{
    QDir folder(parent);
    // The exact spelling is tried first. The listing is needed where the file system distinguishes
    // case: a request for "Config" then finds an existing "CONFIG".
    if (!folder.exists(name)) {
        const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return parent + QLatin1Char('/') + entry;
        }
    }
    // Without a match the path is still built from the given name, so callers can use the result
    // to create the folder.
    return parent + QLatin1Char('/') + name;
}

QString NxSrcWin_ConfigFolder(const QString& storedDataDirectory)
{
    return NxSrcWin_ChildFolder(korvo::platform::toNativePath(storedDataDirectory),
                                QString::fromUtf16(kConfigFolder));
}

template <typename Char> void NxSrcWin_ErrorText(int code, const Char* name, Char* errorText)
{
    // A null name is treated as an empty one, which leaves the message's hole empty.
    errorForCode(code, name ? Build<Char>::fromBuffer(name) : QString(), errorText);
}

template <typename Char> void NxSrcWin_BuildRootKey(Char* keyText)
{
    // Clears the full NxSrcWinValueUnits units, so the caller's buffer must have that size
    // although the key's text is shorter.
    std::fill(keyText, keyText + NxSrcWinValueUnits, Char(0));
    Build<Char>::toBuffer(QString::fromUtf16(korvo::registry::kSystemKey), keyText);
}

template <typename Char> int NxSrcWin_RegQueryValue(const Char* keyText, const Char* valueName, Char* value)
{
    QString text;
    int status = queryValue<Char>(Build<Char>::fromBuffer(keyText), Build<Char>::fromBuffer(valueName),
                                  kRegistryDataBytes, text);
    // On any other status the caller's buffer stays untouched.
    if (status == kStatusOk)
        Build<Char>::toBuffer(text, value);
    return status;
}

template <typename Char> int NxSrcWin_ReadRegParam(int id, Char* value, Char* errorText)
{
    // Id 1 returns at once as a success, without touching the value or the error text.
    if (id == kIdSystemKey)
        return 1;
    if (!isSupportedId(id)) {
        putError(errorText, messageText<Char>(Message::NotSupported).arg(id));
        return 0;
    }
    QString key;
    if (!rootKey(key, errorText))
        return 0;
    // rootKey has already added the version in the 8-bit build, so the sub-key has to come after
    // it.
    key += QString::fromUtf16(kParamTable[id].subKey);
    QString text;
    int status = queryValue<Char>(key, valueNameOf(id), kRegistryDataBytes, text);
    if (status != kStatusOk) {
        errorForCode(status, valueNameOf(id), errorText);
        return 0;
    }
    Build<Char>::toBuffer(finalValue<Char>(id, text), value);
    return 1;
}

template <typename Char> int NxSrcWin_ReadIniParam(int id, Char* value, Char* errorText)
{
    // Checks the storage itself because it can be called directly, not just through
    // NxSrcWin_GetParam.
    if (!isSupportedId(id) || kParamTable[id].storage != Storage::Ini) {
        putError(errorText, messageText<Char>(Message::NotSupported).arg(id));
        return 0;
    }
    QString storedData;
    if (!storedDataDirectory(storedData, errorText))
        return 0;
    QString text = korvo::profile::readProfileString(iniPath(storedData), QString::fromUtf16(kIniSection),
                                                     valueNameOf(id), QString());
    // Unlike a registry text, which is refused when too long, an ini text is cut to fit the buffer
    // with its terminator.
    while (Build<Char>::units(text) > NxSrcWinValueUnits - 1)
        text.chop(1);
    // A missing key comes back as the empty default, so it is reported like an empty one: as a
    // failed read. For ConfigPath, a text that is not a plain folder name fails the same way.
    if (text.isEmpty() || (id == kIdConfigPath && !isFolderName(text))) {
        errorForCode(kStatusReadFailed, valueNameOf(id), errorText);
        return 0;
    }
    if (id == kIdConfigPath) {
        // The file holds only the name: "Line1" becomes the Config folder's path followed by
        // /Line1, in the spelling found on disk.
        text = NxSrcWin_ChildFolder(NxSrcWin_ConfigFolder(storedData), text);
        // A path that does not fit would name another folder.
        if (Build<Char>::units(text) > NxSrcWinValueUnits - 1) {
            errorForCode(kStatusReadFailed, valueNameOf(id), errorText);
            return 0;
        }
    }
    Build<Char>::toBuffer(finalValue<Char>(id, text), value);
    return 1;
}

template <typename Char> int NxSrcWin_GetParam(int id, Char* value, Char* errorText)
{
    // Cleared before anything else, so after a success the caller finds an empty text rather than
    // an old message.
    if (errorText)
        errorText[0] = 0;
    if (!isSupportedId(id)) {
        putError(errorText, messageText<Char>(Message::NotSupported).arg(id));
        return 0;
    }
    // Reserved rows were turned away above, so whatever is not an ini row here is a registry row.
    if (kParamTable[id].storage == Storage::Ini)
        return NxSrcWin_ReadIniParam(id, value, errorText);
    return NxSrcWin_ReadRegParam(id, value, errorText);
}

template <typename Char> int NxSrcWin_GetParamInt(int id, int* result, Char* errorText)
{
    std::array<Char, NxSrcWinValueUnits> buffer{};
    // On failure *result keeps the value it had.
    if (!NxSrcWin_GetParam(id, buffer.data(), errorText))
        return 0;
    QString text = Build<Char>::fromBuffer(buffer.data());
    // The language is stored as a word, so it is compared rather than parsed: "FRA" in any letter
    // case gives French, and any other text English.
    if (id == kIdLanguage)
        *result = text.compare(QLatin1String("FRA"), Qt::CaseInsensitive) == 0 ? NxSrcWinLanguageFrench
                                                                               : NxSrcWinLanguageEnglish;
    else
        *result = korvo::profile::leadingNumber(text);
    return 1;
}

template <typename Char> int NxSrcWin_WriteIniParam(const Char* valueName, const Char* value, Char* errorText)
{
    QString storedData;
    std::array<Char, NxSrcWinValueUnits> buffer{};
    // The ini file's place depends on the stored data folder, so nothing is written when that
    // cannot be read. The message then comes from that read.
    if (!NxSrcWin_GetParam(kIdStoredData, buffer.data(), errorText))
        return 0;
    storedData = Build<Char>::fromBuffer(buffer.data());
    QString name = Build<Char>::fromBuffer(valueName);
    // The Config folder may not exist yet on a first write; mkpath makes missing parents too and
    // does nothing when it is there.
    QDir().mkpath(NxSrcWin_ConfigFolder(storedData));
    if (!korvo::profile::writeProfileString(iniPath(storedData), QString::fromUtf16(kIniSection), name,
                                            Build<Char>::fromBuffer(value))) {
        putError(errorText, messageText<Char>(Message::WriteIni).arg(name));
        return 0;
    }
    return 1;
}

template <typename Char> int NxSrcWin_SetParam(int id, const Char* value, Char* errorText)
{
    // These ids are refused without a message, and the error buffer is left as it was.
    if (id == kIdSystemKey || !isSupportedId(id))
        return 0;
    if (kParamTable[id].storage == Storage::Registry) {
        errorForCode(kStatusWriteRegistry, QString(), errorText);
        return 0;
    }
    QString text = Build<Char>::fromBuffer(value);
    if (id == kIdConfigPath) {
        // Only the folder's name is kept; callers pass its whole path.
        text = korvo::platform::lastPathComponent(text);
        // Checked after the path is cut to its last part, by the same name rule as the read, so a
        // name stored here passes that test when read back.
        if (!isFolderName(text) || Build<Char>::units(text) > NxSrcWinValueUnits - 1) {
            putError(errorText, messageText<Char>(Message::WriteIni).arg(valueNameOf(id)));
            return 0;
        }
    }
    std::array<Char, NxSrcWinValueUnits> name{};
    std::array<Char, NxSrcWinValueUnits> stored{};
    // The name and text go back into Char buffers because NxSrcWin_WriteIniParam takes the
    // caller's character type.
    Build<Char>::toBuffer(valueNameOf(id), name.data());
    Build<Char>::toBuffer(text, stored.data());
    return NxSrcWin_WriteIniParam(name.data(), stored.data(), errorText);
}

template <typename Char> int NxSrcWin_OpenHelpFile(const Char* fileName, Char* errorText)
{
    std::array<Char, NxSrcWinValueUnits> helpPath{};
    if (!NxSrcWin_GetParam(kIdHelpPath, helpPath.data(), errorText))
        return 0;
    QString name = Build<Char>::fromBuffer(fileName);
    // The name is joined to the help folder read above. A result other than 0 means failure and is
    // shown as the number in the message.
    int error = korvo::platform::openDocument(
        korvo::platform::joinPath(Build<Char>::fromBuffer(helpPath.data()), name));
    if (error != 0) {
        putError(errorText, messageText<Char>(Message::OpenFile).arg(name).arg(error));
        return 0;
    }
    return 1;
}

template <typename Char> void NxSrcWin_InitLanguage()
{
    std::array<Char, NxSrcWinValueUnits> buffer{};
    // When the setting cannot be read the language stays as it was, which is English before the
    // first successful call.
    if (!NxSrcWin_GetParam<Char>(kIdLanguage, buffer.data(), nullptr))
        return;
    bool french =
        Build<Char>::fromBuffer(buffer.data()).compare(QLatin1String("FRA"), Qt::CaseInsensitive) == 0;
    // Set in both cases, so calling again after the setting has changed can also switch back to
    // English.
    Build<Char>::language = french ? NxSrcWinLanguageFrench : NxSrcWinLanguageEnglish;
}

template <typename Char> int NxSrcWin_Language()
{
    return Build<Char>::language;
}

// The templates are defined in this source file, so other files can link only to the versions
// instantiated here. A new public template needs a line in this list; the helpers above are
// instantiated through their callers.
#define NXSRCWIN_INSTANTIATE(Char)                                                                           \
    template int NxSrcWin_GetParam<Char>(int, Char*, Char*);                                                 \
    template int NxSrcWin_GetParamInt<Char>(int, int*, Char*);                                               \
    template int NxSrcWin_SetParam<Char>(int, const Char*, Char*);                                           \
    template int NxSrcWin_WriteIniParam<Char>(const Char*, const Char*, Char*);                              \
    template int NxSrcWin_OpenHelpFile<Char>(const Char*, Char*);                                            \
    template void NxSrcWin_InitLanguage<Char>();                                                             \
    template int NxSrcWin_Language<Char>();                                                                  \
    template int NxSrcWin_ReadIniParam<Char>(int, Char*, Char*);                                             \
    template int NxSrcWin_ReadRegParam<Char>(int, Char*, Char*);                                             \
    template int NxSrcWin_RegQueryValue<Char>(const Char*, const Char*, Char*);                              \
    template void NxSrcWin_BuildRootKey<Char>(Char*);                                                        \
    template void NxSrcWin_ErrorText<Char>(int, const Char*, Char*);

// One set for each character type that has a Build specialization.
NXSRCWIN_INSTANTIATE(char16_t)
NXSRCWIN_INSTANTIATE(char)
