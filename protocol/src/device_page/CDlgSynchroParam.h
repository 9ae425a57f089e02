#pragma once
// "Synchronize Action" (dialog 284): when a value read from the device
// differs from the configuration's, whether to send the configuration's
// values (0) or take the device's (1).

#include "CDeviceDialog.h"

class QRadioButton;

class CDlgSynchroParam : public CDeviceDialog
{
public:
    static constexpr unsigned kDialogId = 284;
    static constexpr unsigned kSendId = 11149;
    static constexpr unsigned kReceiveId = 11150;

    explicit CDlgSynchroParam(QWidget* parent = nullptr);
    ~CDlgSynchroParam() override;

    // 0 send, 1 receive; on OK the choice made.
    int m_nChoice = 0;

    void OnInitDialog() override;

private:
    QRadioButton* m_pSend;
    QRadioButton* m_pReceive;
};
