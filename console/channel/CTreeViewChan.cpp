// The channel tree: opening, labels and images, activation and destruction.

#include "CTreeViewChan.h"

#include "CAccessDLL.h"
#include "CDocChan.h"
#include "ChannelHost.h"
#include "ConsoleStrings.h"
#include "ItemRecords.h"

#include "CAppFormat.h"

#include <QApplication>
#include <QBitmap>

// Connects the channel tree to the protocol library while a channel window is open. The
// constructor gives the tree control two callbacks for labels and images; OpenConfiguration then
// fetches the binding, loads the images at the first successful opening and hands the control to
// the library. Labels of module and device nodes come from the console's own records, other labels
// from the library through the binding, which is null until OpenConfiguration has run. The
// destructor resets the shared diagnostic flag and the host's channel state.
int g_bDiagnosticMode = 0;

namespace {

constexpr unsigned kTitleText = 32076;
constexpr unsigned kDeviceNameText = 7020;
constexpr int kImageWidth = 16;
constexpr int kModuleNameMost = 64;

} // namespace

bool IsSpecialNode(int type)
{
    return type == CTreeViewChan::kSpecialNode || type == kTreeNodeModule || type == kTreeNodeDevice ||
           type == kTreeNodeDeviceName;
}

// An item without node data has type -1, which lies below the limit, so the answer for it is
// false.
bool IsDisplayOnlyNode(int type)
{
    return type > kTreeNodeModule && !IsSpecialNode(type);
}

CTreeViewChan::CTreeViewChan(ChannelHost& host, CDocChan& document, QWidget* parent)
    : QTreeWidget(parent), m_host(host), m_document(document), m_control(this),
      m_wProtocol(host.CurrentProtocol())
{
    setObjectName(QStringLiteral("CTreeViewChan"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false);
    g_bDiagnosticMode = 0;
    m_control.SetSources([this](HTREEITEM item) { return ItemText(item); },
                         [this](HTREEITEM item, bool) { return ItemImage(item); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnSelectionChanged(current); });
    m_document.RegisterTreeView(this);
}

CTreeViewChan::~CTreeViewChan()
{
    // The flag is a global and outlives the view, so the next channel would otherwise start in
    // this one's mode.
    g_bDiagnosticMode = 0;
    m_host.ClearProtocolKey();
    m_host.ResetWorkspaceViews();
    m_host.HideChannelToolBars();
    m_host.FocusConfigurationView();
    m_document.RegisterTreeView(nullptr);
    // The items go while the control they report to is still there.
    clear();
}

void CTreeViewChan::LoadImages()
{
    const CResourceModule* resources = m_pBinding->GetResources();
    QPixmap strip = resources ? QPixmap::fromImage(resources->LoadBitmap(kImageBitmap)) : QPixmap();
    QList<QIcon> images;
    if (!strip.isNull()) {
        strip.setMask(strip.createMaskFromColor(Qt::white));
        // Only whole images are cut: a strip 50 pixels wide gives three, at 0, 16 and 32, and the
        // last 2 pixels are dropped.
        for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
            images.append(QIcon(strip.copy(x, 0, kImageWidth, strip.height())));
    }
    m_control.SetImages(images);
}

bool CTreeViewChan::OpenConfiguration()
{
    if (!m_host.ConsoleTitle().isEmpty())
        m_host.SetMainWindowText(m_host.ConsoleTitle());
    m_pBinding = m_host.GetProtocolAccess();
    // Leaves before the wait cursor is set, so this path has no cursor to restore.
    if (!m_pBinding || !m_pBinding->IsLoaded())
        return false;
    if (m_bFirstOpening) {
        LoadImages();
        m_bFirstOpening = false;
    }
    m_nBoard = m_document.GetBoard();
    m_nChannel = m_document.GetChannel();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The protocol number was read at construction, while the binding is the host's current one at
    // this call.
    m_pBinding->EquipListSetProtocol(m_wProtocol);
    m_pBinding->EquipListInit(m_host.LibraryTree());
    const std::optional<ConsoleBoard> board = m_host.WorkspaceBoard(m_nBoard);
    // A board the workspace does not know is opened as type 0, and its address update below is
    // left out.
    m_pBinding->UserConfigOpen(m_nBoard, m_nChannel, board ? static_cast<int>(board->boardType) : 0,
                               &m_control, m_document.GetInterfaceTag());
    if (m_document.GetInterfaceTag()->LoadItems() == 0)
        m_document.SetItemsModified();
    if (board)
        m_pBinding->UserConfigUpdateIP(board->address);
    // Paints at once, while the wait cursor is still up, instead of waiting for the event loop.
    viewport()->repaint();
    QApplication::restoreOverrideCursor();
    return true;
}

void CTreeViewChan::OnInitialUpdate()
{
    m_document.SetTitle(CAppFormat::Format(ConsoleString(kTitleText), {m_nBoard, m_nChannel}));
}

void CTreeViewChan::OnActivateView(bool activate)
{
    if (!activate)
        return;
    m_host.ShowLibrary();
    m_host.ShowNetwork(m_nBoard, m_nChannel);
    if (!m_pBinding || !m_pBinding->IsLoaded())
        return;
    const CResourceModule* resources = m_pBinding->GetResources();
    if (!resources)
        return;
    // Must stay alive across both calls below, because ShowDeviceToolBar expects the library's
    // resources to be current.
    CResourceScope scope(*resources);
    m_host.RebuildMenuBar();
    m_host.ShowDeviceToolBar(kDeviceToolBar);
}

QString CTreeViewChan::ItemText(HTREEITEM item) const
{
    const auto* node =
        reinterpret_cast<const CTreeNode*>(TreeCtrlControl::DataOf(TreeCtrlControl::Item(item)));
    if (!node)
        return QString();
    // Index 7 reads "Position: 007  " followed by up to 64 characters of the module's name; a node
    // without a module keeps the position alone.
    if (const auto* module = dynamic_cast<const CModuleNode*>(node);
        module && node->GetType() == kTreeNodeModule)
        return QStringLiteral("Position: %1  ").arg(module->m_nIndex, 3, 10, QLatin1Char('0')) +
               (module->m_pModule ? module->m_pModule->strName.left(kModuleNameMost) : QString());
    // The cut to 299 characters counts the prefix too, matching what the library's text buffer can
    // hold beside its terminator.
    if (const auto* device = dynamic_cast<const CTagConfigNode*>(node);
        device && node->GetType() == kTreeNodeDevice)
        return (ConsoleString(kDeviceNameText) + (device->m_pDevice ? device->m_pDevice->strName : QString()))
            .left(kTextCapacity - 1);
    char16_t text[kTextCapacity] = {};
    if (!m_pBinding || !m_pBinding->UserConfigGetTreeString(item, text))
        return QString();
    // fromUtf16 reads up to a terminator, so one is forced into the last place in case the library
    // filled all 300.
    text[kTextCapacity - 1] = u'\0';
    return QString::fromUtf16(text);
}

int CTreeViewChan::ItemImage(HTREEITEM item) const
{
    int image = 0;
    // Failure gives index 0, which is the first image of the strip and not an empty one.
    if (!m_pBinding || !m_pBinding->UserConfigGetTreeImage(item, &image))
        return 0;
    return image;
}

void CTreeViewChan::OnSelectionChanged(QTreeWidgetItem* current)
{
    const int type = TreeCtrlControl::NodeTypeOf(current);
    const auto* node = reinterpret_cast<const CTreeNode*>(TreeCtrlControl::DataOf(current));
    // Null tells the receivers that the selection is no module, including when nothing is
    // selected.
    emit moduleSelected(type == kTreeNodeModule ? node : nullptr);
}

int CTreeViewChan::SelectedNodeType() const
{
    return TreeCtrlControl::NodeTypeOf(currentItem());
}
