#pragma once
// The rules behind the console's commands on the configuration, the device
// library and the network list: going online and offline, the transfers to
// and from the module, the diagnostic mode, the online action sheet,
// adding a module into an empty slot, deleting a device, the display
// options, and the library's additions and deletions.
//
// Each command is one rule, made for one call from the command the
// selected node's profile names. The process's execute flag chooses what
// OnCommand does: with 0 it only answers whether the command is available
// (1) or not (0), and the console enables the command accordingly; with 1
// it carries the command out and answers 1 when done, 0 when refused or
// cancelled.

#include "UserRuleBoilerplate.h"

#include "BaseDllRules.h"

#include <QByteArray>
#include <QString>

// Go Online: offered while offline. Starts the driver on the chosen adapter
// and tells the console (2 online, state 0, diagnostic mode).
class CUserRuleCommandGoOnline : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandGoOnline)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Go Offline: offered while online. Stops the driver and tells the console
// (1 offline, state 0, diagnostic mode).
class CUserRuleCommandGoOffline : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandGoOffline)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Download: offered outside the diagnostic mode unless the hardware record
// hides the FTP transfer ("Present" is "no"). Needs the console online.
class CUserRuleCommandGoDownload : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandGoDownload)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Upload: offered outside the diagnostic mode when the hardware record has
// none or allows it. Needs the console online.
class CUserRuleCommandUpload : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandUpload)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Verify: as Upload, with the record's verify switch.
class CUserRuleCommandVerify : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandVerify)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Always offered; the console itself switches the diagnostic mode.
class CUserRuleCommandDiagnostic : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandDiagnostic)
    int OnCommand(CBaseLnkConfig* link) override;
};

// The online action sheet of the network list, offered while online: of a
// detected device (a node whose key holds "NET_EQUIP") or of the network.
class CUserRuleOnlineAction : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleOnlineAction)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Add: offered on a chassis slot that holds no module. Opens the chassis
// sheet of the slot's device and selects the slot's place again after it.
class CUserRuleAddModule : public CBaseRuleCommandAdd
{
    USER_RULE_CLASS_BODY(CUserRuleAddModule)
    int OnCommand(CBaseLnkConfig* link) override;
};

// The device library's Add: always offered; the console adds the files.
class CUserRuleCommandAdd : public CBaseRuleCommandAdd
{
    USER_RULE_CLASS_BODY(CUserRuleCommandAdd)
    int OnCommand(CBaseLnkConfig* link) override;
    // The filter text of a file dialog of EDS files, in 8-bit characters,
    // cut to the buffer (capacity with its terminating 0).
    virtual void GetEdsFileFilter(char* buffer, int capacity);
};

// Delete: offered outside the diagnostic mode; deletes the selected device
// of the configuration, its chassis and module nodes and its connection
// nodes, after the user said Yes. The configuration counts as modified
// from the question on, whatever the answer.
class CUserRuleCommandDelete : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandDelete)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Removes the selected entry of the device library, with the nodes below
// it, from the library's list and its tree.
class CUserRuleCommandDeleteEquipmentFile : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandDeleteEquipmentFile)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Removes every entry below the selected library node except the four
// generic devices.
class CUserRuleCommandDeleteAllEdsFile : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandDeleteAllEdsFile)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Options: the display options in their property editor; on OK the
// configuration counts as modified, the tree is drawn again and the
// library's insertion options go to option.ini.
class CUserRuleCommandOption : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleCommandOption)
    int OnCommand(CBaseLnkConfig* link) override;
};

// Always offered; carries nothing out itself.
class CUserRuleEDSManagement : public CBaseRuleCommand
{
    USER_RULE_CLASS_BODY(CUserRuleEDSManagement)
    int OnCommand(CBaseLnkConfig* link) override;
};

// The registrations of the rules, for the library's load sequence.
const CAppDynamic::ST_REGISTRATION& GetGoOnlineRegistration();
const CAppDynamic::ST_REGISTRATION& GetGoOfflineRegistration();
const CAppDynamic::ST_REGISTRATION& GetGoDownloadRegistration();
const CAppDynamic::ST_REGISTRATION& GetUploadRegistration();
const CAppDynamic::ST_REGISTRATION& GetVerifyRegistration();
const CAppDynamic::ST_REGISTRATION& GetDiagnosticRegistration();
const CAppDynamic::ST_REGISTRATION& GetOnlineActionRegistration();
const CAppDynamic::ST_REGISTRATION& GetAddModuleRegistration();
const CAppDynamic::ST_REGISTRATION& GetAddEdsRegistration();
const CAppDynamic::ST_REGISTRATION& GetDeleteRegistration();
const CAppDynamic::ST_REGISTRATION& GetDeleteEquipmentFileRegistration();
const CAppDynamic::ST_REGISTRATION& GetDeleteAllEdsFileRegistration();
const CAppDynamic::ST_REGISTRATION& GetOptionRegistration();
const CAppDynamic::ST_REGISTRATION& GetEdsManagementRegistration();
