// The document's frame and its first part: the templates, the number
// readers, the failure handling of the steps, the scanner's settings, its
// quality of service and user data.

#include "CWriteXML.h"

#include "CWriteXMLSteps.h"

#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "BaseDiagServices.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include <QList>

namespace {

// Builds the document as one string, m_strOutput, and writes it to disk only once every part has
// succeeded. WriteXML drives the run: it loads the templates, finds the root group, then calls the
// steps in the order their text must appear. Each step shown here runs inside RunStep, which turns
// an exception into a reported failure and a return of 0. WriteXML stops at the first 0, so a
// half-built string never reaches WriteFile. Values come from the parameter tree under m_pRoot and
// reach the text through a loaded template or a format string.
constexpr unsigned kMissingKeyText = 11849;
constexpr unsigned kMissingQosText = 11845;
constexpr unsigned kMissingKeyLine = 49;

constexpr unsigned kMasterTemplate = 302;
constexpr unsigned kAssemblyTemplate = 303;
constexpr unsigned kAssemblyTagTemplate = 324;
constexpr unsigned kDeviceTemplate = 304;
constexpr unsigned kConnectionTemplate = 306;
constexpr unsigned kQosTemplate = 309;

constexpr quint32 kHeaderVersion = 0x305;
constexpr quint32 kProductType = 1;
constexpr quint32 kIoEnabled = 1;
constexpr quint32 kMicrosecondsPerMillisecond = 1000;

// The order is that of the placeholders in the QoS template, because WriteQOS passes the values on
// by index. A key added or moved here needs the same change in its AppendTemplate call.
const char* const kQosKeys[] = {"ENABLE_QOS",         "MESSAGING_QOS_URGENT", "MESSAGING_QOS_SCHEDULED",
                                "MESSAGING_QOS_HIGH", "MESSAGING_QOS_LOW",    "MESSAGING_QOS_EXPLICIT"};

// wControlBit and wForcedInterfaceSpeed of each port setting: the Interface
// Control attribute of the Ethernet Link object (bit 0 auto-negotiation,
// bit 1 forced full duplex) and the forced speed in Mbit/s.
struct PortSetting
{
    quint32 setting;
    quint32 controlBits;
    quint32 speed;
};
// Setting 3, for example, gives control bits 2 and speed 10: full duplex forced at 10 Mbit/s.
// Setting 6 gives bits 1 and speed 0, so the link negotiates and no speed is forced.
constexpr PortSetting kPortSettings[] = {{0, 0, 100}, {1, 2, 100}, {2, 0, 10}, {3, 2, 10}, {6, 1, 0}};

} // namespace

// The templates live in this static unit; they are registered by hand,
// since nothing else pulls their object file in.
static void InitTemplates()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay at global
    // scope.
    Q_INIT_RESOURCE(confxml_templates);
}

CWriteXML::CWriteXML() = default;

// Returns 1 only when the file was written. The catch here is for what is thrown outside a RunStep
// body, since the steps have already turned their own exceptions into 0.
int CWriteXML::WriteXML()
{
    try {
        if (!LoadAllHtml())
            return 0;
        // A root that is already set is kept; the link is asked only when there is none.
        if (!m_pRoot)
            m_pRoot = GetUserConfigLink() ? GetUserConfigLink()->GetRootGroup() : nullptr;
        // The short-circuit keeps the order of the elements and skips the later steps once one has
        // failed.
        if (!WriteMaster() || !WriteIOEnable() || !WriteQOS() || !WriteUserData())
            return 0;
        m_strOutput += KelFormat(QStringLiteral("<LocalSlaveList wInstanceConfiguration=\"%lu\" "
                                                "wInstanceHeartbeat=\"%lu\" >\r\n"),
                                 m_wInstanceConfiguration, m_wInstanceHeartbeat);
        // The slaves must come before the tags: both number themselves from m_wLocalSlaveId, and
        // the tags carry on where the slaves stopped.
        if (!WriteLocalSlaveList() || !WriteTargetClass1Tag())
            return 0;
        m_strOutput += QStringLiteral("</LocalSlaveList>\r\n");
        if (!WriteDeviceList())
            return 0;
        m_strOutput += QStringLiteral("</EtherNetIP>");
        return WriteFile() ? 1 : 0;
    } catch (...) {
        // This must come before the message box, which shows the shared text that this call fills
        // in.
        ReportStepFault("WriteXML");
        CAppTools::MessageBoxW(SharedMessageText(), kBoxOk);
        return 0;
    }
}

int CWriteXML::LoadAllHtml()
{
    return RunStep("LoadAllHtml", [&] {
        // The static makes the registration happen once per process, on the first call and before
        // the first LoadXML, however many writers are created.
        static const bool registered = (InitTemplates(), true);
        (void)registered;
        CAppTools::LoadXML(kMasterTemplate, m_strMasterTemplate);
        CAppTools::LoadXML(kAssemblyTemplate, m_strAssemblyTemplate);
        CAppTools::LoadXML(kAssemblyTagTemplate, m_strAssemblyTagTemplate);
        CAppTools::LoadXML(kDeviceTemplate, m_strDeviceTemplate);
        CAppTools::LoadXML(kConnectionTemplate, m_strConnectionTemplate);
        CAppTools::LoadXML(kQosTemplate, m_strQosTemplate);
        return 1;
    });
}

// Returns 1 with the number, or 0 with value left untouched, so a caller can preset a default for
// an optional key. A missing mandatory key throws instead, which ends the surrounding step through
// RunStep. The number is read as signed and then cast: -1 arrives as 4294967295.
int CWriteXML::ReadNumber(CAppParamGroup* group, const QString& key, int mandatory, quint32& value)
{
    qint32 number = 0;
    if (GetIntByKey(group, key, &number)) {
        value = static_cast<quint32>(number);
        return 1;
    }
    if (mandatory)
        throw CAppException(QStringLiteral("WriteXML"), kMissingKeyLine, ProtocolString(kMissingKeyText),
                            key);
    return 0;
}

// Escaping is done here, so callers insert the result as it is; a second EscapeXml would turn
// &amp; into &amp;amp;. Without a root the text is empty.
QString CWriteXML::FormattedValue(const QString& key)
{
    QString text;
    if (m_pRoot)
        m_pRoot->FindFmtValue(key, text, nullptr);
    EscapeXml(text);
    return text;
}

int CWriteXML::WriteMaster()
{
    return RunStep("WriteMaster", [&] {
        // The control and output addresses start again at 0 on each run, while the input address
        // is used as it stands.
        m_wAddressControl = 0;
        m_wAddressOut = m_wAddressControl;
        const QString ethernetIp = QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET_IP\\");
        quint32 allowReset = 0, ioOpen = 0, emOpen = 0, requestTimeout = 0, emRpi = 0, addressMode = 0;
        ReadValue(&allowReset, m_pRoot, ethernetIp + QStringLiteral("ALLOW_EXP_MESS"), 1);
        ReadValue(&ioOpen, m_pRoot, ethernetIp + QStringLiteral("FWOPEN_IO"), 1);
        ReadValue(&emOpen, m_pRoot, ethernetIp + QStringLiteral("FWOPEN_EM"), 1);
        ReadValue(&requestTimeout, m_pRoot, ethernetIp + QStringLiteral("EM_REQ_TIMEOUT"), 1);
        ReadValue(&emRpi, m_pRoot, ethernetIp + QStringLiteral("EM_CONN_RPI"), 1);
        ReadValue(&addressMode, m_pRoot, QStringLiteral("TCPIP\\ADDR_MODE"), 1);
        // Without a port setting nothing is forced, as for a setting the
        // module does not know.
        quint32 portSetting = 0;
        PortSetting port{0, 0, 0};
        if (m_pRoot &&
            m_pRoot->GetValue(QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE"), portSetting)) {
            // A setting that is not in the table, such as 4, leaves the port at its zeros.
            for (const PortSetting& known : kPortSettings) {
                if (known.setting == portSetting)
                    port = known;
            }
        }
        // The arguments are matched to the placeholders by position, and AppendTemplate throws
        // when the template does not take them all. The interval is stored in milliseconds and
        // written in microseconds: 10 becomes 10000.
        AppendTemplate(m_strMasterTemplate, kHeaderVersion, kHeaderVersion, kProductType,
                       quint32(m_wAddressIn), quint32(m_wAddressControl), quint32(m_wAddressOut), 0u, 0u, 0u,
                       allowReset, kIoEnabled, quint32(GetDataAlignment()), ioOpen, emOpen, requestTimeout,
                       quint32(emRpi * kMicrosecondsPerMillisecond),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_IPADDR")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_IPMASK")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_IPGATEWAY")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_PRIMARY_DNS")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_SECONDARY_DNS")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_HOST_NAME")),
                       FormattedValue(QStringLiteral("TCPIP\\GEN_DOMAIN_NAME")), addressMode,
                       port.controlBits, port.speed);
        return 1;
    });
}

int CWriteXML::WriteIOEnable()
{
    return RunStep("WriteIOEnable", [&] {
        quint16 connections = 0;
        ReadValue(&connections, m_pRoot,
                  QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_CURRENT_CONNECTIONS"), 1);
        m_strOutput += KelFormat(QStringLiteral("     <CommonScanner wEIPConnectionsNumber=\"%lu\"/>\r\n"),
                                 quint32(connections));
        return 1;
    });
}

int CWriteXML::WriteQOS()
{
    return RunStep("WriteQOS", [&] {
        CAppParamGroup* tcpIp = nullptr;
        QList<quint32> values;
        if (m_pRoot)
            m_pRoot->GetAt<CAppParamGroup>(QStringLiteral("TCPIP"), tcpIp);
        // All six values are collected before anything is written, so a missing one leaves the
        // output without a partial element. It also ends the whole run, after telling the user.
        for (const char* key : kQosKeys) {
            quint8 value = 0;
            if (!tcpIp || !tcpIp->GetValue(QString::fromLatin1(key), value)) {
                CAppTools::MessageBoxW(ProtocolString(kMissingQosText), kBoxOk);
                return 0;
            }
            values.append(value);
        }
        AppendTemplate(m_strQosTemplate, values[0], values[1], values[2], values[3], values[4], values[5]);
        return 1;
    });
}

int CWriteXML::WriteUserData()
{
    return RunStep("WriteUserData", [&] {
        CAppParamGroup* userData = nullptr;
        // User data is optional: without the group nothing is written and the step still succeeds.
        if (!m_pRoot ||
            !m_pRoot->GetAt<CAppParamGroup>(QStringLiteral("CHANNEL\\GEN_GROUP_USER_DATA"), userData) ||
            !userData)
            return 1;
        QList<quint32> values;
        // Keys count from 1 and the first gap ends the list: with 1, 2 and 4 present, only two
        // values are written.
        for (quint32 i = 1; i <= userData->GetCount(); ++i) {
            quint32 value = 0;
            if (!userData->GetValue(KelFormat(QStringLiteral("GEN_USER_DATA%lu"), i), value))
                break;
            values.append(value);
        }
        // The size is in bytes, four for each value, so three values give 12. An empty group still
        // produces the element, with size 0.
        m_strOutput +=
            KelFormat(QStringLiteral("     <UserData dwUserDataSize=\"%lu\" "), quint32(4 * values.size()));
        for (qsizetype j = 0; j < values.size(); ++j)
            m_strOutput += KelFormat(QStringLiteral(" dwUserData%lu=\"%lu\""), quint32(j + 1), values[j]);
        m_strOutput += QStringLiteral(" />");
        return 1;
    });
}
