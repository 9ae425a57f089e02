/*
 * Repeats a ping on its own thread and passes the result lines through a locked queue, with queued
 * calls telling the receiver about them. The stop flag is read only between pings, so ending the
 * loop can take a running ping plus the pause.
 */
#include "DevicePingWorker.h"

#include <QMetaObject>

#include <chrono>
#include <system_error>

void DevicePingState::Push(const QString& line)
{
    const std::lock_guard<std::mutex> lock(queueLock);
    results.enqueue(line);
}

bool DevicePingState::Take(QString& line)
{
    const std::lock_guard<std::mutex> lock(queueLock);
    if (results.isEmpty())
        return false;
    line = results.dequeue();
    return true;
}

void DevicePingState::Clear()
{
    const std::lock_guard<std::mutex> lock(queueLock);
    results.clear();
}

DevicePingWorker::DevicePingWorker(DevicePingState& state, DevicePingFunction ping, QObject* receiver,
                                   std::function<void()> onLine, std::function<void()> onStopped)
    : m_state(state), m_ping(std::move(ping)), m_pReceiver(receiver), m_onLine(std::move(onLine)),
      m_onStopped(std::move(onStopped))
{
}

DevicePingWorker::~DevicePingWorker()
{
    if (m_thread.joinable())
        m_state.stopRequest = 1;
    Wait();
}

bool DevicePingWorker::Start()
{
    // A thread whose loop has ended stays joinable until Wait joins it, so a new loop needs Wait
    // first.
    if (m_thread.joinable())
        return true;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void DevicePingWorker::Wait()
{
    // This only joins; the loop must have been asked to stop or have stopped itself, or the call
    // blocks.
    if (m_thread.joinable())
        m_thread.join();
}

int DevicePingWorker::PingOnce(DevicePingState& state, const DevicePingFunction& ping, QObject* receiver,
                               const std::function<void()>& onLine, const std::function<void()>& onStopped)
{
    if (!state.hasAddress || !ping)
        return 0;
    QString line;
    const int success = ping(state.address, line);
    // An error ends the loop only when both flags are set; otherwise the failure line is just
    // queued like a success.
    if (!success && state.stopOnError && state.loop) {
        state.stopRequest = 1;
        if (receiver && onStopped)
            QMetaObject::invokeMethod(receiver, onStopped, Qt::QueuedConnection);
    }
    state.Push(line);
    if (receiver && onLine)
        QMetaObject::invokeMethod(receiver, onLine, Qt::QueuedConnection);
    return 1;
}

void DevicePingWorker::run()
{
    for (;;) {
        PingOnce(m_state, m_ping, m_pReceiver, m_onLine, m_onStopped);
        // Tested after the ping, so even a stop requested early lets one pass run.
        if (m_state.stopRequest)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    m_state.stopRequest = 0;
    m_state.running = 0;
}
