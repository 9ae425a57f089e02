#pragma once
// The loop of the device page's ping: a thread that pings the device's
// address until it is asked to stop, handing each result line to the page
// through a queue under its lock and a queued call on the page's thread,
// so that it never waits for the interface thread (which may at that
// moment be waiting for the loop to end).

#include <QQueue>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

// What the page and its loop share.
struct DevicePingState
{
    // Set to 1 to ask the loop to end; the loop clears it as it ends.
    std::atomic<int> stopRequest{0};
    // 1 while the loop's thread exists.
    std::atomic<int> running{0};
    std::atomic<int> loop{0};
    std::atomic<int> stopOnError{0};
    // The address pinged, as stored (first octet in the lowest byte).
    std::atomic<quint32> address{0};
    std::atomic<int> hasAddress{0};
    std::mutex queueLock;
    QQueue<QString> results;

    void Push(const QString& line);
    // The oldest line; false when none waits.
    bool Take(QString& line);
    void Clear();
};

// One ping: 1 with the success line, 0 with the failure line.
using DevicePingFunction = std::function<int(quint32 address, QString& line)>;

// The loop's thread: a standard thread, so that its end is the join that
// the page waits for.
class DevicePingWorker
{
public:
    static constexpr unsigned long kPauseMs = 100;

    // onLine runs on the receiver's thread after each line; onStopped
    // after a failed ping ended the loop (stop on error).
    DevicePingWorker(DevicePingState& state, DevicePingFunction ping, QObject* receiver,
                     std::function<void()> onLine, std::function<void()> onStopped);
    // Asks the loop to end and waits for it.
    ~DevicePingWorker();
    DevicePingWorker(const DevicePingWorker&) = delete;
    DevicePingWorker& operator=(const DevicePingWorker&) = delete;

    // Starts the loop; false when no thread could be made.
    bool Start();
    // Waits until the loop has ended (at once when it never started).
    void Wait();

    // One ping of the state's address: the line queued and the receiver
    // told; 0 when nothing was pinged (no address).
    static int PingOnce(DevicePingState& state, const DevicePingFunction& ping, QObject* receiver,
                        const std::function<void()>& onLine, const std::function<void()>& onStopped);

private:
    void run();

    DevicePingState& m_state;
    DevicePingFunction m_ping;
    QObject* m_pReceiver;
    std::function<void()> m_onLine;
    std::function<void()> m_onStopped;
    std::thread m_thread;
};
