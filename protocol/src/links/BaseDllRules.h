#pragma once
// The protocol-independent base rules of the library: the command rule
// every console command ends in (with its add, copy and insert variants),
// the load/save rule a link object holds, the hooks the trees call at fixed
// points, two value rules, the read-only warning and the default save
// filter. Most operations are hooks with a neutral answer that the rules of
// the configuration model, the device library and the network commands
// fill.

#include "KorvoProtocol.h"
#include "OwnedPtr.h"

#include "CAppDynamic.h"
#include "CAppKeyToPtr.h"
#include "CAppRule.h"
#include "CAppRuleParam.h"
#include "CAppRuleValue.h"

#include <QList>
#include <QString>

class CAppCtrlTreeViewNode;
class CAppParamGroup;
class CAppParamListKey;
class CBaseLnkConfig;

// The three link objects of the library (null before load and after unload).
CBaseLnkConfig* GetUserConfigLink();
CBaseLnkConfig* GetEquipListLink();
CBaseLnkConfig* GetNetConfigLink();
// The root group of the configuration link, or null.
CAppParamGroup* GetUserConfigRoot();

// A deep copy of the parameter, or null when nothing could be cloned.
CAppParam* CloneParam(CAppParam* param);

// "%03u" of the device number; "None" for a device without one.
class CBaseRuleNexilaneNumber : public CAppRuleValue
{
    KEL_DECLARE_DYNCREATE(CBaseRuleNexilaneNumber)

public:
    QString GetValue(CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// The icon of a device by its state: the profile entry is the icon list,
// its first entry for a disabled or unnumbered device, its second for an
// enabled one.
class CBaseRuleValueEquipmentIcon : public CAppRuleValue
{
    KEL_DECLARE_DYNCREATE(CBaseRuleValueEquipmentIcon)

public:
    // An entry that is not a key list raises "Bad pointer".
    void SetProfile(CAppParam* profile) override;
    QString GetValue(CAppParam* param) override;

protected:
    CAppParamListKey* m_pIcons = nullptr;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Declares one device, and in derived rules its modules and items, to the
// console's item interface.
class CBaseRuleInterfaceTagConsole : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleInterfaceTagConsole)

public:
    // 1 when declared or when the device has no number; 0 when the device
    // is not shown in the configuration tree.
    virtual int Declare(CAppParam* previous, CBaseLnkConfig* link);
    virtual void DeclareModules();

    void SetDevice(CAppParam* device) { m_pDevice = device; }
    CAppParam* GetDevice() const { return m_pDevice; }
    void SetTagValue(int value) { m_nTagValue = value; }

protected:
    // The declaration itself, for a device with or without a number: the
    // device, its modules, then the end of the declaration (also when a
    // module throws). 0 when the device has no tree item.
    int DeclareWithModules(CAppParam* previous, CBaseLnkConfig* link);

    CAppParam* m_pDevice = nullptr;
    int m_nTagValue = 0;
    unsigned m_nModuleImage = 0;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// What a node kind does around its edits; named by SYS_NODEMANAGEMENT.
class CBaseRuleNodeManagement : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleNodeManagement)

public:
    virtual void RefreshNode(CAppParam* device);
    virtual int IsSortAfterEdit();
    virtual int QueryFlag();
    virtual void OnEditDone(HTREEITEM parent);
    virtual void OnSheetClosed(CAppParam* device, unsigned result);
    // 0 here: a walk stops before the node's sheet.
    virtual int CanEdit(CAppParam* device);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Refuses an in-place edit of a parameter tied to the device number.
class CBaseRuleLinkInfo : public CAppRuleParam
{
    KEL_DECLARE_DYNCREATE(CBaseRuleLinkInfo)

public:
    int Run(CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Sorts and expands a tree after each activation.
class CBaseRuleSortExpandTree : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleSortExpandTree)

public:
    virtual void Run();
    virtual void OnItem(HTREEITEM item);

    void SetTreeNode(CAppCtrlTreeViewNode* node) { m_pNode = node; }
    CAppCtrlTreeViewNode* GetTreeNode() const { return m_pNode; }

protected:
    CAppCtrlTreeViewNode* m_pNode = nullptr;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Loads and saves the tree of one link.
class CBaseRuleLoadSave : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleLoadSave)

public:
    virtual void Load();
    // A device built from the file, owned by the caller; null here.
    virtual CAppParam* LoadDevice(const QString& fileName, int flag);
    virtual int Save();
    virtual void Refresh();
    virtual void UpdateEdsFiles();
    virtual CAppParam* AddEquipmentFile(CAppParamGroup* fileProfile, const QString& fileName);

    void SetLink(CBaseLnkConfig* link) { m_pLink = link; }
    CBaseLnkConfig* GetLink() const { return m_pLink; }

protected:
    CBaseLnkConfig* m_pLink = nullptr;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class CBaseRuleAutoLink : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleAutoLink)

public:
    virtual int Apply(CAppParam* first, CAppParam* second, int flag);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// A console command: with the execute flag 0 it answers whether the
// command is available (1 or 0), with 1 it carries it out (1 done, 0
// refused or cancelled).
class CBaseRuleCommand : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CBaseRuleCommand)

public:
    // Raises "Base class call not allowed": profiles name derived rules.
    virtual int OnCommand(CBaseLnkConfig* link);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class CBaseRuleCommandAdd : public CBaseRuleCommand
{
    KEL_DECLARE_DYNCREATE(CBaseRuleCommandAdd)

public:
    // The filter of the file dialog; left as it is here.
    virtual void GetFileFilter(QString& filter);
    virtual void OnAdded(CAppParam* added);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Copy and duplicate of a device into the configuration.
class CBaseRuleCommandCopy : public CBaseRuleCommand
{
    KEL_DECLARE_DYNCREATE(CBaseRuleCommandCopy)

public:
    int OnCommand(CBaseLnkConfig* link) override;
    // Adds the clone to the configuration and opens its sheet: 1 kept, 0
    // cancelled (the clone is then gone).
    virtual int Paste(CAppParam* clone);
    virtual int AcceptClone(CAppParam* clone);
    virtual void SaveExtended(CAppParam* param);
    // The device to paste came from the network, or keeps the address it
    // has: no host byte is remembered from it. Copy rules without that
    // bookkeeping ignore it.
    virtual void SetFromNetwork(int fromNetwork) { (void)fromNetwork; }

    // A copy of the device with a free device number, or null.
    CAppParam* CloneWithNewNumber(CAppParam* device);
    void SetSource(CAppParam* source) { m_pSource = source; }

protected:
    CAppParam* m_pSource = nullptr;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Inserts a library device under the selected node.
class CBaseRuleCommandInsert : public CBaseRuleCommand
{
    KEL_DECLARE_DYNCREATE(CBaseRuleCommandInsert)

public:
    CBaseRuleCommandInsert();
    ~CBaseRuleCommandInsert() override;

    int OnCommand(CBaseLnkConfig* link) override;
    virtual int AcceptClone(CAppParam* clone);
    virtual void OnInserted(CAppParam* inserted);
    virtual int CanInsert(CAppParam* device);

    // The next insertable device of the library from the position on (the
    // position moves past it), or null.
    CAppParam* FindNextInsertable(CAppParamGroup* libraryRoot, CAppKeyPosition& position);

protected:
    OwnedPtr<CBaseRuleCommandCopy> m_pCopyRule;
    CBaseLnkConfig* m_pLink = nullptr;
    CBaseLnkConfig* m_pConfigLink = nullptr;
    CBaseLnkConfig* m_pLibraryLink = nullptr;
    CBaseLnkConfig* m_pNetworkLink = nullptr;
    CAppParam* m_pTarget = nullptr;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
    // The candidate the user picks; -1 when the choice was cancelled.
    int ChooseCandidate(const QList<CAppParam*>& candidates);
};

// The default save filter of the extended file: a subtree is saved exactly
// when it holds a parameter carrying flag 512.
class CBaseRuleSave : public CAppRuleParam
{
    KEL_DECLARE_DYNCREATE(CBaseRuleSave)

public:
    int Run(CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// The registration rows of the rules, in the library's order (rows 1 to 13).
const CAppDynamic::ST_REGISTRATION* GetBaseRuleRegistration(int row);
