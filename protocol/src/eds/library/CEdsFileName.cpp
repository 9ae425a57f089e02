/*
 * Converts a product identity between its numbers and its hexadecimal file name, and looks it up
 * in the loaded EDS list. Identity records and packed words go through ReadIdentity, which
 * rebuilds the name; a given name goes through ParseFileName, which fills the numbers, a step
 * SetFileNameOnly leaves out. Both searches walk g_pEdsList, which must be loaded before, and
 * leave the library file name and product name in the object, where GetLibraryFilePath and
 * LibraryFileExists pick up the former.
 */
#include "CEdsFileName.h"

#include "EdsListXml.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "TextCodec.h"
#include "wire/ByteOrder.h"
#include "wire/ByteReader.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

constexpr unsigned kEmptyText = 11308;
constexpr unsigned kUnknownModuleText = 11309;
constexpr unsigned kNoModuleText = 11310;
constexpr unsigned kUnknownChassisText = 11314;
constexpr unsigned kBaseErrorText = 11126;
// Four hex digits each for vendor, product type and product code, and two for the major revision;
// the minor revision is left out.
constexpr int kProductCharacters = 14;
constexpr int kNameLimit = 49;
constexpr int kProductNameLimit = 199;
// One more than the largest distance between two byte revisions (255), so the first candidate is
// always taken.
constexpr int kBestStart = 256;

// The hexadecimal number of the piece, or nothing when it is not one.
bool ReadHex(const QByteArray& text, int from, int length, quint32& value)
{
    if (text.size() < from + length)
        return false;
    bool ok = false;
    const quint32 number = text.mid(from, length).toUInt(&ok, 16);
    const QByteArray piece = text.mid(from, length);
    // toUInt alone would also take a prefix or sign, such as "0x1F"; here each character must be a
    // hex digit. On failure the caller's value stays as it was.
    for (char c : piece) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    if (ok)
        value = number;
    return ok;
}

void ReportBaseError()
{
    SendHostMessage(ProtocolString(kBaseErrorText), 0);
}

QRNXML_ELEMENT* ListGroup(int edsType)
{
    if (edsType == CEdsFileName::TYPE_CHASSIS)
        return QRNXML_FindElement(g_pEdsList, "List_EDS\\Chassis");
    // Modules and devices share one group; the searches tell them apart by EDS_Type.
    if (edsType == CEdsFileName::TYPE_MODULE || edsType == CEdsFileName::TYPE_DEVICE)
        return QRNXML_FindElement(g_pEdsList, "List_EDS\\Module");
    return nullptr;
}

// Whether one of the entry's Chassis_Supported names the chassis file.
bool FitsChassis(QRNXML_ELEMENT* entry, const QByteArray& chassisFile)
{
    for (QRNXML_ELEMENT* rack = QRNXML_GetFirstChild(entry, "Chassis"); rack; rack = rack->next) {
        if (qstrcmp(rack->name, "Chassis_Supported") != 0)
            continue;
        const auto name = EdsAttribute(rack, "EDS_Name", kNameLimit);
        if (name && name->compare(chassisFile, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The words laid out little-endian one after the other, as a device packs
// its identity into them.
template <size_t Count> std::array<quint8, 4 * Count> PackedWords(const quint32 (&words)[Count])
{
    std::array<quint8, 4 * Count> bytes{};
    // The low half of a word comes first: 0x000C0012 becomes the bytes 12 00 0C 00.
    for (size_t index = 0; index < Count; ++index)
        korvo::wire::StoreU32Le(bytes.data() + 4 * index, words[index]);
    return bytes;
}
} // namespace

QByteArray ToAnsi(const QString& text)
{
    return QByteArray::fromStdString(korvo::textcodec::encode(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()))));
}

QString FromAnsi(const QByteArray& text)
{
    // Plain ASCII reads the same in Windows-1252; the list's texts mostly
    // are, and the converter costs more than the text.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](char c) { return (c & 0x80) == 0; });
    if (ascii && korvo::textcodec::ansiCodePage() == korvo::textcodec::CodePage::Windows1252)
        return QString::fromLatin1(text);
    const std::u16string wide = korvo::textcodec::decode(std::string_view(text.constData(), text.size()));
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

QByteArray AnsiString(unsigned id)
{
    return ToAnsi(ProtocolString(id));
}

QByteArray CEdsFileName::MakeFileName(quint16 vendor, quint16 productType, quint16 productCode, quint8 major,
                                      quint8 minor)
{
    // Vendor 18, type 12, code 54, revision 2.11 gives "0012000C0036020B.eds". The fixed widths
    // are what ParseFileName and IsSameProduct count on, and the latter also on the letter case.
    return QString::asprintf("%04X%04X%04X%02X%02X.eds", vendor, productType, productCode, major, minor)
        .toLatin1();
}

CEdsFileName::CEdsFileName() : m_strProductName(AnsiString(kEmptyText)) {}

CEdsFileName::CEdsFileName(quint16 vendor, quint16 productType, quint16 productCode, quint8 major,
                           quint8 minor)
    : m_wVendor(vendor), m_wProductType(productType), m_wProductCode(productCode), m_byMajorRevision(major),
      m_byMinorRevision(minor), m_strProductName(AnsiString(kEmptyText))
{
    RebuildFileName();
}

CEdsFileName::CEdsFileName(const QByteArray& fileName)
    : m_strFileName(fileName), m_strProductName(AnsiString(kEmptyText))
{
    ParseFileName();
}

CEdsFileName::CEdsFileName(quint32 first, quint32 second, quint32 third)
{
    // The vendor is the upper half of the first word.
    const auto bytes = PackedWords({first, second, third});
    korvo::wire::ByteReader reader(bytes.data(), bytes.size());
    // Skips the lower half of the first word. Words 0x00120000, 0x0036000C and 0x00000B02 then
    // read as vendor 0x12, type 0x0C, code 0x36, revision 2.11.
    reader.skip(2);
    ReadIdentity(reader);
}

CEdsFileName::CEdsFileName(const CEdsFileName& other)
{
    *this = other;
}

CEdsFileName& CEdsFileName::operator=(const CEdsFileName& other)
{
    if (this == &other)
        return *this;
    m_strFileName = other.m_strFileName;
    // The numbers are not copied but read back from the copied name.
    ParseFileName();
    m_strLibraryFileName = other.m_strLibraryFileName;
    m_strExternalID = other.m_strExternalID;
    m_strProductName = other.m_strProductName;
    return *this;
}

void CEdsFileName::SetFileName(const char* text)
{
    // Null counts as an empty name, which leaves the numbers unchanged.
    SetFileName(QByteArray(text ? text : ""));
}

void CEdsFileName::SetFileName(const QByteArray& text)
{
    m_strFileName = text;
    ParseFileName();
}

void CEdsFileName::SetFileNameOnly(const QByteArray& text)
{
    // The numbers keep their former values, and FindInLibrary compares revisions by those numbers,
    // not by this name.
    m_strFileName = text;
}

bool CEdsFileName::SetFromIdentity(const quint8* record, int size)
{
    constexpr int kNameLengthOffset = 14;
    constexpr int kNameOffset = 15;
    constexpr int kNameMaximum = 32;
    // Fourteen bytes are enough: the identity fills the first eight, and a record without a name
    // gives an empty product name.
    if (!record || size < kNameLengthOffset)
        return false;
    korvo::wire::ByteReader reader(record, size_t(size));
    ReadIdentity(reader);
    const int stated = size > kNameLengthOffset ? record[kNameLengthOffset] : 0;
    // The stated length is cut to 32 and to the bytes present: a 20-byte record stating 10 yields
    // 5. The floor of zero matters because QByteArray takes a negative length as "up to the
    // terminating zero".
    const int length = qBound(0, qMin(stated, kNameMaximum), qMax(0, size - kNameOffset));
    QByteArray name(reinterpret_cast<const char*>(record) + kNameOffset, length);
    const qsizetype zero = name.indexOf('\0');
    m_strProductName = zero < 0 ? name : name.left(zero);
    return true;
}

bool CEdsFileName::SetFromPackedIdentity(quint32 first, quint32 second)
{
    // Here the vendor is the lower half of the first word: 0x000C0012 and 0x0B020036 give vendor
    // 0x12, type 0x0C, code 0x36, revision 2.11. The product name is not touched.
    const auto bytes = PackedWords({first, second});
    korvo::wire::ByteReader reader(bytes.data(), bytes.size());
    ReadIdentity(reader);
    return true;
}

void CEdsFileName::ReadIdentity(korvo::wire::ByteReader& reader)
{
    // The reads must stay in this order, as each one moves the reader on through the eight bytes.
    m_wVendor = reader.u16le();
    m_wProductType = reader.u16le();
    m_wProductCode = reader.u16le();
    m_byMajorRevision = reader.u8();
    m_byMinorRevision = reader.u8();
    RebuildFileName();
}

QString CEdsFileName::GetLibraryFilePath() const
{
    const QString name = FromAnsi(m_strLibraryFileName);
    // No separator is added between folder and name. A name that IsPlainFileName rejects gives an
    // empty path, which LibraryFileExists reports as no file.
    return IsPlainFileName(name) ? GetEdsLibraryPath() + name : QString();
}

bool CEdsFileName::IsSameProduct(CEdsFileName other) const
{
    // Compares up to the major revision, with letter case, so files differing only in minor
    // revision are the same product.
    return m_strFileName.contains(other.m_strFileName.left(kProductCharacters));
}

bool CEdsFileName::LibraryFileExists() const
{
    const QString path = GetLibraryFilePath();
    QFile file(path);
    // The file must open for reading, so one that exists but cannot be read counts as absent.
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

void CEdsFileName::ParseFileName()
{
    // Each piece is read on its own; one that is short or not hexadecimal leaves its number as it
    // was.
    quint32 value = 0;
    if (ReadHex(m_strFileName, 0, 4, value))
        m_wVendor = static_cast<quint16>(value);
    if (ReadHex(m_strFileName, 4, 4, value))
        m_wProductType = static_cast<quint16>(value);
    if (ReadHex(m_strFileName, 8, 4, value))
        m_wProductCode = static_cast<quint16>(value);
    if (ReadHex(m_strFileName, 12, 2, value))
        m_byMajorRevision = static_cast<quint8>(value);
    if (ReadHex(m_strFileName, 14, 2, value))
        m_byMinorRevision = static_cast<quint8>(value);
}

void CEdsFileName::RebuildFileName()
{
    m_strFileName =
        MakeFileName(m_wVendor, m_wProductType, m_wProductCode, m_byMajorRevision, m_byMinorRevision);
}

bool CEdsFileName::FindInLibrary(int edsType)
{
    if (!g_pEdsList) {
        ReportBaseError();
        return false;
    }
    // Stays as the product name when no chassis matches.
    if (edsType == TYPE_CHASSIS)
        m_strProductName = AnsiString(kUnknownChassisText);
    QRNXML_ELEMENT* group = ListGroup(edsType);
    QRNXML_ELEMENT* best = nullptr;
    int bestDistance = kBestStart;
    for (QRNXML_ELEMENT* entry = group ? group->child : nullptr; entry; entry = entry->next) {
        // An entry without EDS_Type counts as the type searched for.
        if (EdsAttributeInt(entry, "EDS_Type").value_or(edsType) != edsType)
            continue;
        const auto fileName = EdsAttribute(entry, "FileName", kNameLimit);
        // One entry without a file name ends the whole search as failed, even after a near match.
        if (!fileName) {
            ReportBaseError();
            return false;
        }
        const CEdsFileName listed(*fileName);
        if (!IsSameProduct(listed) || listed.m_byMajorRevision != m_byMajorRevision)
            continue;
        // The nearest minor revision wins: for 5 among 2, 9 and 6 the distances are 3, 4 and 1, so
        // 6 is chosen. On a tie the earlier entry stays.
        const int distance = std::abs(int(listed.m_byMinorRevision) - int(m_byMinorRevision));
        if (distance == 0) {
            // An exact match takes this object's own name, not the list's spelling, and ends the
            // search.
            m_strLibraryFileName = m_strFileName;
            best = entry;
            break;
        }
        if (distance < bestDistance) {
            m_strLibraryFileName = *fileName;
            best = entry;
            bestDistance = distance;
        }
    }
    // Only an unknown type is reported here; a known type whose group is absent just finds
    // nothing.
    if (!group && edsType != TYPE_CHASSIS && edsType != TYPE_MODULE && edsType != TYPE_DEVICE)
        ReportBaseError();
    if (!best)
        return false;
    // Without a ProdName the former product name stays and the search still succeeds.
    if (const auto name = EdsAttribute(best, "ProdName", kProductNameLimit))
        m_strProductName = *name;
    return true;
}

bool CEdsFileName::FindModuleByExternalID(const CEdsFileName& chassis)
{
    if (!g_pEdsList) {
        ReportBaseError();
        return false;
    }
    // Set before the search, so a failed one leaves a name that carries the external ID.
    m_strProductName = ToAnsi(KelFormat(ProtocolString(kUnknownModuleText), FromAnsi(m_strExternalID)));
    QRNXML_ELEMENT* group = QRNXML_FindElement(g_pEdsList, "List_EDS\\Module");
    for (QRNXML_ELEMENT* entry = group ? group->child : nullptr; entry; entry = entry->next) {
        // Unlike in FindInLibrary, an entry without EDS_Type counts as a device and is passed
        // over.
        if (EdsAttributeInt(entry, "EDS_Type").value_or(TYPE_DEVICE) != TYPE_MODULE)
            continue;
        const auto externalId = EdsAttribute(entry, "ExternalID", kNameLimit);
        if (!externalId) {
            ReportBaseError();
            return false;
        }
        // The ID must match exactly, and the chassis must already have its library file name, as
        // FindInLibrary sets it.
        if (*externalId != m_strExternalID || !FitsChassis(entry, chassis.m_strLibraryFileName))
            continue;
        const auto fileName = EdsAttribute(entry, "FileName", kNameLimit);
        const auto productName = EdsAttribute(entry, "ProdName", kProductNameLimit);
        // Both attributes are checked before anything is stored, so an incomplete entry leaves the
        // identity unchanged.
        if (!fileName || !productName) {
            ReportBaseError();
            return false;
        }
        // Also parses the name, so the numbers become those of the listed module.
        SetFileName(*fileName);
        m_strProductName = *productName;
        m_strLibraryFileName = *fileName;
        return true;
    }
    SendHostMessage(KelFormat(ProtocolString(kNoModuleText), FromAnsi(m_strExternalID)), 0);
    return false;
}
