#pragma once
// The link page of the module's quality of service: the DSCP values in a
// list behind an "Enable" check box bound to ENABLE_QOS; while the box is
// clear the list is greyed and takes no edit. In diagnostic mode both are
// disabled.

#include "CAppLnkParamList.h"

#include <QColor>

class CAppCtrlCheck;
class CAppParamGroup;

class CUserLnkQOS : public CAppLnkParamList
{
    KEL_DECLARE_DYNCREATE(CUserLnkQOS)

public:
    static constexpr unsigned kDialog = 20158;
    static constexpr unsigned kEnableId = 11198;

    CUserLnkQOS();
    ~CUserLnkQOS() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserChange(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // The page's controls, or null when the page has none.
    CAppCtrlCheck* enableBox() const;
    CAppCtrlList* paramList() const;

    CAppParamGroup* m_pGroup = nullptr;
    QColor m_ListColour;
};
