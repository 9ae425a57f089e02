#pragma once
// The full item implementation: for every device the protocol library
// declares it keeps a record with the device's modules and their items,
// mirrors devices and modules as nodes of the configuration tree, inserts
// the items the library generates, checks and generates names, keeps items
// in place when modules shrink or rack slots move, saves and loads them in
// the channel's item store and writes the item listing.
//
// The document that uses it hands it its device map, its board and channel
// and its two item lists, and the tree control with the source of its
// labels; the rest of the console it reaches through ItemHost.

#include "CAppLoad.h"
#include "CAppSave.h"
#include "ItemRecords.h"
#include "KorvoProtocol.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class CDeviceMap;
class CListViewTag;
class ItemHost;
class QIODevice;

class CUseTag final : public CInterfaceTag
{
public:
    using TreeText = std::function<QString(HTREEITEM)>;

    static constexpr int kMaxItemNameLength = 50;
    // A root leaves room for the names built on it; the refusal's text
    // names this limit.
    static constexpr int kMaxItemRootLength = 40;
    static constexpr quint16 kRackProtocol = 156;
    static constexpr int kDefaultRefreshPeriod = 200;
    // InsertItem's refusal when every unique form of the name is taken.
    static constexpr int kNoUniqueName = 12;

    CUseTag(ItemHost& host, CDeviceMap& devices, int board, int channel);
    ~CUseTag() override;

    void SetItemViews(CListViewTag* outputView, CListViewTag* inputView);
    // The labels of the configuration tree's items (the device's own items).
    void SetTreeText(TreeText text) { m_treeText = std::move(text); }

    void DeclareDevice(HTREEITEM device, int number, int parentNumber, int state, int image) override;
    void DeclareModule(const QString& moduleName, int image, const QString& moduleKey, int inputBits,
                       int outputBits) override;
    void EndDeclaration() override;
    int InsertItem(const QString& itemName, const ST_ITEM_DESC* description,
                   const QString& moduleKey) override;
    void RenameModule(const QString& newRoot, int renameItems) override;
    int SetDeviceName(HTREEITEM device, QString& name) override;
    int GetDeviceName(HTREEITEM device, QString* name) override;
    void GetDefaultDeviceName(QString* name, int number) override;
    int CheckDeviceName(HTREEITEM device, QString& name) override;
    int CheckItemRoot(QString& root) override;
    int GetModuleName(HTREEITEM device, const QString& moduleKey, QString* name) override;
    void RemoveModuleItems() override;
    void RemoveDevice(QString key) override;
    int SaveItems() override;
    void SetTreeCtrl(CTreeCtrlInterface* tree) override { m_pTree = tree; }
    int CheckName(QString name, int allowStar, int isDevice) override;
    int IsDeviceNameUsed(int number, const QString& name) override;
    int LoadItems() override;

    // Whether another item of the modules than `item` has exactly that name.
    static bool IsItemNameUsed(const st_tag* item, const QString& name,
                               const std::vector<std::unique_ptr<st_module>>& modules);
    // The first bit of the item's module in the device's input or output
    // image; empties the item's address text.
    static qint64 GetItemByteOffset(const st_topic& device, st_tag& item);
    int CheckItemNameLength(const QString& name);
    // The first byte of the module in the device's image of that direction.
    static int GetModuleByteOffset(const st_topic& device, const st_module& module, quint32 direction);

    // The name made unique among the device's items; nothing when every
    // suffix is taken.
    std::optional<QString> MakeUniqueItemName(const QString& name, const st_topic& device) const;
    // The listing "item configuration.lst" of the configuration folder.
    void WriteListing();
    // Its text, as the file holds it.
    QString ListingText() const;

    // The device key of a tree item ("hEquip <handle>").
    static QString DeviceKey(HTREEITEM device);
    const QString& GetStoreBase() const { return m_strStoreBase; }

private:
    // Declarations.
    void RemoveDeviceNodes(HTREEITEM device);
    st_topic* EnterDevice(HTREEITEM device, int number, int state, const QString& key);
    void ShowDeviceNode(st_topic& device, int image);
    st_module* NewModule(const QString& name, int image, const QString& key, int inputBits, int outputBits);
    void PlaceModule(std::unique_ptr<st_module> module);
    void MoveModuleTo(size_t from);
    QString NextModuleRoot();
    void RemoveModulesFrom(size_t index);
    void ShowSelectedItems();
    bool IsRackOptimisedTags() const;
    void BeginWait();
    void EndWait();
    void DeleteTreeItem(HTREEITEM item, const CTreeNode* node);

    // Items.
    int CheckItem(const ST_ITEM_DESC& description, const st_module& module, bool placeInBits) const;
    int CheckItemValues(const ST_ITEM_DESC& description, quint32 dataType) const;
    st_tag* AddItem(st_module& module, ST_ITEM_DESC& description, const QString& name, quint8 readOnly,
                    quint32 origin);
    void InsertTag(st_module& module, std::unique_ptr<st_tag> item);
    void DropItemsOutside(st_module& module);
    void CopyParentItems();
    void ReconcileRackSlots();
    void PlaceItemInSlot(st_module& module, size_t index, const QList<st_module_elt>& newSlots,
                         const QList<st_module_elt>& oldSlots);

    // Store and listing.
    bool SaveDevice(const st_topic& device);
    bool SaveModule(const st_module& module, uint32_t deviceId);
    void LoadRecord(const QString& record, st_topic*& device, st_module*& module, bool& stop);
    void LoadItem(st_module& module);
    bool IsNameInStore(int board, int channel, const QString& name) const;
    void WriteListingHeader(QString& out) const;
    void WriteListingImage(QString& out) const;
    void WriteListingItems(QString& out) const;
    void ShowError(const QString& text);

    CTreeCtrlInterface* m_pTree = nullptr;
    QPointer<CListViewTag> m_pOutputView;
    QPointer<CListViewTag> m_pInputView;
    int m_nEquip = -1;
    int m_nParent = -1;
    HTREEITEM m_hDevice = nullptr;
    HTREEITEM m_hDeviceNode = nullptr;
    int m_nModulesDeclared = 0;
    st_topic* m_pDevice = nullptr;
    st_module* m_pModule = nullptr;
    int m_bItemsEnabled = 0;
    quint16 m_wRoot = 0;
    CDeviceMap& m_devices;
    QString m_strLastModuleKey;
    int m_bRename = 0;
    st_module* m_pFirstModule = nullptr;
    int m_nBoard;
    int m_nChannel;
    CAppSave m_save;
    CAppLoad m_load;

    ItemHost& m_host;
    TreeText m_treeText;
    bool m_bWaiting = false;
    QString m_strStoreBase = QStringLiteral("ConfTag");
};
