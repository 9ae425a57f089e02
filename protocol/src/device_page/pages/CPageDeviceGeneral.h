#pragma once
// The "General" page of a configured device: its name, number, comment and
// whether it takes part in the configuration, its IP address (whose fourth
// octet may follow the device number), another EDS file for a generic
// device, and a ping of the device's address, once or in a loop on a
// worker thread, while the configuration is online.

#include "CHelpPage.h"
#include "DevicePingWorker.h"

#include <QString>

#include <memory>

class CAppParam;
class CAppParamArray;
class CAppParamGroup;
class CAppResources;
class CMFCCtrlList;
class QTreeWidget;

class CPageDeviceGeneral : public CHelpPage
{
public:
    static constexpr unsigned kDialogId = 11011;
    static constexpr int kNameLimit = 50;
    static constexpr int kCommentLimit = 255;
    // The number the page treats as none.
    static constexpr quint32 kNoNumber = 0xFFFF;
    // The ping list keeps this many lines before a new one.
    static constexpr int kPingLines = 500;

    CPageDeviceGeneral();
    CPageDeviceGeneral(CAppParam* node, CAppResources* resources);
    ~CPageDeviceGeneral() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    int UpdateData(int save) override;
    // Cancel: the ping loop ends before the sheet closes.
    void StopRunningWork() override { StopPing(); }

    // Ends the ping loop (the stop handshake), unchecks Loop, enables Ping.
    void StopPing();

    void OnNumberChosen(int index);
    void OnLinkClicked();
    void OnChangeEds();
    void OnPing();
    void OnClear();
    void OnStopOnError();
    void OnLoop();
    // A ping line waits in the queue (the page's private message).
    void OnPingLine();

    // The ping tests' stand-in for the online session; empty puts the
    // session back.
    static void SetPingFunction(const DevicePingFunction& ping);

    int IsPingRunning() const { return m_state.running; }
    QTreeWidget* GetPingList() const;
    CMFCCtrlList* GetList() const;

private:
    CAppParamGroup* node() const;
    QWidget* control(unsigned id) const;
    template <typename T> T* controlAs(unsigned id) const { return qobject_cast<T*>(control(id)); }
    CAppParamArray* address() const;
    CAppParamArray* requireAddress() const;
    void applyNumberToAddress();
    void rebuildList(bool keepSelection);
    void applyLinkState();
    void applyDiagnosticMode();
    void noteAddress();
    void pingOnUiThread();
    void onLoopStoppedByError();
    void joinWorker();
    static bool isOnline();

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    QString m_strName;
    QString m_strComment;
    quint32 m_nNumber = kNoNumber;
    DevicePingState m_state;
    std::unique_ptr<DevicePingWorker> m_pWorker;
};
