#pragma once
// The "Online Action" link page on which the user composes one CIP
// explicit request (target, service, class, instance, optional attribute,
// data), sends it once or every 500 ms, unconnected or over a class 3
// connection the page opens itself, and sees the reply data and status.

#include "CAppLnkSheet.h"
#include "EipOnlineActionRepeat.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <thread>

class CAppCtrlButton;
class CAppCtrlCheck;
class CAppCtrlCombo;
class CAppCtrlEditDump;
class CAppCtrlEditNumeric;
class CAppCtrlEditString;
class CAppCtrlStatic;
class CAppMaskAddrCtl;
class QObject;
class QRadioButton;
class QWidget;

// A service of the combo: its code and name.
struct EipServiceEntry
{
    quint32 code = 0;
    const char* text = nullptr;
};

class CUserLnkEIPOnlineAction : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CUserLnkEIPOnlineAction)

public:
    static constexpr unsigned kDialogId = 20136;
    static constexpr int kServiceRoom = 30;
    static constexpr int kServiceCount = 19;
    static constexpr int kPathRoom = 256;
    static constexpr int kDataRoom = 1400;

    CUserLnkEIPOnlineAction();
    ~CUserLnkEIPOnlineAction() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    int OnUserExit() override;
    int OnUserChange(unsigned controlId) override;
    void OnUserError(unsigned controlId, int error) override;

    // The timer the repeat waits on (tests drive their own); null puts the
    // 500 ms period back.
    static void SetRepeatTimer(EipRepeatTimer* timer);
    static const std::array<EipServiceEntry, kServiceRoom>& ServiceTable();

    int ValidateNumbers();
    void ApplyServiceSelection();
    void BuildPath();
    void OpenConnection();
    void CloseConnection();
    void SendOnce();
    void OnContinueCheck();
    void EnableControls(bool enable);
    bool IsConnected() const { return m_bConnected != 0; }
    quint32 GetConnectionAddress() const { return m_dwConnectionAddress; }
    bool IsRepeatRunning() const;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void bindControls();
    QWidget* pageWidget() const;
    void fillServiceCombo();
    // The four bytes of the address control; false when not valid.
    bool readAddress(std::array<quint8, 4>& bytes) const;
    std::array<quint8, 4> GetInitialAddress() const;
    bool validateEdit(CAppCtrlEditNumeric* edit, bool enabled, unsigned textId);
    void ensureConnection(quint32 hostAddress);
    void setStatus(const QString& text);
    void showReply(const EipRepeatResult& result);
    void stopRepeat();

    CAppMaskAddrCtl* m_pAddress = nullptr;
    CAppCtrlEditNumeric* m_pClass = nullptr;
    CAppCtrlEditNumeric* m_pInstance = nullptr;
    CAppCtrlEditNumeric* m_pAttribute = nullptr;
    CAppCtrlCheck* m_pAttributeCheck = nullptr;
    CAppCtrlEditNumeric* m_pServiceNumber = nullptr;
    CAppCtrlCombo* m_pServiceName = nullptr;
    CAppCtrlCheck* m_pEnterPath = nullptr;
    CAppCtrlEditDump* m_pPath = nullptr;
    CAppCtrlEditDump* m_pData = nullptr;
    CAppCtrlButton* m_pSend = nullptr;
    QRadioButton* m_pConnected = nullptr;
    QRadioButton* m_pUnconnected = nullptr;
    CAppCtrlCheck* m_pLargeForwardOpen = nullptr;
    CAppCtrlCheck* m_pContinue = nullptr;
    QPointer<CAppCtrlStatic> m_pCounter;
    QPointer<CAppCtrlEditDump> m_pReceived;
    QPointer<CAppCtrlEditString> m_pStatus;

    quint32 m_dwClass = 0;
    quint32 m_dwInstance = 0;
    quint32 m_dwAttribute = 0;
    int m_bAttribute = 0;
    std::array<bool, 10> m_SavedEnabled{};
    bool m_bSavedPathReadOnly = true;
    bool m_bSavedDataReadOnly = false;
    int m_bExitDone = 0;
    std::thread m_Worker;
    EipStopSignal m_StopEvent;
    EipOnlineActionBlock m_Block;
    int m_bConnected = 0;
    quint16 m_wConnectionHandle = 0;
    quint32 m_dwConnectionAddress = 0;
    // Lives on the page's thread: the worker's results are queued to it,
    // and those still queued go with it.
    std::unique_ptr<QObject> m_pReceiver;
};

// The dialog template of the page.
void RegisterOnlineActionPageTemplate();
