// The readers of the online information page: each asks the target for one
// object and writes what it answered into the rows of the display group.

#include "CPageOnlineInfo.h"
#include "CPageOnlineInfoControls.h"
#include "EthernetLinkInstances.h"

#include "CQRN_EipExpMsg.h"

#include "CMFCCtrlList.h"

#include "BaseGlobalEntry.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "UserConfigKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserServices.h"
#include "UserStatusTexts.h"

#include "CAppHostInterface.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "CAppVariant.h"

#include "CipLink.h"
#include "CipProbe.h"

#include <QComboBox>

#include <array>
#include <cstring>

using namespace pageinfo;

namespace {

// Fetches CIP objects from the target and turns each answer into rows of m_pDisplayGroup. A direct
// reader resolves the address, sends its request through CipProbe and passes the decoded fields to
// the row writers, while a chassis module is asked through CQRN_EipExpMsg with its slot number.
// The writers share one rule: a row loses its unread flag only after its value was stored, so a
// field the target did not supply keeps the mark it had. Readers that call MarkAllUnread do so
// before writing, because marking afterwards would hide the new values. Each completed read ends
// by refreshing the list.
constexpr int kProductNameRoom = 255;
// Cap on the product name for identities read through the backplane; direct reads use
// kProductNameRoom, which a one-byte length cannot exceed.
constexpr int kRoutedNameLimit = 32;
constexpr quint32 kFlexClass = 0x7D;
constexpr quint8 kGetAttributeSingle = 0x0E;
constexpr quint8 kGetAttributesAll = 0x01;
// Serves as the room of both the request path and the reply buffer, and as the cap on the reply
// bytes copied out.
constexpr quint16 kFlexRoom = 511;
constexpr unsigned kFlexStatusAttribute = 6;
constexpr unsigned kFlexIdentityAttribute = 7;
// Stored when the status reply is shorter than two bytes or its value is above 2.
constexpr quint32 kUnknownFlexStatus = 0xFFFF;
// Identity attributes 1 to 7 of a Get_Attributes_All reply up to the
// product name's length byte.
constexpr int kIdentityFixedSize = 15;

const QString kVendorKey = QStringLiteral("DEVICE\\VENDCODE");
const QString kProductKey = QStringLiteral("DEVICE\\PRODCODE");
const QString kTypeKey = QStringLiteral("DEVICE\\PRODTYPE");
const QString kExternalIdKey = QStringLiteral("MODULAR\\EXTERNALID");

// Paired by index with the words array in ReadConnectionManager; reordering one without the other
// puts counters in the wrong rows.
const char* const kManagerKeys[] = {"OPEN_REQUESTS",       "OPEN_FORMAT_REJECTS", "OPEN_RESOURCE_REJECTS",
                                    "OPEN_OTHER_REJECTS",  "CLOSE_REQUESTS",      "CLOSE_FORMAT_REJECTS",
                                    "CLOSE_OTHER_REJECTS", "CONNECTION_TIMEOUT",  "CONNECTION_NUMBER"};
// Index i names the row for dwInterfaceCounters[i], so the order here must follow the record's
// array.
const char* const kInterfaceCounterKeys[] = {
    "ETH_IN_OCTETS",  "ETH_IN_VCAST",  "ETH_IN_NVCAST",  "ETH_IN_DISCARDS",  "ETH_IN_ERRORS", "ETH_IN_PROTOS",
    "ETH_OUT_OCTETS", "ETH_OUT_VCAST", "ETH_OUT_NVCAST", "ETH_OUT_DISCARDS", "ETH_OUT_ERRORS"};
// Same pairing by index, here with dwMediaCounters.
const char* const kMediaCounterKeys[] = {
    "ETH_ALIGNMENT",   "ETH_FCS",        "ETH_SINGLE_COLLIS", "ETH_MULT_COLLIS", "ETH_SQE",   "ETH_DEFERRED",
    "ETH_LATE_COLLIS", "ETH_EXC_COLLIS", "ETH_MAC_TRANSMIT",  "ETH_CARRIER",     "ETH_FRAME", "ETH_MAC_REC"};
// Entry i belongs to stAttribute[i] of the Quality of Service record; the same keys go into the
// failed and confirmed lists.
const char* const kQosRowKeys[] = {"QOS_ENABLE",    "QOS_EVENT", "QOS_GENERAL", "QOS_URGENT",
                                   "QOS_SCHEDULED", "QOS_HIGH",  "QOS_LOW",     "QOS_EXPLICIT"};

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// The four bytes of a host-order address, most significant first.
QByteArray storedBytes(quint32 address)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((address >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

QString latinText(const char* characters, int length)
{
    return QString::fromLatin1(characters, length);
}

quint16 littleWord(const quint8* bytes)
{
    // The low byte comes first: the bytes 34 12 give 0x1234. The caller must have two readable
    // bytes at the pointer.
    return quint16(bytes[0] | bytes[1] << 8);
}

// An identity record from a Get_Attributes_All reply of the Identity object.
CipProbeIdentity identityFromReply(const quint8* reply, int length)
{
    // Starts zeroed, so a reply shorter than the fixed part yields an all-zero identity instead of
    // a partly filled one.
    CipProbeIdentity identity{};
    if (length < kIdentityFixedSize)
        return identity;
    identity.wVendorId = littleWord(reply);
    identity.wDeviceType = littleWord(reply + 2);
    identity.wProductCode = littleWord(reply + 4);
    identity.byMajorRevision = reply[6];
    identity.byMinorRevision = reply[7];
    identity.wStatus = littleWord(reply + 8);
    // Two little-endian words with the low word first: the bytes 78 56 34 12 become 0x5678 and
    // 0x1234, joined as 0x12345678.
    identity.dwSerialNumber = quint32(littleWord(reply + 10)) | quint32(littleWord(reply + 12)) << 16;
    // The name length comes from the target, so it is limited to the bytes that follow the fixed
    // part. With a length of 40 and a name byte of 30, only 40 - 15 = 25 characters are taken.
    const int nameLength = qMin(int(reply[14]), length - kIdentityFixedSize);
    identity.byProductNameLength = quint8(nameLength);
    std::memcpy(identity.szProductName, reply + kIdentityFixedSize, size_t(nameLength));
    return identity;
}

bool probeSucceeded(uint32_t result)
{
    return result != 0;
}

} // namespace

// Row writers.

void CPageOnlineInfo::clearUnread(const QString& path)
{
    if (m_pDisplayGroup)
        m_pDisplayGroup->FindResetFlags(path, kUnreadFlag);
}

void CPageOnlineInfo::setWord(const QString& path, quint16 value)
{
    // The mark goes only when the group accepted the value; if the path cannot be set, the row
    // goes on showing "###". The other scalar writers follow the same pattern.
    if (m_pDisplayGroup && m_pDisplayGroup->SetWordValue(path, value))
        clearUnread(path);
}

void CPageOnlineInfo::setNumber(const QString& path, quint32 value)
{
    if (m_pDisplayGroup && m_pDisplayGroup->SetValue(path, value))
        clearUnread(path);
}

void CPageOnlineInfo::setByte(const QString& path, quint8 value)
{
    if (m_pDisplayGroup && m_pDisplayGroup->SetValue(path, value))
        clearUnread(path);
}

void CPageOnlineInfo::setText(const QString& path, const QString& text)
{
    if (m_pDisplayGroup && m_pDisplayGroup->SetValue(path, text))
        clearUnread(path);
}

void CPageOnlineInfo::setAddress(const QString& path, const QByteArray& bytes)
{
    CAppParam* param = nullptr;
    if (!m_pDisplayGroup || !m_pDisplayGroup->GetAt<CAppParam>(path, param) || !param)
        return;
    // Bytes are stored only in an array parameter. A row of another type is left as it was, unread
    // mark included.
    if (auto* array = dynamic_cast<CAppParamArray*>(param)) {
        array->SetData(bytes);
        clearUnread(path);
    }
}

void CPageOnlineInfo::setBytes(const QString& path, const QByteArray& bytes)
{
    // Addresses and raw byte strings are stored alike, as array data; the two names only tell the
    // callers' intent apart.
    setAddress(path, bytes);
}

void CPageOnlineInfo::writeExtendedStatus(unsigned value)
{
    CAppParam* param = nullptr;
    if (!m_pDisplayGroup || !m_pDisplayGroup->GetAt<CAppParam>(QStringLiteral("EXT_DEVICE_STATUS"), param))
        return;
    auto* enumeration = dynamic_cast<CAppParamEnumSingle*>(param);
    // Values 0 to 7 are stored as they are. So is a larger value when the row is no enumeration or
    // has no entries, since there is then no entry to relabel.
    if (!enumeration || value <= 7 || enumeration->GetCount() == 0) {
        setNumber(QStringLiteral("EXT_DEVICE_STATUS"), value);
        return;
    }
    // Values 8 to 15 share the last entry: its text is rewritten with the actual number and the
    // row is then set to that entry's own value. A value of 10 therefore shows the vendor-specific
    // text with 10 in it, and a later 12 overwrites that text.
    const unsigned last = enumeration->GetCount() - 1;
    enumeration->SetEntryText(last, KelFormat(ProtocolString(kVendorSpecificText), value));
    quint32 lastValue = 0;
    QString lastText;
    enumeration->GetEntry(last, lastValue, lastText);
    enumeration->SetVariant(CAppVariant(lastValue));
    clearUnread(QStringLiteral("EXT_DEVICE_STATUS"));
}

void CPageOnlineInfo::writeIdentityRows(const CipProbeIdentity& identity, int nameLimit)
{
    setWord(QStringLiteral("VENDOR"), identity.wVendorId);
    setWord(QStringLiteral("DEVICE_TYPE"), identity.wDeviceType);
    setWord(QStringLiteral("PRODUCT_CODE"), identity.wProductCode);
    setText(QStringLiteral("REVISION"), KelFormat(QStringLiteral("V%d.%d"), int(identity.byMajorRevision),
                                                  int(identity.byMinorRevision)));
    setNumber(QStringLiteral("SERIAL_NUMBER"), identity.dwSerialNumber);
    const int nameLength = qMin(int(identity.byProductNameLength), nameLimit);
    setText(QStringLiteral("PRODUCT_NAME"), latinText(identity.szProductName, nameLength));
    // The status word is split by bit position. For 0x0134, bit 0 is 0 (not owned), bit 2 is 1
    // (configured), bits 4 to 7 give an extended status of 3, and bit 8 is 1 (minor fault).
    const quint16 status = identity.wStatus;
    setNumber(QStringLiteral("OWNED"), status & 1u);
    setNumber(QStringLiteral("CONFIGURED"), (status >> 2) & 1u);
    writeExtendedStatus((status >> 4) & 0xFu);
    setNumber(QStringLiteral("MINOR_FAULT"), (status >> 8) & 1u);
    setNumber(QStringLiteral("MINOR_UNRECFAULT"), (status >> 9) & 1u);
    setNumber(QStringLiteral("MAJOR_FAULT"), (status >> 10) & 1u);
    setNumber(QStringLiteral("MAJOR_UNRECFAULT"), (status >> 11) & 1u);
}

void CPageOnlineInfo::reportReadFailure(quint32 status, quint32 cipStatus)
{
    // Both codes are needed: the status covers the request itself, the CIP status what the target
    // answered.
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kReadErrorText),
                                     QString::fromUtf16(FormatFunctionStatus(status, cipStatus))),
                           kBoxOk);
}

// Identity.

int CPageOnlineInfo::ReadIdentity()
{
    // A chassis module has its own reader, ReadModuleIdentity; asking here would return the
    // identity of the device at the address instead.
    if (m_nPageMode == kChassisModuleMode)
        return 0;
    MarkAllUnread();
    quint32 address = 0;
    if (!GetTargetAddress(&address))
        return 0;
    CipProbeIdentity identity{};
    quint16 size = sizeof identity;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    uint32_t result = 0;
    {
        // The wait cursor lives in its own block so that it ends with the request, before a
        // message box can open.
        const kel::detail::WaitCursor wait;
        result = CipProbe_GetIdentity(address, &identity, &size, &cipStatus, &status);
    }
    if (!probeSucceeded(result)) {
        reportReadFailure(status, cipStatus);
        // The rows were marked unread above, so the list must be refreshed on failure too or it
        // would go on showing the old values.
        refreshValues();
        return 0;
    }
    writeIdentityRows(identity, kProductNameRoom);
    refreshValues();
    // A generic device has no fixed identity to be held to, so it is not compared. Module mode is
    // tested first because its expected values do not come from the node. A mismatch is reported
    // but the read still returns 1.
    if (m_nPageMode == kModuleMode || !IsGenericDevice(m_pNode))
        CompareIdentity(identity);
    return 1;
}

// Returns 1 when the identities differ and the user was told. 0 means either a match or that the
// expected values could not be read from the node, so it does not prove equality.
int CPageOnlineInfo::CompareIdentity(const CipProbeIdentity& identity)
{
    quint32 vendor = 0;
    quint32 type = 0;
    quint32 product = 0;
    if (m_nPageMode == kModuleMode) {
        vendor = GetTargetVendorCode();
        type = GetTargetProductType();
        product = GetTargetProductCode();
    } else {
        CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
        if (!node || !node->GetValue(kVendorKey, vendor) || !node->GetValue(kProductKey, product) ||
            !node->GetValue(kTypeKey, type))
            return 0;
    }
    // Only product code, device type and vendor count; a different revision or serial number is
    // not a mismatch.
    if (identity.wProductCode == product && identity.wDeviceType == type && identity.wVendorId == vendor)
        return 0;
    CAppTools::MessageBoxW(ProtocolString(kIdentityDiffersText), kBoxOk);
    // The arguments run in the order product, type, vendor, first as read and then as expected;
    // the string table's format relies on that order.
    OutputParamMessage(KelFormat(ProtocolString(kIdentityDetailText), quint32(identity.wProductCode),
                                 quint32(identity.wDeviceType), quint32(identity.wVendorId), product, type,
                                 vendor),
                       1, m_pNode);
    return 1;
}

// Compares without reporting anything; ReadModuleIdentity shows the message. As in
// CompareIdentity, 0 also covers a node whose expected values are missing.
int CPageOnlineInfo::CompareModuleWithEds(const CipProbeIdentity& identity)
{
    quint32 vendor = 0;
    quint32 type = 0;
    quint32 product = 0;
    CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
    if (!node || !node->GetValue(kVendorKey, vendor) || !node->GetValue(kProductKey, product) ||
        !node->GetValue(kTypeKey, type))
        return 0;
    return identity.wProductCode != product || identity.wDeviceType != type || identity.wVendorId != vendor;
}

int CPageOnlineInfo::ReadModuleIdentity()
{
    const kel::detail::WaitCursor wait;
    CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
    // Stays 0 when the node has no slot value, so the request then goes to slot 0.
    quint32 slot = 0;
    if (node)
        node->GetValue(userkeys::kSlotIndex, slot);
    quint32 address = 0;
    if (!GetTargetAddress(&address))
        RaiseBadPointer(__FILE__, __LINE__);
    // The message functions take the address in swapped byte order, unlike the CipProbe calls,
    // which get it as GetTargetAddress returns it.
    const quint32 stored = SwapBytes32(address);
    // Flex modules are read through a module object of their adapter and not through the Identity
    // object, so they branch off before the request below.
    if (isFlexModuleNode())
        return ReadFlexModule(stored, int(slot));
    std::array<quint8, sizeof(CipProbeIdentity)> buffer{};
    quint32 status = 0;
    quint8 generalStatus = 0;
    CQRN_EipExpMsg message;
    // Asks class 1, instance 1, the Identity object, for all its attributes in one reply.
    if (!message.SendToSlot(stored, quint8(slot), 1, 1, kGetAttributesAll, buffer.data(),
                            quint16(buffer.size()), &status, &generalStatus)) {
        // A module that answers with an error sent no identity: its rows
        // show "###" rather than the zeros of the empty buffer.
        QString text;
        // A nonzero status gets the driver's text and leaves the rows unmarked. With a zero status
        // the text comes from the CIP general status and the rows are marked unread.
        if (status != 0) {
            GetDriverStatusText(status, text);
        } else {
            text = QString::fromUtf16(FormatFunctionStatus(status, generalStatus));
            MarkAllUnread();
        }
        const QString message11562 = KelFormat(ProtocolString(kReadErrorText), text);
        OutputParamMessage(message11562 + u'\n', 0, m_pNode);
        CAppTools::MessageBoxW(message11562, kBoxOk);
        refreshValues();
        // 1 is returned here as well as after a successful read, so the result does not tell a
        // caller that an identity arrived.
        return 1;
    }
    const CipProbeIdentity identity = identityFromReply(buffer.data(), int(buffer.size()));
    writeIdentityRows(identity, kRoutedNameLimit);
    refreshValues();
    if (!IsGenericDevice(m_pNode) && CompareModuleWithEds(identity))
        CAppTools::MessageBoxW(ProtocolString(kModuleDiffersText), kBoxOk);
    return 1;
}

// A flex adapter's module object (class 0x7D) of the slot.

int CPageOnlineInfo::sendFlexRequest(quint32 storedAddress, int slot, unsigned attribute,
                                     QByteArray& replyBytes)
{
    std::array<quint8, kFlexRoom> path{};
    // Goes in as the room of the path buffer and is used afterwards as the length of the path
    // built there.
    quint16 length = kFlexRoom;
    uint32_t pathStatus = 0;
    if (!CipLink_SetLogicalSegmentPath(kFlexClass, quint32(slot), attribute, &length, path.data(),
                                       &pathStatus)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("CipLink_SetLogicalSegmentPath Failed!, dwStatus = %d\n"), pathStatus),
            kBoxOk);
        return -1;
    }
    // The helper takes the path size in bytes.
    const EipExpMsgRequest request{kGetAttributeSingle, quint8(length), path.data(), 0, nullptr};
    std::array<quint8, kFlexRoom> reply{};
    EipExpMsgReply answer;
    // The answer only points at the local reply buffer, which is why the data is copied into
    // replyBytes before returning.
    answer.data = reply.data();
    quint32 status = 0;
    CQRN_EipExpMsg message;
    const bool sent = message.SendReceive(storedAddress, &request, &answer, &status);
    // A delivered request can still carry an error, so the general status has to be checked as
    // well as the send result.
    if (!sent || answer.generalStatus != 0) {
        // An adapter answering with an error carries no replyBytes: the row stays
        // unread and the user is told why.
        reportReadFailure(status, answer.generalStatus);
        return 0;
    }
    replyBytes =
        QByteArray(reinterpret_cast<const char*>(reply.data()), qMin<int>(answer.dataLength, kFlexRoom));
    return 1;
}

int CPageOnlineInfo::ReadFlexModule(quint32 storedAddress, int slot)
{
    MarkAllUnread();
    QByteArray replyBytes;
    // The status and identity attributes are asked for separately. A result of 0 for the first
    // still lets the second run, while -1 ends the read because no path could be built.
    int sent = sendFlexRequest(storedAddress, slot, kFlexStatusAttribute, replyBytes);
    if (sent < 0)
        return 0;
    if (sent) {
        // A reply of 02 00 gives 2 and is stored as it is; 05 00 gives 5, which is above 2 and
        // becomes 0xFFFF, as does a one-byte reply.
        const quint32 value = replyBytes.size() >= 2
                                  ? littleWord(reinterpret_cast<const quint8*>(replyBytes.constData()))
                                  : kUnknownFlexStatus;
        setNumber(QStringLiteral("MODULE_FLEX_STATUS"), value <= 2 ? value : kUnknownFlexStatus);
    }
    sent = sendFlexRequest(storedAddress, slot, kFlexIdentityAttribute, replyBytes);
    if (sent < 0)
        return 0;
    QString externalId;
    CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
    // Without an answer or a configured external identifier there is nothing to compare, and the
    // match row stays unread.
    if (sent && node && node->GetValue(kExternalIdKey, externalId)) {
        QByteArray expected;
        const int count = ParseHexBytes(externalId.toLatin1(), expected);
        // A reply shorter than the identifier cannot match it.
        quint32 differs = replyBytes.size() < count ? 1 : 0;
        // Stops at the first differing byte. The row gets 0 for a match and 1 for a difference;
        // bytes of the reply beyond the identifier's length are ignored.
        for (int i = 0; !differs && i < count; ++i)
            differs = replyBytes[i] != expected[i] ? 1 : 0;
        setNumber(QStringLiteral("MODULE_FLEX_MATCH"), differs);
    }
    refreshValues();
    return 1;
}

// Connection Manager, TCP/IP Interface, Ethernet Link, Quality of Service.

// Asks for one object's record: -1 when nothing was asked (a chassis
// module, no target address), 0 when the request failed (reported), 1 with
// the record filled.
int CPageOnlineInfo::requestRecord(bool markUnread, const RecordRequest& request)
{
    if (m_nPageMode == kChassisModuleMode)
        return -1;
    // Marking comes before the address lookup, so the former values are dropped even when no
    // request can be sent.
    if (markUnread)
        MarkAllUnread();
    quint32 address = 0;
    if (!GetTargetAddress(&address))
        return -1;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    // The request runs synchronously here, which lets the callers' lambdas capture their local
    // records by reference.
    if (!probeSucceeded(request(address, &cipStatus, &status))) {
        reportReadFailure(status, cipStatus);
        return 0;
    }
    return 1;
}

int CPageOnlineInfo::ReadConnectionManager()
{
    // Zeroed so that a validity field left unfilled reads as 0 and its row is skipped.
    CipProbeConnectionManagerClass record{};
    if (requestRecord(true, [&record](quint32 address, uint8_t* cipStatus, uint32_t* status) {
            return CipProbe_GetClassConnectionManager(address, &record, sizeof record, cipStatus, status);
        }) != 1)
        return 0;
    // The order must match kManagerKeys: entry 7, for instance, pairs stConnectionTimeouts with
    // CONNECTION_TIMEOUT.
    const CipProbeValidU16* words[] = {
        &record.stOpenRequests,       &record.stOpenFormatRejects,  &record.stOpenResourceRejects,
        &record.stOpenOtherRejects,   &record.stCloseRequests,      &record.stCloseFormatRequests,
        &record.stCloseOtherRequests, &record.stConnectionTimeouts, &record.stConnectionEntries};
    for (size_t i = 0; i < std::size(words); ++i)
        if (words[i]->dwValid == 1)
            setWord(key(kManagerKeys[i]), words[i]->wValue);
    if (record.stCpuUtilization.dwValid == 1)
        setWord(QStringLiteral("CPU_UTILIZATION"), record.stCpuUtilization.wValue);
    if (record.stMaxBufferSize.dwValid == 1)
        setNumber(QStringLiteral("MAX_BUFFER_SIZE"), record.stMaxBufferSize.dwValue);
    if (record.stBufferSizeRemaining.dwValid == 1)
        setNumber(QStringLiteral("BUFSIZE_REMAINING"), record.stBufferSizeRemaining.dwValue);
    refreshValues();
    return 1;
}

int CPageOnlineInfo::ReadTcpIp()
{
    CipProbeTcpIpClass record{};
    if (requestRecord(true, [&record](quint32 address, uint8_t* cipStatus, uint32_t* status) {
            return CipProbe_GetClassTcpIp(address, &record, sizeof record, cipStatus, status);
        }) != 1)
        return 0;
    setNumber(QStringLiteral("TCPIP_STATUS"), record.dwStatus);
    setText(QStringLiteral("TCPIP_CONF_CAPA"), CapabilityText(record.dwConfigCapability));
    // The low three bits hold the configuration method; only 0 to 2 are written and 3 to 7 leave
    // the row unread. A control word of 0x12 gives method 2 and, from bit 4, DNS enabled.
    if ((record.dwConfigControl & 7u) < 3)
        setNumber(QStringLiteral("TCPIP_CONF_CONTROL"), record.dwConfigControl & 7u);
    setNumber(QStringLiteral("TCPIP_DNS_ENABLE"), (record.dwConfigControl >> 4) & 1u);
    // The path size counts 16-bit words, so a size of 2 means 4 bytes. The cap keeps the copy
    // within the record's array.
    const int pathLength = qMin<int>(2 * record.wPhysicalLinkPathSize, sizeof record.byPhysicalLinkPath);
    setBytes(QStringLiteral("TCPIP_PATH"),
             QByteArray(reinterpret_cast<const char*>(record.byPhysicalLinkPath), pathLength));
    setAddress(QStringLiteral("TCPIP_IPADDRESS"), storedBytes(record.dwIpAddress));
    setAddress(QStringLiteral("TCPIP_MASK"), storedBytes(record.dwNetworkMask));
    setAddress(QStringLiteral("TCPIP_GATEWAY"), storedBytes(record.dwGatewayAddress));
    setAddress(QStringLiteral("TCPIP_PRIMARY"), storedBytes(record.dwNameServer));
    setAddress(QStringLiteral("TCPIP_SECONDARY"), storedBytes(record.dwNameServer2));
    // An empty name is not written, so the row stays at "###" rather than turning blank; the host
    // name is treated the same way.
    if (record.wDomainNameLength != 0)
        setText(
            QStringLiteral("TCPIP_DOMAIN"),
            latinText(record.szDomainName, qMin<int>(record.wDomainNameLength, sizeof record.szDomainName)));
    if (record.wHostNameLength != 0)
        setText(QStringLiteral("TCPIP_HOST"),
                latinText(record.szHostName, qMin<int>(record.wHostNameLength, sizeof record.szHostName)));
    if (record.dwSafetyNetworkNumberValid == 1)
        setBytes(QStringLiteral("TCPIP_SAFETY"),
                 QByteArray(reinterpret_cast<const char*>(record.bySafetyNetworkNumber),
                            sizeof record.bySafetyNetworkNumber));
    if (record.stTtlValue.dwValid == 1)
        setByte(QStringLiteral("TCPIP_TTL"), record.stTtlValue.byValue);
    if (record.dwMulticastConfigValid == 1) {
        const quint8* multicast = record.byMulticastConfig;
        setByte(QStringLiteral("TCPIP_MCAST_CONTROL"), multicast[0]);
        setWord(QStringLiteral("TCPIP_MCAST_NUM"), littleWord(multicast + 2));
        // The start address is little-endian: 00 01 C0 EF gives 0x0100 and 0xEFC0, joined as
        // 0xEFC00100, and storedBytes turns it into 239.192.1.0. Byte 1 of the block is not used.
        const quint32 first = quint32(littleWord(multicast + 4)) | quint32(littleWord(multicast + 6)) << 16;
        setAddress(QStringLiteral("TCPIP_MCAST_ADDRESS"), storedBytes(first));
    }
    refreshValues();
    return 1;
}

int CPageOnlineInfo::ReadEthernetLink()
{
    // Instance 1 is read unless the combo box has a selection, whose item data then supplies the
    // instance number.
    quint32 instance = 1;
    if (auto* combo = controlAs<QComboBox>(kInstanceCombo); combo && combo->currentIndex() >= 0)
        instance = combo->currentData().toUInt();
    CipProbeEthernetLinkClass record{};
    // No marking is asked for, so a row whose part of the record is not valid keeps whatever it
    // held before this call.
    if (requestRecord(false, [&record, instance](quint32 address, uint8_t* cipStatus, uint32_t* status) {
            return CipProbe_GetClassEthernetLink(address, quint8(instance), &record, sizeof record, cipStatus,
                                                 status);
        }) != 1)
        return 0;
    setNumber(QStringLiteral("ETH_SPEED"), record.dwInterfaceSpeed);
    // For flags of 0x0F the link status is 1, duplex 1, negotiation (0x0F >> 2) & 7 = 3, and the
    // setting and fault bits are 0.
    const quint32 flags = record.dwInterfaceFlags;
    setNumber(QStringLiteral("ETH_FLAGS_STATUS"), flags & 1u);
    setNumber(QStringLiteral("ETH_FLAGS_DUPLEX"), (flags >> 1) & 1u);
    setNumber(QStringLiteral("ETH_FLAGS_NEGO"), (flags >> 2) & 7u);
    setNumber(QStringLiteral("ETH_FLAGS_SETTING"), (flags >> 5) & 1u);
    setNumber(QStringLiteral("ETH_FLAGS_FAULT"), (flags >> 6) & 1u);
    setAddress(
        QStringLiteral("ETH_ADDRESS"),
        QByteArray(reinterpret_cast<const char*>(record.byPhysicalAddress), sizeof record.byPhysicalAddress));
    // One validity field covers the whole counter array, so these rows are written together or not
    // at all.
    if (record.dwInterfaceCountersValid == 1)
        for (size_t i = 0; i < std::size(kInterfaceCounterKeys); ++i)
            setNumber(key(kInterfaceCounterKeys[i]), record.dwInterfaceCounters[i]);
    if (record.dwMediaCountersValid == 1)
        for (size_t i = 0; i < std::size(kMediaCounterKeys); ++i)
            setNumber(key(kMediaCounterKeys[i]), record.dwMediaCounters[i]);
    if (record.dwInterfaceControlValid == 1) {
        setNumber(QStringLiteral("ETH_AUTO_NEGOCIATE"), record.wControlBits & 1u);
        setNumber(QStringLiteral("ETH_FORCED_DUPLEX"), (record.wControlBits >> 1) & 1u);
        setWord(QStringLiteral("ETH_FORCED_SPEED"), record.wForcedInterfaceSpeed);
    }
    if (record.stInterfaceType.dwValid == 1)
        setByte(QStringLiteral("ETH_INTERFACE_TYPE"), record.stInterfaceType.byValue);
    if (record.stInterfaceState.dwValid == 1)
        setByte(QStringLiteral("ETH_INTERFACE_STATE"), record.stInterfaceState.byValue);
    if (record.stAdminState.dwValid == 1)
        setByte(QStringLiteral("ETH_ADMIN_STATE"), record.stAdminState.byValue);
    if (record.dwInterfaceLabelValid == 1)
        setText(QStringLiteral("ETH_LABEL"),
                latinText(record.szInterfaceLabel,
                          qMin<int>(record.byInterfaceLabelLength, kEthernetLinkLabelRoom)));
    refreshValues();
    return 1;
}

int CPageOnlineInfo::ReadQualityOfService()
{
    CipProbeQualityOfService record{};
    // The key lists are cleared inside the request, hence only once an address is known; when
    // nothing is asked they keep their earlier content. On failure qualityOfServiceFailed runs
    // before requestRecord shows the error.
    const int read =
        requestRecord(false, [this, &record](quint32 address, uint8_t* cipStatus, uint32_t* status) {
            m_FailedKeys.clear();
            m_ConfirmedKeys.clear();
            const uint32_t result =
                CipProbe_GetQualityOfService(address, &record, sizeof record, cipStatus, status);
            if (!probeSucceeded(result))
                qualityOfServiceFailed();
            return result;
        });
    if (read < 0)
        return 0;
    if (read == 0) {
        // The rows are refilled after a failure as well, since qualityOfServiceFailed has already
        // run by then.
        refillRows();
        return 0;
    }
    for (size_t i = 0; i < std::size(kQosRowKeys); ++i) {
        const QString rowKey = key(kQosRowKeys[i]);
        // Attributes are judged one by one, so a partly supported object yields both lists: each
        // key lands in exactly one of them, and a failed key's value is not touched.
        if (record.stAttribute[i].dwValid == 1) {
            setByte(rowKey, record.stAttribute[i].byValue);
            m_ConfirmedKeys.append(rowKey);
        } else {
            m_FailedKeys.append(rowKey);
        }
    }
    refillRows();
    return 1;
}
