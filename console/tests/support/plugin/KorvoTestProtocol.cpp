// A protocol library for the binding tests: every export notes its call in
// the process's journal (an environment variable the tests read), and the
// library notes its unloading. Build options leave exports out or make the
// start refuse.

#include "KorvoProtocolExports.h"

#include "CAppTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Appends an entry such as "NAME:load;" to what the variable already holds, so the entries of
// several libraries in one process stay in call order. The old value is copied into a string
// first, because setenv may invalidate the pointer that getenv returned.
void Note(const std::string& what)
{
    const char* journal = std::getenv("KORVO_TEST_JOURNAL");
    std::string text = journal ? journal : "";
    text += std::string(KORVO_TEST_NAME) + ":" + what + ";";
    setenv("KORVO_TEST_JOURNAL", text.c_str(), 1);
}

// The library's own texts: a prompt and tool tip of a device command.
const char* TestStringTable(unsigned id)
{
    // KORVO_TEST_NAME has to be a string literal, as it is joined to its neighbours at compile
    // time. The line break separates the prompt from the tool tip. Any other id gives null.
    return id == 20014 ? KORVO_TEST_NAME " goes online\nOnline " KORVO_TEST_NAME : nullptr;
}

// Chains the library's table and resource folder while it is loaded; one
// build forgets to take them back.
struct UnloadNote
{
    // g_unloadNote is a global, so this runs when the library is loaded and the destructor when it
    // is unloaded.
    UnloadNote()
    {
        Note("load");
        CAppTools::ChainModuleResources(&TestStringTable, QStringLiteral(KORVO_TEST_RESOURCES "/html"));
    }
    ~UnloadNote()
    {
#ifndef KORVO_TEST_KEEPS_CHAIN
        // TestStringTable is code of this library, so its address must leave the chain before the
        // library goes; otherwise the chain would point at unmapped code.
        CAppTools::UnchainModuleResources(&TestStringTable);
#endif
        Note("unload");
    }
} g_unloadNote;

// Capacity counts char16_t units with the terminator and must be at least 1. A longer value is
// cut: 500 letters into a capacity of 256 copies 255 and puts the terminator at index 255.
void Fill(char16_t* text, int capacity, const std::u16string& value)
{
    const int length = std::min<int>(capacity - 1, static_cast<int>(value.size()));
    std::memcpy(text, value.data(), static_cast<std::size_t>(length) * sizeof(char16_t));
    text[length] = u'\0';
}

// Presence alone counts, so a variable set to "0" or to an empty text is on as well.
bool Flag(const char* name)
{
    return std::getenv(name) != nullptr;
}

// The channel tree the library fills: a device with its name node, a
// connection, an item module and an item device, each with a record.
std::vector<std::unique_ptr<CTreeNode>>& Nodes()
{
    // Holds the nodes beyond the call that inserts them, since the tree items carry no more than
    // their addresses.
    static std::vector<std::unique_ptr<CTreeNode>> nodes;
    return nodes;
}

// The console frees the nodes of the device library tree itself; the
// library keeps those of its other trees.
HTREEITEM Insert(CTreeCtrlInterface* tree, HTREEITEM parent, int type, const QString& text, bool kept = true)
{
    auto node = std::make_unique<CTreeNode>();
    node->SetType(type);
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.text = text;
    // An empty text makes a callback item, whose label is asked for when it is needed.
    insert.item.textCallback = text.isEmpty();
    insert.item.image = I_IMAGECALLBACK;
    insert.item.selectedImage = I_IMAGECALLBACK;
    insert.item.lParam = reinterpret_cast<quintptr>(node.get());
    HTREEITEM item = tree->InsertItem(insert);
    // The handle exists after the insert, so the node learns it second, while the item already
    // carries the node's address.
    node->SetItem(item);
    // Moving the unique_ptr leaves the node where it is, so the address in the item stays valid.
    // In the other branch release() keeps the node from being deleted at the end of this function;
    // from then on the console has to free it.
    if (kept)
        Nodes().push_back(std::move(node));
    else
        node.release();
    return item;
}

// The root Scanner gets three children: a device without text, which is the callback item and
// holds Name and Connection, then Module, and then Items, which holds one item device. The items
// are expanded last, when their children exist.
void FillChannelTree(CTreeCtrlInterface* tree)
{
    HTREEITEM root = Insert(tree, TVI_ROOT, 0, QStringLiteral("Scanner"));
    HTREEITEM device = Insert(tree, root, 0, QString());
    Insert(tree, device, kTreeNodeDeviceName, QStringLiteral("Name"));
    Insert(tree, device, kTreeNodeConnection, QStringLiteral("Connection"));
    Insert(tree, root, kTreeNodeModule, QStringLiteral("Module"));
    HTREEITEM items = Insert(tree, root, 0, QStringLiteral("Items"));
    Insert(tree, items, kTreeNodeDevice, QStringLiteral("Item device"));
    tree->Expand(root, TVE_EXPAND);
    tree->Expand(device, TVE_EXPAND);
    tree->Expand(items, TVE_EXPAND);
}

// Returns a reference, so EquipListInit can store through it what EquipListRefresh reads. The tree
// is not owned and is null until then.
CTreeCtrlInterface*& LibraryTree()
{
    static CTreeCtrlInterface* tree = nullptr;
    return tree;
}

CTreeCtrlInterface*& NetworkTree()
{
    static CTreeCtrlInterface* tree = nullptr;
    return tree;
}

} // namespace

extern "C" {
void EquipListInit(CTreeCtrlInterface* tree)
{
    Note("EquipListInit");
    LibraryTree() = tree;
}
void EquipListRefresh()
{
    // Leaves before the note, so an EquipListRefresh entry in the journal means that the tree was
    // filled.
    if (!LibraryTree() || !Flag("KORVO_TEST_FILL_TREE"))
        return;
    Note("EquipListRefresh");
    // Passes false for kept, as these nodes belong to the console. Each refresh adds another root;
    // nothing here removes the earlier one.
    HTREEITEM root = Insert(LibraryTree(), TVI_ROOT, 0, QStringLiteral("Library"), false);
    Insert(LibraryTree(), root, 0, QStringLiteral("Adapter.eds"), false);
}
void EquipListGetFilter(char16_t* names, int nameLength, int nameCount, int* values, int* current)
{
    Note("EquipListGetFilter=" + std::to_string(nameLength) + "x" + std::to_string(nameCount));
    // The names lie in one block of fields, each nameLength units wide. Two fields and two values
    // are written whatever nameCount says, so the caller needs room for both. With a nameLength of
    // 64 the second name covers units 64 to 127 and has no terminator.
    Fill(names, nameLength, u"Devices");
    // The second name fills its whole field: the console cuts it.
    std::fill(names + nameLength, names + 2 * nameLength, u'v');
    values[0] = 0;
    values[1] = 7;
    *current = 0;
}
void EquipListSetFilter(unsigned index)
{
    Note("EquipListSetFilter=" + std::to_string(index));
}
int EquipListAddEquipment(const char16_t* path)
{
    Note("EquipListAddEquipment=" + (path ? QString::fromUtf16(path).toStdString() : std::string("null")));
    return 0;
}
void EquipListRemoveEquipment() {}
void EquipListSupportedCommand(int* flags)
{
    // Without the flag each entry holds its own index, 0, 1, 2 and so on, so an entry read from
    // the wrong position shows. With the flag every command is on.
    for (int i = 0; i < kEquipListCommandCount; ++i)
        flags[i] = Flag("KORVO_TEST_FILL_TREE") ? 1 : i;
}
void EquipListGetFileFilterBoxString(char16_t* text, int capacity)
{
    Note("EquipListGetFileFilterBoxString=" + std::to_string(capacity));
    Fill(text, capacity, std::u16string(500, u'f'));
}
int UserConfigSave()
{
    // Gives 5 and not 1, so a caller that compares with exactly 1 behaves differently from one
    // that tests for non-zero. UserConfigIsModified does the same with 7.
    return Flag("KORVO_TEST_SAVE_FAILS") ? 0 : 5;
}
void UserConfigClose()
{
    // Frees the nodes of the network tree along with those of the channel tree, as both are
    // inserted as kept. Item data still held by either tree must not be followed after this.
    Nodes().clear();
}
int UserConfigOpen(int board, int channel, int boardType, CTreeCtrlInterface* tree, CInterfaceTag* items)
{
    // The last number tells just whether items was passed, 1 or 0, and not what it holds.
    Note("UserConfigOpen=" + std::to_string(board) + "," + std::to_string(channel) + "," +
         std::to_string(boardType) + "," + std::to_string(items != nullptr));
    if (tree && Flag("KORVO_TEST_FILL_TREE"))
        FillChannelTree(tree);
    return 0;
}
void UserConfigOnCommand(unsigned id)
{
    Note("UserConfigOnCommand=" + std::to_string(id));
}
void UserConfigOnSupportedCommand(unsigned, int* enabled)
{
    *enabled = 1;
}
void UserConfigDropFromEquipList(int)
{
    Note("UserConfigDropFromEquipList");
}
void EquipListCopy(int, int, int) {}
void UserConfigGetTreeImage(HTREEITEM, int* image)
{
    *image = 3;
}
void UserConfigGetTreeString(HTREEITEM, char16_t* text, int capacity)
{
    Note("UserConfigGetTreeString=" + std::to_string(capacity));
    // Longer than a usual label buffer: with a capacity of 260 the caller gets 259 letters and the
    // terminator.
    Fill(text, capacity, std::u16string(1000, u'x'));
}
void UserConfigWriteChannelLSTFile(QIODevice*) {}
int UserConfigIsModified()
{
    return Flag("KORVO_TEST_UNMODIFIED") ? 0 : 7;
}
void EquipListOnProperty() {}
void NetConfigGetNetwork()
{
    Note("NetConfigGetNetwork");
}
void NetConfigInit(CTreeCtrlInterface* tree)
{
    NetworkTree() = tree;
}
void NetConfigRefresh()
{
    if (!NetworkTree() || !Flag("KORVO_TEST_FILL_TREE"))
        return;
    Note("NetConfigRefresh");
    HTREEITEM root = Insert(NetworkTree(), TVI_ROOT, 0, QStringLiteral("Network"));
    // Leaves the root without children, for the case of a network on which nothing was found.
    if (!Flag("KORVO_TEST_EMPTY_NETWORK"))
        Insert(NetworkTree(), root, 0, QStringLiteral("192.168.1.20"));
}
void NetConfigSupportedCommand(int* flags)
{
    for (int i = 0; i < kNetConfigCommandCount; ++i)
        flags[i] = Flag("KORVO_TEST_FILL_TREE") ? 1 : 0;
}
int InitDLL(COutputInfoInterface* sink, int developer)
{
    // Noted before the outcome is chosen, so the journal shows the call in the build that refuses
    // to start as well.
    Note("InitDLL=" + std::to_string(sink != nullptr) + "," + std::to_string(developer));
#ifdef KORVO_TEST_INIT_FAILS
    return 0;
#else
    return 1;
#endif
}
void NetConfigImport()
{
    Note("NetConfigImport");
}
void NetConfigOnProperty() {}
void NetConfigCopy(int) {}
void UserConfigDropFromOnLineList(int)
{
    Note("UserConfigDropFromOnLineList");
}
void NetConfigOnLine() {}
void UserConfigSetExpertMode(int expert)
{
    Note("UserConfigSetExpertMode=" + std::to_string(expert));
}
void UserConfigSetTDRemoteFlag(int) {}
int EquipListCopyMulti(int)
{
    return 0;
}
void DeleteChannelConfig(unsigned board, unsigned channel)
{
    Note("DeleteChannelConfig=" + std::to_string(board) + "," + std::to_string(channel));
}
void EquipListComboChanged(CComboBoxInterface*) {}
int UserConfigGetROModule(const char*, QList<void*>*, int*)
{
    return 0;
}
int UserConfigIsROTS()
{
    return 0;
}
int UserConfigOnDiag(int on)
{
    Note("UserConfigOnDiag=" + std::to_string(on));
    return 0;
}
int UserConfigUpdateIP(const quint8*)
{
    return 0;
}
int UpdateEDSFile()
{
    return 0;
}
int UserConfigOnDiagRun()
{
    return 0;
}
int UserConfigOnDiagIdle()
{
    return 0;
}
void UserConfigOrvaDisplayTopicDlg() {}
#ifndef KORVO_TEST_NO_ADAPTER
void NetChooseAdapter() {}
#endif
#ifndef KORVO_TEST_NO_OPTIONAL
// With KORVO_TEST_NO_OPTIONAL defined, this function and the three after it are left out of the
// library, so looking them up by name fails instead of reaching an empty function.
void EquipListCustomAdd()
{
    Note("EquipListCustomAdd");
}
int EquipListSetProtocol(unsigned protocol)
{
    Note("EquipListSetProtocol=" + std::to_string(protocol));
    return 1;
}
void EquipListShowCombo(CComboBoxInterface* combo)
{
    Note("EquipListShowCombo");
    if (combo)
        combo->ShowWindow(true);
}
void UserConfigSetInfo(ST_CONFIG_INFO* info)
{
    // A null info is noted as "0,0", so the journal can tell a missing structure from one whose
    // size was filled in.
    Note("UserConfigSetInfo=" + std::to_string(info ? info->dwSize : 0) + "," +
         std::to_string(info ? info->dwBoardType : 0));
}
#endif
}
