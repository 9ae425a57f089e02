// The configuration workspace's commands: enabling, adding, editing and
// deleting boards with their files, opening channels, running tools, and
// the keys and clicks that lead to them.

#include "CMainConfigView.h"

#include "CAccessDLL.h"
#include "CAppInfo.h"
#include "CPageBoard.h"
#include "CPropChanAddCard.h"
#include "CResourceModule.h"
#include "WorkspaceMenu.h"
#include "ConfigSettings.h"
#include "ConsoleFixedText.h"
#include "ConsoleStrings.h"
#include "DialogRunner.h"
#include "MessageBoxes.h"
#include "WorkspaceFiles.h"
#include "WorkspaceHost.h"

#include "CAppFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QSignalBlocker>

namespace {

// Carries out what the user does in the configuration tree: adding, editing and deleting boards,
// opening channels and starting tools. Menu commands, keys and clicks lead to the same few
// handlers, which check the matching Can method again because a key or click does not pass through
// the menu's enabled state. The handlers work on the current item, so an item must be selected
// before it is acted on. Selecting a channel is itself an action: the selection signal opens it,
// and code that moves the selection without that effect has to block signals.
constexpr unsigned kAdd = 20206;
constexpr unsigned kDelete = 20205;
constexpr unsigned kProperties = 20208;
constexpr unsigned kConfigurationManager = 32778;
constexpr unsigned kFrameConfigurationManager = 20202;
constexpr unsigned kOpenChannelPrompt = 32091;
constexpr unsigned kSavePrompt = 32083;
constexpr unsigned kDeletionWarning = 33001;
constexpr unsigned kElementAdded = 191;
constexpr unsigned kElementDeleted = 190;
constexpr unsigned kAddTitle = 33646;
constexpr unsigned kPropertiesTitle = 33645;
constexpr unsigned kPageTitle = 33532;
constexpr unsigned kToolFailed = 167;
constexpr int kInformation = 2;

} // namespace

// The root and the tool items refuse a new board; the configuration, a board or a channel accepts
// one while the limit is not reached. With a limit of 1 and one board in the tree, 1 < 1 fails and
// adding is disabled.
bool CMainConfigView::CanAdd() const
{
    if (!isVisible() || m_host.IsPowerUser())
        return false;
    const st_workspace_node* node = SelectedNode();
    if (!node)
        return true;
    if (node->nodeType != WorkspaceNodeBoard && node->nodeType != WorkspaceNodeChannel &&
        node->nodeType != WorkspaceNodeConfiguration)
        return false;
    return static_cast<quint32>(CountBoards()) < m_host.Description().m_max_number_of_configured_boards;
}

// Only the last board can be deleted, which keeps the numbers without gaps. OnAdd numbers a new
// board CountBoards() + 1: with boards 1, 2 and 3, removing 2 would leave two boards and make the
// next one a second number 3.
bool CMainConfigView::CanDelete() const
{
    if (!isVisible() || m_host.IsPowerUser())
        return false;
    const st_workspace_node* node = SelectedNode();
    if (!node || node->nodeType != WorkspaceNodeBoard)
        return false;
    const QTreeWidgetItem* item = currentItem();
    const QTreeWidgetItem* parent = item->parent();
    return parent && parent->indexOfChild(const_cast<QTreeWidgetItem*>(item)) == parent->childCount() - 1;
}

// Also the gate for RunTool. The power user restriction applies to boards, so tools can still be
// started in that mode.
bool CMainConfigView::CanShowProperties() const
{
    const st_workspace_node* node = SelectedNode();
    if (!isVisible() || !node)
        return false;
    if (node->nodeType == WorkspaceNodeBoard)
        return !m_host.IsPowerUser();
    return node->nodeType == WorkspaceNodeTool || node->nodeType > WorkspaceNodeTool;
}

bool CMainConfigView::CanOpenConfigurationManager() const
{
    return isVisible() && !m_host.IsPowerUser();
}

bool CMainConfigView::OnUpdateCommand(unsigned id, CommandState& state)
{
    state.checked = false;
    switch (id) {
    case kAdd:
        state.enabled = CanAdd();
        // Asking for the state of the add command can itself open the board sheet or a channel.
        // The enabled state was computed just before, from the selection as it stood then.
        OnUpdateAdd();
        return true;
    case kDelete:
        state.enabled = CanDelete();
        return true;
    case kProperties:
        state.enabled = CanShowProperties();
        return true;
    case kConfigurationManager:
        state.enabled = CanOpenConfigurationManager();
        return true;
    default:
        return false;
    }
}

// Does the view's start-up action on the first update that finds it visible. A rebuild leaves the
// root selected, where CanAdd refuses, so the configuration item has to be selected before OnAdd
// can work.
void CMainConfigView::OnUpdateAdd()
{
    if (!isVisible())
        return;
    CConfigSettings& settings = m_host.Settings();
    if (settings.IsNoTarget()) {
        // A new configuration: the board sheet opens by itself.
        setCurrentItem(m_hConfig);
        // Both flags are set before OnAdd because the sheet runs modally: an update arriving
        // meanwhile must not start a second sheet or jump to the first channel.
        settings.SetNoTarget(0);
        m_bFirstSelection = false;
        OnAdd();
    } else if (m_bFirstSelection) {
        m_bFirstSelection = false;
        SelectFirstChannel();
    }
}

bool CMainConfigView::OnCommand(unsigned id)
{
    switch (id) {
    case kAdd:
        OnAdd();
        return true;
    case kDelete:
        OnDelete(false);
        return true;
    case kProperties:
        if (parentWidget())
            parentWidget()->setFocus();
        // The same path as the space key and a double click, so for a tool this command starts it.
        ActivateItem(currentItem());
        return true;
    case kConfigurationManager:
        if (CanOpenConfigurationManager())
            m_host.RunCommand(kFrameConfigurationManager);
        return true;
    default:
        return false;
    }
}

// Channels have no case here because selecting one already opens it. The handlers called read the
// current item, not this argument, so the two should be the same item.
void CMainConfigView::ActivateItem(QTreeWidgetItem* item)
{
    st_workspace_node* node = NodeOf(item);
    if (!node)
        return;
    switch (node->nodeType) {
    case WorkspaceNodeRoot:
        if (CanOpenConfigurationManager())
            m_host.RunCommand(kFrameConfigurationManager);
        break;
    case WorkspaceNodeBoard:
        OnBoardProperties(*node);
        break;
    case WorkspaceNodeConfiguration:
        OnAdd();
        break;
    case WorkspaceNodeTool:
        RunTool(*node);
        break;
    default:
        break;
    }
}

void CMainConfigView::OnSelectionChanged(QTreeWidgetItem* current)
{
    const st_workspace_node* node = NodeOf(current);
    if (!node)
        return;
    if (node->nodeType == WorkspaceNodeChannel) {
        // The prompt is changed just for the time of the opening and put back by the caller, since
        // OpenSelectedChannel returns from several places.
        m_host.SetSavePrompt(kOpenChannelPrompt);
        OpenSelectedChannel();
        m_host.SetSavePrompt(kSavePrompt);
        // Tells mousePressEvent that the click in progress has already opened the channel.
        m_bSelectionOpened = true;
    } else if (node->nodeType == WorkspaceNodeTool && node->tool) {
        m_host.SetStatusMessage(FixedText(node->tool->comment));
    }
}

void CMainConfigView::OpenSelectedChannel()
{
    if (parentWidget())
        parentWidget()->repaint();
    const st_workspace_node* node = SelectedNode();
    if (!node)
        return;
    // A protocol without configuration has no window to show, so the active channel is closed
    // instead.
    if (m_host.Description().GetConfigMode(node->protocol) == kConfigNone) {
        m_host.CloseActiveChannel();
        return;
    }
    // A result of 0 means the channel was not opened, and its item keeps the image it has.
    if (m_host.OpenChannel(static_cast<int>(node->boardNumber), static_cast<int>(node->channel),
                           static_cast<int>(node->protocol)) == 0)
        return;
    if (QTreeWidgetItem* item = ItemOf(node))
        SetItemImage(item, kImageChannelOpen);
}

void CMainConfigView::OnAdd()
{
    if (!CanAdd())
        return;
    if (parentWidget())
        parentWidget()->setFocus();
    auto node = std::make_unique<st_workspace_node>();
    node->nodeType = WorkspaceNodeBoard;
    node->boardNumber = static_cast<quint32>(CountBoards() + 1);
    // Only TypeChanged says that a board type was picked. Cancelling the sheet, leaving the type
    // as it was or choosing none drops the new node before it reaches the tree.
    if (RunBoardSheet(*node, true) != SheetResult::TypeChanged)
        return;
    m_host.Settings().SetModified(1);
    st_board_type* row = nullptr;
    if (!m_host.Description().GetTabCardInfo(&row, node->boardType))
        return;
    // Refers to the node itself, because the unique_ptr is emptied by the move in the next call
    // while the node lives on in m_nodes.
    const st_workspace_node& board = *node;
    QTreeWidgetItem* item = InsertNode(m_hConfig, std::move(node), BoardText(board), kImageBoard);
    m_hConfig->setExpanded(true);
    AddChannelNodes(board, item);
    item->setExpanded(true);
    // Signals are on here, so selecting the first channel also opens it.
    if (QTreeWidgetItem* first = item->child(0))
        setCurrentItem(first);
    m_host.AddMessage(ConsoleString(kElementAdded), kInformation);
}

// Runs the board sheet on copies of the node's type and address, and writes back only after it is
// accepted. Type 0 on the page stands for deletion and leaves the node untouched for the caller to
// remove. The result speaks of the type alone: a new address with the same type is stored in the
// node, marks the settings modified and still returns Unchanged.
CMainConfigView::SheetResult CMainConfigView::RunBoardSheet(st_workspace_node& node, bool adding)
{
    auto* page = new CPageBoard(m_host.Description(), m_host.Boxes());
    page->m_bAdding = adding ? 1 : 0;
    page->m_byType = static_cast<quint8>(node.boardType);
    std::copy(std::begin(node.address), std::end(node.address), page->m_abyAddress);
    CPropChanAddCard sheet(
        ConsoleString(adding ? kAddTitle : kPropertiesTitle), page,
        CAppFormat::Format(ConsoleString(kPageTitle), {node.boardNumber}), [this] { m_host.OpenHelpFile(); },
        m_host.IsDiagnosticMode(), this);
    if (m_host.Runner().Run(sheet) != QDialog::Accepted)
        return SheetResult::Unchanged;
    if (page->m_byType == 0)
        return SheetResult::Delete;
    std::copy(std::begin(page->m_abyAddress), std::end(page->m_abyAddress), node.address);
    m_host.Settings().SetModified(1);
    // With a channel active, the loaded protocol library is told of the new address at once.
    if (CAccessDLL* binding = m_host.CurrentBinding(); binding && m_host.HasActiveChannel())
        binding->UserConfigUpdateIP(node.address);
    if (page->m_byType == node.boardType)
        return SheetResult::Unchanged;
    node.boardType = page->m_byType;
    // Clears files left under this board number. When a board is being added its node is not in
    // m_nodes yet, so DeleteBoardFiles finds no channels and only its final pattern applies.
    if (page->m_bCreatedOrRemoved == 1) {
        DeleteBoardFiles(static_cast<int>(node.boardNumber));
        m_host.CloseBoardDocuments(static_cast<int>(node.boardNumber));
    }
    if (page->m_bTypeChanged == 1)
        m_host.CloseBoardDocuments(static_cast<int>(node.boardNumber));
    return SheetResult::TypeChanged;
}

void CMainConfigView::OnBoardProperties(st_workspace_node& node)
{
    if (!CanShowProperties())
        return;
    const SheetResult result = RunBoardSheet(node, false);
    if (result != SheetResult::Unchanged) {
        m_host.Settings().SetModified(1);
        if (result == SheetResult::Delete) {
            // No second question is asked, but CanDelete still decides, so a board that is not the
            // last one stays. After a deletion the node reference is dangling, hence the return
            // before it is used again.
            OnDelete(true);
            return;
        }
        // Channel nodes carry their own copy of the board type, which has to follow the board's.
        for (const auto& channel : m_nodes) {
            if (channel->nodeType == WorkspaceNodeChannel && channel->boardNumber == node.boardNumber)
                channel->boardType = node.boardType;
        }
    }
    // Runs for Unchanged as well, because the sheet reports an edit of the address alone that way.
    if (QTreeWidgetItem* item = currentItem()) {
        item->setText(0, BoardText(node));
        item->setExpanded(true);
    }
}

// Removes the current board in a fixed order: its items, its open documents, its files and last
// its nodes. The silent form skips the question but not the check.
void CMainConfigView::OnDelete(bool silent)
{
    if (!CanDelete())
        return;
    if (!silent &&
        m_host.Boxes().Show(ConsoleString(kDeletionWarning), mb::kOkCancel | mb::kIconWarning) != mb::kIdOk)
        return;
    const st_workspace_node* node = SelectedNode();
    QTreeWidgetItem* item = currentItem();
    if (!node || !item)
        return;
    // Copied out now because RemoveBoardNodes frees the node while the number is still needed.
    const int board = static_cast<int>(node->boardNumber);
    m_host.AddMessage(ConsoleString(kElementDeleted), kInformation);
    m_host.Settings().SetModified(1);
    {
        // Taking the item out moves the selection; that opens nothing.
        const QSignalBlocker quiet(this);
        QTreeWidgetItem* parent = item->parent();
        // Deleting the board's item deletes its channel items with it. The parent was fetched
        // first, as the item cannot be asked afterwards.
        delete item;
        if (parent)
            setCurrentItem(parent);
    }
    m_host.CloseBoardDocuments(board);
    // Must come before RemoveBoardNodes: the channel numbers and protocols that select the files
    // are read from the nodes.
    DeleteBoardFiles(board);
    RemoveBoardNodes(board);
    setFocus();
}

// Frees the board's node and those of its channels, so pointers to them end here. Their items must
// already be gone, since they hold the same addresses.
void CMainConfigView::RemoveBoardNodes(int board)
{
    std::erase_if(m_nodes, [board](const auto& node) {
        return (node->nodeType == WorkspaceNodeBoard || node->nodeType == WorkspaceNodeChannel) &&
               node->boardNumber == static_cast<quint32>(board);
    });
}

void CMainConfigView::DeleteBoardFiles(int board)
{
    for (const auto& node : m_nodes) {
        if (node->nodeType == WorkspaceNodeChannel && node->boardNumber == static_cast<quint32>(board))
            DeleteChannelFiles(board, static_cast<int>(node->channel), static_cast<int>(node->protocol));
    }
    // For board 1 the pattern is *.*01, which catches files by the ending of their extension,
    // whatever their name.
    DeleteMatchingFiles(m_host.ConfigDir(), QStringLiteral("*.*0%1").arg(board));
}

void CMainConfigView::DeleteChannelFiles(int board, int channel, int protocol)
{
    // Board 1, channel 0 gives NxDbParam1_0 and ConfTag1_0, each matched with any extension.
    const QString names[] = {QStringLiteral("NxDbParam%1_%2").arg(board).arg(channel),
                             QStringLiteral("ConfTag%1_%2").arg(board).arg(channel),
                             QStringLiteral("item configuration.lst"),
                             QStringLiteral("protocol configuration.lst")};
    for (const QString& name : names)
        DeleteMatchingFiles(m_host.ConfigDir(), name + QStringLiteral(".*"));
    // Where the protocol's configuration belongs to its library, the files are not the whole of
    // it, so the host is asked to delete that part too, under a name such as PROTOCOL_5.
    if (m_host.Description().GetConfigMode(static_cast<quint32>(protocol)) == kConfigByDll)
        m_host.DeleteChannelConfiguration(QStringLiteral("PROTOCOL_%1").arg(protocol),
                                          static_cast<unsigned>(board), static_cast<unsigned>(channel), 0);
}

void CMainConfigView::RunTool(const st_workspace_node& node)
{
    if (!node.tool || !CanShowProperties())
        return;
    // One program path, started without a shell or arguments; a relative
    // one is taken from the program folder, never from the search path.
    const QString execute = FixedText(node.tool->execute);
    QString program = execute.trimmed();
    if (!program.isEmpty() && QFileInfo(program).isRelative())
        program = QDir(m_host.ProgramFolder()).filePath(program);
    // An empty path and a failed start end in the same message, which shows the path as
    // configured, before trimming and before the program folder is added. A started tool runs
    // detached and is not waited for.
    if (program.isEmpty() || !QProcess::startDetached(program, QStringList()))
        m_host.Boxes().Show(CAppFormat::Format(ConsoleString(kToolFailed), {execute}), mb::kOk);
}

std::unique_ptr<QMenu> CMainConfigView::BuildContextMenu()
{
    return BuildViewMenu(m_host, *this, this, kContextMenu);
}

void CMainConfigView::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPoint)
{
    // The item is selected first because the menu's states are worked out from the selection. On a
    // channel that was not current this also opens it.
    setCurrentItem(item);
    if (std::unique_ptr<QMenu> menu = BuildContextMenu())
        menu->exec(globalPoint);
}

// The three keys handled here do not reach the tree; the others, such as the arrows, keep its
// usual behaviour.
void CMainConfigView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Insert:
        OnAdd();
        return;
    case Qt::Key_Delete:
        OnDelete(false);
        return;
    case Qt::Key_Space:
        ActivateItem(currentItem());
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CMainConfigView::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        // A right click is not passed to the tree. Beside the items it does nothing.
        if (hit)
            ShowContextMenu(hit, event->globalPosition().toPoint());
        return;
    }
    // Reset before the tree handles the press, so that the flag afterwards tells whether this
    // click opened something. Clicking channel B while A is selected changes the selection, opens
    // B and sets the flag, and the block below is skipped. Clicking B again changes no selection,
    // the flag stays false and B is opened from here.
    m_bSelectionOpened = false;
    QTreeWidget::mousePressEvent(event);
    const st_workspace_node* node = SelectedNode();
    if (event->button() == Qt::LeftButton && hit && hit == currentItem() && node &&
        node->nodeType == WorkspaceNodeChannel && !m_bSelectionOpened) {
        // Clicking the selected channel brings its window to the front.
        m_host.SetSavePrompt(kOpenChannelPrompt);
        OpenSelectedChannel();
        m_host.SetSavePrompt(kSavePrompt);
    }
}

void CMainConfigView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Never the tree's own handling: a double click neither expands nor
    // collapses.
    if (QTreeWidgetItem* hit = itemAt(event->position().toPoint()))
        ActivateItem(hit);
}

void CMainConfigView::mouseMoveEvent(QMouseEvent* event)
{
    // The first test guards against a query that was not set, since calling an empty std::function
    // throws. The query clears the bar's flag, so it is asked once per move.
    if (m_splitterHover && m_splitterHover())
        viewport()->setCursor(Qt::ArrowCursor);
    QTreeWidget::mouseMoveEvent(event);
}
