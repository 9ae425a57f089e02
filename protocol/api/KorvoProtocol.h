#pragma once
// What the console and the protocol library share across the library
// boundary: the channel record and the hardware record the console hands
// over, the item interface and the host parameter interface, the tree item
// record the library attaches to every item it inserts, the tree and combo
// box interfaces through which the library fills the console's controls, and
// the library's entry export. Both sides are built from this one header, so
// a changed layout breaks the build and not the program.

#include "CAppRuntimeClass.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>

class CAppImageList;
class CAppParam;
class COutputInfoInterface;

// ---------------------------------------------------------------------------
// Hardware record of one board type, read by the console from its hardware
// customisation file. Every text is kept as read, empty when the file lacks
// it; the console owns the record for the whole run. The 30 slots keep their
// designed order, but the texts are QString objects here, so the record is
// not 120 bytes long: both sides are built from this header and share it.
struct st_hardware_custom
{
    QString Name;              // GENERAL/NAME
    QString Description;       // GENERAL/DESCRIPTION
    quint32 Number = 0;        // number taken from the file name
    QString FtpDialogEnabled;  // always "yes"
    QString FtpDialogEditable; // always "yes"
    QString IP_Address;        // FTP
    QString User_Name;         // FTP
    QString Password;          // FTP
    QString Present;           // FTP
    QString UploadEnabled;     // always "yes"
    QString VerifyEnabled;     // always "yes"
    QString Path;              // FTP/FTP_PATH
    QString IsReadOnly;        // FTP/FTP_PATH
    QString CheckIdentity;     // ETHERNET_IP, from here on
    QString MajRev;
    QString MinRev;
    QString ProdType;
    QString VendCode;
    QString ProdCode;
    QString SerialNumber;
    QString ProductName;
    QString Max_Nb_Input_Bytes;
    QString Max_Nb_Output_Bytes;
    QString Max_Nb_Devices;
    QString Max_Nb_Connections;
    QString Max_Nb_Packets_Per_Seconds;
    QString Min_RPI;
    QString Max_RPI;
    QString Allowed_Connection_Types;
    QString IOMinimumTimeout;
};

// ---------------------------------------------------------------------------
// The channel record: what the console tells the library about the channel
// it opens. Packed, little-endian, pointers of the machine's width; on a
// 64-bit build it is 77 bytes long. The library refuses a record whose size
// or version differs from its own.
using PFN_SET_IP_ADDRESS = void (*)(const quint8* address);
using PFN_SET_STATUS = void (*)(quint32 communicationMode, quint32 targetState, quint32 diagnostic);

#pragma pack(push, 1)
struct ST_CONFIG_INFO
{
    quint32 dwSize;
    quint32 dwBoard;
    quint32 dwBoardType;
    quint32 dwChannel;
    qint32 dwProtocol;
    quint32 dwReserved;
    quint32 dwExpertMode;
    quint32 dwDevelopment;
    quint16 wReserved;
    quint32 dwOption;
    quint16 wVersion;
    quint32 dwConversion;
    quint8* pbyIPAddress;
    PFN_SET_IP_ADDRESS pfnSetIPAddress;
    PFN_SET_STATUS pfnSetStatus;
    quint8 byDataAlignment;
    st_hardware_custom* pHardwareCustom;
};
#pragma pack(pop)

inline constexpr quint32 kConfigInfoSize = sizeof(ST_CONFIG_INFO);
inline constexpr quint16 kConfigInfoVersion = 1;

static_assert(offsetof(ST_CONFIG_INFO, dwBoard) == 4);
static_assert(offsetof(ST_CONFIG_INFO, dwBoardType) == 8);
static_assert(offsetof(ST_CONFIG_INFO, dwChannel) == 12);
static_assert(offsetof(ST_CONFIG_INFO, dwProtocol) == 16);
static_assert(offsetof(ST_CONFIG_INFO, dwReserved) == 20);
static_assert(offsetof(ST_CONFIG_INFO, dwExpertMode) == 24);
static_assert(offsetof(ST_CONFIG_INFO, dwDevelopment) == 28);
static_assert(offsetof(ST_CONFIG_INFO, wReserved) == 32);
static_assert(offsetof(ST_CONFIG_INFO, dwOption) == 34);
static_assert(offsetof(ST_CONFIG_INFO, wVersion) == 38);
static_assert(offsetof(ST_CONFIG_INFO, dwConversion) == 40);
static_assert(offsetof(ST_CONFIG_INFO, pbyIPAddress) == 44);
static_assert(offsetof(ST_CONFIG_INFO, pfnSetIPAddress) == 44 + sizeof(void*));
static_assert(offsetof(ST_CONFIG_INFO, pfnSetStatus) == 44 + 2 * sizeof(void*));
static_assert(offsetof(ST_CONFIG_INFO, byDataAlignment) == 44 + 3 * sizeof(void*));
static_assert(offsetof(ST_CONFIG_INFO, pHardwareCustom) == 45 + 3 * sizeof(void*));
static_assert(sizeof(ST_CONFIG_INFO) == 45 + 4 * sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(ST_CONFIG_INFO) == 77);

// ---------------------------------------------------------------------------
// Tree items of the console's tree controls. A handle is opaque to the
// library; the three special values are those of the platform's tree.
struct CTreeItemHandle;
using HTREEITEM = CTreeItemHandle*;

inline HTREEITEM TreeItemSpecial(quintptr value)
{
    return reinterpret_cast<HTREEITEM>(value);
}
#define TVI_ROOT TreeItemSpecial(0xFFFF0000u)
#define TVI_FIRST TreeItemSpecial(0xFFFF0001u)
#define TVI_LAST TreeItemSpecial(0xFFFF0002u)

// Item fields named by the mask of an insertion, as the platform's tree.
inline constexpr unsigned TVIF_TEXT = 0x01;
inline constexpr unsigned TVIF_IMAGE = 0x02;
inline constexpr unsigned TVIF_PARAM = 0x04;
inline constexpr unsigned TVIF_STATE = 0x08;
inline constexpr unsigned TVIF_SELECTEDIMAGE = 0x20;
inline constexpr unsigned TVIS_EXPANDED = 0x20;
// An image index the control asks its owner for.
inline constexpr int I_IMAGECALLBACK = -1;
// Expand codes.
inline constexpr unsigned TVE_COLLAPSE = 1;
inline constexpr unsigned TVE_EXPAND = 2;
inline constexpr unsigned TVE_TOGGLE = 3;

// One item to insert. A text callback asks the control's owner for the
// label whenever it is drawn, in place of a text of the item's own.
struct TVITEM
{
    unsigned mask = 0;
    unsigned state = 0;
    unsigned stateMask = 0;
    QString text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    quintptr lParam = 0; // item data, pointer-sized
};

struct TVINSERTSTRUCT
{
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEM item;
};

// The console's tree control as the library drives it; the console
// implements it over its Qt tree, the tests with a fake.
class CTreeCtrlInterface
{
public:
    // The new item, or null when it could not be inserted.
    virtual HTREEITEM InsertItem(const TVINSERTSTRUCT& insert) = 0;
    // Deletes the item and everything below it; false when there is no such item.
    virtual bool DeleteItem(HTREEITEM item) = 0;
    virtual HTREEITEM GetRootItem() = 0;
    virtual HTREEITEM GetChildItem(HTREEITEM item) = 0;
    virtual HTREEITEM GetNextSiblingItem(HTREEITEM item) = 0;
    virtual quintptr GetItemData(HTREEITEM item) = 0;
    virtual bool SetItemText(HTREEITEM item, const QString& text) = 0;
    // The caret item, or null.
    virtual HTREEITEM GetSelectedItem() = 0;
    virtual bool SelectItem(HTREEITEM item) = 0;
    virtual bool Expand(HTREEITEM item, unsigned code) = 0;
    // The parent (null for a root item) and the previous sibling, or null.
    virtual HTREEITEM GetParentItem(HTREEITEM item) = 0;
    virtual HTREEITEM GetPrevSiblingItem(HTREEITEM item) = 0;
    // Sorts the children of the item by their labels (TVI_ROOT: the roots).
    virtual bool SortChildren(HTREEITEM item) = 0;
    // Drawing off while many items change, on again afterwards.
    virtual void SetRedraw(bool redraw) = 0;
    // Draws the control at once; with erase, the background too.
    virtual void UpdateWindow(bool erase) = 0;
    // The image strip whose indices the items carry (not owned; null: none).
    virtual void SetImageList(CAppImageList* images) = 0;
    virtual void SetFocus() = 0;
    // The item's state bits within the mask (TVIS_EXPANDED); 0 for no item.
    virtual unsigned GetItemState(HTREEITEM item, unsigned stateMask) = 0;
    // Sorts the children of the item (TVI_ROOT: the roots) by the comparison
    // of their item data, stably: items that compare 0 keep their order.
    using ItemCompare = int (*)(quintptr first, quintptr second, quintptr context);
    virtual bool SortChildrenCB(HTREEITEM item, ItemCompare compare, quintptr context) = 0;
    // Sets the item's image and selected image; false for no item, and from
    // a control that keeps no images of its own.
    virtual bool SetItemImage(HTREEITEM item, int image, int selectedImage)
    {
        (void)item;
        (void)image;
        (void)selectedImage;
        return false;
    }

protected:
    ~CTreeCtrlInterface() = default;
};

// The console's drop-down list box (the device library's filter).
class CComboBoxInterface
{
public:
    virtual void ShowWindow(bool show) = 0;
    virtual void ResetContent() = 0;
    // The index of the new entry.
    virtual int AddString(const QString& text) = 0;
    virtual void SetItemData(int index, quintptr data) = 0;
    virtual quintptr GetItemData(int index) = 0;
    // -1 clears the selection; an index out of range selects nothing.
    virtual void SetCurSel(int index) = 0;
    // The selected index, or -1.
    virtual int GetCurSel() = 0;

protected:
    ~CComboBoxInterface() = default;
};

// ---------------------------------------------------------------------------
// The record attached as item data to every item that the library inserts.
// The console reads the node type of an item through it.
class CTreeNode
{
public:
    CTreeNode() { ++LiveCount(); }
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

    // The run-time class of the platform's base object: a node is not a
    // creatable class of its own.
    virtual const CAppRuntimeClass* GetRuntimeClass() const { return CAppRuntimeClass::TopClass(); }
    virtual ~CTreeNode() { --LiveCount(); }
    virtual void Serialize() {}
    virtual void AssertValid() const {}
    virtual void Dump() const {}

    virtual int GetType() const { return m_nType; }
    virtual void SetType(int type) { m_nType = type; }
    virtual int IsEmpty() const { return m_pParam ? 0 : 1; }
    virtual void SetParam(CAppParam* param) { m_pParam = param; }
    virtual CAppParam* GetParam() const { return m_pParam; }
    virtual HTREEITEM GetItem() const { return m_hItem; }
    virtual void SetItem(HTREEITEM item) { m_hItem = item; }

    // Records alive in this library, so that tests can see none is left.
    static int GetLiveCount() { return LiveCount(); }

private:
    static int& LiveCount()
    {
        static int count = 0;
        return count;
    }

    int m_nType = 0;
    CAppParam* m_pParam = nullptr;
    HTREEITEM m_hItem = nullptr;
};

// Node types the console reads.
inline constexpr int kTreeNodeParameter = 0;
inline constexpr int kTreeNodeDeviceName = 30600; // 0x7788
inline constexpr int kTreeNodeConnection = 30583; // 0x7777
inline constexpr int kTreeNodeModule = 10000;
inline constexpr int kTreeNodeDevice = 10001;

// ---------------------------------------------------------------------------
// The item descriptor the library hands with every item it inserts: what
// the value is (one value or an array, its type code), where it lies in the
// module's input or output area, and its display properties. Packed,
// little-endian as the machine, 50 bytes; the item store keeps these bytes.
inline constexpr quint32 kItemKindSingle = 1;
inline constexpr quint32 kItemKindArray = 2;

// Bits of ST_ITEM_PROPS::dwFlags: which of the values below are set.
inline constexpr quint32 kItemFormatSet = 0x01;
inline constexpr quint32 kItemLowerSet = 0x02;
inline constexpr quint32 kItemUpperSet = 0x04;
inline constexpr quint32 kItemDeadbandSet = 0x08;
inline constexpr quint32 kItemScalingSet = 0x10;
inline constexpr quint32 kItemConstantSet = 0x20;

#pragma pack(push, 1)
// A 32-bit float when the block's real flag is 1, else a 32-bit integer.
union ITEM_VALUE {
    float fValue;
    qint32 lValue;
    quint32 dwValue;
};

struct ST_ITEM_PROPS
{
    quint32 dwFlags;
    quint32 dwFormat; // 0 Default, 1 Unsigned, 2 Signed, 3 BCD, 4 Hexadecimal, 5 In % of scale
    float fDeadband;
    quint32 dwReal;
    ITEM_VALUE lower;
    ITEM_VALUE upper;
    ITEM_VALUE scaling;
    ITEM_VALUE constant;
};

struct ST_ITEM_DESC
{
    quint32 dwKind; // kItemKindSingle or kItemKindArray
    quint16 wType;  // type code: data type and direction
    quint32 dwReadOnly;
    quint32 dwPlace; // first bit (bit items) or byte inside the module's area
    union {
        struct
        {
            ST_ITEM_PROPS props;
            quint8 reserved[4];
        } single;
        struct
        {
            quint32 dwCount;
            ST_ITEM_PROPS props;
        } array;
    };

    // The property block sits behind the count of an array.
    ST_ITEM_PROPS& Props() { return dwKind == kItemKindSingle ? single.props : array.props; }
    const ST_ITEM_PROPS& Props() const { return dwKind == kItemKindSingle ? single.props : array.props; }
    // The element count: 1 for a single value.
    quint32 Count() const { return dwKind == kItemKindSingle ? 1 : array.dwCount; }
};
#pragma pack(pop)

inline constexpr size_t kItemPropsSize = 32;
inline constexpr size_t kItemDescSize = 50;
static_assert(sizeof(ITEM_VALUE) == 4);
static_assert(sizeof(ST_ITEM_PROPS) == kItemPropsSize);
static_assert(offsetof(ST_ITEM_PROPS, dwFormat) == 4);
static_assert(offsetof(ST_ITEM_PROPS, fDeadband) == 8);
static_assert(offsetof(ST_ITEM_PROPS, dwReal) == 12);
static_assert(offsetof(ST_ITEM_PROPS, lower) == 16);
static_assert(offsetof(ST_ITEM_PROPS, upper) == 20);
static_assert(offsetof(ST_ITEM_PROPS, scaling) == 24);
static_assert(offsetof(ST_ITEM_PROPS, constant) == 28);
static_assert(sizeof(ST_ITEM_DESC) == kItemDescSize);
static_assert(offsetof(ST_ITEM_DESC, wType) == 4);
static_assert(offsetof(ST_ITEM_DESC, dwReadOnly) == 6);
static_assert(offsetof(ST_ITEM_DESC, dwPlace) == 10);
static_assert(offsetof(ST_ITEM_DESC, single.props) == 14);
static_assert(offsetof(ST_ITEM_DESC, array.dwCount) == 14);
static_assert(offsetof(ST_ITEM_DESC, array.props) == 18);

// ---------------------------------------------------------------------------
// The console's item interface, through which the library declares the
// devices and modules of a configuration and their items. Operations in
// slot order; the library calls the first five.
class CInterfaceTag
{
public:
    virtual ~CInterfaceTag() = default;

    // A device number of -1 removes the device.
    virtual void DeclareDevice(HTREEITEM device, int number, int parentNumber, int state, int image) = 0;
    virtual void DeclareModule(const QString& moduleName, int image, const QString& moduleKey, int inputBits,
                               int outputBits) = 0;
    virtual void EndDeclaration() = 0;
    // 0 inserted or ignored, 1 to 11 refused.
    virtual int InsertItem(const QString& itemName, const ST_ITEM_DESC* description,
                           const QString& moduleKey) = 0;
    virtual void RenameModule(const QString& newRoot, int renameItems) = 0;
    virtual int SetDeviceName(HTREEITEM device, QString& name) = 0;
    virtual int GetDeviceName(HTREEITEM device, QString* name) = 0;
    virtual void GetDefaultDeviceName(QString* name, int number) = 0;
    virtual int CheckDeviceName(HTREEITEM device, QString& name) = 0;
    virtual int CheckItemRoot(QString& root) = 0;
    virtual int GetModuleName(HTREEITEM device, const QString& moduleKey, QString* name) = 0;
    virtual void RemoveModuleItems() = 0;
    virtual void RemoveDevice(QString key) = 0;
    virtual int SaveItems() = 0;
    virtual void SetTreeCtrl(CTreeCtrlInterface* tree) = 0;
    virtual int CheckName(QString name, int allowStar, int isDevice) = 0;
    virtual int IsDeviceNameUsed(int number, const QString& name) = 0;
    virtual int LoadItems() = 0;
};

// A host's store of device values beside the configuration (nonzero: done).
class CInterfaceNxParam
{
public:
    virtual ~CInterfaceNxParam() = default;

    virtual int SetText(int deviceType, quint16 number, qint16 hostNumber, const QString& key,
                        const QString* text) = 0;
    virtual int SetNumber(int deviceType, quint16 number, qint16 hostNumber, const QString& key,
                          quint32 value) = 0;
    virtual int GetText(int deviceType, quint16 number, const QString& key, QString* text) = 0;
    virtual int GetNumber(int deviceType, quint16 number, const QString& key, quint32* value) = 0;
};

// ---------------------------------------------------------------------------
// One chassis module of a rack-optimised device that has no rack-optimised
// connection of its own; the library allocates the records, the console
// deletes them.
struct ST_RO_MODULE
{
    QString moduleKey;
    quint32 slotWidth = 1;
    quint32 slotIndex = 0;
};

// ---------------------------------------------------------------------------
// Exports of the library that the console binds by name.
extern "C" {
// Keeps the console's message sink and the developer flag and makes the
// library's classes current; 0 when the library did not load whole or the
// sink is null.
using PFN_InitDLL = int (*)(COutputInfoInterface* sink, int developer);
}
