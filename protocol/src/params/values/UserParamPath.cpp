/*
 * Turns the default text of an EDS entry into a byte array, either from spaced hexadecimal bytes
 * or by a type code that selects a number layout or a byte count. Both loaders first take the
 * name, help and CIP fields through LoadCommonEdsFields and stop when it refuses them. Where there
 * are bytes to store, SetDefaultBytes puts them into the base array and into m_oByteArrayDefault,
 * so the two start out equal. An integer default that does not read counts as 0, and a badly
 * spaced hexadecimal one only brings a warning.
 */
#include "UserParamPath.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppTools.h"
#include "ParseEdsNumber.h"
#include "TextCodec.h"
#include "UserParamNumericEIP.h"
#include "UserParamString.h"
#include "BaseHostMessages.h"
#include "UserParamHelpers.h"
#include "UserParamProfile.h"
#include "UserServices.h"
#include "UserNumberText.h"

#include <bit>
#include <optional>

namespace {

constexpr unsigned kUnexpectedFormatText = 11501;

// The low bytes of a value, least significant first.
QByteArray LittleEndian(quint64 value, int count)
{
    QByteArray bytes(count, '\0');
    // The count must not pass 8, because shifting a 64-bit value by 64 or more is undefined. The
    // value 0x1234 in 4 bytes gives 34 12 00 00.
    for (int index = 0; index < count; ++index)
        bytes[index] = static_cast<char>((value >> (8 * index)) & 0xFF);
    return bytes;
}

quint64 Int64Default(const QString& text, int isSigned)
{
    // Whatever the conversion throws ends here as 0, so a bad default does not stop the entry from
    // loading.
    try {
        return CAppTools::StringToInt64(text, isSigned, CAppTools::BASE_ALL_INTEGER);
    } catch (...) {
        return 0;
    }
}

quint64 EdsNumberDefault(const QString& text, int signedMode)
{
    int error = 0;
    const qint32 value = ParseEdsNumber(text, error, signedMode);
    // The step through quint32 keeps the upper half zero: -2 gives 0xFFFFFFFE, of which a two-byte
    // layout stores FE FF.
    return error ? 0 : static_cast<quint64>(static_cast<quint32>(value));
}

// How a type of set size is stored. A null read means that the default text is ignored and the
// bytes are zeros.
struct FixedLayout
{
    int byteCount;
    quint64 (*read)(const QString& text);
};

// Type codes that share a return share size and reader. No value tells the caller to try the
// string types next.
std::optional<FixedLayout> FixedLayoutOf(quint32 type)
{
    switch (type) {
    case 7:
    case 0xC5:
    case 16:
    case 0xD7:
        return FixedLayout{8, [](const QString& t) { return Int64Default(t, 1); }};
    case 10:
    case 0xC9:
    case 26:
    case 0xD4:
        return FixedLayout{8, [](const QString& t) { return Int64Default(t, 0); }};
    case 0xCB:
        // The bits of the double are kept, not its rounded number: 1.0 is 0x3FF0000000000000 and
        // is stored as 00 00 00 00 00 00 F0 3F.
        return FixedLayout{
            8, [](const QString& t) { return std::bit_cast<quint64>(usernumber::TextToDouble(t)); }};
    case 13:
    case 0xD8:
        return FixedLayout{2, [](const QString& t) { return EdsNumberDefault(t, 1); }};
    case 14:
    case 0xDB:
    case 15:
    case 0xD6:
    case 0xCC:
        return FixedLayout{4, [](const QString& t) { return EdsNumberDefault(t, 1); }};
    case 0xDD:
        return FixedLayout{2, [](const QString& t) { return EdsNumberDefault(t, 0); }};
    case 17:
    case 0xCD:
        return FixedLayout{2, nullptr};
    case 18:
    case 0xCE:
        return FixedLayout{4, nullptr};
    case 19:
    case 0xCF:
        return FixedLayout{6, nullptr};
    default:
        return std::nullopt;
    }
}

// A counted string's byte count from its default text, bounded like every
// size the file gives: a count that is negative or passes 65535 counts as 0.
int CountedBytes(const QString& text)
{
    const qint64 count = usernumber::TextToInteger(text);
    return count < 0 || count > CUserParamString::kMaxLength ? 0 : static_cast<int>(count);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserParamPath, CAppParamArray)
KEL_IMPLEMENT_REGISTER(CUserParamPath, u"Param EDSPath")

void CUserParamPath::_ResourcesInit(CAppResources* resources)
{
    CreateEdsParamProfile(resources, QStringLiteral("CUserParamPath"), QStringLiteral("Array"),
                          QStringLiteral("Param EDSPath"), "SRC\\user\\UserParamPath", 33);
}

CUserParamPath::CUserParamPath() = default;

CUserParamPath::CUserParamPath(const QString& name) : CAppParamArray(name) {}

CUserParamPath::~CUserParamPath() = default;

int CUserParamPath::LoadCommonEdsFields(const QStringList& fields, QString& message)
{
    // The name is set before the CIP fields are read, because the report of unsupported descriptor
    // bits names the parameter. Name and help stay set even when those fields are refused.
    SetName(EdsField(fields, 9));
    SetHelp(EdsField(fields, 11));
    return LoadEdsCipFields(this, fields, m_byCIPPathSize, m_strCIPPath, m_wDescriptor, message);
}

void CUserParamPath::SetDefaultBytes(const QByteArray& bytes)
{
    CAppParamArray::SetData(bytes.constData(), static_cast<int>(bytes.size()));
    m_oByteArrayDefault = bytes;
}

void CUserParamPath::PadDefault(QString& text) const
{
    if (m_dwMaxSizePath == 0xFFFFFFFFu || m_dwMaxSizePath == 0)
        return;
    // A text of n bytes has 3n - 1 characters, and the division rounds up to whole bytes. With a
    // minimum of 4, "20 04" lacks 11 - 5 = 6 characters and gets two pads: "20 04 00 00". The sum
    // is signed because a longer text makes it negative, which adds nothing.
    const qint64 missing = 3 * static_cast<qint64>(m_dwMinSizePath) - 1 - text.size();
    for (qint64 pad = 0; pad < (missing + 2) / 3; ++pad)
        text.append(text.isEmpty() ? QStringLiteral("00") : QStringLiteral(" 00"));
}

int CUserParamPath::LoadFromEds(const QStringList& fields, QString& message)
{
    if (!LoadCommonEdsFields(fields, message))
        return 0;
    // ReadEdsLength leaves its target alone on failure, so the fallback is set here; the maximum
    // below gets 0xFFFFFFFF, which also turns padding off.
    if (!ReadEdsLength(EdsField(fields, 12), m_dwMinSizePath))
        m_dwMinSizePath = 0;
    QString text = EdsField(fields, 14);
    // Trailing blanks must go before padding: they would count as characters of the text, and "20
    // 04 " would become "20 04  00 00", which fails the spacing check.
    while (text.endsWith(u' ') || text.endsWith(u'\t'))
        text.chop(1);
    if (!ReadEdsLength(EdsField(fields, 13), m_dwMaxSizePath))
        m_dwMaxSizePath = 0xFFFFFFFFu;
    PadDefault(text);
    // Wrong spacing is only reported as a warning; the text is still parsed and stored.
    if (!IsSpacedHexString(text))
        OutputParamMessage(KelFormat(ProtocolString(kUnexpectedFormatText), text), 1, this);
    const std::string ansi = korvo::textcodec::encode(text.toStdU16String());
    QByteArray bytes;
    ParseHexBytes(QByteArray::fromStdString(ansi), bytes);
    if (bytes.size() > kMaxPathBytes) {
        // The default holds at most its first 2000 bytes.
        bytes.truncate(kMaxPathBytes);
        // Each byte takes three characters, two digits and a blank, so the message quotes at most
        // 6000 characters.
        OutputParamMessage(KelFormat(ProtocolString(kUnexpectedFormatText), text.left(3 * kMaxPathBytes)), 1,
                           this);
    }
    SetDefaultBytes(bytes);
    return 1;
}

int CUserParamPath::LoadFixedTypeFromEds(const QStringList& fields, QString& message)
{
    if (!LoadCommonEdsFields(fields, message))
        return 0;
    int error = 0;
    const auto type = static_cast<quint32>(ParseEdsNumber(EdsField(fields, 7), error, 0));
    if (error)
        return 0;
    const QString text = EdsField(fields, 14);
    if (const std::optional<FixedLayout> layout = FixedLayoutOf(type)) {
        // The size follows from the type alone; the entry's own minimum and maximum are not read.
        m_dwMinSizePath = m_dwMaxSizePath = static_cast<quint32>(layout->byteCount);
        SetDefaultBytes(LittleEndian(layout->read ? layout->read(text) : 0, layout->byteCount));
        return 1;
    }
    const bool counted = type == 21 || type == 22 || type == 0xD5 || type == 0xD9;
    const bool shortString = type == 23 || type == 0xDA;
    // Any other type still loads with success, but keeps only the common fields; sizes and bytes
    // stay as they were.
    if (!counted && !shortString)
        return 1;
    GetSizeBounds(fields, m_dwMinSizePath, m_dwMaxSizePath);
    // The default text is taken as a byte count, not as content: "12" gives twelve zero bytes.
    if (shortString || text.size() > 1)
        SetDefaultBytes(QByteArray(CountedBytes(text), '\0'));
    return 1;
}

void CUserParamPath::GetSizeBounds(const QStringList& fields, quint32& minimum, quint32& maximum) const
{
    quint32 low = 0;
    quint32 high = 0;
    quint32 size = 0;
    if (!ReadEdsLength(EdsField(fields, 12), low) || !ReadEdsLength(EdsField(fields, 13), high) ||
        !ReadEdsLength(EdsField(fields, 8), size))
        return;
    // Both products are checked before either is handed out, so the caller never gets half a pair.
    // Lengths 0 and 40 with size 2 give 0 and 80; a maximum of 40000 with size 2 makes 80000 and
    // leaves both bounds unchanged.
    const quint64 lowBytes = static_cast<quint64>(low) * size;
    const quint64 highBytes = static_cast<quint64>(high) * size;
    if (lowBytes > CUserParamString::kMaxLength || highBytes > CUserParamString::kMaxLength)
        return;
    minimum = static_cast<quint32>(lowBytes);
    maximum = static_cast<quint32>(highBytes);
}

void CUserParamPath::Serialize(CAppRecord* record)
{
    // The base part goes first, then each member under the name set just before it, so a new
    // member needs its own SetName and _Do pair.
    CAppParamArray::Serialize(record);
    record->SetName(QStringLiteral("m_strCIPPath"));
    record->_Do(m_strCIPPath);
    record->SetName(QStringLiteral("m_byCIPPathSize"));
    record->_Do(m_byCIPPathSize);
    record->SetName(QStringLiteral("m_dwMinSizePath"));
    record->_Do(m_dwMinSizePath);
    record->SetName(QStringLiteral("m_dwMaxSizePath"));
    record->_Do(m_dwMaxSizePath);
    record->SetName(QStringLiteral("m_wDescriptor"));
    record->_Do(m_wDescriptor);
    record->SetName(QStringLiteral("m_oByteArrayDefault"));
    record->_Do(m_oByteArrayDefault);
}

int IsSpacedHexString(const QString& text)
{
    const QString trimmed = text.trimmed();
    // "20 04" passes and "2004" fails, since its index 2 holds a digit. A trimmed text of two
    // characters or fewer, the empty one included, passes without a test.
    for (qsizetype index = 2; index < trimmed.size(); index += 3)
        if (trimmed.at(index) != u' ')
            return 0;
    return 1;
}
