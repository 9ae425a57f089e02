#pragma once
// The copy rules of the configuration: a device copied, duplicated or
// duplicated several times, a library or network device pasted from its
// EDS, a local slave and a class 1 target tag copied or duplicated. Each
// copy is a clone of the source node that gets a new identity before it
// enters the configuration (a free device number, fresh keys for its
// chassis and modules, new connection ids, a new address or tag name where
// the rule asks for one, shifted assembly instances for the generic
// devices), then most copies open their sheet, whose Cancel takes the copy
// out again.
//
// A rule is made for one command; what it remembers (the last address, the
// shifted instances) holds for the copies of that command only. The host
// byte and the two duplicate choices live as long as the process.

#include "UserRuleBoilerplate.h"

#include "BaseDllRules.h"

#include <QHash>
#include <QString>

// The fourth address byte of the next device pasted without a source.
extern quint8 g_byNextHostByte;
// The last choices of the device duplicate dialog.
extern int g_bIncrementInstances;
extern int g_bIncrementIpAddress;

// A node that is itself one connection (a local slave): new connection id.
class CUserRuleCommandCopySlave : public CBaseRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopySlave)
    int OnCommand(CBaseLnkConfig* link) override;
    int Paste(CAppParam* clone) override;
    int AcceptClone(CAppParam* clone) override;
};

// As the local slave, refused while the channel budget is exceeded.
class CUserRuleCommandCopyTargetClass1Tag : public CBaseRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopyTargetClass1Tag)
    int OnCommand(CBaseLnkConfig* link) override;
    int Paste(CAppParam* clone) override;
    int AcceptClone(CAppParam* clone) override;
};

// One copy of a class 1 target tag under the next free tag name.
class CUserRuleCommandCopyLocalSlaveClass1Tag : public CBaseRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopyLocalSlaveClass1Tag)
    int Paste(CAppParam* clone) override;
    int AcceptClone(CAppParam* clone) override;
    void SaveExtended(CAppParam* param) override;
};

// Several copies of a class 1 target tag, as many as the dialog asks.
class CUserRuleCommandCopyXLocalSlaveClass1Tag : public CBaseRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopyXLocalSlaveClass1Tag)
    int OnCommand(CBaseLnkConfig* link) override;
    int Paste(CAppParam* clone) override;
    int AcceptClone(CAppParam* clone) override;
    void SaveExtended(CAppParam* param) override;
};

// A device copy: its reference, address and instances set for the copy,
// new chassis keys and connection ids, the sheet.
class CUserRuleCommandCopy : public CBaseRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopy)
    int Paste(CAppParam* clone) override;
    int AcceptClone(CAppParam* clone) override;
    void SaveExtended(CAppParam* param) override;
    void SetFromNetwork(int fromNetwork) override { m_bFromNetwork = quint32(fromNetwork); }

    // Each child of the group whose display name holds "Instance" goes 3 x
    // count further than the previous copy of this command left it (or than
    // its own value for the first copy).
    void ShiftInstances(CAppParamGroup* group, quint32 count, const QString& prefix);
    // The displayed connections of the device.
    static quint32 CountConnections(CAppParamGroup* device);

protected:
    // The next host byte follows the pasted device's address.
    void KeepHostByte(CAppParam* param);

    quint32 m_bFromNetwork = 0;
    // The address given to the previous duplicate (as stored), or none.
    quint32 m_dwLastIpAddress = 0xFFFFFFFFu;
    QHash<QString, QString> m_mapInstances;
    quint32 m_bDuplicateX = 0;

private:
    void GiveAddress(CAppParamGroup* clone);
    void ShiftGenericInstances(CAppParamGroup* clone);
};

// Several copies of a device, as many as the dialog asks.
class CUserRuleCommandCopyX : public CUserRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopyX)
    CUserRuleCommandCopyX() { m_bDuplicateX = 1; }
    int OnCommand(CBaseLnkConfig* link) override;
};

// A device of the library or of the network list pasted from its EDS.
class CUserRuleCommandCopyEDS : public CUserRuleCommandCopy
{
    USER_RULE_CLASS_BODY(CUserRuleCommandCopyEDS)
    int OnCommand(CBaseLnkConfig* link) override;
    int Paste(CAppParam* clone) override;
    void SaveExtended(CAppParam* param) override;
    // The network import pastes without budget warning and sheet.
    void SetNoPropertySheet(int noSheet) { m_bNoPropertySheet = quint32(noSheet); }

    // 1 when a device of the configuration root already has the number.
    static int IsNumberUsed(quint32 number);

private:
    quint32 m_bNoPropertySheet = 0;
};

const CAppDynamic::ST_REGISTRATION& GetCopySlaveRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyTargetClass1TagRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyLocalSlaveClass1TagRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyXLocalSlaveClass1TagRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyXRegistration();
const CAppDynamic::ST_REGISTRATION& GetCopyEdsRegistration();
