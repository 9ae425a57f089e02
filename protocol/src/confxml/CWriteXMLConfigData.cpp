// The two configuration blocks of a Connection element: built from the
// size and format fields of the EDS connection as bits, least significant
// bit of each byte first, then cut or extended to the size the EDS gives
// and packed; emptied when they would not fit into the Forward_Open.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "ParseEdsNumber.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"

namespace {

// Turns the size and format fields of an EDS connection into the bytes of its two configuration
// blocks. BuildConfigData runs BuildConfigPart for each block; that settles the size first, then
// collects bits from a parameter or an assembly, one array byte per bit, and packs them at the
// end. The assembly path can also finish a block by itself, with fixed rack-size bytes or with
// nothing. Both blocks stand or fall together: passing a limit empties the two.
constexpr unsigned kConfigTooLargeText = 11204;
constexpr unsigned kConfigAndPathTooLargeText = 11205;
constexpr unsigned kRackSizeText = 11196;
constexpr unsigned kConfigSizeErrorText = 11332;
constexpr unsigned kConfigParamNotFoundText = 11333;
constexpr unsigned kAssemblyValuesText = 11335;

// What a Forward_Open carries: 200 words of configuration, 234 words of
// path and configuration together.
constexpr qsizetype kMaxConfigBytes = 400;
constexpr qsizetype kMaxPathAndConfigBytes = 468;
// Kept apart from 0, which is a real size: 0 cuts the block to nothing, while this value leaves it
// as long as its format makes it.
constexpr int kSizeNotGiven = -1;

const QString kRackSizeAssembly = QStringLiteral("Assem125");
const QString kRackSizeMember = QStringLiteral("1_RackSize");

quint8 KindOf(quint8 origin)
{
    return origin & CUserParamConnection::KIND_MASK;
}

// Bit i goes to bit i mod 8 of byte i div 8; a last byte partly filled
// counts.
QByteArray PackBits(const QByteArray& bits)
{
    // Rounding up keeps a partly filled last byte: 12 bits give (12 + 7) / 8 = 2 bytes. Starting
    // from zero bytes means only set bits need writing, so the bits 1, 0, 1, 1 become 0x0D.
    QByteArray bytes((bits.size() + 7) / 8, '\0');
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (bits.at(i))
            bytes[i / 8] = char(quint8(bytes.at(i / 8)) | (1u << (i % 8)));
    }
    return bytes;
}

bool ListsMember(CUserParamAssembly* assembly, const QString& member)
{
    for (const QString& reference : assembly->GetMemberReferences()) {
        if (reference.trimmed().compare(member, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void CWriteXML::BuildConfigData(QByteArray& config1, QByteArray& config2, qsizetype pathBytes,
                                CUserParamConnection* connection, CAppParamGroup* owner,
                                CAppParamGroup* displayed)
{
    QString sizeText, formatText;
    quint8 sizeOrigin = 0, formatOrigin = 0;
    quint16 size1 = 0, size2 = 0;
    connection->GetConfig1SizeText(sizeText, sizeOrigin);
    connection->GetConfig1FormatText(formatText, formatOrigin);
    const int built1 = BuildConfigPart(sizeText, sizeOrigin, formatText, formatOrigin, config1, connection,
                                       owner, displayed, size1, 1);
    // The text and origin variables are reused for the second block, so these reads must come
    // after the first block is built.
    connection->GetConfig2SizeText(sizeText, sizeOrigin);
    connection->GetConfig2FormatText(formatText, formatOrigin);
    const int built2 = BuildConfigPart(sizeText, sizeOrigin, formatText, formatOrigin, config2, connection,
                                       owner, displayed, size2, 2);
    // A part fails only for a given size outside 0 to 400, so a failure gets the same message as a
    // sum over the limit. Blocks of 300 and 120 bytes each pass alone but make 420 together.
    if (!built1 || !built2 || qsizetype(size1) + size2 > kMaxConfigBytes) {
        ReportConfigTooLarge(kConfigTooLargeText, connection);
        config1.clear();
        config2.clear();
        return;
    }
    // The path shares the space: blocks totalling 400 bytes leave 68 for it, so a path of 70
    // empties both.
    if (qsizetype(size1) + size2 + pathBytes > kMaxPathAndConfigBytes) {
        ReportConfigTooLarge(kConfigAndPathTooLargeText, connection);
        config1.clear();
        config2.clear();
    }
}

void CWriteXML::ReportConfigTooLarge(unsigned textId, CUserParamConnection* connection)
{
    OutputParamMessage(
        KelFormat(ProtocolString(textId), m_pCurrentDevice ? m_pCurrentDevice->GetName() : QString()), 0,
        connection);
}

int CWriteXML::BuildConfigPart(const QString& sizeText, quint8 sizeOrigin, const QString& formatText,
                               quint8 formatOrigin, QByteArray& out, CUserParamConnection* connection,
                               CAppParamGroup* owner, CAppParamGroup* displayed, quint16& size, quint8 part)
{
    out.clear();
    size = 0;
    // Set before the call because GetConfigSize leaves it alone when the size parameter is not
    // found; the block then takes the length of its format.
    int bytes = kSizeNotGiven;
    GetConfigSize(bytes, sizeOrigin, sizeText, connection, owner);
    // A size no Forward_Open can carry is refused before any bit of it is
    // made: an EDS could otherwise ask for gigabytes.
    if (bytes != kSizeNotGiven && (bytes < 0 || bytes > kMaxConfigBytes))
        return 0;
    QByteArray bits;
    const quint8 kind = KindOf(formatOrigin);
    // Any other kind adds no bits, so a given size of 4 still yields four zero bytes.
    if (kind == CUserParamConnection::KIND_PARAM)
        AppendParamBits(formatOrigin, formatText, owner, connection, displayed, bits);
    else if (kind == CUserParamConnection::KIND_ASSEMBLY &&
             !BuildAssemblyPart(formatText, formatOrigin, out, bits, connection, owner, displayed, size,
                                part))
        return 1;
    // Bits are counted at eight per byte: a size of 2 pads 12 bits with zeros to 16 and drops the
    // last 4 of 20.
    if (bytes != kSizeNotGiven)
        bits.resize(qsizetype(bytes) * 8, '\0');
    out = PackBits(bits);
    size = quint16(out.size());
    return 1;
}

// Returns 1 when bits holds the assembly's values for the caller to size and pack. A 0 means out
// and size are already final, either empty or the rack-size bytes, and the caller must not pack
// over them; it still counts the block as built.
int CWriteXML::BuildAssemblyPart(const QString& formatText, quint8 formatOrigin, QByteArray& out,
                                 QByteArray& bits, CUserParamConnection* connection, CAppParamGroup* owner,
                                 CAppParamGroup* displayed, quint16& size, quint8 part)
{
    CAppParam* found = connection->FindFieldParam(formatOrigin, QStringLiteral("Assembly"), formatText,
                                                  m_pCurrentDevice, owner);
    if (!found) {
        OutputParamMessage(KelFormat(ProtocolString(kConfigParamNotFoundText), formatText), 0, connection);
        return 0;
    }
    auto* assembly =
        static_cast<CUserParamAssembly*>(CAppDynamic::GetPtrClass(CUserParamAssembly::GetThisClass(), found));
    if (!assembly)
        return 0;
    // Only the first block is treated this way, and the name alone is not enough: the assembly
    // must also list the member.
    if (part == 1 && formatText.trimmed().compare(kRackSizeAssembly, Qt::CaseInsensitive) == 0 &&
        ListsMember(assembly, kRackSizeMember)) {
        SetRackSizeConfig(out, size);
        CAppParamGroup* parent = displayed ? displayed->GetParent() : nullptr;
        CAppParamGroup* node = parent ? parent->GetParent() : nullptr;
        QString file;
        if (node)
            node->GetValue(QStringLiteral("INF_FILE_NAME"), file);
        SendHostMessage(
            KelFormat(ProtocolString(kRackSizeText), file, assembly->GetKey(), assembly->GetName()), 1);
        return 0;
    }
    BuildAssemblyBits(assembly, owner, displayed, bits, part);
    return 1;
}

void CWriteXML::SetRackSizeConfig(QByteArray& out, quint16& size)
{
    // The explicit length is needed: without it the text would end at the first zero byte and give
    // one byte instead of four.
    out = QByteArray("\x01\x00\x00\x00", 4);
    size = 4;
}

void CWriteXML::BuildAssemblyBits(CUserParamAssembly* assembly, CAppParamGroup* owner,
                                  CAppParamGroup* displayed, QByteArray& bits, quint8 part)
{
    quint32 sizeInBits = 0;
    int counter = 0;
    const int flex = part == 1 && m_nFlex == 1 ? 1 : 0;
    // A failure is reported but does not stop the block: whatever bits the call left are still
    // sized and packed.
    if (!assembly->BuildData(bits, 1, sizeInBits, owner, m_pCurrentDevice, displayed, 0, flex, counter))
        OutputParamMessage(KelFormat(ProtocolString(kAssemblyValuesText), assembly->GetName()), 0, displayed);
}

void CWriteXML::AppendParamBits(quint8 origin, const QString& name, CAppParamGroup* owner,
                                CUserParamConnection* connection, CAppParamGroup* displayed, QByteArray& bits)
{
    if (CAppParam* param = FindConnectionParam(origin, name, owner, connection, displayed))
        GetParamBits(param, bits);
}

// A constant is parsed from the text, a parameter gives its value, and any other kind means no
// size is given. Problems are only reported here; the range check is left to BuildConfigPart.
void CWriteXML::GetConfigSize(int& bytes, quint8 origin, const QString& text,
                              CUserParamConnection* connection, CAppParamGroup* owner)
{
    const quint8 kind = KindOf(origin);
    if (kind == CUserParamConnection::KIND_CONSTANT) {
        int error = 0;
        bytes = ParseEdsNumber(text, error, 0);
        if (error)
            OutputParamMessage(KelFormat(ProtocolString(kConfigSizeErrorText), connection->GetName()), 0,
                               connection);
    } else if (kind == CUserParamConnection::KIND_PARAM) {
        CAppParam* param =
            connection->FindFieldParam(origin, QStringLiteral("Params"), text, m_pCurrentDevice, owner);
        if (param)
            bytes = VariantToInt32(CAppParamGroup::VariantOf(param));
        else
            OutputParamMessage(KelFormat(ProtocolString(kConfigParamNotFoundText), text), 0, connection);
    } else {
        bytes = kSizeNotGiven;
    }
}
