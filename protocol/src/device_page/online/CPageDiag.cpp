/*
 * Runs a diagnostic page built around a tree of devices and their connections, with controls that
 * follow the selected item. The constructor derives a mode from the node, and the dialog's start
 * then prepares the controls, finds the chassis, builds the tree for that mode and connects the
 * signals last. Tree items carry an image number, which serves as their kind, and connection items
 * also a node pointer; these two decide what is shown and which connection id is used. On the
 * diagnostic scanner the page adds an output grid, a connection switch and an index of
 * configuration data.
 */
#include "CPageDiag.h"
#include "CPageDiagControls.h"

#include "CGridCtrl.h"

#include "CMFCCtrlEditDumpView.h"
#include "DiagStatusText.h"

#include "CMFCCtrlList.h"

#include "BaseConfDataFile.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "KorvoProtocol.h"
#include "UserAddressChecks.h"
#include "UserConfigKeys.h"
#include "UserDeviceHelpers.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include "CAppIconTable.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

using namespace pagediag;

namespace {

constexpr unsigned kLocalSlaveText = 11461;
constexpr unsigned kIoDataText = 11470;
constexpr unsigned kNoConnectionText = 11253;

const QString kDiagnosticScanner = QStringLiteral("CipProbeScanner");
const QString kDiagListPath = QStringLiteral("SYS_CONST\\DIAG_LIST");
const QString kDeviceKeyMark = QStringLiteral("ETHERNETIP_EDS");

// The image number tells UpdateControls what kind of item is selected. The data role holds a node
// pointer that the tree does not own; device items and the "no connection" leaf have none.
constexpr int kImageRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

const std::initializer_list<unsigned> kIoControls = {
    kInputGroup,   kOutputGroup,      kInputStatusLabel, kInputStatus,       kOutputStatusLabel,
    kOutputStatus, kInputLengthLabel, kInputLength,      kOutputLengthLabel, kOutputLength};

CAppParamGroup* groupOf(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

QString edsFileOf(CAppParamGroup* node)
{
    // A missing node and a missing key both give an empty text, which the tree builders take as a
    // module to leave out.
    QString file;
    if (!node || !node->GetValue(userkeys::kEdsFile, file))
        return {};
    return file;
}

} // namespace

CPageDiag::CPageDiag(CAppParam* node, CAppResources* resources)
    : CHelpPage(kDialogId), m_pNode(node), m_pResources(resources)
{
    SetTitle(QStringLiteral("Diagnostic"));
    RegisterDiagPageTemplate();
    fixMode();
}

CPageDiag::~CPageDiag() = default;

void CPageDiag::fixMode()
{
    // The first match wins: 0 for a node whose key has the device mark, 3 for a local slave or a
    // class 1 tag. Any other node is taken as a module, with 2 when it shares the device's EDS
    // file and 1 when it does not.
    CAppParamGroup* node = groupOf(m_pNode);
    if (m_pNode && m_pNode->GetKey().contains(kDeviceKeyMark)) {
        m_nMode = 0;
        m_pDevice = node;
    } else if (m_pNode && (m_pNode->GetAlias() == userkeys::kLocalSlaveAlias ||
                           m_pNode->GetAlias() == userkeys::kClass1TagAlias)) {
        m_nMode = 3;
        m_pDevice = node;
    } else {
        // A module sits below the chassis and the chassis below the device, so the device is two
        // parents up. Either step may be missing, which leaves the device null.
        CAppParamGroup* chassis = m_pNode ? m_pNode->GetParent() : nullptr;
        m_pDevice = chassis ? chassis->GetParent() : nullptr;
        m_nMode = IsSameEdsFile(m_pNode, m_pDevice) ? 2 : 1;
    }
}

QWidget* CPageDiag::control(unsigned id) const
{
    // Widgets are found by their object name, which is the id in decimal: id 1000 is looked up as
    // "1000". The result is null when no widget has that name.
    return findChild<QWidget*>(QString::number(id));
}

void CPageDiag::showControls(std::initializer_list<unsigned> ids, bool visible)
{
    // Ids without a widget are skipped, so callers can pass whole groups of controls.
    for (unsigned id : ids)
        if (QWidget* widget = control(id))
            widget->setVisible(visible);
}

bool CPageDiag::isDiagnosticScanner() const
{
    const st_hardware_custom* hardware = GetHardwareCustom();
    return hardware && hardware->Name == kDiagnosticScanner;
}

int CPageDiag::FindConfDataEntry(quint16 id, quint16& value) const
{
    // An unknown id returns 0 and leaves the caller's value untouched.
    const auto found = m_ConfDataIndex.constFind(id);
    if (found == m_ConfDataIndex.constEnd())
        return 0;
    value = found.value();
    return 1;
}

bool CPageDiag::IsDiagHeadingKey(const QString& key)
{
    static const QStringList headings = {
        QStringLiteral("STATUS"),           QStringLiteral("COUNTER"),        QStringLiteral("DIAGNOSTIC"),
        QStringLiteral("SOCKET_DIAG"),      QStringLiteral("PROD"),           QStringLiteral("CONS"),
        QStringLiteral("SEND_SOCKET_DIAG"), QStringLiteral("RCV_SOCKET_DIAG")};
    // The whole key must match, case included: a key that merely contains STATUS is no heading.
    return headings.contains(key);
}

QString CPageDiag::BuildStatusText(const DiagRecordBytes& record) const
{
    return BuildDiagStatusText(record, m_nMode == 3);
}

int CPageDiag::OnInitDialog()
{
    controlAs<QAbstractButton>(kHexa)->setChecked(true);
    controlAs<QAbstractButton>(kRefreshCheck)->setChecked(true);
    // On failure the address is set to 0, so no half-filled value stays behind.
    if (!GetModuleIp(m_dwModuleIp))
        m_dwModuleIp = 0;
    for (unsigned id : {kInputDump, kOutputDump})
        if (auto* dump = dynamic_cast<CMFCCtrlEditDump*>(control(id)))
            dump->ShowAddress(0);
    auto* list = dynamic_cast<CMFCCtrlList*>(control(kList));
    list->SetStandardColumns(0);
    CAppParamGroup* diagList = nullptr;
    if (m_pResources)
        m_pResources->GetAt<CAppParamGroup>(kDiagListPath, diagList);
    const bool scanner = isDiagnosticScanner();
    showControls({kSwitchGroup, kEnableRadio, kDisableRadio}, scanner);
    showControls({kCounterGroup, kCounterRefresh, kCounterReset}, IsDevMode());
    // With neither the switch nor the counters shown, the list takes over their space: only its
    // top edge moves up to that of the counter group, while the bottom stays.
    if (!scanner && !IsDevMode()) {
        QRect place = list->geometry();
        place.setTop(control(kCounterGroup)->geometry().top());
        list->setGeometry(place);
    }
    if (diagList) {
        // The page binds a clone that it owns, so the list works on the page's copy and not on the
        // group held by the resources.
        m_pDiagList.reset(groupOf(CloneParam(diagList)));
        list->BindGroup([this](CMFCCtrlList* shown) { DiagListCallback(shown); }, m_pDiagList.get(),
                        m_pResources);
        list->BuildRows();
    }
    loadTreeImages();
    // Must come before BuildTree, since the trees of modes 0 and 1 read the chassis. Mode 3 shows
    // only the node itself and needs none.
    if (m_nMode != 3 && m_pDevice) {
        CAppKeyPosition position = m_pDevice->GetStartPosition();
        m_pChassis = groupOf(m_pDevice->GetNextPtr(userkeys::kChassisPattern, position));
    }
    BuildTree();
    if (!IsDiagnosticMode())
        control(kRefreshCheck)->setEnabled(false);
    list->SetReadOnlyMode(1);
    for (unsigned id : {kInputDump, kOutputDump})
        if (auto* dump = dynamic_cast<CMFCCtrlEditDump*>(control(id)))
            dump->MySetReadOnly(true);
    SetUpGrid();
    UpdateControls();
    // Connected after the tree is built, so the selection made while building does not reach
    // OnSelChangedTree; the direct UpdateControls call above covers that first selection.
    connectSignals();
    // The index can wait until now because the tree starts on a connection item, and
    // UpdateControls asks for the index only on an I/O data item.
    if (scanner)
        LoadConfDataIndex();
    return 1;
}

void CPageDiag::connectSignals()
{
    auto* tree = controlAs<QTreeWidget>(kTree);
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedTree(); });
    connect(controlAs<QAbstractButton>(kCounterReset), &QAbstractButton::clicked, this,
            [this] { OnResetCounters(); });
    connect(controlAs<QAbstractButton>(kCounterRefresh), &QAbstractButton::clicked, this,
            [this] { OnRefreshCounters(); });
    connect(controlAs<QAbstractButton>(kEnableRadio), &QAbstractButton::clicked, this,
            [this] { OnEnableConnection(); });
    connect(controlAs<QAbstractButton>(kDisableRadio), &QAbstractButton::clicked, this,
            [this] { OnDisableConnection(); });
    connect(controlAs<QAbstractButton>(kHexa), &QAbstractButton::clicked, this, [this] { OnHexa(); });
    connect(controlAs<QAbstractButton>(kSetValues), &QAbstractButton::clicked, this,
            [this] { OnSetOutputValues(); });
    connect(controlAs<QAbstractButton>(kDismiss), &QAbstractButton::clicked, this,
            [this] { OnOutputDismiss(); });
}

void CPageDiag::DiagListCallback(CMFCCtrlList* list)
{
    for (int row = 0; row < list->GetCount(); ++row) {
        CAppParam* param = list->GetParam(row);
        // Rows may have no parameter, so that is tested before the key is read. Heading rows get
        // their own background and style, and the columns are fitted after that.
        if (param && IsDiagHeadingKey(param->GetKey())) {
            list->SetRowBgColor(row, QColor(0x99, 0xCC, 0x00), false);
            list->SetRowStyle(row, 33, false);
        }
    }
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
}

// The tree.

void CPageDiag::loadTreeImages()
{
    // Frames of 16 by 16 pixels, white transparent.
    constexpr int kFrame = 16;
    QImage strip =
        kel::widgets::LoadEmbeddedImage(QStringLiteral(":/KORVO_Protocol/bitmap/298"), QSize(kFrame, kFrame));
    m_treeImages.clear();
    // Without the strip the image list stays empty, and setImage then records the number without
    // setting an icon.
    if (strip.isNull())
        return;
    // The conversion comes first because transparent pixels need a format with an alpha channel.
    // The comparison below includes alpha, so only fully opaque white is replaced.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            if (strip.pixel(x, y) == qRgb(255, 255, 255))
                strip.setPixel(x, y, qRgba(0, 0, 0, 0));
    // The integer division drops an incomplete last frame: a strip 70 pixels wide gives 4 icons.
    for (int frame = 0; frame < strip.width() / kFrame; ++frame)
        m_treeImages.push_back(QIcon(QPixmap::fromImage(strip.copy(frame * kFrame, 0, kFrame, kFrame))));
    controlAs<QTreeWidget>(kTree)->setIconSize(QSize(kFrame, kFrame));
}

void CPageDiag::setImage(QTreeWidgetItem* item, Image image) const
{
    // The number is stored even when there is no icon for it, because the selection logic reads
    // the number and not the picture.
    item->setData(0, kImageRole, int(image));
    if (size_t(image) < m_treeImages.size())
        item->setIcon(0, m_treeImages[size_t(image)]);
}

QTreeWidgetItem* CPageDiag::addTopItem(CAppParam* node)
{
    QString name;
    GetNodeDisplayName(node, name);
    auto* item = new QTreeWidgetItem(controlAs<QTreeWidget>(kTree), QStringList{name});
    setImage(item, kImageDevice);
    return item;
}

void CPageDiag::BuildTree()
{
    controlAs<QTreeWidget>(kTree)->clear();
    switch (m_nMode) {
    case 0:
        BuildDeviceTree();
        break;
    case 1:
        BuildModuleTree();
        break;
    case 2:
        BuildDeviceConnectionTree();
        break;
    // The local slave tree selects its own item, so this case returns before
    // selectFirstConnection.
    default:
        BuildLocalSlaveTree();
        return;
    }
    selectFirstConnection();
}

void CPageDiag::BuildDeviceTree()
{
    if (!m_pDevice)
        return;
    AddConnectionItems(addTopItem(m_pDevice), m_pDevice);
    if (!m_pChassis)
        return;
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, m_pChassis);
    // A module gets a top item of its own only if it has an EDS file, that file is not the
    // device's, and its slot is a connecting one.
    for (CAppParamGroup* module : modules)
        if (module && !edsFileOf(module).isEmpty() && !IsSameEdsFile(module, m_pDevice) &&
            IsConnectingSlot(module))
            AddConnectionItems(addTopItem(module), module);
}

void CPageDiag::BuildModuleTree()
{
    CAppParamGroup* module = groupOf(m_pNode);
    // Only a module directly below the chassis found at the start is shown; otherwise the tree
    // stays empty.
    if (!m_pChassis || !module || module->GetParent() != m_pChassis)
        return;
    if (!edsFileOf(module).isEmpty() && !IsSameEdsFile(module, m_pDevice))
        AddConnectionItems(addTopItem(module), module);
}

void CPageDiag::BuildDeviceConnectionTree()
{
    if (m_pDevice)
        AddConnectionItems(addTopItem(m_pDevice), m_pDevice);
}

void CPageDiag::BuildLocalSlaveTree()
{
    auto* tree = controlAs<QTreeWidget>(kTree);
    auto* slave = new QTreeWidgetItem(tree, QStringList{ProtocolString(kLocalSlaveText)});
    setImage(slave, kImageConnection);
    // The slave item and its I/O data child both carry the page's node, so selecting either one
    // leads to the same connection.
    slave->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(m_pNode)));
    auto* ioItem = new QTreeWidgetItem(slave, QStringList{ProtocolString(kIoDataText)});
    setImage(ioItem, kImageIoData);
    ioItem->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(m_pNode)));
    slave->setExpanded(true);
    tree->setCurrentItem(slave);
    tree->resizeColumnToContents(0);
}

void CPageDiag::AddConnectionItems(QTreeWidgetItem* item, CAppParamGroup* owner)
{
    CAppParamGroup* displayed = nullptr;
    if (owner->GetAt<CAppParamGroup>(userkeys::kDisplayedConnections, displayed) && displayed) {
        // GetNextPtr moves the position on, which is why the loop has no step of its own and the
        // continue below cannot get stuck on one entry.
        for (CAppKeyPosition at = displayed->GetStartPosition(); at;) {
            CAppParamGroup* connection = groupOf(displayed->GetNextPtr(at));
            if (!connection)
                continue;
            QString name;
            GetNodeDisplayName(connection, name);
            auto* child = new QTreeWidgetItem(item, QStringList{name});
            setImage(child, kImageConnection);
            child->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(connection)));
            // A rack optimised connection gets no I/O data child; the others get one that carries
            // the same connection pointer.
            if (GetConnType(connection) != kRackOptimisedConnection) {
                auto* ioItem = new QTreeWidgetItem(child, QStringList{ProtocolString(kIoDataText)});
                setImage(ioItem, kImageIoData);
                ioItem->setData(0, kDataRole, QVariant::fromValue(static_cast<void*>(connection)));
                child->setExpanded(true);
            }
        }
    }
    item->setExpanded(true);
    // Covers both a missing group of connections and one that yielded no items, so a device is
    // never left without a child.
    if (item->childCount() == 0)
        AddNoConnectionItem(item);
}

void CPageDiag::AddNoConnectionItem(QTreeWidgetItem* item)
{
    // The leaf looks like a connection but carries no pointer. That is how UpdateControls comes to
    // show the "no information" control in place of the list.
    auto* leaf = new QTreeWidgetItem(item, QStringList{ProtocolString(kNoConnectionText)});
    setImage(leaf, kImageConnection);
    item->setExpanded(true);
}

void CPageDiag::selectFirstConnection()
{
    auto* tree = controlAs<QTreeWidget>(kTree);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    if (!top || top->childCount() == 0)
        return;
    tree->setCurrentItem(top->child(0));
    // The column is fitted only when the first child is a real connection, not the placeholder
    // leaf.
    if (top->child(0)->data(0, kDataRole).isValid())
        tree->resizeColumnToContents(0);
}

int CPageDiag::selectedImage() const
{
    QTreeWidgetItem* item = controlAs<QTreeWidget>(kTree)->currentItem();
    // With nothing selected the result is -1, which UpdateControls handles like an item that is no
    // connection.
    return item ? item->data(0, kImageRole).toInt() : -1;
}

CAppParam* CPageDiag::GetSelectedConnectionParam() const
{
    QTreeWidgetItem* item = controlAs<QTreeWidget>(kTree)->currentItem();
    if (!item)
        return nullptr;
    QVariant carried = item->data(0, kDataRole);
    // A device item has no pointer of its own, so its first child's connection is used. If that
    // child is the placeholder, the result is null.
    if (!carried.isValid() && item->childCount() > 0)
        carried = item->child(0)->data(0, kDataRole);
    return carried.isValid() ? static_cast<CAppParam*>(carried.value<void*>()) : nullptr;
}

int CPageDiag::GetSelectedConnectionId(quint16& id) const
{
    CAppParam* param = GetSelectedConnectionParam();
    if (!param)
        return 0;
    // A local slave keeps its id in the node itself, and the user is told when it is missing. In
    // the other modes the id comes from the configured connection, and a failed lookup is silent.
    if (m_nMode == 3) {
        quint32 value = 0;
        CAppParamGroup* node = groupOf(param);
        CAppParam* key = nullptr;
        if (!node || !node->GetAt<CAppParam>(userkeys::kConnectionId, key) || !key ||
            !node->GetValue(userkeys::kConnectionId, value)) {
            CAppTools::MessageBoxW(ProtocolString(11666), kBoxOk);
            return 0;
        }
        id = quint16(value);
        return 1;
    }
    CUserParamConnection* configured = FindConfiguredConnection(groupOf(param));
    if (!configured)
        return 0;
    // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
    id = quint16(configured->GetConnectionID() & 0xFFFF);
    return 1;
}

QString CPageDiag::selectedConnectionName() const
{
    QString name;
    if (CAppParam* param = GetSelectedConnectionParam())
        GetNodeDisplayName(param, name);
    return name;
}

// What the selection shows.

void CPageDiag::UpdateControls()
{
    // Three cases follow: an I/O data item shows dumps or the grid, a connection shows the list
    // and switch, and anything else shows only "no information". Each case also hides the controls
    // of the others, since the previous selection may have left them visible.
    const int image = selectedImage();
    const bool scanner = isDiagnosticScanner();
    const bool hasData = GetSelectedConnectionParam() != nullptr;
    auto* list = dynamic_cast<CMFCCtrlList*>(control(kList));
    if (image == kImageIoData) {
        showControls({kNoInformation, kList, kCounterGroup, kCounterRefresh, kCounterReset, kDescription,
                      kSwitchGroup, kEnableRadio, kDisableRadio, kSetValues, kDismiss},
                     false);
        showControls({kInputDump}, true);
        // The diagnostic scanner shows its output data in the grid, which
        // takes typed values once the module's configuration index is read.
        showControls({kGrid, kHexa}, scanner);
        showControls({kOutputDump}, !scanner);
        if (scanner && m_bIndexLoaded) {
            if (CGridCtrl* grid = outputGrid())
                grid->SetEditable(1);
            showControls({kSetValues, kDismiss}, true);
        }
        showControls(kIoControls, true);
        return;
    }
    showControls(kIoControls, false);
    showControls({kInputDump, kOutputDump, kGrid, kHexa, kSetValues, kDismiss}, false);
    if (image != kImageConnection) {
        showControls({kList, kDescription, kSwitchGroup, kEnableRadio, kDisableRadio, kCounterGroup,
                      kCounterRefresh, kCounterReset},
                     false);
        showControls({kNoInformation}, true);
        return;
    }
    showControls({kDescription}, true);
    showControls({kCounterGroup, kCounterRefresh, kCounterReset}, IsDevMode());
    showControls({kList}, hasData);
    showControls({kNoInformation}, !hasData);
    showControls({kSwitchGroup, kEnableRadio, kDisableRadio}, scanner && hasData);
    if (hasData) {
        list->SetCurrentItem(0);
        if (scanner)
            ResetConnectionSwitch();
    }
}

void CPageDiag::OnSelChangedTree()
{
    UpdateControls();
}

void CPageDiag::ResetConnectionSwitch()
{
    quint16 id = 0;
    // Without an id the radios and the switch state stay as they were.
    if (!GetSelectedConnectionId(id))
        return;
    for (unsigned radio : {kEnableRadio, kDisableRadio}) {
        auto* button = controlAs<QAbstractButton>(radio);
        // A checked button in an exclusive group cannot be unchecked by itself, so exclusivity is
        // lifted for the moment of clearing it.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        button->setEnabled(false);
    }
    // 2 is neither on (1) nor off (0), so whichever radio is clicked first gets past the early
    // return of its handler.
    m_nSwitchState = 2;
}

void CPageDiag::OnDisableConnection()
{
    if (m_nSwitchState == 0)
        return;
    m_nSwitchState = 0;
    // No request of the diagnostics client switches a connection: the
    // choice is refused and the other one restored.
    quint16 id = 0;
    GetSelectedConnectionId(id);
    m_nSwitchState = 1;
    // setChecked emits no clicked signal, so restoring this radio does not run OnEnableConnection.
    controlAs<QAbstractButton>(kEnableRadio)->setChecked(true);
}

void CPageDiag::OnEnableConnection()
{
    if (m_nSwitchState == 1)
        return;
    // The mirror of OnDisableConnection: the state ends at 0 with the disable radio checked, so a
    // second click on enable is handled again instead of returning early.
    m_nSwitchState = 1;
    quint16 id = 0;
    GetSelectedConnectionId(id);
    m_nSwitchState = 0;
    controlAs<QAbstractButton>(kDisableRadio)->setChecked(true);
}

void CPageDiag::LoadConfDataIndex()
{
    QString name;
    GetConfDataFileName(name);
    QString message;
    // The flag decides whether UpdateControls lets the user type into the output grid; when
    // reading fails it stays 0 and the reader's message is shown.
    m_bIndexLoaded = ReadConfDataIndex(GetConfigPath() + name, m_ConfDataIndex, message) ? 1 : 0;
    if (!m_bIndexLoaded)
        CAppTools::MessageBoxW(message, kBoxOk);
}
