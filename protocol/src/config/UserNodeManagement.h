#pragma once
// What the device, chassis and module nodes of the configuration tree do
// around their property sheets: their EDS data is loaded before the sheet
// and stripped after it, the chassis node is rebuilt and modules are kept
// in slot order.

#include "BaseDllRules.h"

#include "CAppDynamic.h"
#include "UserRuleBoilerplate.h"

// "Rule Add Sub Node": a device node.
class CUserRuleAddSubNode : public CBaseRuleNodeManagement
{
    USER_RULE_CLASS_BODY(CUserRuleAddSubNode)
    // Rebuilds the device's chassis node.
    void RefreshNode(CAppParam* device) override;
    // Sorts the item's children (the chassis item's without one) by slot.
    void OnEditDone(HTREEITEM parent) override;
    // Strips the device's EDS data, keeping the edits unless cancelled.
    void OnSheetClosed(CAppParam* device, unsigned result) override;
    // Loads the device's EDS data; what a failed load built is stripped.
    int CanEdit(CAppParam* device) override;

    HTREEITEM m_hChassisItem = nullptr;
};

// "Rule Add Sub Node Chassis": the chassis node of a modular device.
class CUserRuleNodeChassis : public CBaseRuleNodeManagement
{
    USER_RULE_CLASS_BODY(CUserRuleNodeChassis)
    int IsSortAfterEdit() override;
    int QueryFlag() override;
    void OnSheetClosed(CAppParam* chassis, unsigned result) override;
    // Loads the device's EDS data and analyses the chassis's own file; a
    // file that cannot be analysed is reported and opens no sheet.
    int CanEdit(CAppParam* chassis) override;

    HTREEITEM m_hChassisItem = nullptr;
};

// "Rule Module Node Management": a module node under a chassis.
class CUserRuleNodeModule : public CBaseRuleNodeManagement
{
    USER_RULE_CLASS_BODY(CUserRuleNodeModule)
    int IsSortAfterEdit() override;
    // Sorts the item's children by slot and relabels them.
    void OnEditDone(HTREEITEM parent) override;
    void OnSheetClosed(CAppParam* module, unsigned result) override;
    // Builds the device and the module from their EDS files when they are
    // not built yet.
    int CanEdit(CAppParam* module) override;
};

const CAppDynamic::ST_REGISTRATION& GetAddSubNodeRegistration();
const CAppDynamic::ST_REGISTRATION& GetNodeChassisRegistration();
const CAppDynamic::ST_REGISTRATION& GetNodeModuleRegistration();
