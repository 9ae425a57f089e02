// The DeviceList of the document: each remote device with the parameters
// of the module's explicit-messaging connection to it, and in its
// ConnectionList every I/O connection of the device and of the modules of
// its chassis.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "UserRackOptSizes.h"

#include "UserDeviceHelpers.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"

#include "BaseDeviceServices.h"
#include "BaseDiagServices.h"
#include "BaseEdsServices.h"

#include "CAppParamGroup.h"

#include <QList>

namespace {

// Walks the remote devices under the root and appends each one's element and connections to
// m_strOutput. WriteDevice loads the device's EDS data, makes it the current device and fills the
// device template from the explicit-messaging group; WriteConnectionList then runs for the device
// and for its chassis modules, and WriteConnection fills one connection template per display
// group. The current device and m_nDeviceState set by WriteDevice are still read while the modules
// are written. A failure in a device or its own connections stops the list; one in a module does
// not.
const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");
const QString kMessagingGroup = QStringLiteral("EMESS_0");
const QString kDisplayedConnections = QStringLiteral("DISPLAYGRP_CONN");
// Applied to the whole-number RPIs of the messaging connection; those of I/O connections are
// floats and go through MicrosecondsOf.
constexpr quint32 kMicroseconds = 1000;
// Unloading after a use that only read the EDS data.
constexpr int kReadOnlyUse = 2;

// The bits of the network connection parameters word of a Forward_Open.
constexpr quint32 kRedundantOwnerFactor = 32768;
// These factors place a value by multiplying: 8192 starts at bit 13, 1024 at bit 10, and 512 is
// bit 9, just above the nine size bits.
constexpr quint32 kConnectionTypeFactor = 8192;
constexpr quint32 kPriorityFactor = 1024;
constexpr quint32 kFixedFactor = 512;
constexpr quint32 kConnectionSizeMask = 0x1FF;

// The rack option of a connection by I/O type and adapter family.
QString RackOptionText(int ioType, int family)
{
    // Family 0 is written as Point and 1 as Flex; other families and other I/O types get no
    // attribute.
    if (ioType == CUserParamConnection::kRackModuleConnection)
        return family == 0   ? QStringLiteral("szRackOpt=\"Point_Module\" ")
               : family == 1 ? QStringLiteral("szRackOpt=\"Flex_Module\" ")
                             : QString();
    if (ioType == CUserParamConnection::kRackAdapterConnection)
        return family == 0   ? QStringLiteral("szRackOpt=\"Point_Device\" ")
               : family == 1 ? QStringLiteral("szRackOpt=\"Flex_Device\" ")
                             : QString();
    return QString();
}

// Unloads the device's EDS data however the writing of the device ends.
class DeviceEdsScope
{
public:
    explicit DeviceEdsScope(CAppParamGroup* device) : m_device(device) {}
    // A destructor that lets an exception out ends the program, hence the catch around the unload.
    ~DeviceEdsScope()
    {
        try {
            UnloadDeviceEdsData(m_device, kReadOnlyUse);
        } catch (...) {
            // The fault being carried out (if any) is the one to report.
        }
    }
    DeviceEdsScope(const DeviceEdsScope&) = delete;
    DeviceEdsScope& operator=(const DeviceEdsScope&) = delete;

private:
    CAppParamGroup* m_device;
};

quint16 IdentityWord(CAppParamGroup* owner, const QString& key)
{
    quint16 value = 0;
    if (owner)
        owner->GetValue(QStringLiteral("DEVICE\\") + key, value);
    return value;
}

quint32 SizeOf(CAppParamGroup* displayed, const QString& key)
{
    quint32 size = 0;
    displayed->GetValue(key, size);
    return size;
}

} // namespace

int CWriteXML::WriteDeviceList()
{
    return RunStep("WriteDeviceList", [&] {
        m_strOutput += QStringLiteral("<DeviceList>\r\n");
        QList<CAppParamGroup*> devices;
        CollectDevicesByNumber(devices, m_pRoot, kDeviceAlias, QString(), QString());
        for (CAppParamGroup* device : devices) {
            // A null entry ends the walk with success; devices after it are not written.
            if (!device)
                break;
            // Returning here leaves the DeviceList element open, so the text is complete only
            // after a result of 1.
            if (!WriteDevice(device))
                return 0;
        }
        m_strOutput += QStringLiteral("</DeviceList>\r\n");
        return 1;
    });
}

int CWriteXML::WriteDevice(CAppParamGroup* device)
{
    qint32 state = 0;
    device->GetValue(QStringLiteral("EQUIPMENT STATE"), state);
    // Kept for WriteConnection, which passes 1 to its template for state 0 and 0 for any other
    // state.
    m_nDeviceState = state;
    // Declared before the load so that the unload also runs if loading throws or a later step
    // returns early.
    DeviceEdsScope loaded(device);
    LoadDeviceEdsData(device);
    // Has to precede the connections: their rack family, adapter RPI and some messages are taken
    // from the current device.
    SetCurrentDevice(device, IsFlexModule(device));
    quint16 number = 0;
    ReadValue(&number, device, QStringLiteral("NEXILANE NUMBER"), 1);
    QString address;
    device->FindFmtValue(QStringLiteral("NET_IPADDR"), address, nullptr);
    EscapeXml(address);
    CAppParamGroup* messaging = nullptr;
    // The group is required; without it the device fails, and the whole list with it.
    if (!device->GetAt<CAppParamGroup>(kMessagingGroup, messaging) || !messaging)
        return 0;
    quint16 vendor = 0, maxSize = 0;
    quint32 serial = 0, rpi = 0, connectionId = 0, rpiBack = 0;
    quint8 redundantOwner = 0, connectionType = 0, priority = 0, fixed = 0, transportClass = 0;
    ReadValue(&vendor, messaging, QStringLiteral("EMESS_CIP_VENDOR_ID"), 1);
    ReadValue(&serial, messaging, QStringLiteral("EMESS_CIP_ORIG_SERIAL_NUMB"), 1);
    ReadValue(&rpi, messaging, QStringLiteral("EMESS_CIP_OT_RPI"), 1);
    ReadValue(&connectionId, messaging, QStringLiteral("EMESS_CIP_OT_NET_CONN_ID"), 1);
    ReadValue(&redundantOwner, messaging, QStringLiteral("EMESS_CIP_OT_NET_REDUNDANT_OWNER"), 1);
    ReadValue(&connectionType, messaging, QStringLiteral("EMESS_CIP_OT_NET_CNXN_TYPE"), 1);
    ReadValue(&priority, messaging, QStringLiteral("EMESS_CIP_OT_NET_PRIORITY"), 1);
    ReadValue(&fixed, messaging, QStringLiteral("EMESS_CIP_OT_NET_FIXED"), 1);
    ReadValue(&maxSize, messaging, QStringLiteral("EMESS_MAX_SIZE"), 1);
    ReadValue(&transportClass, messaging, QStringLiteral("EMESS_CIP_TRANS_CLASS"), 1);
    // This RPI comes from the channel settings under the root, not from the device's messaging
    // group.
    ReadValue(&rpiBack, m_pRoot, QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET_IP\\EM_CONN_RPI"), 1);
    QString path;
    quint32 pathSize = 0;
    if (!GetData(messaging, QStringLiteral("EMESS_CIP_PATH_PTR"), path, pathSize))
        return 0;
    // Adding works like setting bits only while each value fits its field. Connection type 2,
    // priority 1, not fixed and size 504 give 16384 + 1024 + 504 = 17912, or 0x45F8. Of a larger
    // size only the low nine bits remain. The template receives this same word twice.
    const auto network = static_cast<quint16>(
        redundantOwner * kRedundantOwnerFactor + connectionType * kConnectionTypeFactor +
        priority * kPriorityFactor + fixed * kFixedFactor + (maxSize & kConnectionSizeMask));
    // The arguments go by position, so their order and types have to follow the placeholders of
    // the template. It also has to open Device and ConnectionList, which are only closed below.
    AppendTemplate(m_strDeviceTemplate, quint32(number), address, quint32(vendor), serial,
                   rpi * kMicroseconds, connectionId, quint32(network), rpiBack * kMicroseconds, 0u,
                   quint32(network), 0u, quint32(transportClass), pathSize, path);
    if (!WriteConnectionList(device))
        return 0;
    // Runs before the closing tag so that the modules' connections land in the same ConnectionList
    // as the device's own.
    WriteChassisConnections(device);
    m_strOutput += QStringLiteral("</ConnectionList>\r\n");
    m_strOutput += QStringLiteral("</Device>\r\n");
    return 1;
}

void CWriteXML::WriteChassisConnections(CAppParamGroup* device)
{
    CAppKeyPosition position = device->GetStartPosition();
    // Only the first entry matching the pattern is used; a device without one simply has no module
    // connections.
    CAppParam* found = device->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position);
    CAppParamGroup* chassis = found ? found->GetGroup() : nullptr;
    if (!chassis)
        return;
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, chassis);
    // A module whose connections fail does not stop its device.
    for (CAppParamGroup* module : modules) {
        if (module)
            WriteConnectionList(module);
    }
}

int CWriteXML::WriteConnectionList(CAppParamGroup* node)
{
    return RunStep("WriteConnectionList", [&] {
        CAppParamGroup* displays = nullptr;
        if (!node || !node->GetAt<CAppParamGroup>(kDisplayedConnections, displays) || !displays)
            return 1;
        for (CAppKeyPosition position = displays->GetStartPosition(); position;) {
            CAppParam* child = displays->GetNextPtr(position);
            CAppParamGroup* displayed = child ? child->GetGroup() : nullptr;
            CUserParamConnection* connection = FindConfiguredConnection(displayed);
            // A group without a configured connection ends the walk as a success, and groups after
            // it are not visited.
            if (!connection)
                return 1;
            connection->LimitSizes(displayed);
            if (!WriteConnection(displayed, connection))
                return 0;
        }
        return 1;
    });
}

int CWriteXML::WriteConnection(CAppParamGroup* displayed, CUserParamConnection* connection)
{
    return RunStep("WriteConnection", [&] {
        CAppParamGroup* parent = connection->GetParent();
        CAppParamGroup* owner = parent ? parent->GetParent() : nullptr;
        quint16 vendor = IdentityWord(owner, QStringLiteral("VENDCODE"));
        quint16 productType = IdentityWord(owner, QStringLiteral("PRODTYPE"));
        quint16 productCode = IdentityWord(owner, QStringLiteral("PRODCODE"));
        quint16 major = IdentityWord(owner, QStringLiteral("MAJREV"));
        quint16 minor = IdentityWord(owner, QStringLiteral("MINREV"));
        quint32 timeoutMultiplier = 0;
        displayed->GetValue(QStringLiteral("GEN_TIMEOUT_MULT"), timeoutMultiplier);
        const int family = GetRackOptAdapterFamily(m_pCurrentDevice);
        QByteArray path;
        // Built before the configuration because its length counts against the space shared with
        // the two blocks.
        BuildConnectionPath(path, displayed, connection, owner, family, vendor, productType, productCode,
                            major, minor);
        QByteArray config1;
        QByteArray config2;
        BuildConfigData(config1, config2, path.size(), connection, owner, displayed);
        QString pathText, config1Text, config2Text;
        // The byte counts are not used further; the template gets only the texts.
        quint32 count = 0;
        BytesToHex(path, pathText, count);
        BytesToHex(config1, config1Text, count);
        BytesToHex(config2, config2Text, count);

        const int ioType = connection->GetIOType();
        quint32 outputRpi = 0, inputRpi = 0;
        if (!GetRpi(outputRpi, displayed, connection, QStringLiteral("GEN_OUTPUT_RPI"), family) ||
            !GetRpi(inputRpi, displayed, connection, QStringLiteral("GEN_INPUT_RPI"), family))
            return 0;
        const QString rackOption = RackOptionText(ioType, family);
        // A Point rack module takes the RPIs of the adapter's connection, which replace the ones
        // just read. A Flex module keeps the 0 that GetRpi gave it.
        if (ioType == CUserParamConnection::kRackModuleConnection && family == 0 &&
            (!GetAdapterRpi(outputRpi, QStringLiteral("GEN_OUTPUT_RPI")) ||
             !GetAdapterRpi(inputRpi, QStringLiteral("GEN_INPUT_RPI"))))
            return 0;
        quint8 inputFormat = 0, outputFormat = 0;
        if (!GetRealTimeFormat(connection, displayed, 0, inputFormat) ||
            !GetRealTimeFormat(connection, displayed, 1, outputFormat))
            return 0;
        QString outputOptions, inputOptions;
        GetSizeType(displayed, QStringLiteral("GEN_OUTPUT_TYPE"), outputOptions);
        GetConnectionType(displayed, QStringLiteral("GEN_OUTPUT_MODE"), outputOptions);
        GetPriority(displayed, QStringLiteral("GEN_OUTPUT_PRIORITY"), outputOptions);
        GetSizeType(displayed, QStringLiteral("GEN_INPUT_TYPE"), inputOptions);
        GetConnectionType(displayed, QStringLiteral("GEN_INPUT_MODE"), inputOptions);
        GetPriority(displayed, QStringLiteral("GEN_INPUT_PRIORITY"), inputOptions);
        quint16 inputFrame = 0, outputFrame = 0;
        if (!GetConnectionFrameSizes(displayed, family, inputFrame, outputFrame))
            return 0;
        quint32 outputSize = 0, inputSize = 0;
        QString outputNetwork, inputNetwork;
        // Rack modules give their frame sizes as networkSize and leave both plain sizes at 0;
        // other connections do the reverse, with no networkSize text.
        if (ioType == CUserParamConnection::kRackModuleConnection) {
            outputNetwork = KelFormat(QStringLiteral("networkSize = \"%lu\" "), quint32(outputFrame));
            inputNetwork = KelFormat(QStringLiteral("networkSize = \"%lu\" "), quint32(inputFrame));
        } else {
            outputSize = SizeOf(displayed, QStringLiteral("GEN_OUTPUT_SIZE"));
            inputSize = SizeOf(displayed, QStringLiteral("GEN_INPUT_SIZE"));
        }
        quint32 server = 0;
        quint8 transportClass = 0;
        QString trigger, transport;
        GetTriggerAndTransport(server, transportClass, trigger, transport,
                               connection->GetTriggerAndTransportMask(), displayed);
        QString name = connection->GetName();
        QString help = connection->GetHelp();
        EncodeCharRefs(name);
        EncodeCharRefs(help);
        // Appended last, once the checks that can refuse the connection have passed, so a refused
        // one leaves no half-written element.
        AppendTemplate(m_strConnectionTemplate, connection->GetConnectionID(), quint32(vendor),
                       quint32(productType), quint32(productCode), quint32(major), quint32(minor),
                       quint32(m_nDeviceState == 0 ? 1 : 0), timeoutMultiplier, name, help, pathText,
                       rackOption, config1Text, config2Text, server, int(transportClass), trigger, transport,
                       outputRpi, quint32(outputFormat), outputOptions, outputSize, outputNetwork, inputRpi,
                       quint32(inputFormat), inputOptions, inputSize, inputNetwork);
        return 1;
    });
}
