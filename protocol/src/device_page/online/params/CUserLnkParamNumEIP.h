#pragma once
// The editor page of a numeric EDS parameter (dialog 20149): its value in a
// numeric edit with the base button, its limits, unit and default, shown
// scaled when the EDS entry scales the value; the typed value is checked
// against the limits at every change and written back, unscaled, when the
// page is left.

#include "CAppLnkSheet.h"

#include <QString>

class CUserLnkParamNumEIP : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CUserLnkParamNumEIP)

public:
    static constexpr unsigned kDialogId = 20149;

    CUserLnkParamNumEIP();
    ~CUserLnkParamNumEIP() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // The Default button puts its caption into the edit; a typed value
    // outside the limits answers 0, which locks the sheet.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

    QString GetMinimumText() const { return m_strMinimum; }
    QString GetMaximumText() const { return m_strMaximum; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    bool IsScaling();

    QString m_strMinimum;
    QString m_strMaximum;
};
