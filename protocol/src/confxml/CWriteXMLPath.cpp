// The connection path of a Connection element, in the order the module
// puts it into its Forward_Open: the production inhibit time, the path
// added to rack-optimised modules, the backplane port of a chassis module,
// the electronic key and the path of the EDS connection, padded to whole
// words.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "QrnXml.h"

#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "TextCodec.h"

#include <QFile>

#include <cstring>

namespace {

// Turns the settings of one connection into the bytes of its path. BuildConnectionPath calls the
// Append methods in turn; each adds to the end of the same byte array, so the order of the calls
// is the order of the segments. The identity words pass through by reference, because generic
// devices can replace them before the key is written. A parameter that cannot be found or sized is
// reported and left out while the building goes on, whereas missing library resources throw and
// end it.
constexpr unsigned kMajorTooHighText = 11329;
constexpr unsigned kParamNotByteWordText = 11331;
constexpr unsigned kUnknownPathPartText = 11174;
constexpr unsigned kPathParamNotFoundText = 11333;
constexpr unsigned kResourcesMissingLine = 307;
constexpr unsigned kConstantsMissingLine = 309;

// Segments of the CIP connection path.
constexpr char kProductionInhibitSegment = 0x43;
constexpr char kBackplanePortSegment = 0x01;
constexpr char kElectronicKeySegment = 0x34;
constexpr char kKeyFormat = 0x04;
constexpr char kSymbolSegment = static_cast<char>(0x91);
constexpr quint8 kCompatibilityBit = 0x80;
constexpr quint16 kHighestKeyedMajor = 127;
constexpr int kLongestSymbol = 255;

// Keying of a displayed connection.
constexpr quint8 kExactKey = 0;
constexpr quint8 kNoCheckKey = 1;
constexpr quint8 kCompatibleKey = 2;
constexpr quint8 kCustomKey = 3;
constexpr quint8 kNoKeySegment = 4;

constexpr qsizetype kIdentityCharacters = 12;
constexpr int kXmlErrorSize = 200;
constexpr int kEdsAttributeSize = 50;

// Leaves value alone when it returns false. Both cases are accepted: 'c' and 'C' give 12.
bool PathHexDigit(QChar character, int& value)
{
    const char16_t code = character.unicode();
    if (code >= u'0' && code <= u'9')
        value = code - u'0';
    else if (code >= u'A' && code <= u'F')
        value = code - u'A' + 10;
    else if (code >= u'a' && code <= u'f')
        value = code - u'a' + 10;
    else
        return false;
    return true;
}

// A byte of at most two hexadecimal digits at the start of the text, as
// "%02X" reads it: the first must be a digit, a second one is optional.
bool ReadHexByte(QStringView text, quint8& byte)
{
    int high = 0;
    if (text.isEmpty() || !PathHexDigit(text.at(0), high))
        return false;
    int low = 0;
    // "4A" gives 4 * 16 + 10 = 74, "4G" gives 4, and "G4" has already been refused above.
    byte = text.size() > 1 && PathHexDigit(text.at(1), low) ? quint8(high * 16 + low) : quint8(high);
    return true;
}

// Gives the value of the key, or missing when there is no group or the read fails. The second
// assignment makes the result independent of whatever a failed read leaves in value.
template <typename T> T PathValueOr(CAppParamGroup* group, const QString& key, T missing)
{
    T value = missing;
    if (!group || !group->GetValue(key, value))
        value = missing;
    return value;
}

// Lowest byte first: 0x1234 with a count of 2 appends 34 12. The count may be at most 4, as a
// larger one would shift a 32-bit value by its full width.
void PathAppendLittleEndian(QByteArray& bytes, quint32 value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Callers must take lengths from the returned bytes and not from the text, since the encoding
// decides how many bytes a character needs.
QByteArray PathAnsiBytes(const QString& text)
{
    return QByteArray::fromStdString(korvo::textcodec::encode(text.toStdU16String()));
}

// A real goes into the path as its IEEE 754 bit pattern, not as a rounded number: 1.0 becomes
// 0x3F800000. The memcpy is the defined way to get at those bits. For other types the low 32 bits
// are kept, and the caller cuts them to the parameter's size.
quint32 PathValueBits(const CAppVariant& value)
{
    if (value.GetType() == CAppVariant::VT_R4) {
        const float real = static_cast<float>(value.RawReal());
        quint32 bits = 0;
        std::memcpy(&bits, &real, sizeof bits);
        return bits;
    }
    return static_cast<quint32>(value.RawUnsigned());
}

} // namespace

// The path is only appended to, and the closing pad looks at its whole length, so the caller
// should pass an array that holds nothing but this path. The five identity values are both input
// and output: for a generic device they may come back changed.
void CWriteXML::BuildConnectionPath(QByteArray& path, CAppParamGroup* displayed,
                                    CUserParamConnection* connection, CAppParamGroup* owner, int family,
                                    quint16& vendor, quint16& productType, quint16& productCode,
                                    quint16& major, quint16& minor)
{
    const int ioType = connection->GetIOType();
    AppendProductionInhibit(path, displayed);
    // Only rack modules of family 0 get the added path; those of family 1 are handled in
    // AppendPortSegment.
    if (family == 0 && ioType == CUserParamConnection::kRackModuleConnection)
        AppendPointModulePath(path);
    AppendPortSegment(path, owner, family, ioType);
    // A missing KEYING counts as no check, which still writes a key segment, but one filled with
    // zeros.
    quint8 keying = PathValueOr<quint8>(displayed, QStringLiteral("KEYING"), kNoCheckKey);
    // This has to run before any key is written, because it may replace the identity values that
    // AppendKey and AppendCustomKey are given.
    ApplyGenericKeying(keying, displayed, vendor, productType, productCode, major, minor);
    // A keying no page offers (a damaged file) keys nothing, as the default
    // does, rather than leave a key segment without its key.
    if (keying > kNoKeySegment)
        keying = kNoCheckKey;
    // Each branch must add exactly eight bytes after the two header bytes: three words, the major
    // and the minor revision. Key format 4 fixes that length, and a shorter or longer key would
    // shift the segments behind it.
    if (keying != kNoKeySegment) {
        path.append(kElectronicKeySegment);
        path.append(kKeyFormat);
        if (keying == kNoCheckKey)
            path.append(8, '\0');
        else if (keying == kCustomKey)
            AppendCustomKey(path, displayed, vendor, productType, productCode, major, minor);
        else
            AppendKey(path, displayed, vendor, productType, productCode, major, minor,
                      keying == kCompatibleKey);
    }
    AppendEdsPath(path, displayed, connection, owner);
    // The length of a CIP path is counted in 16-bit words, so an odd number of bytes gets one zero
    // at the end.
    if (path.size() % 2)
        path.append('\0');
}

// Writes the eight key bytes for exact and compatible keying. Major revision 3 becomes 0x03 when
// exact and 0x83 when compatible.
void CWriteXML::AppendKey(QByteArray& path, CAppParamGroup* displayed, quint16 vendor, quint16 productType,
                          quint16 productCode, quint16 major, quint16 minor, bool compatible)
{
    AddWord(path, vendor);
    AddWord(path, productType);
    AddWord(path, productCode);
    // The top bit of the byte is the compatibility bit: a revision that
    // needs it cannot be keyed.
    if (major > kHighestKeyedMajor) {
        // The user is told, and a zero takes the place of the revision so that the key keeps its
        // eight bytes.
        OutputParamMessage(KelFormat(ProtocolString(kMajorTooHighText), int(major)), 1, displayed);
        path.append('\0');
    } else {
        path.append(char(compatible ? major | kCompatibilityBit : major));
    }
    path.append(char(minor & 0xFF));
}

// Applies only when the input trigger is 2. With GEN_PROD_INHIBIT_ACT at 0 or absent nothing is
// added, with 1 the segment carries a time of 0, and with a higher number it carries the stored
// time.
void CWriteXML::AppendProductionInhibit(QByteArray& path, CAppParamGroup* displayed)
{
    quint32 trigger = 0;
    quint32 active = 0;
    if (!displayed || !displayed->GetValue(QStringLiteral("GEN_INPUT_TRIGGER"), trigger) || trigger != 2 ||
        !displayed->GetValue(QStringLiteral("GEN_PROD_INHIBIT_ACT"), active) || active == 0)
        return;
    if (active == 1) {
        path.append(kProductionInhibitSegment);
        path.append('\0');
        return;
    }
    quint32 time = 0;
    // A time of 10 appends 43 0A. Without a stored time the segment is left out altogether, since
    // the segment byte alone would take the next byte of the path as its time.
    if (displayed->GetValue(QStringLiteral("GEN_PROD_INHIBIT_TIME"), time)) {
        path.append(kProductionInhibitSegment);
        path.append(char(time & 0xFF));
    }
}

// Adds fixed bytes that the equipment library keeps as hexadecimal text. Missing resources or a
// missing SYS_CONST group throw, so no path is built without them.
void CWriteXML::AppendPointModulePath(QByteArray& path)
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppResources* resources = library ? library->GetResources() : nullptr;
    if (!resources)
        throw CAppException(QStringLiteral("WriteXML"), kResourcesMissingLine,
                            ProtocolString(kBadPointerText));
    CAppParamGroup* constants = nullptr;
    if (!resources->GetAt<CAppParamGroup>(QStringLiteral("SYS_CONST"), constants) || !constants)
        throw CAppException(QStringLiteral("WriteXML"), kConstantsMissingLine,
                            ProtocolString(kBadPointerText));
    QString added;
    constants->GetValue(QStringLiteral("POINT_MODULE_ADD_PATH"), added);
    // A pair that does not read repeats the byte before it (0 at the start).
    quint8 previous = 0;
    for (qsizetype at = 0; at < added.size();) {
        if (added.at(at) == u' ') {
            ++at;
            continue;
        }
        quint8 byte = 0;
        if (ReadHexByte(QStringView(added).mid(at, 2), byte))
            previous = byte;
        path.append(char(previous));
        // Two characters are passed even when only one was a digit, which also steps over the
        // blank behind it: "1 2F" gives 01 2F.
        at += 2;
    }
}

// Adds the port byte and the slot as its link address, or nothing when the module is not reached
// through a backplane slot.
void CWriteXML::AppendPortSegment(QByteArray& path, CAppParamGroup* owner, int family, int ioType)
{
    if (family == 1 && ioType == CUserParamConnection::kRackModuleConnection) {
        // The flex rack counts its slots from the adapter's.
        quint8 slot = 0;
        // INDEX_SLOT 3 is written as 2. Without an owner the slot stays 0 and the segment is still
        // written.
        if (owner)
            slot = quint8(PathValueOr<quint32>(owner, QStringLiteral("INDEX_SLOT"), 0) - 1);
        path.append(kBackplanePortSegment);
        path.append(char(slot));
        return;
    }
    quint32 slot = 0;
    // IsSlotOmitted stands last because it loads and searches an XML file; the cheaper tests spare
    // that work when no slot would be written anyway.
    if (!m_nFlex && owner && owner->GetValue(QStringLiteral("INDEX_SLOT"), slot) && !IsSlotOmitted(owner)) {
        path.append(kBackplanePortSegment);
        path.append(char(slot & 0xFF));
    }
}

// Replaces the identity values with those entered under GENERIC_KEYING, for generic devices with
// exact, compatible or custom keying. For other devices and keyings the values stay as they came.
void CWriteXML::ApplyGenericKeying(quint8 keying, CAppParamGroup* displayed, quint16& vendor,
                                   quint16& productType, quint16& productCode, quint16& major, quint16& minor)
{
    if (!(IsGenericDevice(m_pCurrentDevice) || IsAdvanceGenericDevice(m_pCurrentDevice)) ||
        !(keying == kExactKey || keying == kCompatibleKey || keying == kCustomKey))
        return;
    struct Field
    {
        const char* key;
        const char* selector;
        // A reference to the caller's variable, so the loop below writes straight into the value
        // that the key is later built from.
        quint16& value;
    };
    const Field fields[] = {{"VENDCODE", "KEYING_VENDOR", vendor},
                            {"PRODTYPE", "KEYING_PRODUCT_TYPE", productType},
                            {"PRODCODE", "KEYING_PRODUCT_CODE", productCode},
                            {"MAJREV", "KEYING_MAJOR_VERSION", major},
                            {"MINREV", "KEYING_MINOR_VERSION", minor}};
    for (const Field& field : fields) {
        // In custom keying a field whose selector is not 0 keeps its value. A missing selector
        // counts as 0 here.
        if (keying == kCustomKey &&
            PathValueOr<quint8>(displayed, QString::fromLatin1(field.selector), 0) != 0)
            continue;
        // displayed cannot be null at this point when called from BuildConnectionPath: without it
        // the keying falls back to kNoCheckKey, which has already returned above.
        displayed->GetValue(QStringLiteral("GENERIC_KEYING\\") + QString::fromLatin1(field.key), field.value);
    }
}

void CWriteXML::AppendCustomKey(QByteArray& path, CAppParamGroup* displayed, quint16 vendor,
                                quint16 productType, quint16 productCode, quint16 major, quint16 minor)
{
    // A field is skipped when its selector is 1 or absent. It is then written as 0 rather than
    // left out, which keeps the key at eight bytes.
    const auto skipped = [displayed](const char* selector) {
        return PathValueOr<quint8>(displayed, QString::fromLatin1(selector), 1) == 1;
    };
    const quint8 compatibility = PathValueOr<quint8>(displayed, QStringLiteral("KEYING_CUSTOM"), 0);
    AddWord(path, skipped("KEYING_VENDOR") ? 0 : vendor);
    AddWord(path, skipped("KEYING_PRODUCT_TYPE") ? 0 : productType);
    AddWord(path, skipped("KEYING_PRODUCT_CODE") ? 0 : productCode);
    const quint8 majorSelector = PathValueOr<quint8>(displayed, QStringLiteral("KEYING_MAJOR_VERSION"), 1);
    // KEYING_CUSTOM supplies the compatibility bit: 1 with major revision 5 gives 128 + 5 = 0x85.
    // The revision counts only when its selector is 0, but the bit is written either way.
    path.append(char((compatibility * kCompatibilityBit + (majorSelector == 0 ? major : 0)) & 0xFF));
    path.append(char(skipped("KEYING_MINOR_VERSION") ? 0 : minor & 0xFF));
}

// CIP sends words low byte first: 0x0102 is appended as 02 01.
void CWriteXML::AddWord(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// Translates the path text word by word, in order. "20 04 24 SLOT" with slot 5 appends 20 04 24
// 05. Bytes are taken as they are, while the slot, the symbol and the parameters are filled in
// from the current settings.
void CWriteXML::AppendEdsPath(QByteArray& path, CAppParamGroup* displayed, CUserParamConnection* connection,
                              CAppParamGroup* owner)
{
    QString text;
    quint8 origin = 0;
    connection->GetPath(text, origin);
    QString unknown;
    // The text is put in upper case first, so keywords match in any spelling and parameter names
    // are looked up in upper case. Double blanks yield empty tokens, which are ignored further
    // down.
    for (const QString& token : text.toUpper().split(u' ')) {
        bool known = false;
        if (token.size() == 2) {
            known = true;
            quint8 byte = 0;
            if (ReadHexByte(token, byte))
                path.append(char(byte));
        }
        if (token == QLatin1String("SLOT") || token == QLatin1String("SLOT_MINUS_ONE")) {
            known = true;
            quint32 slot = PathValueOr<quint32>(owner, QStringLiteral("INDEX_SLOT"), 0);
            // Slot 4 becomes 3, while slot 0 stays 0 instead of wrapping to 255.
            if (token == QLatin1String("SLOT_MINUS_ONE") && slot != 0)
                --slot;
            path.append(char(slot & 0xFF));
        }
        if (token == QLatin1String("SYMBOL_ANSI")) {
            known = true;
            AppendSymbol(path, displayed);
        }
        if (token.contains(QLatin1String("PARAM"))) {
            known = true;
            // When the parameter is not found, FindConnectionParam has already reported it and
            // nothing is added.
            if (CAppParam* param = FindConnectionParam(origin, token, owner, connection, displayed))
                AppendParamValue(path, param, token, connection);
        }
        if (!known && !token.isEmpty())
            unknown = token;
    }
    // One message per path, naming the last token that was not recognised; the known parts have
    // been added by then.
    if (!unknown.isEmpty())
        OutputParamMessage(KelFormat(ProtocolString(kUnknownPathPartText),
                                     m_pCurrentDevice ? m_pCurrentDevice->GetName() : QString(), unknown),
                           0, connection);
}

void CWriteXML::AppendSymbol(QByteArray& path, CAppParamGroup* displayed)
{
    const QByteArray symbol =
        PathAnsiBytes(PathValueOr<QString>(displayed, QStringLiteral("GEN_SYMBOL"), QString()));
    // The segment's length is one byte: a longer symbol would wrap it and
    // the rest of the path would be read as symbol characters.
    if (symbol.size() > kLongestSymbol) {
        OutputParamMessage(KelFormat(QStringLiteral("The tag name of the connection %s has %d characters; a "
                                                    "connection path holds at most %d. It is left out of the "
                                                    "path."),
                                     displayed ? displayed->GetName() : QString(), int(symbol.size()),
                                     kLongestSymbol),
                           0, displayed);
        return;
    }
    // The length byte counts the symbol without its pad. A symbol of three bytes takes six: 91,
    // 03, the three bytes and a zero that brings the segment to whole words.
    path.append(kSymbolSegment);
    path.append(char(symbol.size()));
    path.append(symbol);
    if (symbol.size() % 2)
        path.append('\0');
}

void CWriteXML::AppendParamValue(QByteArray& path, CAppParam* param, const QString& token,
                                 CUserParamConnection* connection)
{
    // The class tests come first because arrays and strings bring their own length, while what is
    // left must fit 1, 2 or 4 bytes. A class added to this line must derive from CAppParamArray,
    // or the cast below would be invalid.
    if (IsExactClass(param, "CUserParamPath") || IsExactClass(param, "CAppParamArray")) {
        QByteArray bytes;
        static_cast<CAppParamArray*>(param)->GetData(bytes);
        path.append(bytes);
        return;
    }
    if (IsExactClass(param, "CUserParamString")) {
        const QByteArray text = PathAnsiBytes(CAppParamGroup::VariantOf(param).ToString());
        // The word in front is the length of the encoded text in bytes. No pad follows here; only
        // the end of the whole path is evened out.
        AddWord(path, quint16(text.size()));
        path.append(text);
        return;
    }
    const CAppVariant value = CAppParamGroup::VariantOf(param);
    const int size = GetParamByteSize(value.GetType(), param);
    if (size < 0) {
        OutputParamMessage(KelFormat(ProtocolString(kParamNotByteWordText), token), 0, connection);
        return;
    }
    PathAppendLittleEndian(path, PathValueBits(value), size);
}

// Gives the number of bytes a value takes in the path, or -1 when it cannot be written as 1, 2 or
// 4 bytes.
int CWriteXML::GetParamByteSize(quint16 variantType, CAppParam* param)
{
    if (auto* found = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param)) {
        const quint16 size = static_cast<CUserParamEnumSingleEIP*>(found)->GetDataSize();
        // The size an enumeration states wins over the type of its value; a size of 3, for
        // example, is refused. Only a size of 0 falls through to the type.
        if (size != 0)
            return size == 1 || size == 2 || size == 4 ? size : -1;
    }
    // The mask drops the top four bits, so 0x4801 is treated like 0x801 and takes four bytes.
    switch (variantType & 0xFFF) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return 1;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        return 2;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_R4:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_INT:
    case CAppVariant::VT_UINT:
    case 0x801:
    case 0x804:
        return 4;
    default:
        return -1;
    }
}

// The name is taken by value because the brackets are cut out of it: "[PARAM1]" is looked up as
// "PARAM1". Advanced generic devices search the copies held by the displayed connection, others
// the connection itself with the origin that GetPath gave. Returns null after reporting a failed
// search.
CAppParam* CWriteXML::FindConnectionParam(quint8 origin, QString name, CAppParamGroup* owner,
                                          CUserParamConnection* connection, CAppParamGroup* displayed)
{
    // A reference the EDS writes in brackets names the parameter inside.
    name.remove(u'[');
    name.remove(u']');
    CAppParam* found = nullptr;
    if (IsAdvanceGenericDevice(m_pCurrentDevice)) {
        if (displayed)
            displayed->GetAt<CAppParam>(QStringLiteral("Params_cloned\\") + name, found);
    } else {
        found = connection->FindFieldParam(origin, QStringLiteral("Params"), name, m_pCurrentDevice, owner);
    }
    if (!found)
        OutputParamMessage(KelFormat(ProtocolString(kPathParamNotFoundText), name), 0, displayed);
    return found;
}

// Tells whether the device two levels above the module is listed in NoSlotinPath.xml. If the
// device, its file name or the list is missing, the answer is 0 and the slot stays in the path.
int CWriteXML::IsSlotOmitted(CAppParamGroup* owner)
{
    CAppParamGroup* chassis = owner ? owner->GetParent() : nullptr;
    CAppParamGroup* device = chassis ? chassis->GetParent() : nullptr;
    QString file;
    if (!device || !device->GetValue(QStringLiteral("INF_FILE_NAME"), file))
        return 0;
    // Only the first 12 characters, in upper case, are compared, so file names that differ after
    // them count as the same device.
    const QString identity = file.toUpper().left(kIdentityCharacters);
    wchar_t error[kXmlErrorSize] = {};
    QRNXML_ELEMENT* document =
        QRNXML_LoadFile(QFile::encodeName(GetXmlPath() + QStringLiteral("NoSlotinPath.xml")).constData(),
                        error, kXmlErrorSize);
    if (!document)
        return 0;
    int omitted = 0;
    for (QRNXML_ELEMENT* entry = QRNXML_GetFirstChild(document, "Description\\Group"); entry && !omitted;
         entry = QRNXML_GetNextSibling(entry)) {
        char eds[kEdsAttributeSize] = {};
        if (QRNXML_GetAttribute(entry, "", "EDS", eds, kEdsAttributeSize, "") == QRNXML_OK &&
            QString::fromLatin1(eds).toUpper().left(kIdentityCharacters) == identity)
            omitted = 1;
    }
    // The document belongs to this method once loaded, so the loop ends through its condition and
    // not by a return, which would skip this release.
    QRNXML_FreeElement(document, "");
    return omitted;
}
