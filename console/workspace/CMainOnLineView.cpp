// The network view.

#include "CMainOnLineView.h"

#include "CAccessDLL.h"
#include "ConfigSettings.h"
#include "ConsoleStrings.h"
#include "MessageBoxes.h"
#include "WorkspaceHost.h"

#include <QKeyEvent>

namespace {

// Shows the devices that the protocol library detected on the open channel and passes reading,
// inserting, importing and property commands to that library. ShowNetwork gives the library the
// tree control to fill and remembers board, channel and protocol, so that the same channel is not
// built twice. OnUpdateCommand reports what IsEnabled decides, and OnCommand asks IsEnabled again
// for the commands that act on the tree. Keys and double clicks take the same way through
// OnCommand, while drags go straight to the library.
enum Entry { kEntryCopy = 0, kEntryUpload = 1, kEntryProperties = 2, kEntryImport = 3, kEntryOnline = 4 };
constexpr unsigned kAdapter = 32788;
constexpr unsigned kRead = 20209;
constexpr unsigned kOnline = 20228;
constexpr unsigned kInsert = 20210;
constexpr unsigned kDuplicate = 20010;
constexpr unsigned kReplaceAll = 20212;
constexpr unsigned kOnLineProperties = 20211;
constexpr unsigned kSave = 20201;
constexpr unsigned kSaveQuestion = 32088;
constexpr unsigned kImporting = 10006;
constexpr unsigned kImported = 10007;
constexpr int kOnLineInformation = 2;
const QColor kMagenta(255, 0, 255);

} // namespace

CMainOnLineView::CMainOnLineView(WorkspaceHost& host, QWidget* parent)
    : CWorkspaceTreeView(host, kImageBitmap, kMagenta, parent)
{
    setObjectName(QString::number(kContextMenu));
    Reset();
    ExpandRoot(false);
}

void CMainOnLineView::Reset()
{
    // With the protocol back at 0, the next ShowNetwork for a channel with a real protocol cannot
    // be taken for a repeat.
    m_wProtocol = 0;
    ClearTree();
    ShowNotAvailable(false);
}

void CMainOnLineView::ShowNetwork(int board, int channel)
{
    // All three must match to keep the tree, because two channels with the same protocol can still
    // have different devices attached.
    if (m_host.CurrentProtocol() == m_wProtocol && m_nBoard == board && m_nChannel == channel)
        return;
    m_nBoard = static_cast<quint16>(board);
    m_nChannel = static_cast<quint16>(channel);
    m_wProtocol = m_host.CurrentProtocol();
    ClearTree();
    CAccessDLL* binding = m_host.GetProtocolAccess();
    if (!binding) {
        ShowNotAvailable(false);
        return;
    }
    // The library must be given the tree control before it is asked to refresh, and the root can
    // be expanded only after that.
    binding->NetConfigInit(&m_control);
    binding->NetConfigRefresh();
    ExpandRoot(true);
}

bool CMainOnLineView::Supported(int entry)
{
    CAccessDLL* binding = m_host.GetProtocolAccess();
    // Starts at zero, so an entry the library leaves untouched counts as unsupported. Visibility
    // is tested in IsEnabled, not here.
    int flags[kNetConfigCommandCount] = {};
    return binding && binding->NetConfigSupportedCommand(flags) && flags[entry] != 0;
}

bool CMainOnLineView::IsEnabled(unsigned id)
{
    if (!isVisible())
        return false;
    switch (id) {
    case kAdapter:
        // The adapter choice depends on the host's mode alone, not on the library's flags.
        return !m_host.IsDiagnosticMode();
    case kRead:
        return Supported(kEntryUpload);
    case kOnline:
        return Supported(kEntryOnline);
    case kInsert:
    case kDuplicate:
        return Supported(kEntryCopy);
    case kReplaceAll: {
        QTreeWidgetItem* root = topLevelItem(0);
        // Importing takes the whole network, so besides the library's support there must be a root
        // with at least one device under it.
        return Supported(kEntryImport) && root && root->childCount() > 0;
    }
    case kOnLineProperties:
        return Supported(kEntryProperties);
    default:
        return false;
    }
}

bool CMainOnLineView::OnUpdateCommand(unsigned id, CommandState& state)
{
    // These are the ids IsEnabled knows. Any other gets false and leaves state untouched.
    switch (id) {
    case kAdapter:
    case kRead:
    case kOnline:
    case kInsert:
    case kDuplicate:
    case kReplaceAll:
    case kOnLineProperties:
        state = CommandState{IsEnabled(id), false};
        return true;
    default:
        return false;
    }
}

bool CMainOnLineView::OnCommand(unsigned id)
{
    CAccessDLL* binding = nullptr;
    switch (id) {
    // Choosing an adapter and reading the network are carried out at once; the ids that break out
    // of the switch share the test below it.
    case kAdapter:
        if ((binding = m_host.GetProtocolAccess()))
            binding->NetChooseAdapter();
        return true;
    case kRead:
        OnReadNetwork();
        return true;
    case kOnline:
    case kInsert:
    case kDuplicate:
    case kReplaceAll:
    case kOnLineProperties:
        break;
    default:
        return false;
    }
    // Keys and double clicks arrive here without a menu having been updated, so the state is
    // tested now. A refused command still returns true, because the id is this view's.
    if (!IsEnabled(id) || !(binding = m_host.GetProtocolAccess()))
        return true;
    if (id == kOnline)
        binding->NetConfigOnLine();
    else if (id == kReplaceAll)
        binding->NetConfigImport();
    else if (id == kOnLineProperties)
        binding->NetConfigOnProperty();
    else if (SelectedItem())
        binding->NetConfigCopy(static_cast<int>(SelectedData()));
    return true;
}

void CMainOnLineView::OnReadNetwork()
{
    // Only the value 1 brings up the question. Cancel gives up the reading, No goes on without
    // saving, and Yes runs the save command first.
    if (m_host.Settings().IsModified() == 1) {
        const int answer =
            m_host.Boxes().Show(ConsoleString(kSaveQuestion), mb::kYesNoCancel | mb::kIconWarning);
        if (answer == mb::kIdCancel)
            return;
        if (answer == mb::kIdYes)
            m_host.RunCommand(kSave);
    }
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->NetConfigGetNetwork(0);
    viewport()->update();
}

int CMainOnLineView::DragImageOf(QTreeWidgetItem* item)
{
    // A device gives 0 and a root with devices gives 1, so the two drags can be told apart. A root
    // without devices gives -1.
    if (item->parent())
        return 0;
    return item->childCount() > 0 ? 1 : -1;
}

void CMainOnLineView::OnDrop(QTreeWidgetItem* item)
{
    CAccessDLL* binding = m_host.GetProtocolAccess();
    if (!binding)
        return;
    m_host.AddMessage(ConsoleString(kImporting), kOnLineInformation);
    // An item with a parent is a single device and is passed by its data. The root stands for the
    // whole network and starts the same import as the replace command.
    if (item->parent())
        binding->UserConfigDropFromOnLineList(static_cast<int>(TreeCtrlControl::DataOf(item)));
    else
        binding->NetConfigImport();
    m_host.AddMessage(ConsoleString(kImported), kOnLineInformation);
}

void CMainOnLineView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // Goes through OnCommand so that IsEnabled is asked first.
        OnCommand(kOnLineProperties);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CMainOnLineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class is not called, so a double click does not also open or close the branch.
    if (itemAt(event->position().toPoint()))
        OnCommand(kOnLineProperties);
}
