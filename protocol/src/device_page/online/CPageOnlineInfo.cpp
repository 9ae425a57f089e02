/*
 * Shows one CIP object of a device or module at a time, reads it on request, writes the
 * quality-of-service settings and can reset the target. The radio handlers lead to SelectObject,
 * which records the object in m_nObject, clones its template into m_pDisplayGroup and binds the
 * list to that clone. OnRefresh picks the read by m_nObject, and a read that fails marks the rows
 * unread. The page mode decides which address is used, which texts appear and whether a command
 * goes to the device itself or to a slot behind it. The failed and confirmed key lists carry
 * results to the list callback, which turns them into icons.
 */
#include "CPageOnlineInfo.h"
#include "CPageOnlineInfoControls.h"

#include "CQRN_EipExpMsg.h"
#include "EthernetLinkInstances.h"

#include "CMFCCtrlList.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseGlobalTables.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "COnlineSession.h"
#include "UserAddressChecks.h"
#include "UserConfigKeys.h"
#include "UserDeviceHelpers.h"
#include "UserDeviceQueries.h"
#include "UserStatusTexts.h"

#include "CAppHostInterface.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include "CipLink.h"
#include "CipProbe.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>

#include <array>

using namespace pageinfo;

namespace {

// Any key with this prefix counts as a section header, which is wider than the painted list below:
// a header absent from that list is still kept from being marked unread but gets no colour.
const QString kHeaderPrefix = QStringLiteral("NO_SHARP");
const QStringList kPaintedHeaders = {
    QStringLiteral("NO_SHARP_STATUS"),     QStringLiteral("NO_SHARP_IDENTIFICATION"),
    QStringLiteral("NO_SHARP_ETH_ERRORS"), QStringLiteral("NO_SHARP_ETH_OUTPUT"),
    QStringLiteral("NO_SHARP_ETH_INPUT"),  QStringLiteral("NO_SHARP_ETH_GENERAL"),
    QStringLiteral("NO_SHARP_OPEN"),       QStringLiteral("NO_SHARP_CLOSE"),
    QStringLiteral("NO_SHARP_OTHERS")};
// The header rows' background, 0x7FF6D9 as the platform writes a colour
// (blue, green, red from the high byte down).
const QColor kHeaderColour(0xD9, 0xF6, 0x7F);
constexpr quint32 kHeaderRowStyle = 33;

// The position of a key is the index of its attribute in the record sent by
// OnWriteQualityOfService, so reordering this list would write values to the wrong attributes.
const QStringList kQosKeys = {QStringLiteral("QOS_ENABLE"),    QStringLiteral("QOS_EVENT"),
                              QStringLiteral("QOS_GENERAL"),   QStringLiteral("QOS_URGENT"),
                              QStringLiteral("QOS_SCHEDULED"), QStringLiteral("QOS_HIGH"),
                              QStringLiteral("QOS_LOW"),       QStringLiteral("QOS_EXPLICIT")};

const QString kIdentityTemplate = QStringLiteral("SYS_CONST\\MODULE_INFO");
const QString kFlexTemplate = QStringLiteral("SYS_CONST\\MODULE_FLEX_INFO");
// Indexed by the object number, so the order must follow the constants from kIdentity to
// kQualityOfService. kIdentityTemplate has to stay defined above, since objects of one source file
// are initialised in order and this array copies it.
const QString kTemplates[] = {
    kIdentityTemplate, QStringLiteral("SYS_CONST\\MANAGER_INFO"), QStringLiteral("SYS_CONST\\TCPIP_INFO"),
    QStringLiteral("SYS_CONST\\ETHERNET_INFO"), QStringLiteral("SYS_CONST\\QOS_INFO")};

constexpr quint8 kIdentityClass = 0x01;
constexpr quint8 kResetService = 0x05;
// Serves both as the size of the path buffer and as the room announced to the path builder.
constexpr quint16 kPathRoom = 511;

CAppParamGroup* nodeGroupOf(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

// Collects the children into a list, passing over null entries; a null group gives an empty list.
// GetNextPtr moves the position on, which is why the loop has no step of its own.
QList<CAppParam*> childrenOf(CAppParamGroup* group)
{
    QList<CAppParam*> children;
    if (!group)
        return children;
    for (CAppKeyPosition at = group->GetStartPosition(); at;)
        if (CAppParam* child = group->GetNextPtr(at))
            children.append(child);
    return children;
}

QString functionStatus(quint32 status, quint32 cipStatus)
{
    return QString::fromUtf16(FormatFunctionStatus(status, cipStatus));
}

} // namespace

CPageOnlineInfo::CPageOnlineInfo(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Module Informations"));
    RegisterOnlineInfoTemplate();
}

CPageOnlineInfo::~CPageOnlineInfo() = default;

QWidget* CPageOnlineInfo::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

CMFCCtrlList* CPageOnlineInfo::list() const
{
    return dynamic_cast<CMFCCtrlList*>(control(pageinfo::kList));
}

bool CPageOnlineInfo::IsHeaderKey(const QString& key)
{
    return key.startsWith(kHeaderPrefix);
}

// Joins the texts of the set bits, lowest first and with no separator. The value 5 has bits 0 and
// 2 set, so it gives the first and third capability texts; bits from 5 upwards are ignored. The
// string ids must stay consecutive from kFirstCapabilityText.
QString CPageOnlineInfo::CapabilityText(quint32 capability)
{
    QString text;
    for (unsigned bit = 0; bit < 5; ++bit)
        if (capability & (1u << bit))
            text += ProtocolString(kFirstCapabilityText + bit);
    return text;
}

int CPageOnlineInfo::OnInitDialog()
{
    if (CMFCCtrlList* shown = list())
        shown->SetStandardColumns(1);
    // In both module modes the two buttons speak of a module instead of a device.
    if (m_nPageMode == kModuleMode || m_nPageMode == kChassisModuleMode) {
        controlAs<QAbstractButton>(kRefresh)->setText(ProtocolString(kGetFromModuleText));
        controlAs<QAbstractButton>(kReset)->setText(ProtocolString(kResetModuleText));
    }
    // The object radios appear only in expert mode and not for a module in a chassis. Where they
    // are hidden the page stays on the identity object selected below.
    const bool objects = IsExpertMode() && m_nPageMode != kChassisModuleMode;
    for (unsigned id : kObjectRadios)
        control(id)->setVisible(objects);
    control(kObjectGroup)->setVisible(objects);
    if (objects) {
        controlAs<QAbstractButton>(kIdentityRadio)->setChecked(true);
        m_nRadio = 0;
    }
    ShowInstanceControls(0);
    connectSignals();
    // Checking a radio button from code does not emit clicked, so the first object has to be
    // selected explicitly.
    SelectObject(kIdentity);
    return 1;
}

void CPageOnlineInfo::connectSignals()
{
    // The connection is skipped for an id that has no button.
    const auto onClick = [this](unsigned id, void (CPageOnlineInfo::*handler)()) {
        if (auto* button = controlAs<QAbstractButton>(id))
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(kReset, &CPageOnlineInfo::OnResetDevice);
    onClick(kRefresh, &CPageOnlineInfo::OnRefresh);
    onClick(kIdentityRadio, &CPageOnlineInfo::OnIdentity);
    onClick(kManagerRadio, &CPageOnlineInfo::OnConnectionManager);
    onClick(kTcpIpRadio, &CPageOnlineInfo::OnTcpIpInterface);
    onClick(kEthernetRadio, &CPageOnlineInfo::OnEthernetLink);
    onClick(kQosRadio, &CPageOnlineInfo::OnQualityOfService);
    onClick(kWriteQos, &CPageOnlineInfo::OnWriteQualityOfService);
    onClick(kRefreshInstances, &CPageOnlineInfo::OnRefreshInstances);
}

// The online state is sampled here, when the page is activated, and a missing session counts as
// offline.
int CPageOnlineInfo::OnSetActive()
{
    const COnlineSession* session = GetOnlineSession();
    const bool online = session && session->m_bOnline;
    control(kRefresh)->setEnabled(online);
    control(kReset)->setEnabled(online);
    return CHelpPage::OnSetActive();
}

int CPageOnlineInfo::UpdateData(int save)
{
    if (save) {
        // Starts from -1 so that no checked radio is recorded as none. The loading branch tests
        // the range and leaves the radios alone for that value.
        m_nRadio = -1;
        for (int i = 0; i < int(std::size(kObjectRadios)); ++i)
            if (auto* radio = controlAs<QAbstractButton>(kObjectRadios[i]); radio && radio->isChecked())
                m_nRadio = i;
    } else if (m_nRadio >= 0 && m_nRadio < int(std::size(kObjectRadios))) {
        if (auto* radio = controlAs<QAbstractButton>(kObjectRadios[m_nRadio]))
            radio->setChecked(true);
    }
    return CHelpPage::UpdateData(save);
}

// The object shown.

CAppParamGroup* CPageOnlineInfo::templateGroup(const QString& path) const
{
    // The protocol description's constants; the sheet's resources are the
    // configuration's own, so they hold the same templates.
    CAppParamGroup* group = nullptr;
    // The user configuration's resources are asked first; the page's own serve when there is no
    // link, it has no resources or the path is not found there.
    CBaseLnkConfig* config = GetUserConfigLink();
    if (config && config->GetResources() && config->GetResources()->GetAt<CAppParamGroup>(path, group) &&
        group)
        return group;
    if (m_pResources && m_pResources->GetAt<CAppParamGroup>(path, group))
        return group;
    // SelectObject takes null as a sign to leave the rows that are already shown.
    return nullptr;
}

// Climbs two levels from the node, first to the chassis and then to the device that holds it. A
// missing level gives null.
CAppParamGroup* CPageOnlineInfo::modularDevice() const
{
    CAppParamGroup* chassis = m_pNode ? m_pNode->GetParent() : nullptr;
    return chassis ? chassis->GetParent() : nullptr;
}

// Holds only for a module in a chassis whose device is a flex module and whose EDS file differs
// from that device's. A node sharing the device's EDS file keeps the ordinary identity template.
bool CPageOnlineInfo::isFlexModuleNode() const
{
    CAppParamGroup* device = modularDevice();
    return m_nPageMode == kChassisModuleMode && device && IsFlexModule(device) &&
           !IsSameEdsFile(m_pNode, device);
}

// Switches the page to another object and rebuilds the list from a fresh copy of its template, so
// values shown for an earlier selection are not carried over. Numbers outside the known objects
// are ignored.
void CPageOnlineInfo::SelectObject(int object)
{
    if (object < kIdentity || object > kQualityOfService)
        return;
    m_nObject = object;
    // Hidden first for every object and shown again only for quality of service, the one object
    // with a write command.
    control(kWriteQos)->setVisible(false);
    QString path = kTemplates[object];
    if (object == kIdentity && isFlexModuleNode())
        path = kFlexTemplate;
    if (object == kQualityOfService)
        control(kWriteQos)->setVisible(true);
    CAppParamGroup* source = templateGroup(path);
    if (!source)
        return;
    // The page works on a clone it owns, so the hidden and unread flags and the values set here
    // leave the shared template unchanged.
    m_pDisplayGroup.reset(nodeGroupOf(CloneParam(source)));
    // For the connection manager in module mode these three rows are hidden. The flags are set
    // before BuildRows, so they are in effect when the list is filled.
    if (m_nPageMode == kModuleMode && object == kConnectionManager)
        for (const char* key : {"CPU_UTILIZATION", "MAX_BUFFER_SIZE", "BUFSIZE_REMAINING"})
            m_pDisplayGroup->FindSetFlags(QLatin1String(key), kHiddenFlag);
    CMFCCtrlList* shown = list();
    shown->RemoveAll();
    // Results of an earlier write must not put icons on the fresh copy, so both lists are emptied
    // before the rows are built.
    if (object == kQualityOfService) {
        m_FailedKeys.clear();
        m_ConfirmedKeys.clear();
    }
    shown->BindGroup([this](CMFCCtrlList* filled) { OnlineInfoListCallback(filled); }, m_pDisplayGroup.get(),
                     m_pResources);
    shown->BuildRows();
}

// Updates the values in the existing rows, unlike refillRows, which drops the rows and builds them
// again.
void CPageOnlineInfo::refreshValues()
{
    if (CMFCCtrlList* shown = list())
        shown->UpdateValues();
}

void CPageOnlineInfo::refillRows()
{
    if (CMFCCtrlList* shown = list()) {
        shown->RemoveAll();
        shown->BuildRows();
    }
}

// Tries the user configuration's resources, then the page's own, and returns the first index
// obtained without an exception. If neither has the icon the result is 0.
int CPageOnlineInfo::imageIndex(const QString& name) const
{
    CBaseLnkConfig* config = GetUserConfigLink();
    for (CAppResources* resources : {config ? config->GetResources() : nullptr, m_pResources}) {
        if (!resources)
            continue;
        try {
            return resources->GetImageIndex(name, QString());
        } catch (...) {
            // Resources without the icon: the next ones may have it.
        }
    }
    return 0;
}

void CPageOnlineInfo::OnlineInfoListCallback(CMFCCtrlList* shown)
{
    // The three icon numbers are looked up once per call, before the loop, as they are the same
    // for every row.
    const int none = imageIndex(QStringLiteral("None"));
    const int confirmed = imageIndex(QStringLiteral("IconOK"));
    const int failed = imageIndex(QStringLiteral("IconKO"));
    for (int row = 0; row < shown->GetCount(); ++row) {
        CAppParam* param = shown->GetParam(row);
        if (!param)
            continue;
        const QString key = param->GetKey();
        if (kPaintedHeaders.contains(key)) {
            shown->SetRowBgColor(row, kHeaderColour, false);
            shown->SetRowStyle(row, kHeaderRowStyle, false);
        }
        int image = none;
        if (m_ConfirmedKeys.contains(key))
            image = confirmed;
        // Tested after the confirmed list, so a key found in both lists shows the failed icon.
        if (m_FailedKeys.contains(key))
            image = failed;
        shown->SetImageIndex(image, row);
    }
    for (int column = 0; column < shown->GetColumnCount(); ++column)
        shown->resizeColumnToContents(column);
}

void CPageOnlineInfo::MarkAllUnread()
{
    // Section headers are left out, so only the data rows carry the unread mark.
    for (CAppParam* param : childrenOf(m_pDisplayGroup.get()))
        if (!IsHeaderKey(param->GetKey()))
            param->ModifyFlags(0, kUnreadFlag);
}

void CPageOnlineInfo::qualityOfServiceFailed()
{
    // Takes in every key of the display group, headers included, so header rows show the failed
    // icon too. Repeated keys do no harm, as the callback asks only whether a key is contained.
    for (CAppParam* param : childrenOf(m_pDisplayGroup.get()))
        m_FailedKeys.append(param->GetKey());
}

void CPageOnlineInfo::ShowInstanceControls(int show)
{
    for (unsigned id : {kInstanceLabel, kInstanceCombo, kRefreshInstances})
        if (QWidget* widget = control(id))
            widget->setVisible(show != 0);
}

// The target.

int CPageOnlineInfo::GetTargetAddress(quint32* address) const
{
    // Gives 1 and fills the address on success. On failure it returns 0 and leaves the caller's
    // variable untouched.
    if (!address)
        return 0;
    if (m_nPageMode == kModuleMode) {
        quint32 module = 0;
        if (!GetModuleIp(module))
            return 0;
        *address = module;
        return 1;
    }
    // In device mode the node carries the address itself. A module in a chassis is reached through
    // its device, so the address is taken from two levels up.
    CAppParamGroup* holder = m_nPageMode == kDeviceMode ? nodeGroupOf(m_pNode) : modularDevice();
    // An empty result means that there is no usable address. Otherwise the first byte becomes the
    // highest: 10, 20, 30 and 40 give 0x0A141E28.
    const QByteArray bytes = FourAddressBytes(holder, userkeys::kAddress);
    if (bytes.isEmpty())
        return 0;
    *address = quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 |
               quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
    return 1;
}

// The commands.

void CPageOnlineInfo::OnRefresh()
{
    int done = 0;
    {
        // Lives in an inner block, so it ends before the button is enabled again and the rows are
        // updated.
        const kel::detail::WaitCursor wait;
        control(kRefresh)->setEnabled(false);
        switch (m_nObject) {
        case kIdentity:
            // A module in a chassis has its own identity read; the other modes share the ordinary
            // one.
            done = m_nPageMode == kChassisModuleMode ? ReadModuleIdentity() : ReadIdentity();
            break;
        case kConnectionManager:
            done = ReadConnectionManager();
            break;
        case kTcpIpInterface:
            done = ReadTcpIp();
            break;
        case kEthernetLink:
            done = ReadEthernetLink();
            break;
        default:
            done = ReadQualityOfService();
            break;
        }
    }
    control(kRefresh)->setEnabled(true);
    // After a failed read the old values may still be in the rows, so they are marked unread
    // before the list is updated.
    if (!done) {
        MarkAllUnread();
        refreshValues();
    }
}

void CPageOnlineInfo::OnIdentity()
{
    ShowInstanceControls(0);
    SelectObject(kIdentity);
}

void CPageOnlineInfo::OnConnectionManager()
{
    ShowInstanceControls(0);
    SelectObject(kConnectionManager);
}

void CPageOnlineInfo::OnTcpIpInterface()
{
    ShowInstanceControls(0);
    SelectObject(kTcpIpInterface);
}

void CPageOnlineInfo::OnQualityOfService()
{
    ShowInstanceControls(0);
    SelectObject(kQualityOfService);
}

// The only object with a choice of instance, so this handler shows the instance controls and the
// other object handlers hide them.
void CPageOnlineInfo::OnEthernetLink()
{
    ShowInstanceControls(1);
    update();
    SelectObject(kEthernetLink);
    quint32 address = 0;
    // The instances are queried again only when the target differs from that of the last fill,
    // which keeps the user's selection when returning to the same device. OnRefreshInstances is
    // the way to force a new query.
    if (GetTargetAddress(&address) && address != m_dwInstanceAddress) {
        FillEthernetLinkInstances(controlAs<QComboBox>(kInstanceCombo), address);
        m_dwInstanceAddress = address;
    }
}

void CPageOnlineInfo::OnRefreshInstances()
{
    quint32 address = 0;
    const COnlineSession* session = GetOnlineSession();
    // Needs a target address, an online session and the Ethernet link as the current object;
    // otherwise the list stays as it is.
    if (!GetTargetAddress(&address) || !session || !session->m_bOnline || m_nObject != kEthernetLink)
        return;
    FillEthernetLinkInstances(controlAs<QComboBox>(kInstanceCombo), address);
    m_dwInstanceAddress = address;
}

void CPageOnlineInfo::OnWriteQualityOfService()
{
    CipProbeQualityOfService record{};
    for (int i = 0; i < kQosKeys.size(); ++i) {
        quint32 value = 0;
        if (m_pDisplayGroup)
            m_pDisplayGroup->GetValue(kQosKeys[i], value);
        // Every attribute goes in marked valid. After the call the same field is read back to tell
        // which settings were accepted.
        record.stAttribute[i].dwValid = 1;
        record.stAttribute[i].byValue = quint8(value);
    }
    quint32 address = 0;
    if (!GetTargetAddress(&address))
        return;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    uint32_t result = 0;
    {
        // The inner block ends the wait cursor before a message box can open.
        const kel::detail::WaitCursor wait;
        result = CipProbe_SetQualityOfService(address, &record, sizeof record, &cipStatus, &status);
    }
    if (result) {
        // A successful call can still refuse single attributes, so each key is sorted by its own
        // flag: 1 goes to the confirmed list, anything else to the failed one.
        for (int i = 0; i < kQosKeys.size(); ++i)
            (record.stAttribute[i].dwValid == 1 ? m_ConfirmedKeys : m_FailedKeys).append(kQosKeys[i]);
    } else {
        qualityOfServiceFailed();
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kWriteErrorText), functionStatus(status, cipStatus)),
                               kBoxOk);
    }
    // Runs after success and failure alike, since the new icons appear only when the callback goes
    // over the rows.
    refillRows();
}

// Asks for confirmation, then sends the CIP reset service to instance 1 of the identity class. A
// module in a chassis is addressed by its slot; any other target gets an explicit message with a
// path built here. Nothing is reported on success.
void CPageOnlineInfo::OnResetDevice()
{
    const unsigned question = m_nPageMode == kChassisModuleMode ? kResetModuleQuestion : kResetDeviceQuestion;
    if (CAppTools::MessageBoxW(ProtocolString(question), kBoxYesNo) != kAnswerYes)
        return;
    const kel::detail::WaitCursor wait;
    quint32 address = 0;
    if (!GetTargetAddress(&address))
        return;
    // GetTargetAddress gives the first byte as the highest, while the message class takes the
    // stored byte order.
    const quint32 stored = SwapBytes32(address);
    CQRN_EipExpMsg message;
    quint32 status = 0;
    if (m_nPageMode == kChassisModuleMode) {
        quint32 slot = 0;
        if (CAppParamGroup* node = nodeGroupOf(m_pNode))
            node->GetValue(userkeys::kSlotIndex, slot);
        quint8 generalStatus = 0;
        // The general status stands in only when the send failed without a status of its own, so
        // one number is enough for the report below.
        if (!message.SendToSlot(stored, quint8(slot), kIdentityClass, 1, kResetService, nullptr, 0, &status,
                                &generalStatus) &&
            status == 0)
            status = generalStatus;
        if (status != 0)
            CAppTools::MessageBoxW(KelFormat(QStringLiteral("Reset returns %lu error"), status), kBoxOk);
        return;
    }
    std::array<quint8, kPathRoom> path{};
    // Passed by pointer: it goes in as the room in the buffer and is then used as the length of
    // the path in the request.
    quint16 length = kPathRoom;
    uint32_t pathStatus = 0;
    if (!CipLink_SetLogicalSegmentPath(kIdentityClass, 1, 0, &length, path.data(), &pathStatus)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("CipLink_SetLogicalSegmentPath Failed!, dwStatus = %d\n"), pathStatus),
            kBoxOk);
        return;
    }
    // The helper takes the path size in bytes.
    const EipExpMsgRequest request{kResetService, quint8(length), path.data(), 0, nullptr};
    // The reply structure only points at this buffer, so the buffer has to outlive the exchange.
    std::array<quint8, CQRN_EipExpMsg::kExchangeRoom> replyData{};
    EipExpMsgReply reply;
    reply.data = replyData.data();
    const bool sent = message.SendReceive(stored, &request, &reply, &status);
    // Three separate failures are caught here: a send that did not succeed, a general status
    // returned in the reply and a status set by the exchange.
    if (!sent || reply.generalStatus != 0 || status != 0)
        CheckRequestStatus(status, reply.generalStatus);
}
