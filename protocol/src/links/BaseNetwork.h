#pragma once
// The base of the network detection command: whether detection is offered
// in the current mode, the snapshot of the network tree as loaded (so every
// detection starts from the same tree), the progress dialog, and the scan
// its derived class supplies.

#include "BaseDllRules.h"

#include "CAppDlgProgress.h"

class CBaseRuleCommandUpload : public CBaseRuleCommand
{
    KEL_DECLARE_DYNCREATE(CBaseRuleCommandUpload)

public:
    int OnCommand(CBaseLnkConfig* link) override;
    virtual int IsDetectionEnabled();
    // The scan; nothing here.
    virtual void Detect();

    CAppDlgProgress* GetProgressDialog() { return &m_progress; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppDlgProgress m_progress;
};

// The snapshot belongs to the network root it was taken of: a new root
// drops it, so a new description never gets an old tree played back.
void DropNetworkSnapshot();
bool HasNetworkSnapshot();

const CAppDynamic::ST_REGISTRATION& GetUploadRuleRegistration();
