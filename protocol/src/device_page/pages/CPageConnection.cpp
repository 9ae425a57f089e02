// The connection page's life: its mode, the splitter, the tree by mode, the
// published page, node and tree, and what leaving the page stores.

#include "CPageConnection.h"

#include "CMFCCtrlList.h"
#include "CSplitterBar.h"

#include "UserConfigKeys.h"
#include "UserDeviceHelpers.h"
#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserParamHelpers.h"
#include "UserSaveChecks.h"
#include "UserTreeWalk.h"

#include "BaseDiagServices.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "COutputInfoInterface.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr unsigned kNoConnectionText = 11253;
constexpr unsigned kGeneralText = 11139;
constexpr unsigned kDeviceIdentityText = 11325;
constexpr unsigned kModuleIdentityText = 11140;
constexpr unsigned kSettingText = 11141;
constexpr unsigned kEmptyTagText = 20142;
// fixMode takes a node whose key contains this text for the device itself, even when its parent is
// a chassis group.
const QString kDeviceKeyMark = QStringLiteral("ETHERNETIP_EDS");
// Path relative to the device group. OnInitDialog reads it into the check box and storeGroupChoice
// writes it back as 0 or 1, so both must use the same path.
const QString kGroupChoice = QStringLiteral("..\\CHANNEL\\CHECK_GROUP");
const QString kKeying = QStringLiteral("KEYING");

// Returns a reference to the static pointer, so callers can assign through it as well as read it.
// It starts as null on first use.
CPageConnection*& existingPage()
{
    static CPageConnection* page = nullptr;
    return page;
}

CAppParam*& publishedNode()
{
    static CAppParam* node = nullptr;
    return node;
}

CTreeCtrlInterface*& publishedTree()
{
    static CTreeCtrlInterface* tree = nullptr;
    return tree;
}

// Keeps two records of the same pair in step: the statics behind the getters, and the remembered
// param and tree. Change them only through here. Passing two nulls withdraws the page.
void publish(CAppParam* node, CTreeCtrlInterface* tree)
{
    publishedNode() = node;
    publishedTree() = tree;
    SetRememberedParam(node);
    SetRememberedTree(tree);
}

} // namespace

CPageConnection* CPageConnection::GetActivePage()
{
    return existingPage();
}

CAppParam* CPageConnection::GetPublishedNode()
{
    return publishedNode();
}

CTreeCtrlInterface* CPageConnection::GetPublishedTree()
{
    return publishedTree();
}

// A page made this way has no node and does not register itself, so GetActivePage does not report
// it.
CPageConnection::CPageConnection() : CHelpPage(kDialogId)
{
    SetTitle(QStringLiteral("Connections"));
}

// The mode and device are settled here because OnInitDialog already relies on m_pDevice. The
// newest page made this way replaces an earlier one as the active page.
CPageConnection::CPageConnection(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Connections"));
    fixMode();
    existingPage() = this;
    g_pPageConnection = this;
}

CPageConnection::~CPageConnection()
{
    // Withdraws the publication only if both node and tree are this page's own, so a page that has
    // published since keeps its entry. m_pTreeControl can still be compared here because members
    // are destroyed after this body.
    if (publishedNode() == m_pNode && m_pTreeControl && publishedTree() == m_pTreeControl.get())
        publish(nullptr, nullptr);
    if (existingPage() == this)
        existingPage() = nullptr;
    if (g_pPageConnection == this)
        g_pPageConnection = nullptr;
}

// Works from the node's key and its parent's key. Without a node group it returns early and leaves
// mode and device untouched.
void CPageConnection::fixMode()
{
    CAppParamGroup* node = m_pNode ? m_pNode->GetGroup() : nullptr;
    if (!node)
        return;
    // A module is a child of its device's chassis group; anything else is
    // taken for the device itself, whatever its key.
    CAppParamGroup* chassis = node->GetParent();
    // For example, a node under a parent keyed GRP_CHASSISMODULE1 passes on to the module case,
    // unless its own key has the device mark. A node with no parent stops here as the device.
    if (node->GetKey().contains(kDeviceKeyMark) || !chassis ||
        !chassis->GetKey().startsWith(QStringLiteral("GRP_CHASSISMODULE"))) {
        m_pDevice = node;
        m_nMode = kDeviceMode;
        return;
    }
    m_pDevice = chassis ? chassis->GetParent() : nullptr;
    // A chassis group without a parent gives a null device and kModuleMode; buildTree then shows
    // nothing.
    m_nMode = m_pDevice && IsSameEdsFile(node, m_pDevice) ? kOwnEdsModuleMode : kModuleMode;
}

// Child widgets are found by object name, which must be the control id in decimal: id 1001 is
// looked up as "1001". The result is null if no child has that name, so callers test it.
QWidget* CPageConnection::control(unsigned id) const
{
    return findChild<QWidget*>(QString::number(id));
}

QTreeWidget* CPageConnection::GetTree() const
{
    return qobject_cast<QTreeWidget*>(control(kTreeId));
}

CMFCCtrlList* CPageConnection::GetList() const
{
    return qobject_cast<CMFCCtrlList*>(control(kListId));
}

// A null item, or one that is not a ConnectionTreeItem, gives kind 0.
int CPageConnection::KindOf(const QTreeWidgetItem* item)
{
    const auto* own = dynamic_cast<const ConnectionTreeItem*>(item);
    return own ? own->m_Record.nKind : 0;
}

CAppParam* CPageConnection::ParamOf(const QTreeWidgetItem* item)
{
    const auto* own = dynamic_cast<const ConnectionTreeItem*>(item);
    return own ? own->m_Record.pParam : nullptr;
}

QString CPageConnection::GetDescription() const
{
    auto* text = qobject_cast<QPlainTextEdit*>(control(kDescriptionId));
    return text ? text->toPlainText() : QString();
}

// Returns 1 even when the list or tree is absent, but then no tree control is made and no signal
// is connected.
int CPageConnection::OnInitDialog()
{
    CMFCCtrlList* list = GetList();
    QTreeWidget* tree = GetTree();
    if (!list || !tree)
        return 1;
    m_NormalListFont = list->font();
    list->SetStandardColumns(1);
    m_bGeneric = IsGenericDevice(m_pDevice);
    m_bAdvanceGeneric = IsAdvanceGenericDevice(m_pDevice);
    m_pChassis = FirstChassisGroup(m_pDevice);
    auto* splitter = new CSplitterBar;
    splitter->Create(this, QRect(), kSplitterId, false);
    splitter->show();
    splitter->SetPanes(tree, list);
    qint32 byGroup = 0;
    if (m_pDevice)
        m_pDevice->GetValue(kGroupChoice, byGroup);
    if (auto* check = qobject_cast<QCheckBox*>(control(kByGroupId)))
        check->setChecked(byGroup != 0);
    // Must exist before buildTree runs, since the functions that add items use it without a test.
    m_pTreeControl = std::make_unique<ConnectionPageTree>(tree);
    if (IsDiagnosticMode() == 1)
        list->SetReadOnlyMode(1);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Only the user's changes: the page's own changes of the tree show
        // what they need themselves.
        if (!m_bOwnSelection)
            OnSelectionChanged(item);
    });
    if (auto* add = qobject_cast<QPushButton*>(control(kAddId)))
        QObject::connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    if (auto* remove = qobject_cast<QPushButton*>(control(kRemoveId)))
        QObject::connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    // clicked is emitted for the user's clicks and not for setChecked, so restoring the stored
    // choice above cannot start OnDisplayByGroup.
    if (auto* check = qobject_cast<QCheckBox*>(control(kByGroupId)))
        QObject::connect(check, &QCheckBox::clicked, this, [this] { OnDisplayByGroup(); });
    QObject::connect(list, &CMFCCtrlList::ParamChanged, this,
                     [this](CAppParam* param, int) { OnValueChanged(param); });
    return 1;
}

// True for the device itself and for a group that shares its EDS file. The first test also makes a
// null owner match when the page has no device.
bool CPageConnection::usesDeviceEds(CAppParamGroup* owner) const
{
    return owner == m_pDevice || (owner && m_pDevice && IsSameEdsFile(owner, m_pDevice));
}

QTreeWidgetItem* CPageConnection::addOwnerItem(CAppParamGroup* owner)
{
    QString name;
    GetNodeDisplayName(owner, name);
    auto* item = new ConnectionTreeItem(kOwner, owner, name, kImageOwner);
    // The tree owns the item from here on, and ClearTree deletes it. It must be in the tree before
    // addConnections expands it, because setExpanded has no effect on an item outside a tree.
    GetTree()->addTopLevelItem(item);
    m_pTreeControl->SetItemImage(ConnectionPageTree::Handle(item), kImageOwner, kImageOwner);
    return item;
}

void CPageConnection::addPlaceholder(QTreeWidgetItem* ownerItem)
{
    auto* item =
        new ConnectionTreeItem(kPlaceholder, nullptr, ProtocolString(kNoConnectionText), kImageConnection);
    ownerItem->addChild(item);
    m_pTreeControl->SetItemImage(ConnectionPageTree::Handle(item), kImageConnection, kImageConnection);
}

// The connection item and its sub-items all carry the same displayed group, so ParamOf gives the
// same result for each and only KindOf tells them apart.
QTreeWidgetItem* CPageConnection::addConnectionItem(QTreeWidgetItem* ownerItem, CAppParamGroup* displayed,
                                                    bool forDevice)
{
    const auto add = [this](QTreeWidgetItem* parent, int kind, CAppParam* param, const QString& text,
                            int image) {
        auto* item = new ConnectionTreeItem(kind, param, text, image);
        parent->addChild(item);
        m_pTreeControl->SetItemImage(ConnectionPageTree::Handle(item), image, image);
        return item;
    };
    QTreeWidgetItem* connection =
        add(ownerItem, kConnection, displayed, displayed->GetName(), kImageConnection);
    add(connection, kGeneral, displayed, ProtocolString(kGeneralText), kImageGeneral);
    add(connection, kIdentity, displayed,
        ProtocolString(forDevice ? kDeviceIdentityText : kModuleIdentityText), kImageIdentity);
    // A rack adapter connection therefore gets two sub-items, general and identity, and other
    // types get three.
    if (GetConnType(displayed) != CUserParamConnection::kRackAdapterConnection)
        add(connection, kConfigurationSetting, displayed, ProtocolString(kSettingText), kImageSetting);
    connection->setExpanded(true);
    return connection;
}

// Works in two passes: it first checks the connections under the owner's manager, then builds
// items from the displayed group. Keep that order, so that the items reflect the state after the
// checks.
void CPageConnection::addConnections(QTreeWidgetItem* ownerItem, CAppParamGroup* owner)
{
    const bool isDevice = owner == m_pDevice;
    if (auto* manager = ParamAt<CAppParamGroup>(owner, devicekeys::kConnections)) {
        ForEachChildOf(manager, [&](CAppParam* child) {
            const QString key = child->GetKey();
            // Both tests are needed: a key such as ProxiedConnect1 does not contain "Connection".
            // Children matching neither are skipped.
            if (!key.contains(QStringLiteral("Connection")) &&
                !key.contains(QStringLiteral("ProxiedConnect")))
                return;
            auto* connection = static_cast<CUserParamConnection*>(
                CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), child));
            int ioType = 0;
            // The device is passed only when the owner is a module; for the device's own
            // connections that argument is null.
            if (connection)
                connection->CheckConnection(ioType, isDevice ? nullptr : m_pDevice, owner);
        });
    }
    ForEachChildGroup(ParamAt<CAppParamGroup>(owner, userkeys::kDisplayedConnections),
                      [&](CAppParamGroup* displayed) { addConnectionItem(ownerItem, displayed, isDevice); });
    // An owner without displayed connections still gets one child, the "no connection" text.
    if (ownerItem->childCount() == 0)
        addPlaceholder(ownerItem);
    ownerItem->setExpanded(true);
}

// An existing DEVICE child is taken to mean the module's node is already built, so the build is
// not repeated on each activation. On false the callers leave the module out of the tree.
bool CPageConnection::loadModuleEds(CAppParamGroup* module)
{
    if (ParamAt<CAppParam>(module, QStringLiteral("DEVICE")))
        return true;
    return BuildNodeFromEds(module, m_pDevice, 0) == 1;
}

// A module counts only if it names an EDS file and that file differs from the device's.
// OnKillActive uses the same test to choose the modules whose keying it copies.
bool CPageConnection::isShownModule(CAppParamGroup* module) const
{
    QString file;
    return module && module->GetValue(userkeys::kEdsFile, file) && !file.isEmpty() &&
           !IsSameEdsFile(module, m_pDevice);
}

// Only adds items and never clears, so the tree must be empty beforehand; OnKillActive sees to
// that through ClearTree.
void CPageConnection::buildTree()
{
    m_pDeviceItem = nullptr;
    if (!m_pDevice || !GetTree())
        return;
    // A module with its own file is shown alone, and m_pDeviceItem stays null.
    if (m_nMode == kModuleMode) {
        CAppParamGroup* module = m_pNode->GetGroup();
        if (isShownModule(module) && loadModuleEds(module))
            addConnections(addOwnerItem(module), module);
        return;
    }
    m_pDeviceItem = addOwnerItem(m_pDevice);
    addConnections(m_pDeviceItem, m_pDevice);
    // A module sharing the device's EDS file ends here, with just the device's item in the tree.
    if (m_nMode != kDeviceMode || !m_pChassis)
        return;
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, m_pChassis);
    // loadModuleEds comes last because it may build nodes; modules failing the earlier tests are
    // never loaded.
    for (CAppParamGroup* module : modules)
        if (isShownModule(module) && IsConnectingSlot(module) && loadModuleEds(module))
            addConnections(addOwnerItem(module), module);
}

int CPageConnection::OnSetActive()
{
    {
        // The inner block limits the guard to the building of the tree, so selection changes from
        // the base class call below reach OnSelectionChanged again.
        const OwnSelection own(m_bOwnSelection);
        buildTree();
    }
    publish(m_pNode, m_pTreeControl.get());
    return CHelpPage::OnSetActive();
}

void CPageConnection::copyKeying(CAppParamGroup* owner)
{
    CAppParamGroup* displayedGroup = ParamAt<CAppParamGroup>(owner, userkeys::kDisplayedConnections);
    if (!displayedGroup || !ParamAt<CAppParamGroup>(owner, userkeys::kConfiguredConnections))
        return;
    ForEachChildGroup(displayedGroup, [](CAppParamGroup* displayed) {
        CUserParamConnection* configured = FindConfiguredConnection(displayed);
        quint8 keying = 0;
        // Reached only if the displayed connection has a KEYING value that could be read and a
        // configured counterpart, so the initial 0 is never stored by default.
        if (configured && ParamAt<CAppParam>(displayed, kKeying) && displayed->GetValue(kKeying, keying))
            configured->SetKeying(keying);
    });
}

void CPageConnection::storeGroupChoice()
{
    auto* check = qobject_cast<QCheckBox*>(control(kByGroupId));
    if (m_pDevice && check)
        m_pDevice->SetValue(kGroupChoice, qint32(check->isChecked() ? 1 : 0));
}

// The tag check comes first, so a refusal returns 0 with the tree, the publication and the stored
// values as they were. Only after it passes is keying copied and the tree cleared.
int CPageConnection::OnKillActive()
{
    CConnectionSymbolCheck symbols;
    if (m_pDevice && !symbols.CheckDevice(m_pDevice)) {
        const QString text = ProtocolString(kEmptyTagText);
        if (COutputInfoInterface* sink = GetOutputInfo())
            sink->AddMessage(text, 0);
        CAppTools::MessageBoxW(text, kBoxOk);
        return 0;
    }
    copyKeying(m_pDevice);
    ForEachModule(m_pDevice, [this](CAppParamGroup* module) {
        if (isShownModule(module))
            copyKeying(module);
    });
    ClearTree();
    storeGroupChoice();
    publish(nullptr, nullptr);
    emptyDisplayArray();
    return CHelpPage::OnKillActive();
}

// Leaves without the tag check and without copying keying, yet the group choice is still stored.
void CPageConnection::OnCancel()
{
    ClearTree();
    storeGroupChoice();
}

void CPageConnection::ClearTree()
{
    if (QTreeWidget* tree = GetTree()) {
        // Clearing can change the current item, which would call OnSelectionChanged for items
        // being deleted; the guard keeps the handler out.
        const OwnSelection own(m_bOwnSelection);
        tree->clear();
    }
    // clear() has deleted the item this pointed to, so the pointer must not outlive it.
    m_pDeviceItem = nullptr;
}
