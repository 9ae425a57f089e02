#pragma once
// The ready-made page that shows a group as a tree: sub-groups as branches,
// the other parameters as leaves labelled with their values; the profile
// may limit its depth ("SYS_MAX_LVL") or make it flat ("SYS_FLAT_TREE"),
// grouped by references and sort values.

#include "CAppLnkSheet.h"
#include "CAppParamGroup.h"
#include "KORVO_Kel_export.h"

class CAppCtrlTree;

class KORVO_KEL_EXPORT CAppLnkParamTree : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamTree)

public:
    static constexpr unsigned kDialog = 13606;
    static constexpr unsigned kTreeId = 13605;

    CAppLnkParamTree();
    ~CAppLnkParamTree() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    // A properties request opens the node's properties, a new current node
    // shows its help; a grouping node of the flat tree answers 0.
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;
    // "SYS_NAME" of the resources, else the Name with " : " and the value
    // of a leaf that has one; an item of no parameter raises "Bad pointer".
    QString OnUserGetNodeName(QTreeWidgetItem* item) override;
    unsigned OnUserGetNodeIcon(QTreeWidgetItem* item) override;
    virtual void SetFilter(const QString& key) { m_strFilter = key; }

    quint32 GetMaxLevel() const { return m_dwMaxLevel; }
    int IsFlat() const { return m_bFlat; }
    CAppParamGroup& GetNodeGroup() { return m_NodeGroup; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    CAppParam* NodeParam(QTreeWidgetItem* item);

    CAppCtrlTree* m_pTree = nullptr;
    QString m_strFilter;
    quint32 m_dwMaxLevel = 0;
    int m_bFlat = 0;
    CAppParamGroup m_NodeGroup;
};
