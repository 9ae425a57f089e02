/*
 * Moves the network settings of a live device between its CIP objects and the rows of a parameter
 * group. A read takes the whole TCP/IP record first, then the Ethernet link, and spreads the
 * fields over the rows. Each write gathers its rows into a small little-endian buffer, sends it
 * through setAttribute, and lets finishWrite turn the outcome into list entries, a message and the
 * returned bool. No state lives between calls: the group holds the values, and the two key lists
 * carry the result back to the caller.
 */
#include "CQRN_OnlinePortConfiguration.h"

#include "CQRN_EipExpMsg.h"
#include "OnlinePortRows.h"

#include "BaseDiagServices.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "UserFieldAccess.h"
#include "UserStatusTexts.h"
#include "UserTreeWalk.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include "CipLink.h"
#include "CipProbe.h"
#include "TextCodec.h"
#include "wire/ByteWriter.h"

#include <QApplication>

#include <array>

namespace {

constexpr unsigned kReadFailedText = 11562;
constexpr unsigned kAddressDiffersText = 11195;
constexpr unsigned kControlWriteFailedText = 11553;
constexpr unsigned kHostNameWriteFailedText = 11558;
constexpr unsigned kInterfaceWriteFailedText = 11559;
constexpr unsigned kPhysicalWriteFailedText = 11560;

constexpr quint32 kTcpIpClass = 0xF5;
constexpr quint32 kEthernetLinkClass = 0xF6;
constexpr quint32 kConfigControlAttribute = 3;
constexpr quint32 kInterfaceConfigAttribute = 5;
constexpr quint32 kHostNameAttribute = 6;
constexpr quint32 kInterfaceControlAttribute = 6;
constexpr quint8 kSetAttributeSingle = 0x10;

// The rooms of the request's path and data.
constexpr size_t kPathRoom = 511;
constexpr size_t kInterfaceConfigRoom = 1584;
// The two length bytes and the pad count against this room as well. The longest name that fits is
// therefore 508 bytes: 509 would need 2 + 509 + 1 = 512.
constexpr size_t kHostNameRoom = 511;
constexpr size_t kReplyRoom = 511;

// The names a device gives that are taken as they are.
constexpr quint16 kLongestDomainName = 95;
constexpr quint16 kLongestHostName = 127;

// The address types the rows hold, and the configuration control's own.
constexpr quint32 kStaticAddress = 2;
// Lies above the four low bits that hold the address type, so it can be added to a type without
// disturbing it: 2 + 0x10 = 0x12.
constexpr quint32 kDnsBit = 0x10;
constexpr quint32 kAutoNegotiateBit = 0x1;
constexpr quint32 kFullDuplexBit = 0x2;

const QString kIpAddress = QStringLiteral("GEN_IPADDR");
const QString kNetAddress = QStringLiteral("NET_IPADDR");
const QString kNewAddress = QStringLiteral("GEN_NEWIPADDR");
const QString kMask = QStringLiteral("GEN_IPMASK");
const QString kGateway = QStringLiteral("GEN_IPGATEWAY");
const QString kPrimaryDns = QStringLiteral("GEN_PRIMARY_DNS");
const QString kSecondaryDns = QStringLiteral("GEN_SECONDARY_DNS");
const QString kDomain = QStringLiteral("GEN_DOMAIN");
const QString kHost = QStringLiteral("NET_HOST");
const QString kAddressType = QStringLiteral("ENABLE_ADDRESS_TYPE");
const QString kDns = QStringLiteral("ENABLE_DNS");
const QString kSpeed = QStringLiteral("READ_INTERFACE_SPEED");
const QString kDuplex = QStringLiteral("READ_HALF_FULL_DUPLEX");
const QString kLinkStatus = QStringLiteral("READ_LINK_STATUS");
const QString kNegotiation = QStringLiteral("READ_NEGO_STATUS");
const QString kAutoNegotiate = QStringLiteral("WRITE_AUTO_GENO");
const QString kForcedSpeed = QStringLiteral("WRITE_FORCED_SPEED");
const QString kForcedDuplex = QStringLiteral("WRITE_FORCED_DUPLEX_MODE");

const QStringList kReadLinkKeys = {kSpeed, kDuplex, kLinkStatus, kNegotiation};
const QStringList kInterfaceKeys = {kIpAddress,  kNewAddress,   kMask,  kGateway,
                                    kPrimaryDns, kSecondaryDns, kDomain};
// The addresses of the interface configuration, in the order it sends them.
const QStringList kSentAddresses = {kNewAddress, kMask, kGateway, kPrimaryDns, kSecondaryDns};

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// gives it on every way out, exceptions included, and copying is barred because a copy would
// restore twice.
struct WaitCursorScope
{
    WaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursorScope() { QApplication::restoreOverrideCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

void reportError(const QString& text)
{
    SendHostMessage(text, COutputInfoInterface::Error);
    CAppTools::MessageBoxW(text, kBoxOk);
}

// Returns the fallback itself when the read fails, so nothing GetValue may have left in the local
// counts. Callers choose what an unreadable row means: kStaticAddress for the address type, 0 for
// the switches.
quint32 valueOf(CAppParamGroup* group, const QString& key, quint32 fallback = 0)
{
    quint32 value = fallback;
    if (!group->GetValue(key, value))
        return fallback;
    return value;
}

QString textOf(CAppParamGroup* group, const QString& key)
{
    QString text;
    group->GetValue(key, text);
    return text;
}

// Gives the row's own name for use in a message, or the bare key when the group has no such row,
// so the message still tells which setting it is about.
QString displayName(CAppParamGroup* group, const QString& key)
{
    CAppParam* param = nullptr;
    if (!group->GetAt<CAppParam>(key, param) || !param)
        return key;
    return param->GetName();
}

// The 8-bit text of the code page the system uses for its peers.
std::string ansiBytes(const QString& text)
{
    return korvo::textcodec::encode(text.toStdU16String());
}

QString fromAnsi(const char* bytes, size_t length)
{
    return QString::fromStdU16String(korvo::textcodec::decode(std::string_view(bytes, length)));
}

// A CIP STRING padded to an even length, as the TCP/IP object takes its
// names: the length counts the characters, not the pad.
void putPaddedString(korvo::wire::ByteWriter& out, const std::string& text)
{
    out.u16le(quint16(text.size()));
    out.bytes(reinterpret_cast<const quint8*>(text.data()), text.size());
    if (text.size() % 2)
        out.u8(0);
}

// What one Set_Attribute_Single ended with.
struct SetOutcome
{
    // Starts true, so that an outcome made without building a path, as in refusedOutcome, is
    // treated by finishWrite as a failed write and not as a path error.
    bool pathBuilt = true;
    bool done = false;
    // The driver's status. While it is not 0 it takes precedence over generalStatus when the
    // reason is put into words.
    quint32 status = 0;
    quint8 generalStatus = 0;
};

// Builds the path, sends one request and waits for its reply. The three ways to fail stay apart in
// the outcome: no path, an exchange that did not work, and a device that answered with a general
// status other than 0.
SetOutcome setAttribute(quint32 ip, quint32 classId, quint32 instance, quint32 attribute, const quint8* data,
                        quint16 dataSize)
{
    SetOutcome outcome;
    std::array<quint8, kPathRoom> path{};
    // Carries the size of the buffer in and the length of the built path out, so it has to be set
    // anew before each call.
    quint16 pathLength = quint16(path.size());
    if (!CipLink_SetLogicalSegmentPath(classId, instance, attribute, &pathLength, path.data(),
                                       &outcome.status)) {
        outcome.pathBuilt = false;
        return outcome;
    }
    std::array<quint8, kReplyRoom> replyData{};
    EipExpMsgReply reply;
    reply.data = replyData.data();
    const EipExpMsgRequest request{kSetAttributeSingle, quint8(pathLength), path.data(), dataSize, data};
    CQRN_EipExpMsg helper;
    const bool sent = helper.SendReceive(ip, &request, &reply, &outcome.status);
    outcome.generalStatus = reply.generalStatus;
    // All three tests are needed: an exchange can succeed as such while the device refuses the
    // value, which shows only in the general status.
    outcome.done = sent && outcome.status == 0 && reply.generalStatus == 0;
    return outcome;
}

// A general status says something only when the exchange itself worked, so the driver's status is
// looked at first. With status 0 and general status 8 the CIP text is used; with any other status
// the 8 is ignored.
QString statusText(quint32 status, quint8 generalStatus)
{
    QString text;
    if (status != 0)
        GetDriverStatusText(status, text);
    else
        GetCipStatusText(generalStatus, text);
    return text;
}

// The keys go to the confirmed list when the write went, else to the
// failed list after the write's message. A path that could not be built
// lists nothing.
template <typename Message>
bool finishWrite(const SetOutcome& outcome, const QStringList& keys, QStringList& failed,
                 QStringList& confirmed, Message message)
{
    if (!outcome.pathBuilt) {
        reportError(KelFormat(QStringLiteral("CipLink_SetLogicalSegmentPath Failed!, dwStatus = %d\n"),
                              int(outcome.status)));
        return false;
    }
    if (outcome.done) {
        confirmed.append(keys);
        return true;
    }
    failed.append(keys);
    // The message callable runs only here, so the display names it looks up cost nothing when the
    // write succeeds.
    reportError(message(statusText(outcome.status, outcome.generalStatus), int(outcome.status),
                        int(outcome.generalStatus)));
    return false;
}

// A request whose data would not fit its buffer is refused as the driver
// refuses a bad argument: nothing is sent.
SetOutcome refusedOutcome()
{
    SetOutcome outcome;
    outcome.status = CIPLINK_STATUS_BAD_ARGUMENT;
    return outcome;
}

// Looks at the low four bits only, and the numbering runs the other way from the rows: control 0
// is type 2 (static), 1 is 1, and 2 is 0. Values 3 to 15 have no type and clear known, which the
// caller must test because the returned 0 is also a valid type.
quint32 addressTypeOfControl(quint32 control, bool& known)
{
    known = true;
    switch (control & 0x0F) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        known = false;
        return 0;
    }
}

// The inverse of addressTypeOfControl for the types 0, 1 and 2; the two must change together. Any
// other type is sent as 0, the control value for a static address.
quint32 controlOfAddressType(quint32 type)
{
    switch (type) {
    case 0:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

bool isLinkSpeed(quint32 speed)
{
    return speed == 10 || speed == 100 || speed == 1000;
}

// A failure here does not end the read: the four link rows are listed as failed without a message,
// and ReadFromDevice goes on with the TCP/IP record it already has.
void readEthernetLink(CAppParamGroup* group, quint32 hostIp, quint8 portInstance, QStringList& failed,
                      QStringList& confirmed)
{
    CipProbeEthernetLinkClass link{};
    quint8 cipStatus = 0;
    quint32 status = 0;
    if (!CipProbe_GetClassEthernetLink(hostIp, portInstance, &link, sizeof link, &cipStatus, &status)) {
        failed.append(kReadLinkKeys);
        return;
    }
    const quint32 speed = link.dwInterfaceSpeed;
    // A speed outside 10, 100 and 1000 is stored as 0 and its key listed as failed, so the row
    // doesn't keep the value of an earlier read.
    group->SetValue(kSpeed, isLinkSpeed(speed) ? speed : 0u);
    (isLinkSpeed(speed) ? confirmed : failed).append(kSpeed);
    // The flags word is taken apart by bits: bit 0 is the link status, bit 1 the duplex, bits 2 to
    // 4 the negotiation. Flags of 0x0F give status 1, duplex 1 and negotiation 3.
    group->SetValue(kDuplex, quint32((link.dwInterfaceFlags >> 1) & 1));
    group->SetValue(kLinkStatus, quint32(link.dwInterfaceFlags & 1));
    // Three bits can hold 0 to 7; the values 5, 6 and 7 are folded into 5 before they are stored.
    quint32 negotiation = (link.dwInterfaceFlags >> 2) & 0x7;
    const bool knownNegotiation = negotiation <= 4;
    if (!knownNegotiation)
        negotiation = 5;
    group->SetValue(kNegotiation, negotiation);
    (knownNegotiation ? confirmed : failed).append(kNegotiation);
    confirmed.append({kDuplex, kLinkStatus, kNegotiation});
}

void readNames(CAppParamGroup* group, const CipProbeTcpIpClass& record, QStringList& confirmed)
{
    // The length comes from the device, so it is held against the name limit and against the
    // record's own array before any byte is read. A length of 0 or one beyond either limit empties
    // the row.
    const quint16 domainLength = record.wDomainNameLength;
    if (domainLength >= 1 && domainLength <= kLongestDomainName && domainLength <= sizeof record.szDomainName)
        group->SetValue(kDomain, fromAnsi(record.szDomainName, domainLength));
    else
        group->SetValue(kDomain, QString());
    confirmed.append({kNewAddress, kIpAddress, kMask, kPrimaryDns, kSecondaryDns, kGateway, kDomain});

    CAppParam* host = nullptr;
    // The host name row is optional: without it the function ends here, and the key appears in
    // neither list.
    if (!group->GetAt<CAppParam>(kHost, host) || !host)
        return;
    const quint16 hostLength = record.wHostNameLength;
    // Only a usable name touches the flags of the row. With an unusable length, a row already
    // marked kFlagNotListed keeps its value, and any other row is emptied.
    if (hostLength >= 1 && hostLength <= kLongestHostName && hostLength <= sizeof record.szHostName) {
        host->ModifyFlags(onlineport::kFlagNotListed, 0);
        group->SetValue(kHost, fromAnsi(record.szHostName, hostLength));
    } else if (!host->IsFlagsEnable(onlineport::kFlagNotListed)) {
        group->SetValue(kHost, QString());
    }
    confirmed.append(kHost);
}

} // namespace

bool CQRN_OnlinePortConfiguration::ReadFromDevice(CAppParamGroup* group, quint32 ip, quint8 portInstance,
                                                  QStringList& failed, QStringList& confirmed)
{
    WaitCursorScope waiting;
    failed.clear();
    confirmed.clear();
    if (!group)
        RaiseBadPointer("qrn_onlineportconfiguration", __LINE__);
    const quint32 hostIp = SwapBytes32(ip);
    CipProbeTcpIpClass record{};
    quint8 cipStatus = 0;
    quint32 status = 0;
    // Without this record there is nothing to fill in, so the function leaves before any row is
    // changed and with both lists still empty.
    if (!CipProbe_GetClassTcpIp(hostIp, &record, sizeof record, &cipStatus, &status)) {
        reportError(KelFormat(ProtocolString(kReadFailedText),
                              QString::fromUtf16(FormatFunctionStatus(status, cipStatus))));
        return false;
    }
    readEthernetLink(group, hostIp, portInstance, failed, confirmed);
    // Compares only. The parent's address stays as it was during a read; it changes after an
    // accepted interface write.
    CheckParentAddress(record.dwIpAddress, group);
    SetAddress(kNewAddress, record.dwIpAddress, group);
    SetAddress(kMask, record.dwNetworkMask, group);
    SetAddress(kGateway, record.dwGatewayAddress, group);
    SetAddress(kPrimaryDns, record.dwNameServer, group);
    SetAddress(kSecondaryDns, record.dwNameServer2, group);
    readNames(group, record, confirmed);

    // A control of 0x11 gives type 1 from its low bits and DNS 1 from bit 4. The DNS row is set
    // and confirmed even when the type is unknown, as its bit stands on its own.
    bool known = false;
    const quint32 addressType = addressTypeOfControl(record.dwConfigControl, known);
    if (known) {
        group->SetValue(kAddressType, addressType);
        confirmed.append(kAddressType);
    } else {
        failed.append(kAddressType);
    }
    const quint32 dns = (record.dwConfigControl & kDnsBit) ? 1 : 0;
    group->SetValue(kDns, dns);
    confirmed.append(kDns);
    UpdateTcpIpFieldsAccess(group, addressType);
    UpdateDnsFieldsAccess(dns, addressType, group);
    return true;
}

void CQRN_OnlinePortConfiguration::WriteAllToDevice(quint32 ip, quint8 portInstance, CAppParamGroup* group,
                                                    QStringList& failed, QStringList& confirmed)
{
    WaitCursorScope waiting;
    failed.clear();
    confirmed.clear();
    // The returned bools are not used: a write the device refuses has already reported itself and
    // listed its keys, and the next one still goes out. Only an exception skips the rest, and the
    // lists then hold what was done up to that point.
    try {
        WriteConfigurationControl(ip, group, failed, confirmed);
        WriteHostName(ip, group, failed, confirmed);
        WriteInterfaceConfiguration(ip, group, failed, confirmed);
        WriteInterfaceControl(ip, portInstance, group, failed, confirmed);
    } catch (...) {
    }
}

void CQRN_OnlinePortConfiguration::WritePartToDevice(quint32 ip, quint8 portInstance, CAppParamGroup* group,
                                                     int part, QStringList& failed, QStringList& confirmed)
{
    WaitCursorScope waiting;
    failed.clear();
    confirmed.clear();
    // An exception from a part passes on to the caller, as there is no catch here; the wait cursor
    // is restored all the same.
    switch (part) {
    case kGeneralPart:
        WriteConfigurationControl(ip, group, failed, confirmed);
        break;
    case kTcpIpPart:
        WriteInterfaceConfiguration(ip, group, failed, confirmed);
        break;
    case kHostNamePart:
        WriteHostName(ip, group, failed, confirmed);
        break;
    case kPhysicalPart:
        WriteInterfaceControl(ip, portInstance, group, failed, confirmed);
        break;
    default:
        break;
    }
}

bool CQRN_OnlinePortConfiguration::WriteConfigurationControl(quint32 ip, CAppParamGroup* group,
                                                             QStringList& failed, QStringList& confirmed)
{
    if (!group)
        RaiseBadPointer("qrn_onlineportconfiguration", __LINE__);
    // Type 0 with DNS on becomes 2 + 0x10 = 0x12 and is sent as 12 00 00 00. An unreadable type
    // row counts as static, giving 0, and any DNS value but 1 counts as off.
    quint32 control = controlOfAddressType(valueOf(group, kAddressType, kStaticAddress));
    if (valueOf(group, kDns) == 1)
        control += kDnsBit;
    std::array<quint8, 4> data{};
    korvo::wire::ByteWriter out(data.data(), data.size());
    out.u32le(control);
    const SetOutcome outcome =
        setAttribute(ip, kTcpIpClass, 1, kConfigControlAttribute, data.data(), quint16(out.size()));
    return finishWrite(outcome, {kAddressType, kDns}, failed, confirmed,
                       [group](const QString& reason, int status, int cip) {
                           return KelFormat(ProtocolString(kControlWriteFailedText),
                                            displayName(group, kAddressType), displayName(group, kDns),
                                            reason, status, cip);
                       });
}

bool CQRN_OnlinePortConfiguration::WriteInterfaceConfiguration(quint32 ip, CAppParamGroup* group,
                                                               QStringList& failed, QStringList& confirmed)
{
    if (!group)
        RaiseBadPointer("qrn_onlineportconfiguration", __LINE__);
    // Addresses are sent only for a static configuration. For another type this is a success with
    // nothing sent, and the keys appear in neither list.
    if (valueOf(group, kAddressType, kStaticAddress) != kStaticAddress)
        return true;
    std::array<quint8, kInterfaceConfigRoom> data{};
    korvo::wire::ByteWriter out(data.data(), data.size());
    for (const QString& key : kSentAddresses) {
        quint32 address = 0;
        if (GetAddress(key, address, group))
            out.u32le(address);
    }
    putPaddedString(out, ansiBytes(textOf(group, kDomain)));
    const SetOutcome outcome = out.ok() ? setAttribute(ip, kTcpIpClass, 1, kInterfaceConfigAttribute,
                                                       data.data(), quint16(out.size()))
                                        : refusedOutcome();
    const auto message = [](const QString& reason, int status, int cip) {
        return KelFormat(ProtocolString(kInterfaceWriteFailedText), reason, status, cip);
    };
    if (!finishWrite(outcome, kInterfaceKeys, failed, confirmed, message))
        return false;
    // Done only once the device has accepted the values. The parent's configured address and the
    // current address row then follow the new one, so a later read compares the device with the
    // address it was given.
    quint32 newAddress = 0;
    if (GetAddress(kNewAddress, newAddress, group)) {
        SetParentAddress(newAddress, group);
        SetAddress(kIpAddress, newAddress, group);
    }
    return true;
}

bool CQRN_OnlinePortConfiguration::WriteHostName(quint32 ip, CAppParamGroup* group, QStringList& failed,
                                                 QStringList& confirmed)
{
    if (!group)
        RaiseBadPointer("qrn_onlineportconfiguration", __LINE__);
    std::array<quint8, kHostNameRoom> data{};
    korvo::wire::ByteWriter out(data.data(), data.size());
    // An empty host name is sent too, as the two zero length bytes; it is not skipped.
    putPaddedString(out, ansiBytes(textOf(group, kHost)));
    const SetOutcome outcome =
        out.ok() ? setAttribute(ip, kTcpIpClass, 1, kHostNameAttribute, data.data(), quint16(out.size()))
                 : refusedOutcome();
    return finishWrite(outcome, {kHost}, failed, confirmed,
                       [group](const QString& reason, int status, int cip) {
                           return KelFormat(ProtocolString(kHostNameWriteFailedText),
                                            displayName(group, kHost), reason, status, cip);
                       });
}

bool CQRN_OnlinePortConfiguration::WriteInterfaceControl(quint32 ip, quint8 portInstance,
                                                         CAppParamGroup* group, QStringList& failed,
                                                         QStringList& confirmed)
{
    if (!group)
        RaiseBadPointer("qrn_onlineportconfiguration", __LINE__);
    // Automatic negotiation overrides the forced rows and sends 01 00 00 00. Forced 100 with full
    // duplex gives bits 2 and speed 100, sent as 02 00 64 00. The duplex row counts only beside a
    // speed of 10, 100 or 1000.
    const bool autoNegotiate = valueOf(group, kAutoNegotiate) == 1;
    const quint32 forcedSpeed = valueOf(group, kForcedSpeed);
    quint16 bits = autoNegotiate ? kAutoNegotiateBit : 0;
    quint16 speed = 0;
    if (!autoNegotiate && isLinkSpeed(forcedSpeed)) {
        if (valueOf(group, kForcedDuplex) == 1)
            bits |= kFullDuplexBit;
        speed = quint16(forcedSpeed);
    }
    std::array<quint8, 4> data{};
    korvo::wire::ByteWriter out(data.data(), data.size());
    out.u16le(bits);
    out.u16le(speed);
    // The port picks the Ethernet Link instance here, whereas the three TCP/IP writes address
    // instance 1.
    const SetOutcome outcome = setAttribute(ip, kEthernetLinkClass, portInstance, kInterfaceControlAttribute,
                                            data.data(), quint16(out.size()));
    return finishWrite(outcome, {kAutoNegotiate, kForcedSpeed, kForcedDuplex}, failed, confirmed,
                       [](const QString& reason, int status, int cip) {
                           return KelFormat(ProtocolString(kPhysicalWriteFailedText), reason, status, cip);
                       });
}

bool CQRN_OnlinePortConfiguration::GetAddress(const QString& key, quint32& address, CAppParamGroup* group)
{
    auto* param = ParamAt<CAppParamAddress>(group, key);
    if (!param || param->GetSize() != 4)
        return false;
    // Built byte by byte, so the result does not depend on the byte order of the machine: C0 A8 01
    // 0A gives 0xC0A8010A. SetAddress splits the number in the same order, and the two must stay
    // inverse.
    const auto* bytes = reinterpret_cast<const quint8*>(param->GetData());
    address = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
    return true;
}

bool CQRN_OnlinePortConfiguration::SetAddress(const QString& key, quint32 address, CAppParamGroup* group)
{
    auto* param = ParamAt<CAppParamAddress>(group, key);
    if (!param)
        return false;
    const char bytes[4] = {char(address >> 24), char(address >> 16), char(address >> 8), char(address)};
    param->SetData(bytes, 4);
    return true;
}

bool CQRN_OnlinePortConfiguration::SetParentAddress(quint32 address, CAppParamGroup* group)
{
    return group && SetAddress(kNetAddress, address, group->GetParent());
}

void CQRN_OnlinePortConfiguration::CheckParentAddress(quint32 readAddress, CAppParamGroup* group)
{
    quint32 configured = 0;
    if (!group || !GetAddress(kNetAddress, configured, group->GetParent()) || configured == readAddress)
        return;
    // Index 0 is the first octet: for 0xC0A8010A, index 1 shifts by 24 - 8 = 16 and leaves 0xA8,
    // that is 168.
    const auto octet = [](quint32 address, int index) { return int((address >> (24 - 8 * index)) & 0xFF); };
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kAddressDiffersText), octet(readAddress, 0),
                                     octet(readAddress, 1), octet(readAddress, 2), octet(readAddress, 3),
                                     octet(configured, 0), octet(configured, 1), octet(configured, 2),
                                     octet(configured, 3)),
                           kBoxOk | kBoxExclamation);
}
