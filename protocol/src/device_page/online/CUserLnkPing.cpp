/*
 * Drives a dialog page that pings one address, either once inside the button handler or repeatedly
 * from a worker thread. Control notifications arrive in OnUserChange. The target octets are copied
 * into a member before any ping, and the address field stays read-only while that copy is in use.
 * The worker and the page share atomic flags. Results travel back as calls queued to a receiver
 * object, and the last of these joins the thread and unlocks the controls. Ping and loop exclude
 * each other by disabling one another's control.
 */
#include "CUserLnkPing.h"

#include "BaseHostMessages.h"
#include "COnlineSession.h"
#include "UserDevicePageTools.h"

#include "CAppCtrlButton.h"
#include "CAppCtrlCheck.h"
#include "CAppCtrlList.h"
#include "CAppHostInterface.h"
#include "CAppMaskAddrCtl.h"
#include "CAppPageBuilders.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <system_error>

namespace {

constexpr unsigned kPingAddressId = 11225;
constexpr unsigned kPingButtonId = 11121;
constexpr unsigned kPingLoopId = 11119;
constexpr unsigned kPingStopOnErrorId = 11120;
constexpr unsigned kPingClearId = 11174;
constexpr unsigned kPingListId = 13606;
constexpr unsigned kPingResultColumnText = 11460;
constexpr unsigned kPingNoThreadText = 11663;

quint32 pingStoredAddress(const std::array<quint8, 4>& bytes)
{
    // First octet in the lowest-addressed byte, as the session takes it.
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// The ids given here must match those OnUserInit binds its controls to.
void buildPingPage(QWidget* page)
{
    using kel::widgets::AddDialogItem;
    page->setMinimumSize(440, 330);
    AddDialogItem(page, 11226, QStringLiteral("STATIC"), QRect(8, 12, 80, 20),
                  QStringLiteral("IP Address :"));
    AddDialogItem(page, kPingAddressId, QStringLiteral("MaskAddr16"), QRect(92, 8, 180, 24));
    AddDialogItem(page, kPingButtonId, QStringLiteral("BUTTON"), QRect(284, 8, 70, 24),
                  QStringLiteral("Ping"));
    AddDialogItem(page, kPingLoopId, QStringLiteral("BUTTON"), QRect(8, 40, 80, 20), QStringLiteral("Loop"));
    AddDialogItem(page, kPingStopOnErrorId, QStringLiteral("BUTTON"), QRect(92, 40, 120, 20),
                  QStringLiteral("Stop on Error"));
    AddDialogItem(page, kPingClearId, QStringLiteral("BUTTON"), QRect(284, 38, 70, 24),
                  QStringLiteral("Clear"));
    AddDialogItem(page, kPingListId, QStringLiteral("SysListView32"), QRect(8, 70, 424, 250));
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserLnkPing, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(CUserLnkPing, u"Link Ping")

void RegisterPingPageTemplate()
{
    kel::widgets::RegisterPageBuilder(CUserLnkPing::kDialogId, &buildPingPage);
}

// A QObject belongs to the thread that creates it, so the link has to be constructed on the UI
// thread for queued results to run there.
CUserLnkPing::CUserLnkPing() : m_pReceiver(std::make_unique<QObject>()) {}

CUserLnkPing::~CUserLnkPing()
{
    // The worker uses this object's members, so it must have ended before they are destroyed.
    StopWorker();
}

void CUserLnkPing::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserLnkPing"));
}

void CUserLnkPing::OnUserCreate()
{
    // Registered first, so that the dialog id has its builder when the view is added.
    RegisterPingPageTemplate();
    AddView(kDialogId, QString());
}

int CUserLnkPing::OnUserInit()
{
    m_pAddress = static_cast<CAppMaskAddrCtl*>(
        _AddCtrl(kPingAddressId, new CAppMaskAddrCtl(4, L'.', QStringLiteral("%03d"), 255)));
    // Returns the control with its concrete type, so the members below need no cast.
    const auto linked = [this](unsigned id, auto* control) {
        _AddCtrl(id, control);
        control->SetLink(this);
        return control;
    };
    m_pPing = linked(kPingButtonId, new CAppCtrlButton);
    m_pLoop = linked(kPingLoopId, new CAppCtrlCheck);
    m_pStopOnError = linked(kPingStopOnErrorId, new CAppCtrlCheck);
    m_pClear = linked(kPingClearId, new CAppCtrlButton);
    m_pList = linked(kPingListId, new CAppCtrlList);
    m_pList->AddColumn(ProtocolString(kPingResultColumnText));
    m_pList->resizeColumnToContents(0);
    QByteArray address;
    GetSelectedNetDeviceIp(address);
    m_pAddress->SetData(address);
    return CAppLnkSheet::OnUserInit();
}

int CUserLnkPing::OnUserChange(unsigned controlId)
{
    switch (controlId) {
    case kPingButtonId:
        OnPing();
        break;
    case kPingLoopId:
        OnLoopCheck();
        break;
    case kPingStopOnErrorId:
        // Mirrored into an atomic because the worker needs the setting and must not read the check
        // box.
        m_bStopOnError = m_pStopOnError->GetValue() != 0;
        break;
    case kPingClearId:
        if (m_pList)
            m_pList->RemoveAll();
        break;
    default:
        break;
    }
    return CAppLnkSheet::OnUserChange(controlId);
}

void CUserLnkPing::setAddressEditable(bool editable)
{
    if (m_pAddress)
        m_pAddress->SetReadOnly(editable ? 0 : 1);
}

// On failure the previous target is left as it was.
bool CUserLnkPing::readTarget()
{
    tagMASK_ADDR address{};
    if (!m_pAddress || !m_pAddress->GetAddress(0, &address) || address.nBadPart != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        m_Target[size_t(i)] = address.abyPart[i];
    return true;
}

void CUserLnkPing::OnPing()
{
    COnlineSession* session = GetOnlineSession();
    if (!session || !session->m_bOnline)
        return;
    // The ping runs on the UI thread and blocks it. The controls are restored below even when the
    // address is not valid and nothing is sent.
    setAddressEditable(false);
    m_pLoop->setEnabled(false);
    if (readTarget()) {
        const kel::detail::WaitCursor wait;
        PingOnce();
    }
    m_pLoop->setEnabled(true);
    setAddressEditable(true);
}

void CUserLnkPing::PingOnce()
{
    try {
        QString line;
        COnlineSession* session = GetOnlineSession();
        const bool succeeded = session && session->Ping(pingStoredAddress(m_Target), line);
        // Applies only while the loop flag is set. A failed single ping skips this and still lists
        // the text the session supplied.
        if (!succeeded && m_bStopOnError && m_bLoop && !m_bStop) {
            m_bStop = true;
            m_pLoop->SetValue(0);
            m_bLoop = false;
            m_pPing->setEnabled(true);
        }
        if (!m_bStop)
            appendRow(line);
    } catch (...) {
    }
}

void CUserLnkPing::appendRow(const QString& line)
{
    if (!m_pList)
        return;
    // Trimming comes before the append, so the list can hold one row more than the limit: at 501
    // rows one is deleted, then the new row makes 501 again.
    while (m_pList->GetCount() > kKeptRows)
        m_pList->DeleteItem(0);
    const int row = m_pList->AddItem(0, line, -1);
    m_pList->resizeColumnToContents(0);
    // A negative index from AddItem falls back to the last row.
    if (QTreeWidgetItem* item = m_pList->topLevelItem(row >= 0 ? row : m_pList->GetCount() - 1))
        m_pList->scrollToItem(item);
}

void CUserLnkPing::OnLoopCheck()
{
    m_bLoop = m_pLoop->GetValue() != 0;
    if (!m_bLoop) {
        // The box stays disabled until workerEnded, so the loop cannot be checked again while the
        // old worker is still finishing.
        if (m_bWorkerRunning) {
            m_bStop = true;
            m_pLoop->setEnabled(false);
        }
        return;
    }
    if (m_bWorkerRunning || !readTarget())
        return;
    m_pPing->setEnabled(false);
    setAddressEditable(false);
    // A worker that has ended may not have been joined yet, and assigning to a joinable
    // std::thread terminates the program.
    if (m_Worker.joinable())
        m_Worker.join();
    // Raised before the thread starts, so that a second check cannot start
    // a second worker.
    m_bWorkerRunning = true;
    try {
        m_Worker = std::thread([this] { PingLoopWorker(); });
    } catch (const std::system_error&) {
        // No thread was started, so workerEnded will never run and the flag and controls are
        // restored here.
        m_bWorkerRunning = false;
        m_pPing->setEnabled(true);
        setAddressEditable(true);
        CAppTools::MessageBoxW(ProtocolString(kPingNoThreadText), kBoxOk);
    }
}

void CUserLnkPing::PingLoopWorker()
{
    // Copied once, so the whole loop pings the address it started with.
    const quint32 target = pingStoredAddress(m_Target);
    // Only the stop flag ends this loop; clearing the loop flag alone does not.
    while (true) {
        QString line;
        bool succeeded = false;
        // An exception counts as a failed ping. Letting it leave the thread function would
        // terminate the program.
        try {
            COnlineSession* session = GetOnlineSession();
            succeeded = session && session->Ping(target, line);
        } catch (...) {
        }
        bool listed = true;
        // A stop the user has already requested is not handled as an error stop. The failing
        // ping's line is not listed.
        if (!succeeded && m_bStopOnError && m_bLoop && !m_bStop) {
            m_bStop = true;
            m_bLoop = false;
            listed = false;
            QMetaObject::invokeMethod(
                m_pReceiver.get(), [this] { showLoopResult(false, QString()); }, Qt::QueuedConnection);
        }
        // A ping that was in flight when the stop came is dropped without a row.
        if (m_bStop)
            break;
        if (listed)
            QMetaObject::invokeMethod(
                m_pReceiver.get(), [this, line] { showLoopResult(true, line); }, Qt::QueuedConnection);
        std::this_thread::sleep_for(std::chrono::milliseconds(kLoopPauseMs));
        // Checked again so that a stop during the pause does not cost another ping.
        if (m_bStop)
            break;
    }
    // Reset for the next run, since a flag left set would also keep single pings out of the list.
    m_bStop = false;
    if (!m_bClosing)
        QMetaObject::invokeMethod(
            m_pReceiver.get(), [this] { workerEnded(); }, Qt::QueuedConnection);
    m_bWorkerRunning = false;
}

void CUserLnkPing::showLoopResult(bool listed, const QString& line)
{
    if (listed) {
        appendRow(line);
        return;
    }
    // The loop stopped on an error: the box is cleared for the user.
    if (m_pLoop)
        m_pLoop->SetValue(0);
    if (m_pPing)
        m_pPing->setEnabled(true);
}

void CUserLnkPing::workerEnded()
{
    // This call may run before the worker has cleared its running flag. Joining first ensures that
    // a loop checked after the box is enabled is not turned away.
    if (m_Worker.joinable())
        m_Worker.join();
    if (m_pLoop)
        m_pLoop->setEnabled(true);
    if (m_pPing)
        m_pPing->setEnabled(true);
    setAddressEditable(true);
}

// Blocks until the ping in progress or the pause is over. The join does not depend on the running
// flag, because a finished thread remains joinable and destroying it in that state would terminate
// the program.
void CUserLnkPing::StopWorker()
{
    if (m_bWorkerRunning) {
        const kel::detail::WaitCursor wait;
        m_bStop = true;
        m_bClosing = true;
    }
    // The worker only queues its results, so waiting for it never holds up
    // what it still has to do.
    if (m_Worker.joinable())
        m_Worker.join();
    m_bWorkerRunning = false;
}
