/*
 * Builds one explicit request and sends it again and again, handing each outcome to a sink, until
 * the stop signal is set or an exchange fails. EipOnlineActionRepeat is the loop: EipSendRequest
 * does the exchange, EipReplyData cuts the data out of the reply, and the timer waits on the stop
 * signal between two passes. The signal is shared between threads under its mutex, and an atomic
 * flag shows that a worker is running.
 */
#include "EipOnlineActionRepeat.h"

#include "BaseHostMessages.h"
#include "COnlineSession.h"

#include "CAppFormat.h"

#include "CipLink.h"

#include <array>
#include <chrono>

namespace {

constexpr unsigned kPeriodMs = 500;
constexpr unsigned kStatusText = 11800;
// Service, reserved, general status and additional status size.
constexpr quint16 kReplyHeaderSize = 4;

class PeriodTimer : public EipRepeatTimer
{
public:
    // Waiting on the signal instead of sleeping lets a stop cut the pause short.
    bool Pause(EipStopSignal& stop) override { return stop.WaitFor(kPeriodMs); }
};

// Lowers the running flag however the worker ends.
struct RunningFlagGuard
{
    ~RunningFlagGuard() { EipRepeatRunning() = 0; }
};

} // namespace

void EipStopSignal::Set()
{
    {
        // The flag changes under the mutex, so a waiter cannot miss it between testing the flag
        // and going to sleep. The lock is released before the notification, so the woken thread
        // need not wait for it.
        const std::lock_guard lock(m_Mutex);
        m_bSet = true;
    }
    m_Changed.notify_all();
}

void EipStopSignal::Reset()
{
    const std::lock_guard lock(m_Mutex);
    m_bSet = false;
}

bool EipStopSignal::IsSet() const
{
    const std::lock_guard lock(m_Mutex);
    return m_bSet;
}

bool EipStopSignal::WaitFor(unsigned milliseconds)
{
    std::unique_lock lock(m_Mutex);
    // The predicate covers a signal set before the wait and spurious wake-ups; on a timeout its
    // last value is returned.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bSet; });
}

std::atomic<int>& EipRepeatRunning()
{
    static std::atomic<int> running{0};
    return running;
}

EipRepeatTimer& DefaultRepeatTimer()
{
    static PeriodTimer timer;
    return timer;
}

bool EipReplyData(const quint8* reply, quint16 length, QByteArray& data)
{
    if (!reply || length < kReplyHeaderSize)
        return false;
    // Byte 3 counts 16-bit words of additional status. With a count of 1 and a length of 10, the
    // data starts at byte 6 and is 4 bytes long.
    const int start = kReplyHeaderSize + 2 * int(reply[3]);
    // A length equal to the start passes and gives empty data with true.
    if (length < start)
        return false;
    data = QByteArray(reinterpret_cast<const char*>(reply) + start, length - start);
    return true;
}

QString EipExchangeStatusText(quint32 status, quint8 generalStatus)
{
    // The status goes in twice, signed for the decimal form and unsigned for the hexadecimal one:
    // 0xFFFFFFFF reads as -1 beside its hex digits.
    return KelFormat(ProtocolString(kStatusText), qint32(status), status, int(generalStatus),
                     int(generalStatus));
}

int EipSendRequest(const EipOnlineActionBlock& block, const QByteArray& request, quint8* reply,
                   quint16* replyLength, quint32* status, quint32* extendedStatus)
{
    const auto* bytes = reinterpret_cast<const quint8*>(request.constData());
    const auto length = quint16(request.size());
    if (block.bConnected) {
        uint32_t driverStatus = 0;
        uint32_t extended = 0;
        const int done = int(CipLink_SendReceiveEm_Connected(block.wConnectionHandle, 0, length, bytes,
                                                             replyLength, reply, &driverStatus, &extended));
        *status = driverStatus;
        *extendedStatus = extended;
        return done;
    }
    COnlineSession* session = GetOnlineSession();
    if (!session) {
        *status = kOfflineStatus;
        *replyLength = 0;
        // The extended status is not written on this path, so the caller has to preset it.
        return 0;
    }
    return session->SendReceiveUnconnected(block.dwTargetAddress, length, bytes, replyLength, reply, status,
                                           extendedStatus);
}

void EipOnlineActionRepeat(const EipOnlineActionBlock& block, EipStopSignal& stop, EipRepeatTimer& timer,
                           const EipRepeatSink& sink, const EipRepeatFailure& failure)
{
    EipRepeatRunning() = 1;
    const RunningFlagGuard lowered;
    std::array<quint8, kEipRequestRoom> built{};
    // Goes in as the room of the buffer and is afterwards used as the length of the request.
    quint16 builtLength = kEipRequestRoom;
    uint32_t buildStatus = 0;
    if (!CipLink_SetEmReq(block.byService, quint16(block.path.size()),
                          reinterpret_cast<const quint8*>(block.path.constData()), quint16(block.data.size()),
                          reinterpret_cast<const quint8*>(block.data.constData()), &builtLength, built.data(),
                          &buildStatus)) {
        failure(
            KelFormat(QStringLiteral("The function CipLink_SetEmReq return the status %lu"), buildStatus));
        return;
    }
    const QByteArray request(reinterpret_cast<const char*>(built.data()), builtLength);
    quint32 counter = 0;
    bool failed = false;
    do {
        std::array<quint8, kEipRequestRoom> reply{};
        // Set again on each pass, because the exchange overwrites it with the reply's length.
        quint16 replyLength = kEipRequestRoom;
        quint32 status = 0;
        quint32 extended = 0;
        const int sent = EipSendRequest(block, request, reply.data(), &replyLength, &status, &extended);
        // After the largest count the counter starts again at 1.
        counter = counter == 0xFFFFFFFFu ? 1 : counter + 1;
        EipRepeatResult result;
        result.counter = counter;
        // A reply too short to hold byte 2 counts as general status 0.
        const quint8 generalStatus = replyLength >= 3 ? reply[2] : 0;
        result.status = EipExchangeStatusText(status, generalStatus);
        // The general status is only shown; by itself it does not end the repeat.
        if (!sent || status != 0 || extended != 0) {
            failed = true;
            result.clear = true;
        } else {
            result.hasData = EipReplyData(reply.data(), replyLength, result.data);
        }
        // Delivered before the loop condition is tested, so a failed exchange is reported too.
        sink(result);
    } while (!failed && !timer.Pause(stop) && !stop.IsSet());
    // The signal stays set until it is reset; left set, it would end the next run after one
    // exchange. The guard lowers the running flag only after this.
    stop.Reset();
}
