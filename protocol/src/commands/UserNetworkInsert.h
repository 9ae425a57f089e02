#pragma once
// The network list's devices taken into the configuration: Insert puts the
// selected detected device in (loaded from its EDS, or from the generic
// EDS when the library has none, with the detected addresses and host
// name, a device number from its address, its chassis and modules rebuilt
// from the network tree), settling a conflict with a configured device of
// the same address; Import replaces the configuration's devices by every
// insertable device of the list.

#include "UserRuleBoilerplate.h"

#include "BaseDllRules.h"

#include <memory>

class CRemovedConfigDevice;

class CUserRuleCommandInsertNet : public CBaseRuleCommandInsert
{
    USER_RULE_CLASS_BODY(CUserRuleCommandInsertNet)
    CUserRuleCommandInsertNet();
    ~CUserRuleCommandInsertNet() override;

    int OnCommand(CBaseLnkConfig* link) override;
    // Gives the device the detected identity and a number and enters it
    // into the configuration with its chassis: 1 ready to paste, 0 refused.
    int AcceptClone(CAppParam* device) override;
    int CanInsert(CAppParam* node) override;

protected:
    // Whether the insert runs for the network import.
    virtual int IsImport() const { return 0; }

private:
    int RebuildChassis(CAppParamGroup* device);
    // The configured device replaced on the user's Yes, kept until the new
    // one is pasted.
    std::unique_ptr<CRemovedConfigDevice> m_pReplaced;
};

class CUserRuleCommandImportNetwork : public CUserRuleCommandInsertNet
{
    USER_RULE_CLASS_BODY(CUserRuleCommandImportNetwork)
    int OnCommand(CBaseLnkConfig* link) override;
    // Removes every device that can be deleted; local slaves and class 1
    // target tags stay.
    void ClearConfiguration();

protected:
    int IsImport() const override { return 1; }
};

const CAppDynamic::ST_REGISTRATION& GetInsertNetRegistration();
const CAppDynamic::ST_REGISTRATION& GetImportNetworkRegistration();
