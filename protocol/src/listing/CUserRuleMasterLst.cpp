/*
 * Writes the root's part of the listing in a fixed order: data placement, communication with its
 * summary, channel sections, TCP/IP settings. Control runs from WriteNode through
 * WriteCommunication to WriteDevice and WriteNodeConnections, and the totals climb back the same
 * way: a connection adds to its device's ST_LISTING_TOTALS and a device to the channel's.
 * WriteSummary prints the channel's totals, so it must follow the whole communication block.
 * Groups that the tree lacks are left out without a message.
 */
#include "CUserRuleMasterLst.h"

#include "CBaseLstFile.h"
#include "CIoDataPlacement.h"
#include "ListingTexts.h"

#include "BaseDeviceServices.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "UserChannelTotals.h"
#include "UserDeviceQueries.h"
#include "UserRackOptSizes.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include <QFile>
#include <QList>

USER_RULE_DEFINE(CUserRuleMasterLst, CUserRuleLstTls, u"Rule Master Lst", GetRuleMasterLstRegistration)

namespace {

struct ListingSection
{
    const char16_t* prefix; // the group's key, or the start of the keys of its groups
    // A literal title wins; null means that the title is the text of titleId, looked up when the
    // section is written.
    const char* title;
    unsigned titleId;
    QStringList keys;
};

const QString kSectionSeparator = QStringLiteral("=");

QStringList Keys(std::initializer_list<const char*> keys)
{
    QStringList list;
    for (const char* key : keys)
        list.append(QString::fromLatin1(key));
    return list;
}

const QList<ListingSection>& ChannelSections()
{
    // Built on the first call and kept. The order here is the order in the listing, and within a
    // section the keys give the order of the rows.
    static const QList<ListingSection> sections{
        {u"GEN_GROUP_GENERAL", nullptr, kListingGeneralText,
         Keys({"GEN_TIMEOUT", "GEN_INPUT_MAX_SIZE", "GEN_INPUT_CURRENT_SIZE", "GEN_OUTPUT_MAX_SIZE",
               "GEN_OUTPUT_CURRENT_SIZE", "GEN_MAX_NUMBER_DEVICE", "GEN_CURRENT_NUMBER_DEVICE",
               "GEN_MAX_CONNECTIONS", "GEN_CURRENT_CONNECTIONS", "GEN_MAX_PACKETS", "GEN_CURRENT_PACKETS",
               "GEN_MINI_SCAN_TIME", "GEN_MODULE_EXC_TIME"})},
        {u"GEN_GROUP_ETHERNET", nullptr, kListingEthernetText, Keys({"ETH_BAUD_RATE", "ETH_FRM_FORMAT"})},
        {u"GEN_GROUP_ETHERNET_IP", nullptr, kListingEthernetIpText,
         Keys({"FWOPEN_IO", "FWOPEN_EM", "EM_CONN_RPI", "EM_REQ_TIMEOUT", "ALLOW_EXP_MESS"})},
    };
    return sections;
}

// The development sections, on every child group whose key starts so.
const QList<ListingSection>& DevelopmentSections()
{
    // No prefix is the start of another, so a group gets at most one of these sections.
    static const QList<ListingSection> sections{
        {u"TARGET_", "Target", 0,
         Keys({"TARGET_VERSION", "TARGET_FLAG", "TARGET_SIN_FAMILLY", "TARGET_SIN_PORT", "TARGET_SIN_ADDR"})},
        {u"SERVICE_", "Service", 0, Keys({"SERVICE_VERSION", "SERVICE_FLAGS", "SERVICE_NAME"})},
        {u"COMM_", "Comm", 0,
         Keys({"COMM_VENDOR", "COMM_NETWORK", "COMM_INTERFACE", "COMM_TARGET", "COMM_HANDLE", "COMM_NODE",
               "COMM_NODEMAX", "COMM_FLAGS", "COMM_MTU", "COMM_NAME", "COMM_ALIAS", "COMM_PAD"})},
    };
    return sections;
}

QString SectionTitle(const ListingSection& section)
{
    return section.title ? QString::fromLatin1(section.title) : ProtocolString(section.titleId);
}

void WriteBlockTitle(CBaseLstFile* file, unsigned titleId)
{
    file->WriteLine(QString(65, u'='));
    file->WriteLine(ProtocolString(titleId));
    file->WriteLine(QString(65, u'='));
}

void WriteNodeHeading(CBaseLstFile* file, const QString& name, quint32 number)
{
    // The number is padded to three digits: number 7 under the name "Device" gives "Device: 007".
    file->WriteLine(KelFormat(QStringLiteral("%s: %03d"), name, number));
    file->WriteLine(QString(29, u'-'));
}

} // namespace

void ST_LISTING_TOTALS::Add(const ST_LISTING_TOTALS& other)
{
    m_dPackets += other.m_dPackets;
    m_nConnections += other.m_nConnections;
    m_dwOutputBytes += other.m_dwOutputBytes;
    m_dwInputBytes += other.m_dwInputBytes;
}

void CUserRuleMasterLst::WriteNode(CAppParamGroup* node, CBaseLstFile* file)
{
    if (!file || !node)
        RaiseBadPointer("CUserRuleMasterLst", __LINE__);
    // The device rule only appends to this file in expert mode, so the root, which is listed
    // before its children, has to remove it; otherwise texts of an earlier listing would stay in
    // front of the new ones.
    QFile::remove(GetConnectionListingPath());
    file->SetIndent(0);
    CIoDataPlacement(node, file).Write();
    // May be null. The channel block then has its title but no sections, since
    // WriteChannelInformation accepts a null channel.
    CAppParamGroup* channel = ListingChildGroup(node, QStringLiteral("CHANNEL"));
    WriteBlockTitle(file, kListingCommunicationText);
    ST_LISTING_TOTALS totals;
    WriteCommunication(node, file, totals);
    WriteSummary(totals, file);
    WriteBlockTitle(file, kListingChannelInformationText);
    WriteChannelInformation(channel, file);
    // Written even when the tree has no TCPIP group; only the rows below depend on it.
    file->WriteTitle(ProtocolString(kListingTcpIpText), 0);
    if (CAppParamGroup* tcpip = ListingChildGroup(node, QStringLiteral("TCPIP")))
        file->WriteParams(tcpip, ProtocolString(kListingGeneralText),
                          Keys({"ADDR_MODE", "GEN_IPADDR", "GEN_IPGATEWAY", "GEN_IPMASK"}),
                          kSectionSeparator);
}

void CUserRuleMasterLst::WriteSummary(const ST_LISTING_TOTALS& totals, CBaseLstFile* file)
{
    // The packet and byte texts are themselves the formats, so their placeholders must suit the
    // arguments: a double for the packets, 32-bit unsigned numbers for the bytes. The connections
    // text is a bare label and gets its " = %d" here.
    file->WriteLine(ProtocolString(kListingSummaryText));
    file->WriteLine(QStringLiteral("-------"));
    file->WriteLine(KelFormat(ProtocolString(kListingChannelPacketsText), totals.m_dPackets));
    file->WriteLine(KelFormat(QStringLiteral("%s = %d\r\n\r\n"),
                              ProtocolString(kListingChannelConnectionsText), totals.m_nConnections));
    file->WriteLine(KelFormat(ProtocolString(kListingChannelOutputText), totals.m_dwOutputBytes));
    file->WriteLine(KelFormat(ProtocolString(kListingChannelInputText), totals.m_dwInputBytes));
}

void CUserRuleMasterLst::WriteChannelInformation(CAppParamGroup* channel, CBaseLstFile* file)
{
    // These groups are found by their exact key and come in the table's order, whatever their
    // order in the channel.
    for (const ListingSection& section : ChannelSections())
        if (CAppParamGroup* group = ListingChildGroup(channel, QString::fromUtf16(section.prefix)))
            file->WriteParams(group, SectionTitle(section), section.keys, kSectionSeparator);
    if (!channel || IsDevMode() != 1)
        return;
    // Here the channel's own order decides, and several groups may share a prefix: SERVICE_1 and
    // service_2 would each get a section titled "Service", because case is ignored.
    for (CAppKeyPosition position = channel->GetStartPosition(); position;) {
        CAppParam* child = channel->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        if (!group)
            continue;
        for (const ListingSection& section : DevelopmentSections())
            if (group->GetKey().startsWith(QString::fromUtf16(section.prefix), Qt::CaseInsensitive))
                file->WriteParams(group, SectionTitle(section), section.keys, kSectionSeparator);
    }
}

void CUserRuleMasterLst::WriteCommunication(CAppParamGroup* root, CBaseLstFile* file,
                                            ST_LISTING_TOTALS& totals)
{
    QList<CAppParamGroup*> nodes;
    // The alias decides how a collected node is written: tags and local slaves get a heading and
    // their connection id, and everything else goes to WriteDevice. Only devices receive the
    // totals, so tags and slaves do not count in the summary.
    CollectDevicesByNumber(nodes, root, QStringLiteral("EQUIPMENT_PROFILE_EIP"), QStringLiteral("SLAVE_EIP"),
                           QStringLiteral("TARGET_CLASS_1_TAG"));
    for (CAppParamGroup* node : nodes) {
        quint32 number = 0;
        node->GetValue(QStringLiteral("NEXILANE NUMBER"), number);
        const QString alias = node->GetAlias();
        if (alias == QStringLiteral("TARGET_CLASS_1_TAG")) {
            WriteNodeHeading(file, node->GetName(), number);
        } else if (alias == QStringLiteral("SLAVE_EIP")) {
            // A local slave without a state, or with state 0, is passed over before its heading.
            // Tags are written whatever their state.
            quint32 state = 0;
            if (!node->GetValue(QStringLiteral("EQUIPMENT STATE"), state) || state == 0)
                continue;
            WriteNodeHeading(file, ProtocolString(kListingLocalSlaveText), number);
        } else {
            // WriteDevice writes its own heading and closing lines, so the shared tail of the loop
            // must be skipped.
            WriteDevice(node, number, totals, file);
            continue;
        }
        WriteParamValueLine(node, QStringLiteral("GEN_CONN_ID"), file);
        file->WriteLine(QStringLiteral("\r\n"));
    }
}

void CUserRuleMasterLst::WriteDevice(CAppParamGroup* device, quint32 number, ST_LISTING_TOTALS& totals,
                                     CBaseLstFile* file)
{
    WriteNodeHeading(file, ProtocolString(kListingDeviceText), number);
    // Taken once from the device and used for its modules too, as the frame sizes of their
    // connections depend on the adapter they sit behind.
    const int family = GetRackOptAdapterFamily(device);
    // Starts at zero for each device, so the closing lines show this device alone, modules
    // included. Passing the channel's totals down instead would print a running sum: after devices
    // with 3 and 2 connections the second would show 5.
    ST_LISTING_TOTALS own;
    WriteNodeConnections(device, own, family, file);
    for (CAppKeyPosition position = device->GetStartPosition(); position;) {
        CAppParam* child = device->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position);
        CAppParamGroup* chassis = child ? child->GetGroup() : nullptr;
        if (!chassis)
            continue;
        for (CAppKeyPosition slot = chassis->GetStartPosition(); slot;) {
            CAppParam* entry = chassis->GetNextPtr(slot);
            CAppParamGroup* module = entry ? entry->GetGroup() : nullptr;
            // A module needs a file name of its own and must not match the device in
            // IsSameEdsFile; otherwise neither its name nor its connections are listed.
            if (!module || ListingText(module, QStringLiteral("INF_FILE_NAME")).isEmpty() ||
                IsSameEdsFile(module, device))
                continue;
            file->WriteLine(
                KelFormat(QStringLiteral("**%s: %s"), ProtocolString(kListingModuleText), module->GetName()));
            WriteNodeConnections(module, own, family, file);
        }
    }
    // Only now are the modules counted as well; adding earlier would lose their share of the
    // channel's totals.
    totals.Add(own);
    file->WriteLine(KelFormat(ProtocolString(kListingDevicePacketsText), own.m_dPackets));
    file->WriteLine(KelFormat(ProtocolString(kListingDeviceConnectionsText), own.m_nConnections));
    file->WriteLine(KelFormat(ProtocolString(kListingOutputSizeText), own.m_dwOutputBytes));
    file->WriteLine(KelFormat(ProtocolString(kListingInputSizeText), own.m_dwInputBytes));
}

void CUserRuleMasterLst::WriteNodeConnections(CAppParamGroup* node, ST_LISTING_TOTALS& totals, int rackFamily,
                                              CBaseLstFile* file)
{
    CAppParamGroup* displayed = ListingChildGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    if (!displayed)
        return;
    for (CAppKeyPosition position = displayed->GetStartPosition(); position;) {
        CAppParam* child = displayed->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        if (!connection)
            continue;
        // Counted before the rate and sizes are known. Of two connections with only one giving
        // frame sizes, both count, but the bytes come from one.
        ++totals.m_nConnections;
        file->WriteLine(KelFormat(QStringLiteral("      %s: %s"), ProtocolString(kListingConnectionText),
                                  connection->GetName()));
        WriteParamValueLine(connection, QStringLiteral("GEN_CONN_ID"), file);
        double rate = 0.0;
        // Without a result of 1 there is no rate line and the packet total stays as it is.
        if (AddConnectionPacketRate(rate, connection) == 1) {
            totals.m_dPackets += rate;
            file->WriteLine(
                KelFormat(QStringLiteral("        %s = %g"), ProtocolString(kListingPacketRateText), rate));
        }
        // 16 bits suffice for one connection but not for the sum: two of 40000 bytes make 80000,
        // which is why they are added to 32-bit totals. The call takes input before output, while
        // the listing shows output first.
        quint16 input = 0;
        quint16 output = 0;
        if (GetConnectionFrameSizes(connection, rackFamily, input, output) == 1) {
            // The second argument 0 leaves the line open, so the blanks and the next text share
            // one line. The size texts also serve the device's closing lines, which are not
            // indented, so the indent cannot be part of them.
            file->WriteLine(QString(8, u' '), 0);
            file->WriteLine(KelFormat(ProtocolString(kListingOutputSizeText), output));
            file->WriteLine(QString(8, u' '), 0);
            file->WriteLine(KelFormat(ProtocolString(kListingInputSizeText), input));
            totals.m_dwOutputBytes += output;
            totals.m_dwInputBytes += input;
        }
        file->WriteLine(QStringLiteral("\r\n"));
    }
}

void CUserRuleMasterLst::WriteParamValueLine(CAppParamGroup* node, const QString& key, CBaseLstFile* file)
{
    CAppParam* param = nullptr;
    // Looking up the parameter first keeps an absent key from being listed as 0, and it gives the
    // name to print.
    if (!node || !node->GetAt<CAppParam>(key, param) || !param)
        return;
    quint32 value = 0;
    node->GetValue(key, value);
    file->WriteLine(KelFormat(QStringLiteral("        %s = %d"), param->GetName(), value));
}
