/*
 * Shows and edits a device's name, comment, number, address and state, and pings the address once
 * or in a loop. OnInitDialog loads the controls from the node, and OnKillActive checks the input
 * and writes most of it back; a chosen number goes into the node at once. While the link box is
 * ticked, the number determines the last byte of the address. The page and its ping worker share
 * m_state, which holds a packed copy of the address that noteAddress must refresh after changes. A
 * running loop has to be stopped and joined before the page goes away.
 */
#include "CPageDeviceGeneral.h"

#include "PageControlIds.h"
#include "PageDesignation.h"

#include "CMFCCtrlList.h"
#include "CNextPrevSheet.h"

#include "COnlineSession.h"
#include "UserAddressChecks.h"
#include "UserConfigKeys.h"
#include "UserDevicePageTools.h"
#include "UserDeviceQueries.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"

#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

namespace {

constexpr quint32 kGeneralPropertiesCommand = 20005;
constexpr quint32 kDuplicateNamedCommand = 20020;
constexpr quint32 kAddressReadOnlyFlag = 2;
constexpr unsigned kPingResultText = 11460;
constexpr unsigned kChangeEdsText = 11359;
constexpr unsigned kNoThreadText = 11663;
// Pause between two looks at stopRequest while the page waits for the worker to acknowledge a
// stop.
constexpr unsigned long kStopPollMs = 100;

const QString kAutoLinkKey = QStringLiteral("AUTOLINK");

// One function shared by all pages of this class. While it is empty, sessionPing uses the online
// session.
DevicePingFunction& installedPing()
{
    static DevicePingFunction ping;
    return ping;
}

// An installed function takes precedence over the session. With neither, the result is 0 and line
// stays unchanged.
int sessionPing(quint32 address, QString& line)
{
    if (const DevicePingFunction& ping = installedPing())
        return ping(address, line);
    COnlineSession* session = GetOnlineSession();
    return session ? session->Ping(address, line) : 0;
}

bool deviceHasChild(CAppParamGroup* group, const QString& key)
{
    CAppParam* child = nullptr;
    return group && group->GetAt<CAppParam>(key, child) && child;
}

} // namespace

// Passing an empty function brings the online session back into use.
void CPageDeviceGeneral::SetPingFunction(const DevicePingFunction& ping)
{
    installedPing() = ping;
}

CPageDeviceGeneral::CPageDeviceGeneral() : CHelpPage(kDialogId)
{
    SetTitle(QStringLiteral("General"));
}

CPageDeviceGeneral::CPageDeviceGeneral(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("General"));
}

// The worker's callbacks capture this page, so the worker must have ended before the members are
// destroyed. The child controls StopPing touches still exist here; Qt deletes them later, in the
// base destructor.
CPageDeviceGeneral::~CPageDeviceGeneral()
{
    StopPing();
}

CAppParamGroup* CPageDeviceGeneral::node() const
{
    return m_pNode ? m_pNode->GetGroup() : nullptr;
}

// Controls carry their numeric id as object name, in decimal. A missing control gives null, so
// callers test the result.
QWidget* CPageDeviceGeneral::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

QTreeWidget* CPageDeviceGeneral::GetPingList() const
{
    return controlAs<QTreeWidget>(pageids::kPingList);
}

CMFCCtrlList* CPageDeviceGeneral::GetList() const
{
    return controlAs<CMFCCtrlList>(pageids::kParamList);
}

bool CPageDeviceGeneral::isOnline()
{
    COnlineSession* session = GetOnlineSession();
    return session && session->m_bOnline == 1;
}

// Gives null if there is no node, no address entry, or an entry that is not an array.
CAppParamArray* CPageDeviceGeneral::address() const
{
    CAppParamArray* found = nullptr;
    CAppParam* param = nullptr;
    if (node() && node()->GetAt<CAppParam>(userkeys::kAddress, param) && param)
        found = dynamic_cast<CAppParamArray*>(param);
    return found;
}

// For paths that cannot go on without an address: a missing one is raised as an error, and callers
// use the result without testing it.
CAppParamArray* CPageDeviceGeneral::requireAddress() const
{
    CAppParamArray* found = address();
    if (!found)
        RaiseBadPointer("cpagedevicegeneral", __LINE__);
    return found;
}

void CPageDeviceGeneral::noteAddress()
{
    CAppParamArray* bytes = address();
    if (!bytes || bytes->GetSize() < 4) {
        m_state.hasAddress = 0;
        return;
    }
    const auto* octets = reinterpret_cast<const unsigned char*>(bytes->GetData());
    m_state.address =
        quint32(octets[0]) | quint32(octets[1]) << 8 | quint32(octets[2]) << 16 | quint32(octets[3]) << 24;
    m_state.hasAddress = 1;
}

// The order matters: the number is read before applyLinkState, which may write it into the
// address, and the address is noted for the ping only after that.
int CPageDeviceGeneral::OnInitDialog()
{
    CAppParamGroup* group = node();
    if (IsGenericDevice(m_pNode))
        if (QWidget* change = control(pageids::kChangeEds)) {
            change->show();
            change->setEnabled(GetCurrentCommand() == kGeneralPropertiesCommand);
        }
    if (QTreeWidget* pings = GetPingList()) {
        pings->setHeaderLabels({ProtocolString(kPingResultText)});
        pings->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    LoadExtended(m_pNode, nullptr);
    if (CMFCCtrlList* list = GetList()) {
        list->SetStandardColumns(1);
        list->BindNames(CMFCCtrlList::AfterFill(), m_pNode, {userkeys::kAddress}, m_pResources);
        list->BuildRows();
    }
    // The value -1 stands for a missing state; then, as with any value other than 0 and 1, the
    // check box is left as it is.
    qint32 state = -1;
    if (group && deviceHasChild(group, userkeys::kState))
        group->GetValue(userkeys::kState, state);
    if ((state == 0 || state == 1) && controlAs<QCheckBox>(pageids::kState))
        controlAs<QCheckBox>(pageids::kState)->setChecked(state == 1);
    LoadNodeDesignation(group, m_strName, m_strComment);
    quint32 number = kNoNumber;
    FillDeviceNumberCombo(number, controlAs<QComboBox>(pageids::kNumber), m_pNode);
    // Values above kNoNumber are reduced to it, so applyNumberToAddress has a single value to test
    // for no number.
    m_nNumber = number > kNoNumber ? kNoNumber : number;
    applyLinkState();
    if (IsDiagnosticMode() == 1)
        applyDiagnosticMode();
    // The ping controls need an online session; the rest of the page works without one.
    if (!isOnline())
        for (unsigned id : {pageids::kPing, pageids::kLoop, pageids::kStopOnError, pageids::kClearPings})
            if (QWidget* widget = control(id))
                widget->setEnabled(false);
    UpdateData(0);
    noteAddress();
    // Qt emits activated and clicked for user actions and not for setChecked or setCurrentIndex,
    // so the page can change its own controls without running these handlers.
    if (auto* numbers = controlAs<QComboBox>(pageids::kNumber))
        QObject::connect(numbers, &QComboBox::activated, this, [this](int index) { OnNumberChosen(index); });
    const auto onClick = [this](unsigned id, void (CPageDeviceGeneral::*handler)()) {
        if (auto* button = controlAs<QAbstractButton>(id))
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, handler] { (this->*handler)(); });
    };
    onClick(pageids::kLink, &CPageDeviceGeneral::OnLinkClicked);
    onClick(pageids::kChangeEds, &CPageDeviceGeneral::OnChangeEds);
    onClick(pageids::kPing, &CPageDeviceGeneral::OnPing);
    onClick(pageids::kClearPings, &CPageDeviceGeneral::OnClear);
    onClick(pageids::kStopOnError, &CPageDeviceGeneral::OnStopOnError);
    onClick(pageids::kLoop, &CPageDeviceGeneral::OnLoop);
    // A duplicate named at once: the name taken above is applied without
    // the user seeing the sheet.
    if (GetCurrentCommand() == kDuplicateNamedCommand)
        if (CNextPrevSheet* sheet = GetSheet())
            QMetaObject::invokeMethod(
                sheet, [sheet] { sheet->EndSheet(CNextPrevSheet::END_OK); }, Qt::QueuedConnection);
    return 1;
}

// Brings the check box, the address's read-only flag and the address itself in line with the
// stored AUTOLINK value. A device without that entry cannot be linked, so the box is hidden.
void CPageDeviceGeneral::applyLinkState()
{
    CAppParamGroup* group = node();
    auto* link = controlAs<QCheckBox>(pageids::kLink);
    if (!group || !link)
        return;
    if (!deviceHasChild(group, kAutoLinkKey)) {
        link->hide();
        return;
    }
    qint32 autoLink = 0;
    group->GetValue(kAutoLinkKey, autoLink);
    CAppParamArray* bytes = address();
    // Without the link the address becomes editable. ModifyFlags takes flags to remove first and
    // flags to add second, as the opposite call below shows.
    if (autoLink != 1) {
        if (bytes)
            bytes->ModifyFlags(kAddressReadOnlyFlag, 0);
        link->setChecked(false);
        return;
    }
    if (bytes) {
        bytes->ModifyFlags(0, kAddressReadOnlyFlag);
        applyNumberToAddress();
    }
    link->setChecked(true);
}

void CPageDeviceGeneral::applyNumberToAddress()
{
    CAppParamArray* bytes = requireAddress();
    bytes->ModifyFlags(0, kAddressReadOnlyFlag);
    if (m_nNumber != kNoNumber && bytes->GetSize() >= 4) {
        // Works on a copy of all bytes and stores it as a whole, so bytes beyond the fourth are
        // kept.
        QByteArray value(bytes->GetData(), int(bytes->GetSize()));
        value[3] = char(m_nNumber & 0xFF);
        bytes->SetData(value);
    }
    noteAddress();
}

// Locks everything that changes the device. The ping controls are left alone, so pinging stays
// possible when online.
void CPageDeviceGeneral::applyDiagnosticMode()
{
    if (auto* name = controlAs<QLineEdit>(pageids::kName))
        name->setReadOnly(true);
    if (auto* comment = controlAs<QPlainTextEdit>(pageids::kComment))
        comment->setReadOnly(true);
    for (unsigned id : {pageids::kNumber, pageids::kLink, pageids::kState, pageids::kChangeEds})
        if (QWidget* widget = control(id))
            widget->setEnabled(false);
    if (CMFCCtrlList* list = GetList())
        list->SetReadOnlyMode(1);
}

// With save 0 the name and comment go from the members to the controls, with 1 the other way. A
// result of 0 makes OnKillActive refuse to leave the page.
int CPageDeviceGeneral::UpdateData(int save)
{
    return ExchangeDesignation(this, save, kNameLimit, kCommentLimit, m_strName, m_strComment);
}

// Builds the rows anew from the node's values. A negative selection, meaning no current row,
// becomes row 0.
void CPageDeviceGeneral::rebuildList(bool keepSelection)
{
    CMFCCtrlList* list = GetList();
    if (!list)
        return;
    const int selected = keepSelection ? list->GetCurrentItem() : 0;
    list->RemoveAll();
    list->BuildRows();
    list->SetCurrentItem(selected < 0 ? 0 : selected);
    noteAddress();
}

int CPageDeviceGeneral::OnSetActive()
{
    // OnInitDialog builds its rows before applyLinkState can change the address, so the list is
    // built again here to show the current value.
    rebuildList(false);
    if (CMFCCtrlList* list = GetList())
        list->setFocus();
    return CHelpPage::OnSetActive();
}

// Returning 0 keeps the page active. The ping is stopped first, so a loop ends even if the input
// is then refused.
int CPageDeviceGeneral::OnKillActive()
{
    StopPing();
    CAppParamGroup* group = node();
    if (!group || !UpdateData(1))
        return 0;
    // The name is stored before IsTopicValid, which receives only the node and no name of its own.
    group->SetValue(userkeys::kTopicName, m_strName);
    // Without an address entry the check receives an empty array.
    QByteArray bytes;
    if (CAppParamArray* ip = address())
        bytes = QByteArray(ip->GetData(), int(ip->GetSize()));
    if (!ValidateIpAgainstModule(bytes, 1))
        return 0;
    if (!IsTopicValid(m_pNode))
        return 0;
    auto* link = controlAs<QCheckBox>(pageids::kLink);
    const qint32 linked = link && link->isChecked() ? 1 : 0;
    if (deviceHasChild(group, kAutoLinkKey))
        group->SetValue(kAutoLinkKey, linked);
    // Kept for the whole program, also when this device has no AUTOLINK entry.
    g_bLastAutoLink = linked;
    auto* state = controlAs<QCheckBox>(pageids::kState);
    group->SetValue(userkeys::kState, qint32(state && state->isChecked() ? 1 : 0));
    group->SetValue(userkeys::kComment, m_strComment);
    return 1;
}

// The number is stored in the node at once, without waiting for OnKillActive. The address follows
// only while the link box is ticked.
void CPageDeviceGeneral::OnNumberChosen(int index)
{
    auto* numbers = controlAs<QComboBox>(pageids::kNumber);
    if (!numbers || index < 0 || !node())
        return;
    m_nNumber = numbers->itemData(index).toUInt();
    node()->SetValue(userkeys::kNumber, m_nNumber);
    auto* link = controlAs<QCheckBox>(pageids::kLink);
    if (!link || !link->isChecked())
        return;
    applyNumberToAddress();
    rebuildList(true);
}

// Unticking only makes the address editable and keeps its value; ticking overwrites the last byte
// with the number. The AUTOLINK entry itself is written in OnKillActive.
void CPageDeviceGeneral::OnLinkClicked()
{
    CAppParamArray* bytes = requireAddress();
    auto* link = controlAs<QCheckBox>(pageids::kLink);
    if (!link || !link->isChecked()) {
        bytes->ModifyFlags(kAddressReadOnlyFlag, 0);
        noteAddress();
        return;
    }
    applyNumberToAddress();
    rebuildList(true);
}

// Nothing is replaced unless the user confirms, chooses an entry and the page's input passes the
// checks of OnKillActive, which also stops a running ping.
void CPageDeviceGeneral::OnChangeEds()
{
    if (CAppTools::MessageBoxW(ProtocolString(kChangeEdsText), kBoxOkCancel) != kAnswerOk)
        return;
    CDeviceDialogService* dialogs = GetDeviceDialogService();
    QRNXML_ELEMENT* entry = nullptr;
    if (!dialogs || dialogs->RunChooseEds(entry) != 1 || !entry)
        return;
    if (!UpdateData(1) || !OnKillActive())
        return;
    // The sheet ends with Cancel before the device it shows is replaced;
    // its window goes once this handler returns.
    if (CNextPrevSheet* sheet = GetSheet())
        sheet->EndSheet(CNextPrevSheet::END_CANCEL);
    ReplaceDeviceEds(nullptr, m_pNode, entry);
}

void CPageDeviceGeneral::OnPing()
{
    if (!isOnline())
        return;
    auto* ping = controlAs<QPushButton>(pageids::kPing);
    if (ping)
        ping->setEnabled(false);
    pingOnUiThread();
    if (ping)
        ping->setEnabled(true);
}

// The address is noted again first, as the user may have edited it in the list since the last
// time.
void CPageDeviceGeneral::pingOnUiThread()
{
    noteAddress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DevicePingWorker::PingOnce(
        m_state, &sessionPing, this, [this] { OnPingLine(); }, [this] { onLoopStoppedByError(); });
    QApplication::restoreOverrideCursor();
}

void CPageDeviceGeneral::OnClear()
{
    if (QTreeWidget* pings = GetPingList())
        pings->clear();
}

// Goes straight into the shared state, so no new worker is needed for the choice to be stored.
void CPageDeviceGeneral::OnStopOnError()
{
    auto* box = controlAs<QCheckBox>(pageids::kStopOnError);
    m_state.stopOnError = box && box->isChecked() ? 1 : 0;
}

// Waits for the thread to end before the object is released. A worker still in its loop must have
// been asked to stop first, or the wait does not end.
void CPageDeviceGeneral::joinWorker()
{
    if (m_pWorker) {
        m_pWorker->Wait();
        m_pWorker.reset();
    }
}

// Unticking stops the running loop and waits for its end; ticking starts a new worker. The single
// ping button is disabled as long as the loop runs.
void CPageDeviceGeneral::OnLoop()
{
    if (!isOnline())
        return;
    auto* loop = controlAs<QCheckBox>(pageids::kLoop);
    auto* ping = controlAs<QPushButton>(pageids::kPing);
    m_state.loop = loop && loop->isChecked() ? 1 : 0;
    if (!m_state.loop && m_state.running) {
        m_state.stopRequest = 1;
        // The page sets stopRequest and waits until it is reset, which is the sign that the loop
        // has seen the request. Only then is the worker joined and the state cleared.
        while (m_state.stopRequest)
            QThread::msleep(kStopPollMs);
        joinWorker();
        m_state.Clear();
        if (ping)
            ping->setEnabled(true);
    }
    if (!m_state.loop)
        return;
    if (ping)
        ping->setEnabled(false);
    // A worker that ended by itself is still held in m_pWorker and is released here before its
    // successor is made.
    joinWorker();
    noteAddress();
    m_state.stopRequest = 0;
    m_pWorker = std::make_unique<DevicePingWorker>(
        m_state, &sessionPing, this, [this] { OnPingLine(); }, [this] { onLoopStoppedByError(); });
    // Set before Start, so the state already says running when the thread begins; a failed start
    // takes it back.
    m_state.running = 1;
    if (!m_pWorker->Start()) {
        m_state.running = 0;
        m_pWorker.reset();
        CAppTools::MessageBoxW(ProtocolString(kNoThreadText), kBoxOk);
        if (ping)
            ping->setEnabled(true);
    }
}

// Brings the controls back to the state without a loop. The worker object is not released here; a
// later joinWorker does that.
void CPageDeviceGeneral::onLoopStoppedByError()
{
    if (auto* loop = controlAs<QCheckBox>(pageids::kLoop))
        loop->setChecked(false);
    m_state.loop = 0;
    if (auto* ping = controlAs<QPushButton>(pageids::kPing))
        ping->setEnabled(true);
}

// Used when the page is left and when it is destroyed. Without a running loop there may still be a
// finished worker to join, so that is done in both cases.
void CPageDeviceGeneral::StopPing()
{
    if (!m_state.running) {
        joinWorker();
        return;
    }
    m_state.stopRequest = 1;
    while (m_state.stopRequest)
        QThread::msleep(kStopPollMs);
    joinWorker();
    m_state.Clear();
    if (auto* loop = controlAs<QCheckBox>(pageids::kLoop))
        loop->setChecked(false);
    m_state.loop = 0;
    if (auto* ping = controlAs<QPushButton>(pageids::kPing))
        ping->setEnabled(true);
    m_state.running = 0;
}

// Takes one line from the shared state; if there is none, nothing is changed.
void CPageDeviceGeneral::OnPingLine()
{
    QString line;
    if (!m_state.Take(line))
        return;
    QTreeWidget* pings = GetPingList();
    if (!pings)
        return;
    // The oldest lines are at the top and go first. takeTopLevelItem hands the item over to the
    // caller, so it has to be deleted here; the new item below belongs to the tree.
    while (pings->topLevelItemCount() > kPingLines)
        delete pings->takeTopLevelItem(0);
    auto* item = new QTreeWidgetItem(pings, QStringList{line});
    pings->scrollToItem(item);
}
