// The configuration workspace: its tree, texts and images, and the lookups
// of boards and channels that the rest of the console makes.

#include "CMainConfigView.h"

#include "CAppInfo.h"
#include "CResourceModule.h"
#include "ConfigSettings.h"
#include "ConsoleFixedText.h"
#include "ConsoleStrings.h"
#include "WorkspaceHost.h"

#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

// Builds the configuration tree and answers lookups of boards and channels. The records live in
// m_nodes, and each item carries a plain pointer to its record in Qt::UserRole, so the two must be
// changed together. Lookups by board or channel number scan the records; ItemOf walks the tree
// when the matching item is needed. Create builds the tree first, and OnInitialUpdate loads the
// images and gives the existing items their icons. RebuildTree replaces items and records alike,
// so no pointer to either may be kept across it.
constexpr unsigned kDescriptionText = 7044;
constexpr unsigned kConfigurationText = 33039;
constexpr unsigned kToolsText = 166;
constexpr int kImageWidth = 16;

// The one pointer shared by the constructor, the destructor and Instance. The view constructed
// last takes it over, which is why the destructor clears it only when it still names the view
// being destroyed.
CMainConfigView*& TheView()
{
    static CMainConfigView* view = nullptr;
    return view;
}

} // namespace

CMainConfigView::CMainConfigView(WorkspaceHost& host, QWidget* parent) : QTreeWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("CMainConfigView"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Moves must arrive without a button held, or mouseMoveEvent could not ask about the splitter
    // while the mouse merely hovers.
    setMouseTracking(true);
    setExpandsOnDoubleClick(false);
    TheView() = this;
    m_host.SetConfigurationView(this);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnSelectionChanged(current); });
}

CMainConfigView::~CMainConfigView()
{
    if (TheView() == this)
        TheView() = nullptr;
    m_host.SetConfigurationView(nullptr);
}

CMainConfigView* CMainConfigView::Instance()
{
    return TheView();
}

void CMainConfigView::Create()
{
    // Buttons, lines, lines at the root, selection always shown.
    setRootIsDecorated(true);
    setItemsExpandable(true);
    RebuildTree();
    // Must follow RebuildTree, which is what reads the folder name into m_strConfigFolder.
    m_host.Settings().UpdateDescription(m_strConfigFolder);
}

void CMainConfigView::OnInitialUpdate()
{
    LoadImages();
    // Items built by Create were inserted while m_images was still empty: they hold an image index
    // but no icon. This pass applies the stored indexes now that the strip is loaded.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        SetItemImage(*it, (*it)->data(0, kImageRole).toInt());
    if (!m_hRoot)
        return;
    setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
    if (m_hConfig) {
        m_hConfig->setExpanded(true);
        if (QTreeWidgetItem* board = m_hConfig->child(0))
            board->setExpanded(true);
    }
}

void CMainConfigView::LoadImages()
{
    m_images.clear();
    QImage strip = CResourceModule::Console().LoadBitmap(kImageBitmap);
    if (strip.isNull())
        return;
    QPixmap pixmap = QPixmap::fromImage(strip);
    // White pixels of the strip become transparent.
    pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
    // Cuts the strip into 16-pixel tiles and drops a narrower rest: a width of 40 gives tiles at 0
    // and 16, since 32 + 16 exceeds 40. A tile's position in the list is the image index the items
    // use.
    for (int x = 0; x + kImageWidth <= pixmap.width(); x += kImageWidth)
        m_images.append(QIcon(pixmap.copy(x, 0, kImageWidth, pixmap.height())));
}

void CMainConfigView::SetItemImage(QTreeWidgetItem* item, int image)
{
    // The index is stored even when no image exists for it, so that OnInitialUpdate can apply it
    // later. An index outside the list shows an empty icon.
    item->setData(0, kImageRole, image);
    item->setIcon(0, image >= 0 && image < m_images.size() ? m_images.at(image) : QIcon());
}

st_workspace_node* CMainConfigView::NodeOf(const QTreeWidgetItem* item) const
{
    return item ? reinterpret_cast<st_workspace_node*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

QTreeWidgetItem* CMainConfigView::ItemOf(const st_workspace_node* node) const
{
    for (QTreeWidgetItemIterator it(const_cast<CMainConfigView*>(this)); *it; ++it) {
        if (NodeOf(*it) == node)
            return *it;
    }
    return nullptr;
}

st_workspace_node* CMainConfigView::SelectedNode() const
{
    return NodeOf(currentItem());
}

// Appends the item as the last child of its parent, or at top level when the parent is null, and
// takes ownership of the node. The raw pointer put into the item stays good when m_nodes grows,
// because growth moves the unique_ptrs and not the nodes they own.
QTreeWidgetItem* CMainConfigView::InsertNode(QTreeWidgetItem* parent, std::unique_ptr<st_workspace_node> node,
                                             const QString& text, int image)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(node.get())));
    SetItemImage(item, image);
    m_nodes.push_back(std::move(node));
    return item;
}

QString CMainConfigView::RootText() const
{
    const QString& description = m_host.Description().m_strDescription;
    return (description.isEmpty() ? ConsoleString(kDescriptionText) : description) + QStringLiteral(" (") +
           m_strConfigFolder + u')';
}

QString CMainConfigView::BoardText(const st_workspace_node& node) const
{
    const quint8* a = node.address;
    QString name;
    if (node.boardType < static_cast<quint32>(kBoardTypeCount))
        name = FixedText(m_host.Description().Board(static_cast<int>(node.boardType)).name);
    return u' ' + name +
           QStringLiteral(": %1.%2.%3.%4")
               .arg(a[0], 3, 10, QLatin1Char('0'))
               .arg(a[1], 3, 10, QLatin1Char('0'))
               .arg(a[2], 3, 10, QLatin1Char('0'))
               .arg(a[3], 3, 10, QLatin1Char('0'));
}

void CMainConfigView::RebuildTree()
{
    // Clearing and refilling the tree changes the current item; with signals on, that would run
    // OnSelectionChanged in the middle of the rebuild.
    const QSignalBlocker quiet(this);
    clear();
    // The items go before the records, so no item is left pointing at a freed node.
    m_nodes.clear();
    m_hRoot = m_hConfig = nullptr;
    // Read before the root is inserted, because RootText puts this name in brackets.
    m_strConfigFolder = m_host.Settings().GetConfigName();

    auto root = std::make_unique<st_workspace_node>();
    root->nodeType = WorkspaceNodeRoot;
    m_hRoot = InsertNode(nullptr, std::move(root), RootText(), kImageRoot);
    auto configuration = std::make_unique<st_workspace_node>();
    configuration->nodeType = WorkspaceNodeConfiguration;
    const QString& name = m_host.Description().m_strBoardConfigurationName;
    m_hConfig = InsertNode(m_hRoot, std::move(configuration),
                           name.isEmpty() ? ConsoleString(kConfigurationText) : name, kImageConfiguration);
    AddBoardFromSettings();
    AddTools();
    setCurrentItem(m_hRoot);
    m_hRoot->setExpanded(true);
}

// Adds at most one board, with its channels looked up as those of board 1. If the settings yield
// no board or its type is not in the table, the node is dropped and the tree keeps an empty
// configuration.
void CMainConfigView::AddBoardFromSettings()
{
    CConfigSettings& settings = m_host.Settings();
    auto board = std::make_unique<st_workspace_node>();
    if (!settings.FillBoardNode(*board))
        return;
    st_board_type* row = nullptr;
    if (!m_host.Description().GetTabCardInfo(&row, board->boardType))
        return;
    // Taken before the move: the call below may empty the unique_ptr before BoardText is
    // evaluated, while the node itself stays where it is.
    const st_workspace_node& boardNode = *board;
    QTreeWidgetItem* boardItem = InsertNode(m_hConfig, std::move(board), BoardText(boardNode), kImageBoard);
    for (quint32 channel = 0; channel < row->number_of_channel; ++channel) {
        auto node = std::make_unique<st_workspace_node>();
        // A channel that cannot be filled is skipped, and the ones after it are still tried.
        if (!settings.FillChannelNode(*node, 1, channel))
            continue;
        InsertNode(boardItem, std::move(node), m_host.Description().m_strChannelCaption, kImageChannelClosed);
    }
}

// Gives a newly added board its channels from the description's default protocols, where
// AddBoardFromSettings reads them from the settings. The nodes copy the board's type and number,
// which must therefore be final when this is called.
void CMainConfigView::AddChannelNodes(const st_workspace_node& board, QTreeWidgetItem* boardItem)
{
    CAppInfo& info = m_host.Description();
    const unsigned char channels = info.GetNbChan(static_cast<unsigned char>(board.boardType));
    for (quint32 channel = 0; channel < channels; ++channel) {
        unsigned char protocol = 0;
        info.GetDefaultProtocol(&protocol, board.boardType, channel);
        auto node = std::make_unique<st_workspace_node>();
        node->nodeType = WorkspaceNodeChannel;
        node->protocol = protocol;
        node->boardType = board.boardType;
        node->boardNumber = board.boardNumber;
        node->channel = channel;
        InsertNode(boardItem, std::move(node), info.m_strChannelCaption, kImageChannelClosed);
    }
}

void CMainConfigView::AddTools()
{
    const QList<st_node_tool*>& tools = m_host.Description().Tools();
    if (tools.isEmpty())
        return;
    auto folder = std::make_unique<st_workspace_node>();
    folder->nodeType = WorkspaceNodeToolsFolder;
    QTreeWidgetItem* folderItem =
        InsertNode(m_hRoot, std::move(folder), ConsoleString(kToolsText), kImageTool);
    for (const st_node_tool* tool : tools) {
        auto node = std::make_unique<st_workspace_node>();
        node->nodeType = WorkspaceNodeTool;
        // The node borrows the description's tool entry, which has to live as long as the node
        // does.
        node->tool = tool;
        InsertNode(folderItem, std::move(node), FixedText(tool->name), kImageTool);
    }
}

int CMainConfigView::CountBoards() const
{
    return static_cast<int>(std::count_if(m_nodes.begin(), m_nodes.end(), [](const auto& node) {
        return node->nodeType == WorkspaceNodeBoard;
    }));
}

st_workspace_node* CMainConfigView::FindBoard(int board) const
{
    for (const auto& node : m_nodes) {
        if (node->nodeType == WorkspaceNodeBoard && node->boardNumber == static_cast<quint32>(board))
            return node.get();
    }
    return nullptr;
}

// Hands out a copy, so the caller's entry stays usable after a rebuild or a deletion.
std::optional<ConsoleBoard> CMainConfigView::FindBoardNode(int board) const
{
    const st_workspace_node* node = FindBoard(board);
    if (!node)
        return std::nullopt;
    ConsoleBoard entry;
    entry.boardType = node->boardType;
    std::copy(std::begin(node->address), std::end(node->address), entry.address);
    return entry;
}

// Gives 0 both for a board that is not there and for one whose type is not in the table.
int CMainConfigView::GetBoardChannelCount(int board) const
{
    const st_workspace_node* node = FindBoard(board);
    st_board_type* row = nullptr;
    if (!node || !m_host.Description().GetTabCardInfo(&row, node->boardType))
        return 0;
    return row->number_of_channel;
}

int CMainConfigView::GetChannelProtocol(int board, int channel) const
{
    if (!FindBoard(board))
        return -1;
    for (const auto& node : m_nodes) {
        if (node->nodeType == WorkspaceNodeChannel && node->boardNumber == static_cast<quint32>(board) &&
            node->channel == static_cast<quint32>(channel))
            return static_cast<int>(node->protocol);
    }
    return -1;
}

// Reads exactly four bytes from the address. A null address or an unknown board changes nothing;
// otherwise the item's text is rewritten to match the node.
void CMainConfigView::SetBoardAddress(int board, const quint8* address)
{
    st_workspace_node* node = FindBoard(board);
    if (!node || !address)
        return;
    std::copy(address, address + 4, node->address);
    if (QTreeWidgetItem* item = ItemOf(node))
        item->setText(0, BoardText(*node));
}

void CMainConfigView::SetChannelClosed(int board, int channel)
{
    for (const auto& node : m_nodes) {
        if (node->nodeType != WorkspaceNodeChannel || node->boardNumber != static_cast<quint32>(board) ||
            node->channel != static_cast<quint32>(channel))
            continue;
        if (QTreeWidgetItem* item = ItemOf(node.get()))
            SetItemImage(item, kImageChannelClosed);
    }
}

// Making the channel current emits currentItemChanged, and that opens it through
// OnSelectionChanged. If the channel is already current, no signal comes and nothing is opened.
// Without a board or channel the selection stays as it is.
void CMainConfigView::SelectFirstChannel()
{
    QTreeWidgetItem* board = m_hConfig ? m_hConfig->child(0) : nullptr;
    QTreeWidgetItem* first = board ? board->child(0) : nullptr;
    const st_workspace_node* node = NodeOf(first);
    if (node && node->nodeType == WorkspaceNodeChannel)
        setCurrentItem(first);
}

void UpdateConsoleAddress(const quint8* address)
{
    if (CMainConfigView* view = CMainConfigView::Instance())
        view->SetBoardAddress(1, address);
}
