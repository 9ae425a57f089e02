#pragma once
// The "Connections" page of a device's and of a chassis module's sheet: a
// tree of the device (or module) and its configured connections, each with
// its General, identity check and Configuration Setting nodes; the list of
// the selected node's parameters; Add and Remove of configured
// connections, keeping the rack optimization of an adapter and its modules
// consistent (one adapter connection shared by the modules' connections).
//
// While it exists it is the configuration's open connection page (whose
// list the connection rules have refilled); while it is active its node
// and tree are published for the connection states.

#include "CHelpPage.h"
#include "ConnectionPageTree.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class CAppParam;
class CAppParamGroup;
class CAppResources;
class CMFCCtrlList;
class CUserParamConnection;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CPageConnection : public CHelpPage, public CUserConnectionPage
{
public:
    static constexpr unsigned kDialogId = 20143;
    static constexpr unsigned kTreeId = 11128;
    static constexpr unsigned kListId = 13605;
    static constexpr unsigned kAddId = 11129;
    static constexpr unsigned kRemoveId = 11123;
    static constexpr unsigned kByGroupId = 11119;
    static constexpr unsigned kDescriptionId = 13515;
    static constexpr unsigned kSplitterId = 998;

    enum Mode { kDeviceMode = 0, kModuleMode = 1, kOwnEdsModuleMode = 2 };
    enum Kind {
        kGeneral = 1,
        kIdentity = 2,
        kConfigurationSetting = 3,
        kConnection = 4,
        kOwner = 5,
        kPlaceholder = 6
    };
    enum Image {
        kImageOwner = 0,
        kImageConnection = 1,
        kImageGeneral = 2,
        kImageIdentity = 3,
        kImageSetting = 4
    };

    // The General rows that stand out, and the configuration's group rows.
    static constexpr QRgb kGeneralRowColour = 0xFFCCECFF;
    static constexpr QRgb kGroupRowColour = 0xFFE7E7D6;
    static constexpr quint32 kStandOutStyle = 0x21;

    CPageConnection();
    CPageConnection(CAppParam* node, CAppResources* resources);
    ~CPageConnection() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    // Cancel: the tree cleared and the group choice kept.
    void StopRunningWork() override { OnCancel(); }
    void OnCancel();
    void ClearTree();

    void OnSelectionChanged(QTreeWidgetItem* item);
    void OnAdd();
    void OnRemove();
    void OnDisplayByGroup();
    // The list's value changed in notify mode.
    int OnValueChanged(CAppParam* param);
    void RefillParamList() override;

    int CanAdd(QTreeWidgetItem* item, QTreeWidgetItem** ownerItem = nullptr) const;
    int CanRemove(QTreeWidgetItem* item) const;

    int GetMode() const { return m_nMode; }
    CAppParamGroup* GetDevice() const { return m_pDevice; }
    CAppParamGroup* GetChassis() const { return m_pChassis; }
    QTreeWidget* GetTree() const;
    CMFCCtrlList* GetList() const;
    static int KindOf(const QTreeWidgetItem* item);
    static CAppParam* ParamOf(const QTreeWidgetItem* item);
    QString GetDescription() const;

    // The connection page that exists, its node and tree while it is
    // active; null otherwise.
    static CPageConnection* GetActivePage();
    static CAppParam* GetPublishedNode();
    static CTreeCtrlInterface* GetPublishedTree();

private:
    QWidget* control(unsigned id) const;
    void fixMode();
    void buildTree();
    QTreeWidgetItem* addOwnerItem(CAppParamGroup* owner);
    void addConnections(QTreeWidgetItem* ownerItem, CAppParamGroup* owner);
    QTreeWidgetItem* addConnectionItem(QTreeWidgetItem* ownerItem, CAppParamGroup* displayed, bool forDevice);
    void addPlaceholder(QTreeWidgetItem* ownerItem);
    bool usesDeviceEds(CAppParamGroup* owner) const;
    bool loadModuleEds(CAppParamGroup* module);
    bool isShownModule(CAppParamGroup* module) const;

    void showItem(QTreeWidgetItem* item);
    void showGeneral(CAppParamGroup* displayed);
    void fillConfigurationList(QTreeWidgetItem* item);
    void showKeys(CAppParam* param, const QStringList& keys);
    void setDescription(const QString& text);
    void styleGeneralRows(CMFCCtrlList* list);
    void styleGroupRows(CMFCCtrlList* list);
    void emptyDisplayArray();
    void updateButtons(QTreeWidgetItem* item);
    void copyKeying(CAppParamGroup* owner);
    void storeGroupChoice();

    CAppParam* m_pNode = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pDevice = nullptr;
    CAppParamGroup* m_pChassis = nullptr;
    int m_nMode = kDeviceMode;
    int m_bGeneric = 0;
    int m_bAdvanceGeneric = 0;
    QTreeWidgetItem* m_pDeviceItem = nullptr;
    int m_bSelectionHandling = 1;
    // Set while the page itself changes the tree.
    int m_bOwnSelection = 0;
    struct OwnSelection
    {
        explicit OwnSelection(int& flag) : m_flag(flag), m_former(flag) { m_flag = 1; }
        ~OwnSelection() { m_flag = m_former; }
        OwnSelection(const OwnSelection&) = delete;
        OwnSelection& operator=(const OwnSelection&) = delete;
        int& m_flag;
        int m_former;
    };
    QList<CAppParam*> m_DisplayArray;
    QFont m_NormalListFont;
    std::unique_ptr<ConnectionPageTree> m_pTreeControl;
};
