#pragma once
// The repeat of the explicit-message test page: one request, built once,
// sent every 500 ms on a worker thread until the page signals it to stop or
// a reply fails. The worker reads only its own copy of the request and
// hands every result to the page's thread through the sink; it never
// touches a widget. At most one worker runs in the process.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Room of a built request and of its reply.
inline constexpr quint16 kEipRequestRoom = 1584;

// A manual-reset signal: once set, every wait returns at once until it is
// reset.
class EipStopSignal
{
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // True when the signal was set before the time ran out.
    bool WaitFor(unsigned milliseconds);

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_bSet = false;
};

// What the worker waits on between two requests: the 500 ms period (tests
// drive it themselves). True when the repeat is to stop.
class EipRepeatTimer
{
public:
    virtual ~EipRepeatTimer() = default;
    virtual bool Pause(EipStopSignal& stop) = 0;
};

// The request the worker sends, copied from the page before it starts:
// the whole request, as a single send takes it (data up to 1400 bytes,
// path up to 256).
struct EipOnlineActionBlock
{
    quint32 dwTargetAddress = 0; // as stored: first octet in the low byte
    QByteArray data;
    QByteArray path;
    quint8 byService = 0;
    int bConnected = 0;
    quint16 wConnectionHandle = 0;
};

// One result of the repeat, for the page's thread.
struct EipRepeatResult
{
    quint32 counter = 0;
    QString status;
    // The receive editor is emptied (a failed exchange), or shows the reply
    // data when there is some.
    bool clear = false;
    bool hasData = false;
    QByteArray data;
};

// Where the worker's results go (called on the worker's thread; the sink
// queues them to the page's thread).
using EipRepeatSink = std::function<void(const EipRepeatResult&)>;
// A message the worker could not build its request with.
using EipRepeatFailure = std::function<void(const QString&)>;

// 1 while a repeat worker runs in the process.
std::atomic<int>& EipRepeatRunning();

// The period timer of the product: 500 ms on the stop signal.
EipRepeatTimer& DefaultRepeatTimer();

// The worker's body. Lowers the running flag on every way out.
void EipOnlineActionRepeat(const EipOnlineActionBlock& block, EipStopSignal& stop, EipRepeatTimer& timer,
                           const EipRepeatSink& sink, const EipRepeatFailure& failure);

// The text of a reply: the data behind the reply header and its additional
// status, or false when the reply is shorter than those.
bool EipReplyData(const quint8* reply, quint16 length, QByteArray& data);
// "Status = %d (0x%X), Status EtherNet/IP = %d (0x%X)".
QString EipExchangeStatusText(quint32 status, quint8 generalStatus);
// Sends the request connected or through the online session; the driver's
// answer (1 on success).
int EipSendRequest(const EipOnlineActionBlock& block, const QByteArray& request, quint8* reply,
                   quint16* replyLength, quint32* status, quint32* extendedStatus);
