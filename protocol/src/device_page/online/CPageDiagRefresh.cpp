// The diagnostic page's refresh cycle: the timer, the values of a
// connection, its I/O data, the status text, the packet counts, and the
// counter controls of development mode.

#include "CPageDiag.h"
#include "CPageDiagControls.h"

#include "CMFCCtrlEditDumpView.h"
#include "DiagStatusText.h"

#include "CMFCCtrlList.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "UserChannelTotals.h"
#include "UserDeviceQueries.h"
#include "UserServices.h"
#include "UserStatusTexts.h"

#include "CAppParamGroup.h"
#include "CAppVariant.h"

#include "CipProbe.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cstring>

using namespace pagediag;

namespace {

constexpr unsigned kTruncatedText = 11608;
constexpr unsigned kConnectionStatFailed = 11455;
constexpr unsigned kConnectionDataFailed = 11456;
constexpr unsigned kLocalSlaveStatFailed = 11462;
constexpr unsigned kLocalSlaveDataFailed = 11463;
constexpr unsigned kResetFailed = 11471;
constexpr unsigned kCheckingFailed = 11500;
constexpr int kErrorLevel = 0;
// Marks a packet sample that has not been taken; the header gives both samples this value at the
// start.
constexpr quint32 kNoSample = 0xFFFFFFFF;
// Shown in place of a value: in the whole list after a failed read or when refreshing is switched
// off, and in the connection fields of a rack-optimised module.
const QString kHidden = QStringLiteral("###");
const QString kTheoreticalPackets = QStringLiteral("THEO_PACKETS");
const QString kRealPackets = QStringLiteral("REAL_PACKETS");

QString statusText(quint32 status, quint8 cipStatus)
{
    return QString::fromUtf16(FormatFunctionStatus(status, cipStatus));
}

} // namespace

// A second activation without a deactivation in between changes nothing, as m_nTimerId is then
// still set. The timer is created once, belongs to the page and is reused, so its signal is
// connected once and a period gives one tick.
int CPageDiag::OnSetActive()
{
    if (m_nTimerId == 0) {
        if (!m_pTimer) {
            m_pTimer = new QTimer(this);
            connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
        }
        m_pTimer->start(kPeriodMs);
        m_nTimerId = kTimerId;
    }
    return 1;
}

// Stops the timer but keeps the object for the next activation. It may be called before the page
// was ever active, when there is no timer yet.
int CPageDiag::OnKillActive()
{
    if (m_pTimer)
        m_pTimer->stop();
    m_nTimerId = 0;
    return 1;
}

void CPageDiag::StopRunningWork()
{
    // The timer is all there is to stop here, because the module reads run inside the tick itself
    // and not in a thread of their own.
    OnKillActive();
}

void CPageDiag::OnTimer(int timerId)
{
    auto* refresh = findChild<QAbstractButton*>(QString::number(kRefreshCheck));
    // Outside diagnostic mode the tick reads nothing and switches the refresh box off; this method
    // does not enable it again.
    if (!IsDiagnosticMode()) {
        refresh->setChecked(false);
        refresh->setEnabled(false);
        return;
    }
    // A tick that arrives while an earlier one is still being handled is dropped, so refreshes
    // cannot nest.
    if (timerId != kTimerId || m_bRefreshing)
        return;
    m_bRefreshing = true;
    try {
        const int image = selectedImage();
        // The image of the selected item decides what is read: a connection gives the counters,
        // "IO Data" the bytes, anything else the status text alone. Without a selection or a
        // connection parameter the tick does nothing.
        if (image >= 0 && GetSelectedConnectionParam()) {
            if (refresh->isChecked()) {
                if (image == kImageConnection)
                    RefreshCounters();
                else if (image == kImageIoData) {
                    RefreshIoData();
                    // The packet counters are not read while this item is selected, so an old
                    // sample would give a difference over a much longer time than usual.
                    forgetPacketSamples();
                } else
                    RefreshStatus();
                // The count restarts at 1, not 0: after 4294967295 it is set to 0 and the
                // increment below follows at once.
                if (m_dwRefreshCount == 0xFFFFFFFF)
                    m_dwRefreshCount = 0;
                ++m_dwRefreshCount;
                findChild<QLabel*>(QString::number(kRefreshCount))
                    ->setText(QString::number(m_dwRefreshCount));
            } else {
                // Clears the list once, on the tick that first finds the box unchecked, and not on
                // each tick after it. m_bWasChecked starts as true, so a page opened with the box
                // unchecked is cleared as well.
                if (m_bWasChecked && image == kImageConnection)
                    ClearCounterValues();
                forgetPacketSamples();
            }
            m_bWasChecked = refresh->isChecked();
        }
    } catch (...) {
    }
    m_bRefreshing = false;
}

// Empties both samples and starts again with the first, so the next two readings only fill them
// and give no packet count.
void CPageDiag::forgetPacketSamples()
{
    m_dwSampleA = kNoSample;
    m_dwSampleB = kNoSample;
    m_nSampleToggle = 1;
}

// Reading from the module.

bool CPageDiag::requestStat(StatRequest request, quint16 id, DiagRecordBytes& record, quint32& status,
                            quint8& cip)
{
    CipProbeDiagStat stat{};
    quint16 size = sizeof stat;
    bool done = false;
    // An exception from the client counts as a failed request; status and cip then hold whatever
    // was set before it.
    try {
        done = request(m_dwModuleIp, id, &stat, &size, &cip, &status) != 0;
    } catch (...) {
    }
    // Copies the size of the record, which must therefore not exceed that of the client's
    // structure. On failure the record is left untouched.
    if (done)
        std::memcpy(record.data(), &stat, record.size());
    return done;
}

bool CPageDiag::ReadConnectionStat(DiagRecordBytes& record)
{
    quint32 status = 0;
    quint8 cip = 0;
    quint16 id = 0;
    // Without an id no request is made, and the caller sees the same false as after a failed one.
    if (!GetSelectedConnectionId(id))
        return false;
    if (requestStat(&CipProbe_GetIOCnxStat, id, record, status, cip))
        return true;
    reportFailure(
        KelFormat(ProtocolString(kConnectionStatFailed), selectedConnectionName(), statusText(status, cip)));
    return false;
}

bool CPageDiag::ReadLocalSlaveStat(DiagRecordBytes& record)
{
    quint32 status = 0;
    quint8 cip = 0;
    quint16 id = 0;
    if (!GetSelectedConnectionId(id))
        return false;
    if (requestStat(&CipProbe_GetLocalSlaveStat, id, record, status, cip))
        return true;
    // Goes to the host directly, not through reportFailure, so the message is not tied to the
    // selected connection's parameter.
    SendHostMessage(KelFormat(ProtocolString(kLocalSlaveStatFailed), statusText(status, cip)) + u'\n',
                    kErrorLevel);
    return false;
}

bool CPageDiag::readStat(DiagRecordBytes& record)
{
    // Zeroed first, so that a failed read leaves zeros and not the values of an earlier one. Mode
    // 3 is the local slave.
    record.fill(0);
    return m_nMode == 3 ? ReadLocalSlaveStat(record) : ReadConnectionStat(record);
}

bool CPageDiag::ReadConnectionData(bool output, CipProbeDiagInOut& io)
{
    quint16 id = 0;
    if (!GetSelectedConnectionId(id))
        return false;
    quint8 cip = 0;
    quint32 status = 0;
    bool done = false;
    try {
        // Both directions have the same signature, so only the function differs; an exception is
        // handled as a failure, as in requestStat.
        done = (output ? CipProbe_GetOutputIOCnx : CipProbe_GetInputIOCnx)(m_dwModuleIp, id, &io, &cip,
                                                                           &status) != 0;
    } catch (...) {
    }
    if (!done)
        reportFailure(KelFormat(ProtocolString(kConnectionDataFailed), selectedConnectionName(),
                                statusText(status, cip)));
    return done;
}

bool CPageDiag::ReadLocalSlaveData(bool output, CipProbeDiagInOut& io)
{
    quint16 id = 0;
    if (!GetSelectedConnectionId(id))
        return false;
    quint8 cip = 0;
    quint32 status = 0;
    bool done = false;
    try {
        done = (output ? CipProbe_GetOutputLocalSlave : CipProbe_GetInputLocalSlave)(m_dwModuleIp, id, &io,
                                                                                     &cip, &status) != 0;
    } catch (...) {
    }
    // Only a failed input read of a "SLAVE_EIP" node is reported. A failed output read, or one on
    // another node, shows only as empty fields.
    if (!done && !output && m_pNode && m_pNode->GetAlias() == QStringLiteral("SLAVE_EIP"))
        SendHostMessage(KelFormat(ProtocolString(kLocalSlaveDataFailed), statusText(status, cip)) + u'\n',
                        kErrorLevel);
    return done;
}

// toStatus also puts the text into the status box. The cyclic reads leave it off, while the reset
// and checking commands, which the user starts, set it.
void CPageDiag::reportFailure(const QString& text, bool toStatus)
{
    OutputParamMessage(text + u'\n', kErrorLevel, GetSelectedConnectionParam());
    if (toStatus)
        SetStatusText(text + u'\n');
}

// The values of a connection.

void CPageDiag::RefreshCounters()
{
    DiagRecordBytes record{};
    const bool read = readStat(record);
    if (!m_pDiagList)
        return;
    // A failed read replaces the values with "###" so that old numbers do not pass for current
    // ones; the status box keeps its text.
    if (!read) {
        ClearCounterValues();
        return;
    }
    SetStatusText(BuildStatusText(record));
    writeRecordValues(record);
    // The values above go into the page's parameter group; the list is told once, after all of
    // them are written.
    dynamic_cast<CMFCCtrlList*>(findChild<QWidget*>(QString::number(kList)))->UpdateValues();
}

void CPageDiag::writeRecordValues(const DiagRecordBytes& record)
{
    for (const DiagField& field : DiagRecordLevelFields())
        SetDiagValue(QString::fromUtf16(field.key), FormatDiagField(record, field));
    SetDiagValue(kTheoreticalPackets, QString::number(theoreticalPackets(record)));
    quint32 real = 0;
    // Until an earlier sample exists there is no difference to show, and the row keeps its former
    // text.
    if (realPackets(DiagPacketSum(record), real))
        SetDiagValue(kRealPackets, QString::number(real));
    bool hidden = false;
    // A local slave is not asked for its connection type, so its connection fields are always
    // written from the record.
    if (m_nMode != 3)
        hidden = GetConnType(GetSelectedConnectionParam()->GetGroup()) == kRackOptimisedConnection;
    for (const DiagField& field : DiagConnectionLevelFields())
        SetDiagValue(QString::fromUtf16(field.key), hidden ? kHidden : FormatDiagField(record, field));
}

// A key the list does not hold is passed over, so the field tables may name more fields than the
// shown list has.
void CPageDiag::SetDiagValue(const QString& key, const QString& text)
{
    CAppParam* param = nullptr;
    if (m_pDiagList && m_pDiagList->GetAt<CAppParam>(key, param) && param)
        m_pDiagList->SetValue(key, text);
}

void CPageDiag::ClearCounterValues()
{
    if (!m_pDiagList)
        return;
    for (CAppKeyPosition at = m_pDiagList->GetStartPosition(); at;) {
        CAppParam* param = m_pDiagList->GetNextPtr(at);
        // Heading rows carry no value and are left alone.
        if (param && !IsDiagHeadingKey(param->GetKey()))
            m_pDiagList->SetValue(param->GetKey(), kHidden);
    }
    dynamic_cast<CMFCCtrlList*>(findChild<QWidget*>(QString::number(kList)))->UpdateValues();
}

// A local slave's rate comes from the two intervals in its record: 10 and 20 give 1000 / 10 + 1000
// / 20 = 150. The fraction is dropped at the end, so 30 with no second interval gives 33. Other
// connections get their rate from the configuration, or 0 when it cannot be worked out.
quint32 CPageDiag::theoreticalPackets(const DiagRecordBytes& record) const
{
    if (m_nMode == 3) {
        const quint32 ot = DiagOtApi(record);
        const quint32 to = DiagToApi(record);
        // Without an interval that direction sends nothing.
        const double rate = (ot ? 1000.0 / ot : 0.0) + (to ? 1000.0 / to : 0.0);
        return quint32(rate);
    }
    double packets = 0.0;
    if (!AddConnectionPacketRate(packets, GetSelectedConnectionParam()->GetGroup()))
        return 0;
    return quint32(packets);
}

// Two samples are used in turn, so each difference spans two ticks, about one second at the 500 ms
// period. With sums 100, 150, 210 and 260 the first two are only stored; the third gives 210 - 100
// = 110 and the fourth 260 - 150 = 110. A sum below its sample, as after a counter reset, shows
// nothing but becomes the new base.
bool CPageDiag::realPackets(quint32 sum, quint32& value)
{
    bool shown = false;
    if (m_nSampleToggle == 1) {
        shown = m_dwSampleA != kNoSample && sum >= m_dwSampleA;
        if (shown)
            value = sum - m_dwSampleA;
        m_dwSampleA = sum;
        m_nSampleToggle = 2;
    } else {
        shown = m_dwSampleB != kNoSample && sum >= m_dwSampleB;
        if (shown)
            value = sum - m_dwSampleB;
        m_dwSampleB = sum;
        m_nSampleToggle = 1;
    }
    return shown;
}

// The status box.

void CPageDiag::SetStatusText(const QString& text)
{
    auto* box = findChild<QPlainTextEdit*>(QString::number(kStatusBox));
    // Setting the text again would reset the cursor and scroll position at each tick, so an
    // unchanged text is left alone.
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

void CPageDiag::ShowTruncationWarning()
{
    auto* box = findChild<QPlainTextEdit*>(QString::number(kStatusBox));
    const QString warning = ProtocolString(kTruncatedText);
    // Input and output may both be truncated in one refresh; the test keeps the warning from being
    // put in twice.
    if (!box->toPlainText().contains(warning))
        box->setPlainText(warning + box->toPlainText());
}

void CPageDiag::RefreshStatus()
{
    DiagRecordBytes record{};
    // After a failed read the box keeps its last text.
    if (readStat(record))
        SetStatusText(BuildStatusText(record));
}

// The I/O data.

void CPageDiag::RefreshIoData()
{
    RefreshIoDirection(false);
    RefreshIoDirection(true);
    RefreshStatus();
}

void CPageDiag::RefreshIoDirection(bool output)
{
    // The buffer lives only for this call, and io points into it while the client fills it.
    std::array<quint8, kDataRoom> buffer{};
    CipProbeDiagInOut io{};
    io.dwTruncated = 0;
    io.wSize = kDataRoom;
    io.pyBuffer = buffer.data();
    const bool read = m_nMode == 3 ? ReadLocalSlaveData(output, io) : ReadConnectionData(output, io);
    if (read && io.dwTruncated == 1)
        ShowTruncationWarning();
    // The reported size is limited to the 1400 bytes of the buffer, and a failed read counts as 0.
    // The stored output length also bounds the loops over the grid's cells in the other methods.
    const quint16 length = read ? std::min<quint16>(io.wSize, kDataRoom) : 0;
    (output ? m_wOutputLength : m_wInputLength) = length;
    auto* status = findChild<QLineEdit*>(QString::number(output ? kOutputStatus : kInputStatus));
    auto* size = findChild<QLineEdit*>(QString::number(output ? kOutputLength : kInputLength));
    // Both fields are emptied after a failed read, so an old status does not stand beside empty
    // data.
    status->setText(read ? QString::number(io.wHeader) : QString());
    size->setText(read ? QString::number(length) : QString());
    // A diagnostic scanner's output goes to the grid, where cells can be marked; its input, and
    // the data of other nodes, goes to the dump view.
    if (output && isDiagnosticScanner()) {
        UpdateGrid(length, outputGrid(), buffer.data(), findChild<QAbstractButton*>(QString::number(kHexa)));
        return;
    }
    if (auto* dump = dynamic_cast<CMFCCtrlEditDump*>(
            findChild<QWidget*>(QString::number(output ? kOutputDump : kInputDump))))
        dump->SetData(buffer.data(), length);
}

// The counter controls.

void CPageDiag::OnResetCounters()
{
    quint16 id = 0;
    if (!GetSelectedConnectionId(id))
        return;
    quint8 cip = 0;
    quint32 status = 0;
    // Nothing in the list is changed here; the module's new values appear with a later tick.
    const bool done = m_nMode == 3 ? CipProbe_SetLocalSlaveDiagCounters(m_dwModuleIp, id, &cip, &status) != 0
                                   : CipProbe_SetIOCnxDiagCounters(m_dwModuleIp, id, &cip, &status) != 0;
    if (!done)
        reportFailure(KelFormat(ProtocolString(kResetFailed), statusText(status, cip)), true);
}

void CPageDiag::OnRefreshCounters()
{
    auto* check = findChild<QAbstractButton*>(QString::number(kCounterRefresh));
    quint16 id = 0;
    if (!GetSelectedConnectionId(id))
        return;
    // The box has already changed when this runs, so its state is the one to be requested.
    const quint16 on = check->isChecked() ? 1 : 0;
    quint8 cip = 0;
    quint32 status = 0;
    const bool done = m_nMode == 3
                          ? CipProbe_SetLocalSlaveCheckingTime(m_dwModuleIp, id, on, &cip, &status) != 0
                          : CipProbe_SetIOCnxCheckingTime(m_dwModuleIp, id, on, &cip, &status) != 0;
    if (!done) {
        reportFailure(KelFormat(ProtocolString(kCheckingFailed), statusText(status, cip)), true);
        // Puts the box back to what it was before the click: a failed switching on (on is 1)
        // unchecks it, a failed switching off checks it.
        check->setChecked(on == 0);
    }
}
