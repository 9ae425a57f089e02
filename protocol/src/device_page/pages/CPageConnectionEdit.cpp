// The connection page's work on the selected node: what each node shows
// in the list, and Add and Remove with their rack-optimization rules.

#include "CPageConnection.h"

#include "CMFCCtrlList.h"

#include "UserConfigKeys.h"
#include "UserConnectionQueries.h"
#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"
#include "UserParamHelpers.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "UserBitParams.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr unsigned kGeneralDescriptionText = 11254;
constexpr unsigned kDeviceIdentityDescriptionText = 11255;
constexpr unsigned kModuleIdentityDescriptionText = 11326;
constexpr unsigned kSettingDescriptionText = 11256;
constexpr unsigned kModuleNameText = 11257;
constexpr unsigned kConnectionNameText = 11258;
constexpr unsigned kDeviceNameText = 11405;
constexpr unsigned kPlaceholderDescriptionText = 11253;
constexpr unsigned kAdapterNotRackText = 11349;
constexpr unsigned kNoRackSupportText = 11350;
constexpr unsigned kModulesFirstText = 11351;
// Replaces the fitted width of column 0 on General nodes. OnSelectionChanged applies it after
// showItem, because styleGeneralRows would otherwise size the column to its contents again.
constexpr int kGeneralNameWidth = 180;
// CanAdd compares with less-than: 31 displayed connections still allow one more, 32 do not.
constexpr unsigned kMostAdvancedConnections = 32;
const QString kSymbolicPath = QStringLiteral("SYMBOL_ANSI");

// The order here is the order in which the keys are handed to the list. Apart from the first two,
// each plain key is followed by its counterpart under GENERIC_KEYING, so both spellings of a field
// stand next to each other.
const QStringList& identityKeys()
{
    static const QStringList keys = {
        QStringLiteral("KEYING"),
        QStringLiteral("KEYING_CUSTOM"),
        QStringLiteral("KEYING_MINOR_VERSION"),
        QStringLiteral("GENERIC_KEYING\\MINREV"),
        QStringLiteral("KEYING_MAJOR_VERSION"),
        QStringLiteral("GENERIC_KEYING\\MAJREV"),
        QStringLiteral("KEYING_PRODUCT_CODE"),
        QStringLiteral("GENERIC_KEYING\\PRODCODE"),
        QStringLiteral("KEYING_PRODUCT_TYPE"),
        QStringLiteral("GENERIC_KEYING\\PRODTYPE"),
        QStringLiteral("KEYING_VENDOR"),
        QStringLiteral("GENERIC_KEYING\\VENDCODE"),
    };
    return keys;
}

CAppParam* displayedChild(CAppParamGroup* group, const QString& key)
{
    return ParamAt<CAppParam>(group, key);
}

// Covers both ends of a rack optimization, the module's connection and the adapter's, because
// CanAdd applies the same limit to the two.
bool isRackOptimized(int ioType)
{
    return ioType == CUserParamConnection::kRackModuleConnection ||
           ioType == CUserParamConnection::kRackAdapterConnection;
}

} // namespace

void CPageConnection::setDescription(const QString& text)
{
    if (auto* description = qobject_cast<QPlainTextEdit*>(control(kDescriptionId)))
        description->setPlainText(text);
}

void CPageConnection::emptyDisplayArray()
{
    // The bit parameters exist only while the list shows them.
    RemoveBitParams(m_DisplayArray);
}

// Runs as the after-fill callback of showGeneral. Rows are found by key and not by position,
// because showGeneral leaves out rows depending on the device and the connection.
void CPageConnection::styleGeneralRows(CMFCCtrlList* list)
{
    static const QStringList standOut = {QStringLiteral("GEN_INPUT"), QStringLiteral("GEN_OUTPUT"),
                                         QStringLiteral("GEN_CONFIGURATION")};
    for (int row = 0; row < list->GetCount(); ++row) {
        CAppParam* param = list->GetParam(row);
        if (!param || !standOut.contains(param->GetKey()))
            continue;
        list->SetRowBgColor(row, QColor::fromRgb(kGeneralRowColour));
        list->SetRowStyle(row, kStandOutStyle);
    }
    for (int column = 0; column < list->GetColumnCount(); ++column)
        list->resizeColumnToContents(column);
}

// Runs as the after-fill callback of fillConfigurationList. A group row is recognized by a part of
// its parameter's key, so an ordinary parameter whose key contains "_Group" would be coloured as
// well.
void CPageConnection::styleGroupRows(CMFCCtrlList* list)
{
    bool groups = false;
    for (int row = 0; row < list->GetCount(); ++row) {
        CAppParam* param = list->GetParam(row);
        if (!param || !(param->GetKey().contains(QStringLiteral("_Group")) ||
                        param->GetKey().contains(QStringLiteral("NOT_SPECIFIED_GRP"))))
            continue;
        groups = true;
        list->SetRowBgColor(row, QColor::fromRgb(kGroupRowColour));
        list->SetRowStyle(row, kStandOutStyle);
    }
    // Column 0 is first fitted to its text. If there are group rows and the result is under 150
    // pixels, it is widened by 30 percent: 100 becomes 130, while 150 stays as it is.
    list->resizeColumnToContents(0);
    if (groups && list->columnWidth(0) < 150)
        list->setColumnWidth(0, int(list->columnWidth(0) * 1.3));
    // Only columns 1 and 2 are fitted, or fewer if the list has fewer columns; later columns keep
    // their width.
    for (int column = 1; column < std::min(3, list->GetColumnCount()); ++column)
        list->resizeColumnToContents(column);
}

// Collects the rows in display order into m_DisplayArray, builds the list from them and empties
// the array again. A key the connection does not have simply gives no row. The set of rows depends
// on the connection type and on the m_bGeneric and m_bAdvanceGeneric flags.
void CPageConnection::showGeneral(CAppParamGroup* displayed)
{
    emptyDisplayArray();
    const auto add = [&](const QString& key) {
        if (CAppParam* param = displayedChild(displayed, key))
            m_DisplayArray.append(param);
    };
    CUserParamConnection* configured = FindConfiguredConnection(displayed);
    // The name decides which parameter of a generic device is shown. A configured connection named
    // "Status Output" takes the first key of each addEdsParam pair, any other name the second.
    const bool status = configured && configured->GetName().contains(QStringLiteral("Status"));
    // Generic devices keep these settings in the Params group of the device instead of in GEN_
    // entries. For the pair "Param10", "Param3" a status connection shows Param10 and a data
    // connection Param3. Without a configured connection no such row is added.
    const auto addEdsParam = [&](const char* statusKey, const char* dataKey) {
        if (!configured)
            return;
        QString reference = QString::fromLatin1(status ? statusKey : dataKey);
        CAppParamGroup* params =
            GetReferencedGroup(2, QStringLiteral("Params"), reference, configured, m_pDevice, m_pDevice);
        if (CAppParam* param = displayedChild(params, reference))
            m_DisplayArray.append(param);
    };
    // A module's rack-optimized connection is carried by the adapter's connection, so its own list
    // holds just the connection id.
    if (GetConnType(displayed) == CUserParamConnection::kRackModuleConnection) {
        add(userkeys::kConnectionId);
    } else {
        for (const char* key : {"GEN_CONN_ID", "GEN_TIMEOUT_MULT", "GEN_SYMBOL", "GEN_INPUT"})
            add(QString::fromLatin1(key));
        if (!m_bAdvanceGeneric)
            add(QStringLiteral("GEN_INPUT_SIZE"));
        if (m_bGeneric) {
            addEdsParam("Param10", "Param3");
        } else {
            for (const char* key :
                 {"GEN_INPUT_MODE", "GEN_INPUT_TYPE", "GEN_INPUT_PRIORITY", "GEN_INPUT_TRIGGER",
                  "GEN_PROD_INHIBIT_ACT", "GEN_PROD_INHIBIT_TIME", "GEN_INPUT_TRANSFERT"})
                add(QString::fromLatin1(key));
        }
        add(QStringLiteral("GEN_INPUT_RPI"));
        add(QStringLiteral("GEN_OUTPUT"));
        if (!m_bAdvanceGeneric)
            add(QStringLiteral("GEN_OUTPUT_SIZE"));
        if (m_bGeneric) {
            addEdsParam("Param9", "Param2");
        } else {
            for (const char* key : {"GEN_OUTPUT_MODE", "GEN_OUTPUT_TYPE", "GEN_OUTPUT_PRIORITY",
                                    "GEN_OUTPUT_MULTICAST", "GEN_OUTPUT_TRANSFERT"})
                add(QString::fromLatin1(key));
        }
        add(QStringLiteral("GEN_OUTPUT_RPI"));
        if (m_bGeneric) {
            // The configuration row is shown for generic devices only. ModifyFlags takes the flags
            // to remove first and the flags to add second, so this call clears the hidden flag
            // before the row is listed.
            if (CAppParam* configuration = displayedChild(displayed, QStringLiteral("GEN_CONFIGURATION"))) {
                configuration->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
                m_DisplayArray.append(configuration);
            }
            addEdsParam("Param11", "Param1");
        }
    }
    setDescription(ProtocolString(kGeneralDescriptionText));
    CMFCCtrlList* list = GetList();
    list->BindArray([this](CMFCCtrlList* filled) { styleGeneralRows(filled); }, m_DisplayArray, m_pResources,
                    0);
    // The rows must be built before the array is emptied, since the list is bound to it.
    list->BuildRows();
    emptyDisplayArray();
}

// Shows parameters by key names below one parameter, without using m_DisplayArray. The placeholder
// node passes a null parameter and no keys, the owner node its parameter and no keys.
void CPageConnection::showKeys(CAppParam* param, const QStringList& keys)
{
    CMFCCtrlList* list = GetList();
    list->BindNames(CMFCCtrlList::AfterFill(), param, keys, m_pResources);
    list->BuildRows();
}

// Fills the list and the description for one node according to its kind. Callers are the selection
// handler, the queued refill and OnRemove; the buttons are not touched here, so callers that need
// them updated call updateButtons themselves.
void CPageConnection::showItem(QTreeWidgetItem* item)
{
    CMFCCtrlList* list = GetList();
    if (!list || !item)
        return;
    // The list is cleared and bound to an empty array first, so nothing of the former node remains
    // for kinds that bind nothing. The group check box is hidden for the same reason; only the
    // Configuration Setting node shows it again.
    list->RemoveAll();
    list->BindArray(CMFCCtrlList::AfterFill(), {}, m_pResources, 0);
    if (auto* byGroup = qobject_cast<QCheckBox*>(control(kByGroupId)))
        byGroup->hide();
    list->SetColFont(1, &m_NormalListFont);
    CAppParam* param = ParamOf(item);
    CAppParamGroup* group = param ? param->GetGroup() : nullptr;
    // Climbs from the selected node to the device or module node above it. An owner node finds
    // itself; if there is none on the way up, owner ends as null and so does ownerGroup.
    QTreeWidgetItem* owner = item;
    while (owner && KindOf(owner) != kOwner)
        owner = owner->parent();
    CAppParamGroup* ownerGroup = owner && ParamOf(owner) ? ParamOf(owner)->GetGroup() : nullptr;
    switch (KindOf(item)) {
    case kGeneral:
        if (group)
            showGeneral(group);
        return;
    // The device text needs both conditions: the owner uses the device's EDS and the owner is the
    // device itself. A module that uses the device's EDS still gets the module text.
    case kIdentity:
        setDescription(ProtocolString(usesDeviceEds(ownerGroup) && ownerGroup == m_pDevice
                                          ? kDeviceIdentityDescriptionText
                                          : kModuleIdentityDescriptionText));
        showKeys(param, identityKeys());
        return;
    case kConfigurationSetting:
        fillConfigurationList(item);
        setDescription(ProtocolString(kSettingDescriptionText));
        if (auto* byGroup = qobject_cast<QCheckBox*>(control(kByGroupId)))
            byGroup->show();
        return;
    // The connection's own help text is preferred; the general text stands in when the group is
    // missing or its help is empty.
    case kConnection:
        setDescription(group && !group->GetHelp().isEmpty() ? group->GetHelp()
                                                            : ProtocolString(kConnectionNameText));
        showKeys(param, {QStringLiteral("CONNTYPE")});
        return;
    case kOwner:
        setDescription(ProtocolString(usesDeviceEds(group) ? kDeviceNameText : kModuleNameText));
        showKeys(param, {});
        return;
    case kPlaceholder:
        setDescription(ProtocolString(kPlaceholderDescriptionText));
        showKeys(nullptr, {});
        return;
    default:
        return;
    }
}

// The editor is closed before showItem removes the rows, because it belongs to a row that is about
// to go. The first row then becomes current and the list takes the focus.
void CPageConnection::OnSelectionChanged(QTreeWidgetItem* item)
{
    CMFCCtrlList* list = GetList();
    if (!item || !list)
        return;
    list->CloseInPlaceEditor();
    showItem(item);
    list->SetCurrentItem(0);
    list->setFocus();
    if (KindOf(item) == kGeneral)
        list->setColumnWidth(0, kGeneralNameWidth);
    // OnRemove clears this flag while it deletes tree items, so selection changes caused by the
    // deletion do not compute button states from a half-updated tree. OnRemove updates the buttons
    // itself at the end.
    if (m_bSelectionHandling)
        updateButtons(item);
}

void CPageConnection::updateButtons(QTreeWidgetItem* item)
{
    if (QWidget* remove = control(kRemoveId))
        remove->setEnabled(CanRemove(item) == 1);
    if (QWidget* add = control(kAddId))
        add->setEnabled(CanAdd(item) == 1);
}

// Only the list is rebuilt; fillConfigurationList reads the check box itself. Repainting is held
// back until the rows are complete, so the empty list is not drawn in between.
void CPageConnection::OnDisplayByGroup()
{
    QTreeWidget* tree = GetTree();
    CMFCCtrlList* list = GetList();
    if (!tree || !list || !tree->currentItem())
        return;
    list->setUpdatesEnabled(false);
    list->RemoveAll();
    fillConfigurationList(tree->currentItem());
    list->setUpdatesEnabled(true);
}

void CPageConnection::RefillParamList()
{
    // The rules ask while the list is storing their value: the list is
    // filled again once that is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The current item is read when the queued call runs, so a selection made in the
            // meantime is the one shown. Qt drops the call if the page is destroyed before that.
            if (QTreeWidget* tree = GetTree(); tree && tree->currentItem())
                showItem(tree->currentItem());
        },
        Qt::QueuedConnection);
}

// Removal works from a connection node or from one of its General, identity or setting nodes, and
// not in diagnostic mode. On a generic device only status connections can go.
int CPageConnection::CanRemove(QTreeWidgetItem* item) const
{
    if (IsDiagnosticMode() == 1 || !item)
        return 0;
    const int kind = KindOf(item);
    if (kind == kOwner || kind == kPlaceholder || kind == 0)
        return 0;
    if (!m_bGeneric)
        return 1;
    // The node text is compared in upper case, so a connection shown as "Status Input" matches.
    // For a child node the text of its parent connection counts, not its own.
    const QTreeWidgetItem* connection = kind == kConnection ? item : item->parent();
    return connection && connection->text(0).toUpper().contains(QStringLiteral("STATUS")) ? 1 : 0;
}

// Finds the owner node for the given node and tells whether a further connection may be configured
// there. The owner is handed out before the checks, so ownerItem can be set although the result is
// 0; callers have to test the result as well.
int CPageConnection::CanAdd(QTreeWidgetItem* item, QTreeWidgetItem** ownerItem) const
{
    QTreeWidgetItem* owner = nullptr;
    switch (KindOf(item)) {
    case kOwner:
        owner = item;
        break;
    case kConnection:
    case kPlaceholder:
        owner = item->parent();
        break;
    // These nodes lie two levels below the owner: owner, connection, then General, identity or
    // setting.
    case kGeneral:
    case kIdentity:
    case kConfigurationSetting:
        owner = item->parent() ? item->parent()->parent() : nullptr;
        break;
    default:
        break;
    }
    if (ownerItem)
        *ownerItem = owner;
    CAppParamGroup* group = owner && ParamOf(owner) ? ParamOf(owner)->GetGroup() : nullptr;
    if (IsDiagnosticMode() == 1 || !owner || !group)
        return 0;
    // The order of the following checks matters: each special kind of device is settled by its own
    // rule and returns before the general search through the offered connections.
    if (IsGenericDisplayAll(group))
        return 1;
    CAppParamGroup* displayed = ParamAt<CAppParamGroup>(group, userkeys::kDisplayedConnections);
    if (!displayed)
        return 0;
    // A generic device takes one status connection beside its others. One other and no status
    // gives 1; one of each gives 0.
    if (m_bGeneric) {
        int others = 0;
        int status = 0;
        ClassifyStatusParams(others, status, displayed);
        return others && status ? 0 : 1;
    }
    if (IsAdvanceGenericDevice(group))
        return displayed->GetCount() < kMostAdvancedConnections ? 1 : 0;
    // A rack-optimized connection excludes further connections on the same owner.
    if (HasRackOptConnection(group))
        return 0;
    CAppParamGroup* manager = ParamAt<CAppParamGroup>(group, devicekeys::kConnections);
    if (!manager)
        return 0;
    int offered = 0;
    // Looks for at least one connection that could still be added. Once offered is set, the
    // remaining children are skipped by the first test.
    ForEachChildOf(manager, [&](CAppParam* child) {
        auto* connection = static_cast<CUserParamConnection*>(
            CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), child));
        if (offered || !connection || !connection->IsValid())
            return;
        QString path;
        quint8 kind = 0;
        connection->GetPath(path, kind);
        // A connection with a symbolic path is offered even if its key is already configured, so
        // it can be added repeatedly.
        if (path == kSymbolicPath) {
            offered = 1;
            return;
        }
        // A rack-optimized connection can only be the first one of its owner, so any configured
        // connection rules it out.
        if (isRackOptimized(connection->GetIOType()) && HasConfiguredConnections(group))
            return;
        if (!HasConfiguredConnKey(group, connection->GetKey()))
            offered = 1;
    });
    return offered;
}

// Lets the user choose a connection, makes sure the adapter has a matching one if rack
// optimization is involved, then configures the choice and adds its node. Cancelling the dialog
// leaves everything as it was.
void CPageConnection::OnAdd()
{
    // Restores the former value on every return, so nested use keeps the outer state.
    const OwnSelection own(m_bOwnSelection);
    QTreeWidget* tree = GetTree();
    QTreeWidgetItem* ownerItem = nullptr;
    if (!tree || CanAdd(tree->currentItem(), &ownerItem) != 1 || !ownerItem)
        return;
    CAppParamGroup* owner = ParamOf(ownerItem)->GetGroup();
    // The placeholder is the owner's first child while it has no connections. It is remembered
    // here and deleted only after the new node exists, so a failed attempt keeps it.
    QTreeWidgetItem* placeholder = ownerItem->childCount() && KindOf(ownerItem->child(0)) == kPlaceholder
                                       ? ownerItem->child(0)
                                       : nullptr;
    CDeviceDialogService* dialogs = GetDeviceDialogService();
    CUserParamConnection* chosen = nullptr;
    if (!dialogs || dialogs->RunAddConnection(owner, m_pChassis, m_pDevice, chosen) != 1 || !chosen)
        return;
    // A module's rack-optimized connection needs one on the adapter. Kind 0 means the adapter has
    // none, so the default one is added with its tree node first; kind 1 is usable as it stands;
    // any other kind ends the operation with a message before the module is changed.
    if (chosen->GetIOType() == CUserParamConnection::kRackModuleConnection) {
        const quint16 kind = GetConfiguredConnectionKind(m_pDevice);
        if (kind == 0) {
            CAppParamGroup* adapter = AddDefaultConnection(m_pDevice, 1);
            if (!adapter) {
                OutputParamMessage(ProtocolString(kNoRackSupportText), 0, m_pNode);
                return;
            }
            if (m_pDeviceItem) {
                if (m_pDeviceItem->childCount() && KindOf(m_pDeviceItem->child(0)) == kPlaceholder)
                    delete m_pDeviceItem->child(0);
                addConnectionItem(m_pDeviceItem, adapter, true);
            }
        } else if (kind != 1) {
            CAppTools::MessageBoxW(ProtocolString(kAdapterNotRackText), kBoxOk);
            return;
        }
    }
    CAppParamGroup* configured = ParamAt<CAppParamGroup>(owner, userkeys::kConfiguredConnections);
    if (!configured)
        return;
    // The device is passed as a separate last argument only for a module; for the device itself it
    // is null. OnRemove makes the same distinction with pathOwner, and the two must stay in step.
    CAppParamGroup* displayed =
        ConfigureConnection(chosen, owner, configured, owner == m_pDevice ? nullptr : m_pDevice);
    if (!displayed)
        return;
    addConnectionItem(ownerItem, displayed, usesDeviceEds(owner));
    delete placeholder;
    updateButtons(ownerItem);
}

// Removes the connection of the selected node from the configuration, from the displayed
// connections and from the tree, in that order. All lookups and refusals come before the
// connection's own data is touched.
void CPageConnection::OnRemove()
{
    QTreeWidget* tree = GetTree();
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (CanRemove(item) != 1)
        return;
    m_bSelectionHandling = 0;
    // Switches the selection handling on again on every return, including the early ones. It sets
    // 1 and does not restore a former value.
    struct Resume
    {
        int& flag;
        ~Resume() { flag = 1; }
    } resume{m_bSelectionHandling};
    const OwnSelection own(m_bOwnSelection);
    const int kind = KindOf(item);
    // Relies on the order of Kind: General, identity and setting are the values 1 to 3, and their
    // parent is the connection node.
    QTreeWidgetItem* connectionItem = kind == kConnection                                 ? item
                                      : kind >= kGeneral && kind <= kConfigurationSetting ? item->parent()
                                                                                          : nullptr;
    QTreeWidgetItem* ownerItem = connectionItem ? connectionItem->parent() : nullptr;
    if (!ownerItem || !ParamOf(ownerItem) || !ParamOf(connectionItem))
        return;
    CAppParamGroup* owner = ParamOf(ownerItem)->GetGroup();
    CAppParamGroup* displayed = ParamOf(connectionItem)->GetGroup();
    // KEY_CONN in the displayed group holds the key of the configured connection. With the value
    // "C1" the lookup goes to the child C1 of the owner's configured connections.
    QString key;
    if (!owner || !displayed || !ParamAt<CAppParam>(displayed, QStringLiteral("KEY_CONN")) ||
        !displayed->GetValue(QStringLiteral("KEY_CONN"), key))
        return;
    auto* configured = ParamAt<CUserParamConnection>(owner, userkeys::kConfiguredConnections + u'\\' + key);
    if (!configured)
        return;
    const int ioType = configured->GetIOType();
    if (ioType == CUserParamConnection::kRackModuleConnection) {
        // The adapter's connection is shared by the modules, so it goes only with the last of
        // them. The owner is passed because its connection is still configured at this point and
        // must not count as a remaining user.
        if (!ChassisHasRackOptModule(m_pChassis, m_pDevice, owner) && RemoveRackOptConnection(m_pDevice) &&
            m_pDeviceItem) {
            if (m_pDeviceItem->childCount())
                delete m_pDeviceItem->child(0);
            if (!m_pDeviceItem->childCount())
                addPlaceholder(m_pDeviceItem);
        }
    } else if (ioType == CUserParamConnection::kRackAdapterConnection) {
        // The adapter's connection has to stay as long as a module in the chassis uses it, so the
        // user is told to remove the modules' connections first.
        if (ChassisHasRackOptModule(m_pChassis, m_pDevice, nullptr)) {
            CAppTools::MessageBoxW(ProtocolString(kModulesFirstText), kBoxOk);
            return;
        }
    }
    // The array holds plain pointers to parameters of the connection, so it is emptied before they
    // are removed.
    emptyDisplayArray();
    CAppParam* pathOwner = owner == m_pDevice ? nullptr : m_pDevice;
    configured->RemovePathParams(QStringLiteral("579_Param"), owner, pathOwner);
    configured->RemovePathParams(QStringLiteral("243_Param"), owner, pathOwner);
    // The path parameters are taken out while the configured connection still exists. After
    // RemoveParam the pointer configured must no longer be used.
    CAppParamGroup* configuredGroup = configured->GetParent();
    if (!configuredGroup || !configuredGroup->RemoveParam(configured->GetKey()))
        return;
    // The tree node goes before the displayed group it refers to. The group pointer was fetched
    // earlier and does not depend on the node.
    delete connectionItem;
    if (CAppParamGroup* displays = displayed->GetParent())
        displays->RemoveParam(displayed->GetKey());
    if (!ownerItem->childCount())
        addPlaceholder(ownerItem);
    // The owner node is selected and shown explicitly, so the list does not go on showing rows of
    // the removed connection.
    tree->setCurrentItem(ownerItem);
    showItem(ownerItem);
    m_bSelectionHandling = 1;
    updateButtons(ownerItem);
}
