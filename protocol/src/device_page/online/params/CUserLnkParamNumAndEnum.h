#pragma once
// The editor page of a numeric EDS parameter that also names some of its
// values (dialog 20164): a sorted drop-down combo of the names whose edit
// field also takes a number, the limits, unit and default. A name is taken
// as it stands; a typed number is converted (unscaled when the EDS entry
// scales) and must lie within the limits, else the page stays open.

#include "CAppLnkSheet.h"
#include "CAppVariant.h"

#include <QString>

class CUserLnkParamNumAndEnum : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CUserLnkParamNumAndEnum)

public:
    static constexpr unsigned kDialogId = 20164;

    CUserLnkParamNumAndEnum();
    ~CUserLnkParamNumAndEnum() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // The Default button shows the default in the combo.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

    QString GetDefaultName() const { return m_strDefaultName; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // The combo takes the focus back; the page stays.
    int KeepPage();

    QString m_strMinimum;
    QString m_strMaximum;
    QString m_strDefaultName;
    CAppVariant m_DefaultValue;
};
