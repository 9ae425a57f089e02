#pragma once
// The "Ping" link page: pings a device of the network once, or over and
// over on a worker thread (100 ms between pings) until the user stops the
// loop, an error stops it ("Stop on Error") or the page closes, and lists
// the result lines, keeping the latest ones. The worker never touches a
// widget: it hands each result to the user-interface thread.

#include "CAppLnkSheet.h"

#include <QPointer>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

class CAppCtrlButton;
class CAppCtrlCheck;
class CAppCtrlList;
class CAppMaskAddrCtl;
class QObject;

class CUserLnkPing : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CUserLnkPing)

public:
    static constexpr unsigned kDialogId = 20153;
    // The rows kept before a new one is appended.
    static constexpr int kKeptRows = 500;
    static constexpr int kLoopPauseMs = 100;

    CUserLnkPing();
    ~CUserLnkPing() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    int OnUserChange(unsigned controlId) override;

    void OnPing();
    void OnLoopCheck();
    void PingOnce();
    bool IsWorkerRunning() const { return m_bWorkerRunning.load(); }
    // Stops a running loop and waits for its worker.
    void StopWorker();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // Reads the address control; false when it holds no valid address.
    bool readTarget();
    // What a ping of the loop gives, on the UI thread.
    void showLoopResult(bool succeeded, const QString& line);
    // The line as the newest row, the oldest beyond the kept ones removed.
    void appendRow(const QString& line);
    // The worker, on its own thread.
    void PingLoopWorker();
    // After the worker ended, on the UI thread.
    void workerEnded();
    void setAddressEditable(bool editable);

    std::array<quint8, 4> m_Target{};
    // The page's windows may go before the link does.
    QPointer<CAppMaskAddrCtl> m_pAddress;
    QPointer<CAppCtrlButton> m_pPing;
    QPointer<CAppCtrlCheck> m_pLoop;
    QPointer<CAppCtrlCheck> m_pStopOnError;
    QPointer<CAppCtrlButton> m_pClear;
    QPointer<CAppCtrlList> m_pList;
    std::atomic<bool> m_bStopOnError{false};
    std::atomic<bool> m_bLoop{false};
    std::atomic<bool> m_bWorkerRunning{false};
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bStop{false};
    std::thread m_Worker;
    // Lives on the UI thread: the worker's results are queued to it, and
    // those still queued go with it.
    std::unique_ptr<QObject> m_pReceiver;
};

// The dialog template of the page.
void RegisterPingPageTemplate();
