#pragma once
// The link object between one of the console's trees and the parameter
// tree it shows: the channel configuration, the device library or the
// detected network. It owns the tree (its root group), the resources that
// describe it, the rule that loads and saves it and the node manager that
// ties each tree item to its parameter, and it turns the console's
// commands into calls of the rules the selected node's profile names. The
// three instances are process-wide; operations that differ per tree tell
// them apart by identity.

#include "CAppCtrlTreeViewNode.h"
#include "OwnedPtr.h"

#include "CAppLnkWnd.h"
#include "CAppParamGroup.h"

#include <QList>
#include <QString>

class CAppParamListKey;
class CAppRuleFilter;
class CBaseRuleCommandCopy;
class CBaseRuleLoadSave;
class QIODevice;

class CBaseLnkConfig : public CAppLnkWnd
{
    KEL_DECLARE_DYNCREATE(CBaseLnkConfig)

public:
    CBaseLnkConfig();
    ~CBaseLnkConfig() override;

    // The overridden hooks of the framework's link.
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    int OnUserChange(unsigned id) override;
    void SetResources(CAppResources* resources) override;
    int CanShowParam(CAppParam* param, CAppRuleFilter* filter) override;
    // The name of the display option at the index; empty past the end.
    virtual QString GetOptionName(unsigned index);

    // Which of the three links this is.
    bool IsConfigLink() const;
    bool IsLibraryLink() const;
    bool IsNetworkLink() const;

    void ResetOptions();
    CAppCtrlTreeViewNode& GetTreeViewNode() { return m_node; }
    CAppParamGroup* GetRootGroup() const { return m_root.get(); }
    CBaseRuleLoadSave* GetLoadSaveRule() const { return m_loadSave.get(); }
    unsigned GetFilter() const { return m_nOption; }
    QString GetDescriptionName() const { return m_strDescName; }
    void SetDescriptionName(const QString& name) { m_strDescName = name; }
    CAppParam* GetItemParam(HTREEITEM item);
    int IsMappedItem(HTREEITEM item) const;
    void SortChildren(HTREEITEM item);
    // Writes the listing of the tree to the console's open file.
    void WriteListing(QIODevice* file);
    int LoadDisplayOption();
    QString GetExtendParamFileName() const;
    QString GetExtendParamV2FileName() const;

    // Tree content.
    void SetRootGroup(CAppParamGroup* group);
    int AddParam(CAppParam* param);
    int RemoveParam(CAppParam* param);
    HTREEITEM InsertParamInTree(CAppParam* param, CAppRuleFilter* grouping);
    HTREEITEM ShowParam(CAppParam* param);
    HTREEITEM InsertEquipmentNode(CAppParam* node, QString label, CAppParam* parent, int hostImages);
    void SetErrorRoot();
    QString GetItemText(HTREEITEM item);
    unsigned GetItemImage(HTREEITEM item);

    // Display options of the library.
    CBaseLnkConfig* SetFilter(unsigned index);
    // The grouping rule of the current option, owned by the caller, or null.
    CAppRuleFilter* GetSortRule();

    // Saves through the load/save rule (and, for the configuration, writes
    // the extended file): 0 when there is no rule or it refused.
    int Save();

    // The properties walk and the whole-tree commands.
    int OnPropertiesCommand();
    void RunProperties();
    void ShowChassisModules(CAppParam* node);
    void SetAllEquipmentState(int state);
    void DeleteAllEquipment();
    int HasOptionChoice() const;

    // Files of the device library. An empty path ends a series of files
    // (the remembered answer is forgotten).
    void AddEquipmentFile(const QString& path, int ask);
    int CopyEdsFile(const QString& source, const QString& target);
    void GetFileFilterText(QString& text);
    void UpdateEdsFiles();
    int EdsFileExists(CAppParam* device, QString& name);
    int EdsFileExists(CAppParam* device);
    CAppParam* GetEquipmentParam(CAppParam* node, int* loaded);
    CAppParam* GetSelectedForCopy(int* loaded);
    CBaseRuleCommandCopy* GetCopyRule(CAppParam* device);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void LoadDescription();
    void CreateLoadSaveRule();
    // The node whose profile names the command's rule; null when none.
    CAppParam* CommandNode(unsigned id);
    int RunCommandRule(unsigned id, CAppParam* node);
    int AskThenSetAllState(unsigned id);
    QString LibraryTarget(const QString& library, QString& name);
    void RemoveLibraryNodeOfFile(const QString& name);
    HTREEITEM InsertGroupingItems(CAppParam* param, CAppRuleFilter* grouping, CAppParamGroup* parent,
                                  HTREEITEM parentItem);
    HTREEITEM InsertParamAtDepth(CAppParam* param, CAppRuleFilter* grouping, int depth);
    void ActivateRootChildren();
    void InsertChildGroups(CAppParamGroup* parent, CAppRuleFilter* grouping);
    void RunSortExpandRule();
    void RefreshNumberedDevices();
    void TraceOptionListError();
    // One step of the properties walk: the next item, or null to stop.
    struct WalkState;
    HTREEITEM WalkStep(WalkState& walk, HTREEITEM item);
    bool IsEquipmentNode(CAppParam* param) const;

    CAppCtrlTreeViewNode m_node;
    OwnedPtr<CAppParamGroup> m_root;
    // The root is the fatal error node shown after a failed load: there is
    // nothing of the user's to save, and the files on disk stay as they are.
    bool m_bErrorRoot = false;
    OwnedPtr<CAppResources> m_resources;
    CAppParamGroup m_groupNodes;
    unsigned m_nOption = 0;
    CAppParamListKey* m_pOptions = nullptr;
    QString m_strDescName;
    OwnedPtr<CAppRuleFilter> m_nodeFilter;
    OwnedPtr<CBaseRuleLoadSave> m_loadSave;
    int m_nFileExistAnswer = 0;
    int m_bDontAsk = 0;
    QList<HTREEITEM> m_moduleItems;
};

// The three instances, made and ended by the load sequence: 0 the library
// link, 1 the network link, 2 the configuration link.
void CreateLinkObject(int which);
void DestroyLinkObject(int which);
