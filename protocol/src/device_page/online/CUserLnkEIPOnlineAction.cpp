/*
 * A page that composes one explicit CIP request from its fields and sends it to a device, once or
 * repeatedly. The class, instance and attribute numbers are checked and turned into path bytes in
 * the path field, and both ways of sending take the path from there. SendOnce works in the calling
 * thread, while the repeat runs on a worker that gets a block filled beforehand and queues its
 * results back to the page. Connected messages share one class 3 connection, opened when first
 * needed and replaced when the target address changes. Teardown must stop the worker before it
 * closes that connection.
 */
#include "CUserLnkEIPOnlineAction.h"

#include "OnlinePageItems.h"

#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserAddressChecks.h"
#include "UserConfigKeys.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlEditDump.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlStatic.h"
#include "CAppMaskAddrCtl.h"
#include "CAppPageBuilders.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppTools.h"
#include "CAppToolsLnk.h"

#include "CipLink.h"

#include <QMetaObject>
#include <QObject>
#include <QRadioButton>

#include <system_error>

namespace {

constexpr unsigned kAddressId = 11225;
constexpr unsigned kClassId = 13484;
constexpr unsigned kInstanceId = 13487;
constexpr unsigned kAttributeId = 13490;
constexpr unsigned kAttributeCheckId = 11109;
constexpr unsigned kServiceNumberId = 13481;
constexpr unsigned kServiceNameId = 13475;
constexpr unsigned kEnterPathId = 11108;
constexpr unsigned kPathId = 11105;
constexpr unsigned kDataId = 13473;
constexpr unsigned kSendId = 13492;
constexpr unsigned kConnectedId = 11168;
constexpr unsigned kUnconnectedId = 11169;
constexpr unsigned kLargeForwardOpenId = 11110;
constexpr unsigned kContinueId = 11119;
constexpr unsigned kCounterId = 11196;
constexpr unsigned kReceivedId = 13426;
constexpr unsigned kStatusId = 11095;

constexpr unsigned kClassRangeText = 11481;
constexpr unsigned kInstanceRangeText = 11238;
constexpr unsigned kAttributeRangeText = 11239;
constexpr unsigned kServiceRangeText = 11242;
constexpr unsigned kPathErrorText = 11799;
constexpr unsigned kBadSizeText = 11801;
constexpr unsigned kCipStatusText = 11802;
constexpr quint32 kLargestNumber = 65535;
constexpr quint16 kPathBuildRoom = 50;

// The class 3 connection the page opens: to the Message Router, with the
// page's fixed parameters.
constexpr quint8 kMessageRouterPath[] = {4, 0, 0x20, 0x02, 0x24, 0x01};
constexpr quint8 kPriorityTimeTick = 7;
constexpr quint8 kTimeoutTicks = 0xEA;
constexpr quint16 kOriginatorVendor = 8;
constexpr quint32 kOriginatorSerial = 0xFFFFFFFF;
constexpr quint32 kRpiMicroseconds = 10000000;
constexpr quint16 kNetworkParameters = 0x43FF;
constexpr quint32 kLargeNetworkParameters = 0x42000586;
constexpr quint8 kTransportClassTrigger = 0xA3;

// One pointer shared by all pages. While it is null, OnContinueCheck takes DefaultRepeatTimer
// instead; a timer set here must live as long as any worker that uses it.
EipRepeatTimer*& repeatTimer()
{
    static EipRepeatTimer* timer = nullptr;
    return timer;
}

quint32 storedOf(const std::array<quint8, 4>& bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

quint32 hostOf(const std::array<quint8, 4>& bytes)
{
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

void buildActionPage(QWidget* page)
{
    using kel::widgets::AddDialogItem;
    // The number fields get their base button beside them, to their right.
    page->setMinimumSize(520, 460);
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 12, 80, 20), QStringLiteral("IP Address :"));
    AddDialogItem(page, kAddressId, QStringLiteral("MaskAddr16"), QRect(92, 8, 180, 24));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 42, 60, 20), QStringLiteral("Service :"));
    AddDialogItem(page, kServiceNameId, QStringLiteral("COMBOBOX"), QRect(70, 40, 200, 24));
    AddDialogItem(page, kServiceNumberId, QStringLiteral("EDIT"), QRect(280, 40, 80, 24));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 74, 50, 20), QStringLiteral("Class :"));
    AddDialogItem(page, kClassId, QStringLiteral("EDIT"), QRect(60, 72, 64, 24));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(156, 74, 62, 20), QStringLiteral("Instance :"));
    AddDialogItem(page, kInstanceId, QStringLiteral("EDIT"), QRect(220, 72, 64, 24));
    AddDialogItem(page, kAttributeCheckId, QStringLiteral("BUTTON"), QRect(316, 74, 80, 20),
                  QStringLiteral("Attribute"));
    AddDialogItem(page, kAttributeId, QStringLiteral("EDIT"), QRect(398, 72, 64, 24))->setEnabled(false);
    AddDialogItem(page, kEnterPathId, QStringLiteral("BUTTON"), QRect(8, 104, 100, 20),
                  QStringLiteral("Enter Path"));
    AddDialogItem(page, kPathId, QStringLiteral("EDIT"), QRect(110, 102, 400, 40));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(8, 150, 100, 20), QStringLiteral("Data :"));
    AddDialogItem(page, kDataId, QStringLiteral("EDIT"), QRect(110, 148, 400, 70));
    // The radio buttons are plain Qt widgets, and bindControls finds them again by object name.
    // That name has to be the decimal id, or the lookup there yields null.
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("Connected")), page, kConnectedId,
                        QRect(8, 228, 100, 20));
    PlaceOnlinePageItem(new QRadioButton(QStringLiteral("Unconnected")), page, kUnconnectedId,
                        QRect(110, 228, 110, 20));
    AddDialogItem(page, kLargeForwardOpenId, QStringLiteral("BUTTON"), QRect(224, 228, 150, 20),
                  QStringLiteral("Large Forward Open"));
    AddDialogItem(page, kSendId, QStringLiteral("BUTTON"), QRect(8, 254, 130, 26),
                  QStringLiteral("&Send to Device"));
    AddDialogItem(page, kContinueId, QStringLiteral("BUTTON"), QRect(150, 258, 140, 20),
                  QStringLiteral("Continue (500ms)"));
    AddDialogItem(page, kCounterId, QStringLiteral("STATIC"), QRect(296, 258, 100, 20));
    AddDialogItem(page, kReceivedId, QStringLiteral("EDIT"), QRect(8, 288, 504, 110));
    AddDialogItem(page, kStatusId, QStringLiteral("EDIT"), QRect(8, 404, 504, 48));
}

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserLnkEIPOnlineAction, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(CUserLnkEIPOnlineAction, u"Link Online EIP Action")

void RegisterOnlineActionPageTemplate()
{
    kel::widgets::RegisterPageBuilder(CUserLnkEIPOnlineAction::kDialogId, &buildActionPage);
}

const std::array<EipServiceEntry, CUserLnkEIPOnlineAction::kServiceRoom>&
CUserLnkEIPOnlineAction::ServiceTable()
{
    // The order is the order of the combo box, and code 0 has a role of its own: it lets the user
    // type the service number. fillServiceCombo shows the first kServiceCount entries, so that
    // count has to follow the table.
    static const std::array<EipServiceEntry, kServiceRoom> table = {{
        {0x00, "Customer Service"},
        {0x0E, "Get_Attributes_Single"},
        {0x10, "Set_Attributes_Single"},
        {0x01, "Get_Attributes_All"},
        {0x02, "Set_Attributes_All"},
        {0x0D, "Apply_Attributes"},
        {0x05, "Reset"},
        {0x06, "Start"},
        {0x07, "Stop"},
        {0x08, "Create"},
        {0x09, "Delete"},
        {0x15, "Restore"},
        {0x16, "Save"},
        {0x18, "Get Member"},
        {0x19, "Set Member"},
        {0x1A, "Insert Member"},
        {0x1B, "Remove Member"},
        {0x11, "Find_Next_Object_Instance"},
        {0x17, "No Operation (NOP)"},
    }};
    return table;
}

void CUserLnkEIPOnlineAction::SetRepeatTimer(EipRepeatTimer* timer)
{
    repeatTimer() = timer;
}

CUserLnkEIPOnlineAction::CUserLnkEIPOnlineAction() : m_pReceiver(std::make_unique<QObject>()) {}

CUserLnkEIPOnlineAction::~CUserLnkEIPOnlineAction()
{
    // The worker may still be sending over the connection, so it is stopped and joined before the
    // handle is given back.
    stopRepeat();
    if (m_bConnected)
        CloseConnection();
}

void CUserLnkEIPOnlineAction::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserLnkEIPOnlineAction"));
}

void CUserLnkEIPOnlineAction::OnUserCreate()
{
    RegisterOnlineActionPageTemplate();
    AddView(kDialogId, QString());
}

QWidget* CUserLnkEIPOnlineAction::pageWidget() const
{
    CAppToolsLnk::View* view = const_cast<CUserLnkEIPOnlineAction*>(this)->GetActiveView();
    return view ? view->GetCtrlParent() : nullptr;
}

// Ties the controls to the members used everywhere else, so it has to run first in OnUserInit and
// needs an active view, since the page is searched for its radio buttons.
void CUserLnkEIPOnlineAction::bindControls()
{
    const auto linked = [this](unsigned id, auto* control) {
        _AddCtrl(id, control);
        control->SetLink(this);
        return control;
    };
    m_pAddress = static_cast<CAppMaskAddrCtl*>(
        _AddCtrl(kAddressId, new CAppMaskAddrCtl(4, L'.', QStringLiteral("%03d"), 255)));
    m_pClass = linked(kClassId, new CAppCtrlEditNumeric);
    m_pInstance = linked(kInstanceId, new CAppCtrlEditNumeric);
    m_pAttribute = linked(kAttributeId, new CAppCtrlEditNumeric);
    m_pAttributeCheck = linked(kAttributeCheckId, new CAppCtrlCheck);
    m_pServiceNumber = linked(kServiceNumberId, new CAppCtrlEditNumeric);
    m_pServiceName = linked(kServiceNameId, new CAppCtrlCombo);
    m_pEnterPath = linked(kEnterPathId, new CAppCtrlCheck);
    m_pPath = static_cast<CAppCtrlEditDump*>(_AddCtrl(kPathId, new CAppCtrlEditDump(0)));
    m_pData = static_cast<CAppCtrlEditDump*>(_AddCtrl(kDataId, new CAppCtrlEditDump(0)));
    m_pSend = linked(kSendId, new CAppCtrlButton);
    m_pLargeForwardOpen = linked(kLargeForwardOpenId, new CAppCtrlCheck);
    m_pContinue = linked(kContinueId, new CAppCtrlCheck);
    m_pCounter = linked(kCounterId, new CAppCtrlStatic);
    m_pReceived = static_cast<CAppCtrlEditDump*>(_AddCtrl(kReceivedId, new CAppCtrlEditDump(0)));
    m_pStatus = linked(kStatusId, new CAppCtrlEditString(1024));
    m_pStatus->setReadOnly(true);
    QWidget* page = pageWidget();
    m_pConnected = page->findChild<QRadioButton*>(QString::number(kConnectedId));
    m_pUnconnected = page->findChild<QRadioButton*>(QString::number(kUnconnectedId));
    for (QRadioButton* radio : {m_pConnected, m_pUnconnected}) {
        const unsigned id = radio->objectName().toUInt();
        // The receiver is the context object, so the link ends with it. The clicked signal comes
        // from a user's click and not from setChecked, so the default chosen below does not run
        // OnChange.
        QObject::connect(radio, &QRadioButton::clicked, m_pReceiver.get(), [this, id] { OnChange(id); });
    }
    m_pPath->SetBPR(8);
    m_pPath->MySetReadOnly(true);
    m_pData->SetBPR(7);
    // The same limit to which SendOnce and OnContinueCheck cut the data.
    m_pData->SetMaxLength(kDataRoom);
    m_pReceived->SetBPR(16);
    m_pReceived->ShowAscii(1);
    m_pReceived->MySetReadOnly(true);
    m_pAttribute->setEnabled(false);
    m_pUnconnected->setChecked(true);
    m_pLargeForwardOpen->setVisible(false);
    // The path is only hidden here. BuildPath goes on filling the field, and requests still take
    // their path from it.
    if (!IsExpertMode()) {
        m_pPath->setVisible(false);
        m_pEnterPath->setVisible(false);
    }
}

// Prefers the address of the parameter selected in the network tree. With no network, no selection
// or no four-byte address there, it falls back to the address last used for a message, which
// OnUserExit stores.
std::array<quint8, 4> CUserLnkEIPOnlineAction::GetInitialAddress() const
{
    CBaseLnkConfig* network = GetNetConfigLink();
    CAppParam* selected = nullptr;
    if (network) {
        const HTREEITEM item = network->GetTreeViewNode().GetSelectedItem();
        selected = item ? network->GetItemParam(item) : nullptr;
    }
    if (selected) {
        const QByteArray bytes = FourAddressBytes(selected->GetGroup(), userkeys::kAddress);
        if (bytes.size() == 4)
            return {quint8(bytes[0]), quint8(bytes[1]), quint8(bytes[2]), quint8(bytes[3])};
    }
    const IpAddressBytes last = GetLastMessageAddress();
    return {last[0], last[1], last[2], last[3]};
}

void CUserLnkEIPOnlineAction::fillServiceCombo()
{
    for (int i = 0; i < kServiceCount; ++i)
        m_pServiceName->AddItem(ServiceTable()[size_t(i)].code, latin(ServiceTable()[size_t(i)].text));
    m_pServiceName->SetCurrentItem(1);
}

int CUserLnkEIPOnlineAction::OnUserInit()
{
    bindControls();
    const std::array<quint8, 4> initial = GetInitialAddress();
    m_pAddress->SetData(QByteArray(reinterpret_cast<const char*>(initial.data()), 4));
    // The fields get their zeros before ApplyServiceSelection, which then puts the selected code
    // into the service number; the other way round the code would be overwritten.
    for (CAppCtrlEditNumeric* edit : {m_pClass, m_pInstance, m_pServiceNumber, m_pAttribute})
        edit->SetValue(CAppVariant(quint32(0)));
    fillServiceCombo();
    ApplyServiceSelection();
    BuildPath();
    m_StopEvent.Reset();
    if (CAppSheet* sheet = GetSheet())
        sheet->EnableClose(1);
    return CAppLnkSheet::OnUserInit();
}

int CUserLnkEIPOnlineAction::OnUserExit()
{
    // The address is stored on the first call only, while the exit of the base class runs each
    // time. An address that cannot be read leaves the stored one alone.
    if (!m_bExitDone) {
        m_bExitDone = 1;
        std::array<quint8, 4> bytes{};
        if (readAddress(bytes))
            SetLastMessageAddress({bytes[0], bytes[1], bytes[2], bytes[3]});
    }
    return CAppLnkSheet::OnUserExit();
}

void CUserLnkEIPOnlineAction::OnUserError(unsigned, int) {}

bool CUserLnkEIPOnlineAction::readAddress(std::array<quint8, 4>& bytes) const
{
    // An address with a bad part counts as unreadable. The caller's bytes are written only on
    // success, and each caller gives up its action on false.
    tagMASK_ADDR address{};
    if (!m_pAddress || !m_pAddress->GetAddress(0, &address) || address.nBadPart != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = address.abyPart[i];
    return true;
}

// A disabled field passes unseen, so a leftover value in it cannot block the page. Otherwise 0 to
// 65535 is accepted; 70000 brings up the range message and puts the focus on the field with its
// text selected.
bool CUserLnkEIPOnlineAction::validateEdit(CAppCtrlEditNumeric* edit, bool enabled, unsigned textId)
{
    if (!enabled)
        return true;
    const CAppVariant value = edit->GetCtrlValue();
    if (!edit->IsError() && value.ToULong() <= kLargestNumber)
        return true;
    CAppTools::MessageBoxW(KelFormat(ProtocolString(textId), 0u, kLargestNumber), kBoxOk);
    edit->selectAll();
    edit->setFocus();
    return false;
}

int CUserLnkEIPOnlineAction::ValidateNumbers()
{
    // Stops at the first bad field, so the user sees one message at a time. The members are
    // assigned only after all tests have passed and therefore always hold one consistent set.
    if (!validateEdit(m_pClass, true, kClassRangeText) ||
        !validateEdit(m_pInstance, true, kInstanceRangeText) ||
        !validateEdit(m_pAttribute, m_bAttribute != 0, kAttributeRangeText))
        return 0;
    m_dwClass = m_pClass->GetCtrlValue().ToULong();
    m_dwInstance = m_pInstance->GetCtrlValue().ToULong();
    m_dwAttribute = m_bAttribute ? m_pAttribute->GetCtrlValue().ToULong() : 0;
    return 1;
}

int CUserLnkEIPOnlineAction::OnUserChange(unsigned controlId)
{
    // Runs before every command, so the cases below can rely on the members matching the fields.
    // With a bad number the change goes no further.
    if (!ValidateNumbers())
        return 1;
    switch (controlId) {
    case kEnterPathId:
        // Ticked, the user edits the path by hand. Unticking rebuilds it from the numbers, and
        // what was typed is lost.
        if (m_pEnterPath->GetValue()) {
            m_pPath->MySetReadOnly(false);
        } else {
            m_pPath->MySetReadOnly(true);
            BuildPath();
        }
        return 1;
    case kAttributeCheckId:
        m_bAttribute = m_pAttributeCheck->GetValue() ? 1 : 0;
        m_pAttribute->setEnabled(m_bAttribute != 0);
        // The check at the top still ran with the old switch. With 7 in the field and the box just
        // ticked, m_dwAttribute was left at 0; this second pass brings in the 7 before the path is
        // built.
        ValidateNumbers();
        BuildPath();
        return 1;
    case kLargeForwardOpenId:
        // The kind of connection is settled when it is opened, so a change of the box takes effect
        // only by closing and opening again.
        CloseConnection();
        OpenConnection();
        break;
    case kContinueId:
        OnContinueCheck();
        break;
    case kConnectedId:
        // Nothing is opened yet. The connection address is still 0, so ensureConnection opens the
        // connection with the next request.
        m_pLargeForwardOpen->setVisible(true);
        m_bConnected = 1;
        break;
    case kUnconnectedId:
        m_pLargeForwardOpen->setVisible(false);
        if (m_bConnected)
            CloseConnection();
        m_dwConnectionAddress = 0;
        m_bConnected = 0;
        break;
    case kServiceNameId:
        ApplyServiceSelection();
        break;
    case kClassId:
    case kInstanceId:
    case kAttributeId:
        BuildPath();
        break;
    case kSendId:
        SendOnce();
        break;
    default:
        break;
    }
    return CAppLnkSheet::OnUserChange(controlId);
}

void CUserLnkEIPOnlineAction::ApplyServiceSelection()
{
    // A listed service locks the number field to its code. Code 0 unlocks the field, sets it to 0
    // and moves the focus there for typing.
    const quint32 code = m_pServiceName->GetValue();
    if (code != 0) {
        m_pServiceNumber->SetValue(CAppVariant(code));
        m_pServiceNumber->setEnabled(false);
        return;
    }
    m_pServiceNumber->setEnabled(true);
    m_pServiceNumber->SetValue(CAppVariant(quint32(0)));
    m_pServiceNumber->setFocus();
}

void CUserLnkEIPOnlineAction::BuildPath()
{
    std::array<quint8, kPathBuildRoom> path{};
    quint16 length = kPathBuildRoom;
    uint32_t status = 0;
    // On failure the path field keeps its earlier content. The length carries the room in and the
    // used size out, and it is capped again below so the copy stays within the array.
    if (!CipLink_SetLogicalSegmentPath(m_dwClass, m_dwInstance, m_bAttribute ? m_dwAttribute : 0, &length,
                                       path.data(), &status)) {
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kPathErrorText), status), kBoxOk);
        return;
    }
    m_pPath->SetData(path.data(), qMin<int>(length, kPathBuildRoom));
}

// The class 3 connection.

void CUserLnkEIPOnlineAction::OpenConnection()
{
    std::array<quint8, 4> bytes{};
    if (!readAddress(bytes))
        return;
    // This member also marks an open connection, with 0 meaning none. It is therefore put back to
    // 0 when the opening fails, so that the next request tries again.
    m_dwConnectionAddress = hostOf(bytes);
    CipLinkConnectionParams params{};
    params.byPriorityTimeTick = kPriorityTimeTick;
    params.byTimeOutTicks = kTimeoutTicks;
    params.wVendorId = kOriginatorVendor;
    params.dwOriSerialNum = kOriginatorSerial;
    params.dwRPIOT = kRpiMicroseconds;
    params.dwRPITO = kRpiMicroseconds;
    params.wNetOTConnParam = kNetworkParameters;
    params.wNetTOConnParam = kNetworkParameters;
    // A large open carries its parameters in 32-bit fields, so the 16-bit ones set just above are
    // cleared. The same value serves both directions.
    if (m_pLargeForwardOpen->GetValue()) {
        params.wNetOTConnParam = 0;
        params.wNetTOConnParam = 0;
        params.byLargeForwardOpen = 1;
        params.dwLargeNetOTConnParam = kLargeNetworkParameters;
        params.dwLargeNetTOConnParam = kLargeNetworkParameters;
    }
    params.byConnTimeOutX = 0;
    params.byTransClass = kTransportClassTrigger;
    params.lpConnectionPath = kMessageRouterPath;
    uint32_t status = 0;
    uint16_t handle = 0;
    if (!CipLink_CreateConnection(m_dwConnectionAddress, &params, &handle, &status)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("The function CipLink_CreateConnection returns the status %lu"), status),
            kBoxOk);
        m_dwConnectionAddress = 0;
        return;
    }
    m_wConnectionHandle = handle;
}

void CUserLnkEIPOnlineAction::CloseConnection()
{
    // Makes the call harmless without a connection, so callers need not test first. The address is
    // cleared below whatever status the delete gives, and the handle is not deleted twice.
    if (m_dwConnectionAddress == 0)
        return;
    uint32_t status = 0;
    CipLink_DeleteConnection(m_wConnectionHandle, &status);
    m_dwConnectionAddress = 0;
}

void CUserLnkEIPOnlineAction::ensureConnection(quint32 hostAddress)
{
    // Covers both the first use and a new target. With no connection the stored 0 differs from the
    // wanted address, so closing does nothing and opening follows; with an unchanged address the
    // connection is kept.
    if (m_bConnected && m_dwConnectionAddress != hostAddress) {
        CloseConnection();
        OpenConnection();
    }
}

// Sending.

void CUserLnkEIPOnlineAction::EnableControls(bool enable)
{
    // Each place here belongs to the same place in m_SavedEnabled, so the two must keep the same
    // length.
    QWidget* controls[] = {m_pAddress,       m_pClass,       m_pInstance,  m_pAttributeCheck, m_pAttribute,
                           m_pServiceNumber, m_pServiceName, m_pEnterPath, m_pConnected,      m_pUnconnected};
    // Calls must come in pairs, false and then true. A second false in a row would save the
    // disabled states, and the fields would stay locked after the restore. Saving is needed
    // because some fields are disabled by choice, such as the attribute while its box is off.
    if (!enable) {
        for (size_t i = 0; i < std::size(controls); ++i) {
            m_SavedEnabled[i] = controls[i]->isEnabled();
            controls[i]->setEnabled(false);
        }
        m_bSavedPathReadOnly = m_pPath->IsReadOnly();
        m_bSavedDataReadOnly = m_pData->IsReadOnly();
        m_pPath->MySetReadOnly(true);
        m_pData->MySetReadOnly(true);
        m_pLargeForwardOpen->setEnabled(false);
        return;
    }
    for (size_t i = 0; i < std::size(controls); ++i)
        controls[i]->setEnabled(m_SavedEnabled[i]);
    m_pPath->MySetReadOnly(m_bSavedPathReadOnly);
    m_pData->MySetReadOnly(m_bSavedDataReadOnly);
    m_pLargeForwardOpen->setEnabled(true);
}

void CUserLnkEIPOnlineAction::setStatus(const QString& text)
{
    if (m_pStatus)
        m_pStatus->SetValue(text);
}

void CUserLnkEIPOnlineAction::SendOnce()
{
    EnableControls(false);
    // Unlocks the controls on every return below, including those after an error message.
    struct Restore
    {
        CUserLnkEIPOnlineAction* page;
        ~Restore() { page->EnableControls(true); }
    } restore{this};
    // The old status and reply go first, so that a request that fails early does not leave an
    // earlier answer on show.
    setStatus(QString());
    QByteArray none;
    m_pReceived->SetData(none);
    std::array<quint8, 4> bytes{};
    if (!readAddress(bytes))
        return;
    // Has to come before the handle is copied into the request, because it may replace the
    // connection and with it the handle.
    ensureConnection(hostOf(bytes));
    EipOnlineActionBlock request;
    request.dwTargetAddress = storedOf(bytes);
    m_pPath->GetData(request.path);
    request.path.truncate(kPathRoom);
    m_pData->GetData(request.data);
    request.data.truncate(kDataRoom);
    bool readable = false;
    // Read as decimal and limited to one byte: "14" is service 0x0E, while "300" or an empty field
    // is refused and nothing is sent.
    const uint service = m_pServiceNumber->text().trimmed().toUInt(&readable, 10);
    if (!readable || service > 255) {
        m_pServiceNumber->selectAll();
        m_pServiceNumber->setFocus();
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kServiceRangeText), 0, 255), kBoxOk);
        return;
    }
    request.byService = quint8(service);
    request.bConnected = m_bConnected;
    request.wConnectionHandle = m_wConnectionHandle;
    std::array<quint8, kEipRequestRoom> built{};
    quint16 builtLength = kEipRequestRoom;
    uint32_t buildStatus = 0;
    if (!CipLink_SetEmReq(request.byService, quint16(request.path.size()),
                          reinterpret_cast<const quint8*>(request.path.constData()),
                          quint16(request.data.size()),
                          reinterpret_cast<const quint8*>(request.data.constData()), &builtLength,
                          built.data(), &buildStatus)) {
        CAppTools::MessageBoxW(
            KelFormat(QStringLiteral("The function CipLink_SetEmReq return the status %lu"), buildStatus),
            kBoxOk);
        return;
    }
    std::array<quint8, kEipRequestRoom> reply{};
    quint16 replyLength = kEipRequestRoom;
    quint32 status = 0;
    quint32 extended = 0;
    const QByteArray message(reinterpret_cast<const char*>(built.data()), builtLength);
    const int sent = EipSendRequest(request, message, reply.data(), &replyLength, &status, &extended);
    // The general status is the third byte of a CIP reply, so a shorter reply is taken as 0 rather
    // than read past its end.
    const quint8 generalStatus = replyLength >= 3 ? reply[2] : 0;
    // A failed exchange is reported first, as the reply then tells nothing dependable about the
    // device.
    if (!sent || status != 0) {
        setStatus(EipExchangeStatusText(status, generalStatus));
        return;
    }
    // Only a successful reply has its data unpacked and shown. A device error leaves the received
    // field empty and goes straight to the status line.
    if (generalStatus == 0) {
        QByteArray data;
        if (!EipReplyData(reply.data(), replyLength, data)) {
            setStatus(ProtocolString(kBadSizeText));
            return;
        }
        m_pReceived->SetData(data);
    }
    QString text;
    GetCipStatusText(generalStatus, text);
    setStatus(KelFormat(ProtocolString(kCipStatusText), int(generalStatus)) + text);
}

// The repeat.

bool CUserLnkEIPOnlineAction::IsRepeatRunning() const
{
    // Both tests are needed: a thread stays joinable after its work has ended, and the running
    // flag is not a member of this page, so it cannot tell whose repeat it stands for.
    return m_Worker.joinable() && EipRepeatRunning() != 0;
}

void CUserLnkEIPOnlineAction::OnContinueCheck()
{
    // Unticking only signals the worker and does not wait for it. The thread is joined at the next
    // start or in stopRepeat, so the page stays responsive.
    if (!m_pContinue->GetValue()) {
        EnableControls(true);
        m_StopEvent.Set();
        m_pSend->setEnabled(true);
        return;
    }
    EnableControls(false);
    m_StopEvent.Reset();
    m_pSend->setEnabled(false);
    if (EipRepeatRunning())
        return;
    std::array<quint8, 4> bytes{};
    if (!readAddress(bytes))
        return;
    ensureConnection(hostOf(bytes));
    // An ended worker is still joinable, and assigning a new thread over it would terminate the
    // program.
    if (m_Worker.joinable())
        m_Worker.join();
    // The worker reads this member directly, so it is filled completely before the thread starts
    // and left alone while it runs. It is made anew so that nothing of an earlier repeat remains.
    m_Block = EipOnlineActionBlock{};
    m_Block.dwTargetAddress = storedOf(bytes);
    m_pPath->GetData(m_Block.path);
    m_Block.path.truncate(kPathRoom);
    m_pData->GetData(m_Block.data);
    m_Block.data.truncate(kDataRoom);
    m_Block.byService = quint8(m_pServiceNumber->text().trimmed().toUInt(nullptr, 10) & 0xFF);
    m_Block.bConnected = m_bConnected;
    m_Block.wConnectionHandle = m_wConnectionHandle;
    // Raised before the thread starts, so that checking the box again
    // cannot start a second worker.
    EipRepeatRunning() = 1;
    QObject* receiver = m_pReceiver.get();
    // Called on the worker, where widgets must not be touched. The queued call carries a copy of
    // the result to the thread of the receiver, and calls still waiting are dropped when the
    // receiver is destroyed.
    const EipRepeatSink sink = [this, receiver](const EipRepeatResult& result) {
        QMetaObject::invokeMethod(
            receiver, [this, result] { showReply(result); }, Qt::QueuedConnection);
    };
    const EipRepeatFailure failure = [receiver](const QString& text) {
        QMetaObject::invokeMethod(
            receiver, [text] { CAppTools::MessageBoxW(text, kBoxOk); }, Qt::QueuedConnection);
    };
    EipRepeatTimer* timer = repeatTimer() ? repeatTimer() : &DefaultRepeatTimer();
    try {
        // The thread uses members of the page through this, so the page must outlive it; the
        // destructor sees to that by joining in stopRepeat.
        m_Worker = std::thread([this, sink, failure, timer] {
            EipOnlineActionRepeat(m_Block, m_StopEvent, *timer, sink, failure);
        });
    } catch (const std::system_error&) {
        // No worker came into being to lower the flag, and left raised it would turn away every
        // later start.
        EipRepeatRunning() = 0;
    }
}

void CUserLnkEIPOnlineAction::showReply(const EipRepeatResult& result)
{
    if (m_pCounter)
        m_pCounter->SetValue(QString::number(result.counter));
    setStatus(result.status);
    if (!m_pReceived)
        return;
    // Clearing takes precedence over data. A result with neither leaves the last reply on show
    // while the counter and the status move on.
    if (result.clear) {
        QByteArray none;
        m_pReceived->SetData(none);
    } else if (result.hasData) {
        QByteArray data = result.data;
        m_pReceived->SetData(data);
    }
}

void CUserLnkEIPOnlineAction::stopRepeat()
{
    // Set before the join, as the worker would otherwise have no reason to end and the join would
    // wait on it. Without a worker the call merely leaves the event set, and OnContinueCheck
    // resets it before a new start.
    m_StopEvent.Set();
    // The worker only queues its results, so waiting for it never holds up
    // what it still has to do.
    if (m_Worker.joinable())
        m_Worker.join();
}
