// The full item implementation: declaration passes of devices and modules,
// and their nodes in the configuration tree.

#include "CUseTag.h"

#include "CListViewTag.h"
#include "ItemHost.h"
#include "ItemTypes.h"

namespace {

// The last counter value NextModuleRoot tries; counting from 0, that gives 17576 candidate roots
// in one pass.
constexpr int kLastRootCounter = 17575;

// The node a tree item carries, or null.
CTreeNode* nodeOf(CTreeCtrlInterface* tree, HTREEITEM item)
{
    // A null item is caught here, so the result of a tree lookup that found nothing can be passed
    // straight in; the tree pointer itself must be valid.
    return item ? reinterpret_cast<CTreeNode*>(tree->GetItemData(item)) : nullptr;
}

// The tree item holds only a raw pointer to its node, which nodeOf reads back. The device or
// module record owns the node, so the item has to leave the tree before the record is destroyed.
TVINSERTSTRUCT nodeInsertion(HTREEITEM parent, HTREEITEM after, int image, CTreeNode* node)
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.textCallback = true;
    insert.item.image = insert.item.selectedImage = image;
    insert.item.lParam = reinterpret_cast<quintptr>(node);
    return insert;
}

} // namespace

void CUseTag::DeleteTreeItem(HTREEITEM item, const CTreeNode* node)
{
    // Only an item that still shows this node: a handle whose item went may
    // name another one by now.
    if (m_pTree && item && nodeOf(m_pTree, item) == node)
        m_pTree->DeleteItem(item);
}

// Opens a declaration pass: count, root counter and module pointers start afresh, DeclareModule
// follows for the modules and EndDeclaration closes the pass. Number -1 removes the device
// instead; DeclareModule and EndDeclaration then return at once.
void CUseTag::DeclareDevice(HTREEITEM device, int number, int parentNumber, int state, int image)
{
    m_nEquip = number;
    m_nParent = parentNumber;
    m_hDevice = device;
    m_nModulesDeclared = 0;
    m_wRoot = 0;
    m_strLastModuleKey.clear();
    m_pFirstModule = nullptr;
    m_pModule = nullptr;
    const QString key = DeviceKey(device);
    if (number == -1) {
        RemoveDevice(key);
        RemoveDeviceNodes(device);
        m_pDevice = nullptr;
        ShowSelectedItems();
        return;
    }
    // The wait starts only after the removal branch, because EndDeclaration returns before its
    // EndWait when the number is -1.
    BeginWait();
    m_pDevice = EnterDevice(device, number, state, key);
    ShowDeviceNode(*m_pDevice, image);
}

// A device known by its key keeps its name, refresh period and modules from pass to pass; only
// number and state are renewed.
st_topic* CUseTag::EnterDevice(HTREEITEM device, int number, int state, const QString& key)
{
    if (st_topic* known = m_devices.Lookup(key)) {
        known->nEquip = number;
        known->nState = state;
        return known;
    }
    auto record = std::make_unique<st_topic>();
    record->nEquip = number;
    record->hDevice = device;
    record->nState = state;
    record->strKey = key;
    const auto& devices = m_devices.Devices();
    const auto same = std::find_if(devices.begin(), devices.end(),
                                   [&](const auto& other) { return other->nEquip == number; });
    // A new tree item whose number is already in the map takes over that device's name and refresh
    // period. The search runs before the new record is stored, so it cannot find itself.
    if (same != devices.end()) {
        record->strName = (*same)->strName;
        record->nRefreshPeriod = (*same)->nRefreshPeriod;
    } else {
        GetDefaultDeviceName(&record->strName, number);
        record->nRefreshPeriod = kDefaultRefreshPeriod;
    }
    return m_devices.SetAt(std::move(record));
}

void CUseTag::ShowDeviceNode(st_topic& device, int image)
{
    m_hDeviceNode = nullptr;
    if (!m_pTree)
        return;
    // Only the first child is examined, which is why a new device node goes in with TVI_FIRST.
    const HTREEITEM first = m_pTree->GetChildItem(device.hDevice);
    if (const CTreeNode* node = nodeOf(m_pTree, first); node && node->GetType() == kTreeNodeDevice) {
        m_hDeviceNode = first;
        // The node found may belong to another record. It still serves as parent for this pass's
        // modules, but the record notes the handle only for its own node.
        if (node == device.pNode.get())
            device.hNodeItem = first;
        return;
    }
    if (!device.pNode)
        device.pNode = std::make_unique<CTagConfigNode>(&device);
    m_hDeviceNode = m_pTree->InsertItem(nodeInsertion(device.hDevice, TVI_FIRST, image, device.pNode.get()));
    device.hNodeItem = m_hDeviceNode;
}

void CUseTag::RemoveDeviceNodes(HTREEITEM device)
{
    if (!m_pTree)
        return;
    const HTREEITEM first = m_pTree->GetChildItem(device);
    if (const CTreeNode* node = nodeOf(m_pTree, first); node && node->GetType() == kTreeNodeDevice)
        m_pTree->DeleteItem(first);
}

// The key is taken by value, so it stays valid until RemoveKey even if the caller passes the
// record's own key text.
void CUseTag::RemoveDevice(QString key)
{
    st_topic* device = m_devices.Lookup(key);
    if (!device)
        return;
    // The tree items go while the nodes they point to still exist; clearing the modules first
    // would leave them with dangling pointers.
    for (auto& module : device->modules)
        DeleteTreeItem(module->hItem, module->pNode.get());
    device->modules.clear();
    device->rackSlots.clear();
    DeleteTreeItem(device->hNodeItem, device->pNode.get());
    if (m_pDevice == device) {
        m_pDevice = nullptr;
        m_pModule = m_pFirstModule = nullptr;
        m_hDeviceNode = nullptr;
    }
    m_devices.RemoveKey(key);
}

void CUseTag::DeclareModule(const QString& moduleName, int image, const QString& moduleKey, int inputBits,
                            int outputBits)
{
    if (m_nEquip == -1 || !m_pDevice)
        return;
    auto& modules = m_pDevice->modules;
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [&](const auto& module) { return module->strKey == moduleKey; });
    st_module* module = nullptr;
    if (found != modules.end()) {
        module = found->get();
        if (module->pNode)
            module->pNode->m_nDeviceNumber = m_nEquip;
        // A loss in either direction counts: going from 16 input and 8 output bits to 32 and 0
        // shrinks the module. The old sizes are compared before they are overwritten, and
        // DropItemsOutside then works with the new ones.
        const bool shrinks = inputBits < module->nInputSize || outputBits < module->nOutputSize;
        module->strName = moduleName;
        module->nInputSize = inputBits;
        module->nOutputSize = outputBits;
        if (shrinks && !IsRackOptimisedTags())
            DropItemsOutside(*module);
        // The position is worked out before the vector changes and `found` becomes invalid.
        // `module` stays valid, since only its owning pointer moves.
        MoveModuleTo(size_t(found - modules.begin()));
        if (module->pNode)
            module->pNode->m_nIndex = m_nModulesDeclared;
    } else {
        // A module that could not be created does not advance the count, so the next one declared
        // takes its place.
        module = NewModule(moduleName, image, moduleKey, inputBits, outputBits);
        if (!module)
            return;
    }
    m_pModule = module;
    ++m_nModulesDeclared;
    if (!m_pFirstModule)
        m_pFirstModule = module;
}

st_module* CUseTag::NewModule(const QString& name, int image, const QString& key, int inputBits,
                              int outputBits)
{
    auto module = std::make_unique<st_module>();
    module->strRoot = NextModuleRoot();
    module->strKey = key;
    module->strName = name;
    module->nInputSize = inputBits;
    module->nOutputSize = outputBits;
    module->nImage = image;
    if (m_pTree) {
        // Without its node a module is not kept: the lists reach a module
        // only through it.
        if (!m_hDeviceNode)
            return nullptr;
        module->pNode = std::make_unique<CModuleNode>(module.get());
        module->pNode->m_nDeviceNumber = m_nEquip;
        module->pNode->m_nIndex = m_nModulesDeclared;
        module->hItem =
            m_pTree->InsertItem(nodeInsertion(m_hDeviceNode, TVI_LAST, image, module->pNode.get()));
        if (!module->hItem)
            return nullptr;
    }
    st_module* kept = module.get();
    PlaceModule(std::move(module));
    return kept;
}

void CUseTag::PlaceModule(std::unique_ptr<st_module> module)
{
    // The module takes the place of this pass's count; the module there
    // moves to the end.
    auto& modules = m_pDevice->modules;
    // The modules before this index are the ones already declared in this pass. With A, B, C and a
    // count of 0, declaring C takes it out and puts it at 0, and A goes to the end: C, B, A.
    const size_t place = size_t(m_nModulesDeclared);
    if (place >= modules.size()) {
        modules.push_back(std::move(module));
        return;
    }
    std::unique_ptr<st_module> moved = std::move(modules[place]);
    modules[place] = std::move(module);
    modules.push_back(std::move(moved));
}

void CUseTag::MoveModuleTo(size_t from)
{
    auto& modules = m_pDevice->modules;
    if (from == size_t(m_nModulesDeclared))
        return;
    std::unique_ptr<st_module> module = std::move(modules[from]);
    modules.erase(modules.begin() + qsizetype(from));
    PlaceModule(std::move(module));
}

// Roots of modules not yet declared again count as used too. The counter runs on through the pass,
// so a candidate is tried once; when all are taken the plain BLOCK is returned.
QString CUseTag::NextModuleRoot()
{
    const auto used = [this](const QString& root) {
        return std::any_of(m_pDevice->modules.begin(), m_pDevice->modules.end(),
                           [&](const auto& module) { return module->strRoot == root; });
    };
    QString root = QStringLiteral("BLOCK");
    while (m_wRoot <= kLastRootCounter) {
        const QString candidate = QStringLiteral("BLOCK") + ItemLetterSuffix(m_wRoot++);
        if (!used(candidate))
            return candidate;
    }
    return root;
}

void CUseTag::EndDeclaration()
{
    if (m_nEquip == -1 || !m_pDevice)
        return;
    m_hDevice = nullptr;
    // What lies beyond the count was not declared in this pass. It goes first, so that the steps
    // below see only the device's present modules.
    RemoveModulesFrom(size_t(m_nModulesDeclared));
    if (m_nParent != -1)
        CopyParentItems();
    ReconcileRackSlots();
    m_pFirstModule = nullptr;
    m_wRoot = 0;
    ShowSelectedItems();
    if (m_pTree && m_hDeviceNode) {
        m_pTree->SortChildren(m_hDeviceNode);
        m_pTree->UpdateWindow(false);
    }
    EndWait();
}

void CUseTag::RemoveModulesFrom(size_t index)
{
    if (!m_pDevice)
        return;
    auto& modules = m_pDevice->modules;
    while (modules.size() > index) {
        st_module& module = *modules.back();
        // The raw pointers are cleared before pop_back destroys the module they name.
        if (m_pModule == &module)
            m_pModule = nullptr;
        if (m_pFirstModule == &module)
            m_pFirstModule = nullptr;
        DeleteTreeItem(module.hItem, module.pNode.get());
        modules.pop_back();
    }
}

void CUseTag::ShowSelectedItems()
{
    const HTREEITEM selected = m_pTree ? m_pTree->GetSelectedItem() : nullptr;
    const CTreeNode* node = m_pTree ? nodeOf(m_pTree, selected) : nullptr;
    // A view that was destroyed reads as null through its QPointer and is skipped. Without a
    // selection the views receive a null node.
    for (CListViewTag* view : {m_pOutputView.data(), m_pInputView.data()})
        if (view)
            view->ShowNodeItems(node);
}

bool CUseTag::IsRackOptimisedTags() const
{
    // The host is asked for the rack option only when the protocol matches and a binding exists;
    // the order of the three tests ensures that.
    return m_host.ItemProtocol() == kRackProtocol && m_host.HasProtocolBinding() &&
           m_host.IsRackOptimisedTags();
}

void CUseTag::RemoveModuleItems()
{
    // Empties the module declared last; the module itself, its root and its tree node stay.
    if (m_pModule)
        m_pModule->items.clear();
}
