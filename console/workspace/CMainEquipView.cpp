// The device library view.

#include "CMainEquipView.h"

#include "CAccessDLL.h"
#include "CAppInfo.h"
#include "CDlgFilterEquipList.h"
#include "ConsoleStrings.h"
#include "DialogRunner.h"
#include "MessageBoxes.h"
#include "WorkspaceHost.h"

#include "CAppFormat.h"

#include <QKeyEvent>

namespace {

// Shows the device library of the open channel's protocol as a tree and passes the user's commands
// on to that protocol's library, reached through CAccessDLL. ShowLibrary rebuilds the tree when
// the channel's protocol differs from m_wProtocol, the value remembered from the last build. A
// command id, key or double click leads to a handler, and most handlers first ask Supported
// whether the library offers the action. The entries below are indexes into the flag array that
// the library fills for that question. Items carry library nodes as data, so ClearTree has to
// delete the nodes before the items go.
enum Entry { kEntryAdd = 0, kEntryDelete = 1, kEntryFilter = 2, kEntryCopy = 4, kEntryProperties = 5 };
constexpr unsigned kEquipAdd = 20213;
constexpr unsigned kEquipDelete = 20214;
constexpr unsigned kInsert = 20215;
constexpr unsigned kFilter = 20216;
constexpr unsigned kEquipProperties = 20218;
constexpr unsigned kDuplicate = 20010;
constexpr unsigned kChooserTitle = 33035;
constexpr unsigned kDeleteQuestion = 33036;
constexpr unsigned kAdding = 10000;
constexpr unsigned kAdded = 10001;
constexpr unsigned kRemoving = 10002;
constexpr unsigned kRemoved = 10003;
constexpr int kEquipInformation = 2;

// Insert and duplicate share one entry, so they are enabled together. An id of another view gives
// -1, which both OnUpdateCommand and Supported turn away before it can be used as an array index.
int EntryOf(unsigned id)
{
    switch (id) {
    case kEquipAdd:
        return kEntryAdd;
    case kEquipDelete:
        return kEntryDelete;
    case kFilter:
        return kEntryFilter;
    case kInsert:
    case kDuplicate:
        return kEntryCopy;
    case kEquipProperties:
        return kEntryProperties;
    default:
        return -1;
    }
}

} // namespace

QString QtFileFilter(const QString& libraryFilter)
{
    // "EDS (*.eds)|*.eds;*.dcf|" splits into two parts, since the empty one after the last bar is
    // skipped. The name is cut at its parenthesis and the semicolon becomes a space, which gives
    // "EDS (*.eds *.dcf)".
    const QStringList parts = libraryFilter.split(u'|', Qt::SkipEmptyParts);
    auto pattern = [](QString text) {
        // Qt separates patterns by spaces, and there "*.*" would miss names without a dot, so it
        // becomes "*".
        text.replace(u';', u' ');
        return text.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : text.trimmed();
    };
    // A text without a name and pattern pair is taken as a bare pattern: "*.eds" gives "(*.eds)",
    // and no text at all gives "(*)".
    if (parts.size() < 2)
        return QStringLiteral("(%1)").arg(pattern(parts.value(0, QStringLiteral("*.*"))));
    QStringList filters;
    // Parts are taken in pairs, so a last name without a pattern is dropped.
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        QString name = parts.at(at);
        if (const qsizetype open = name.indexOf(u'('); open >= 0)
            name = name.left(open);
        filters << QStringLiteral("%1 (%2)").arg(name.trimmed(), pattern(parts.at(at + 1)));
    }
    return filters.join(QStringLiteral(";;"));
}

QString OneBackslashAfterDrive(const QString& path)
{
    // The three characters after the drive letter must be a colon and two backslashes. The first
    // three characters are kept and the fourth is left out. A path of exactly four characters,
    // with nothing after the backslashes, stays as it is.
    if (path.mid(1, 3) == QLatin1String(":\\\\") && path.size() > 4)
        return path.left(3) + path.mid(4);
    return path;
}

CMainEquipView::CMainEquipView(WorkspaceHost& host, QWidget* parent)
    : CWorkspaceTreeView(host, kImageBitmap, Qt::white, parent)
{
    setObjectName(QString::number(kContextMenu));
    Reset();
    ExpandRoot(false);
}

CMainEquipView::~CMainEquipView()
{
    // This must run in this destructor: once it has finished, a virtual call no longer reaches
    // this class's ClearTree, which deletes the nodes.
    ClearTree();
}

bool CMainEquipView::IsByDll() const
{
    // Asks about the protocol the tree was last built for, which is 0 after Reset, and not about
    // the host's current one.
    return m_host.Description().GetConfigMode(m_wProtocol) == kConfigByDll;
}

void CMainEquipView::Reset()
{
    // Forgetting the protocol makes the next ShowLibrary build the tree again for any protocol
    // other than 0.
    m_wProtocol = 0;
    m_nBoard = static_cast<quint16>(m_host.CurrentBoard());
    m_nChannel = static_cast<quint16>(m_host.CurrentChannel());
    ClearTree();
    ShowNotAvailable(true);
}

namespace {

// Walks the branch depth first, so the nodes of the children go before the node of their parent.
// The view's own placeholder node, passed as own, is spared because the view goes on using it.
void DeleteNodes(QTreeWidgetItem* item, const CTreeNode* own)
{
    for (int child = 0; child < item->childCount(); ++child)
        DeleteNodes(item->child(child), own);
    auto* node = reinterpret_cast<CTreeNode*>(TreeCtrlControl::DataOf(item));
    // The item lets go of the pointer before the node is deleted, so no item is left holding a
    // dangling one.
    item->setData(0, Qt::UserRole, QVariant());
    if (node != own)
        delete node;
}

} // namespace

void CMainEquipView::ClearTree()
{
    // The items are the only way to the nodes here, so this loop has to come before the base class
    // clears the tree.
    for (int top = 0; top < topLevelItemCount(); ++top)
        DeleteNodes(topLevelItem(top), NotAvailableNode());
    CWorkspaceTreeView::ClearTree();
}

void CMainEquipView::ShowChannel(int, int)
{
    // The arguments are not needed, as ShowLibrary reads board and channel from the host.
    ShowLibrary();
}

void CMainEquipView::ShowLibrary()
{
    m_nBoard = static_cast<quint16>(m_host.CurrentBoard());
    m_nChannel = static_cast<quint16>(m_host.CurrentChannel());
    // The library belongs to the protocol and not to the channel. Moving to another channel with
    // the same protocol updates the two numbers above and keeps the tree with its expanded items.
    if (m_host.CurrentProtocol() == m_wProtocol)
        return;
    m_wProtocol = m_host.CurrentProtocol();
    ClearTree();
    CAccessDLL* binding = m_host.GetProtocolAccess();
    if (!binding) {
        ShowNotAvailable(true);
        return;
    }
    // The callback is optional. CSizingTabCtrlBar::AddView supplies one that has the library show
    // its combo box.
    if (m_showCombo)
        m_showCombo(true);
    binding->EquipListRefresh();
    ExpandRoot(false);
    binding->UpdateEDSFile();
}

bool CMainEquipView::Supported(int entry)
{
    // A negative entry must be stopped here, since entry indexes the flags below.
    if (!isVisible() || !IsByDll() || entry < 0)
        return false;
    CAccessDLL* binding = m_host.GetProtocolAccess();
    // The flags start at zero, so an entry the library does not fill in counts as unsupported.
    int flags[kEquipListCommandCount] = {};
    return binding && binding->EquipListSupportedCommand(flags) && flags[entry] != 0;
}

bool CMainEquipView::OnUpdateCommand(unsigned id, CommandState& state)
{
    const int entry = EntryOf(id);
    if (entry < 0)
        return false;
    // A known id is answered with true even when the command is disabled; false means only that
    // the id is not one of this view's.
    state = CommandState{Supported(entry), false};
    return true;
}

bool CMainEquipView::OnCommand(unsigned id)
{
    // The result tells whether the id belongs to this view, not whether anything was done: a
    // handler may still refuse the action.
    switch (id) {
    case kEquipAdd:
        OnAdd();
        return true;
    case kEquipDelete:
        OnDelete();
        return true;
    case kFilter:
        OnFilter();
        return true;
    case kInsert:
    case kDuplicate:
        OnInsert();
        return true;
    case kEquipProperties:
        OnProperties();
        return true;
    default:
        return false;
    }
}

void CMainEquipView::OnAdd()
{
    if (!Supported(kEntryAdd))
        return;
    CAccessDLL* binding = m_host.GetProtocolAccess();
    // A library with its own way of adding devices replaces the file chooser below.
    if (binding && binding->IsAvailable(kEquipListCustomAdd)) {
        binding->EquipListCustomAdd();
        setUpdatesEnabled(true);
        m_host.AddMessage(ConsoleString(kAdded), kEquipInformation);
        return;
    }
    AddFromFiles(binding);
}

void CMainEquipView::AddFromFiles(CAccessDLL* binding)
{
    // Prepared before the call: a library that writes nothing leaves "*.*".
    char16_t filter[kFileFilterCapacity] = {u'*', u'.', u'*', u'\0'};
    if (binding)
        binding->EquipListGetFileFilterBoxString(filter);
    // fromUtf16 reads up to a terminating zero, so the last element is set in case the library
    // filled the whole buffer.
    filter[kFileFilterCapacity - 1] = u'\0';
    // Only the first chooser of this view is given the stored data folder. The flag is set before
    // the test for an empty choice, so a cancelled chooser counts too.
    const QString initial = m_bFileDialogUsed ? QString() : m_host.StoredDataFolder();
    const QStringList paths =
        m_host.ChooseFiles(ConsoleString(kChooserTitle), QtFileFilter(QString::fromUtf16(filter)), initial);
    m_bFileDialogUsed = true;
    if (paths.isEmpty())
        return;
    // Painting is held back while the devices are added. No return may be put between here and the
    // line that turns it on again.
    setUpdatesEnabled(false);
    m_host.AddMessage(ConsoleString(kAdding), kEquipInformation);
    for (const QString& path : paths) {
        // The corrected path is kept in a named variable because utf16() points into it and must
        // stay valid during the call.
        const QString fixed = OneBackslashAfterDrive(path);
        if (binding)
            binding->EquipListAddEquipment(reinterpret_cast<const char16_t*>(fixed.utf16()));
    }
    // The null path comes once, after the last file, and not once per file.
    if (binding)
        binding->EquipListAddEquipment(nullptr);
    setUpdatesEnabled(true);
    m_host.AddMessage(ConsoleString(kAdded), kEquipInformation);
}

void CMainEquipView::OnDelete()
{
    QTreeWidgetItem* item = SelectedItem();
    if (!Supported(kEntryDelete) || !item)
        return;
    // The selected item serves only for the name in the question; the remove call itself is given
    // no device.
    const QString question = CAppFormat::Format(ConsoleString(kDeleteQuestion), {item->text(0)});
    if (m_host.Boxes().Show(question, mb::kYesNo | mb::kIconQuestion) != mb::kIdYes)
        return;
    m_host.AddMessage(ConsoleString(kRemoving), kEquipInformation);
    // The library is asked for again after the question box rather than kept from before it.
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->EquipListRemoveEquipment();
    m_host.AddMessage(ConsoleString(kRemoved), kEquipInformation);
}

void CMainEquipView::OnInsert()
{
    // A selection is required because its data is what the library is told to copy.
    if (!Supported(kEntryCopy) || !SelectedItem())
        return;
    if (CAccessDLL* binding = m_host.GetProtocolAccess(); binding && IsByDll())
        binding->EquipListCopy(static_cast<int>(SelectedData()));
}

void CMainEquipView::OnProperties()
{
    if (!Supported(kEntryProperties))
        return;
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->EquipListOnProperty();
}

void CMainEquipView::OnFilter()
{
    CDlgFilterEquipList dialog(m_host.GetProtocolAccess(), this);
    m_host.Runner().Run(dialog);
    // Fetched after the dialog has closed, so no pointer is held across its event loop. An
    // unchanged filter leaves the tree alone.
    CAccessDLL* binding = m_host.GetProtocolAccess();
    if (!dialog.IsChanged() || !binding)
        return;
    binding->EquipListRefresh();
    ExpandRoot(true);
}

int CMainEquipView::DragImageOf(QTreeWidgetItem* item)
{
    // The condition covers both tests: 0 needs a library that can copy and an item with data, and
    // anything else gives -1.
    return Supported(kEntryCopy) && TreeCtrlControl::DataOf(item) ? 0 : -1;
}

void CMainEquipView::OnDrop(QTreeWidgetItem* item)
{
    if (!IsByDll())
        return;
    // Uses the data of the dragged item, which need not be the selected one.
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->UserConfigDropFromEquipList(static_cast<int>(TreeCtrlControl::DataOf(item)));
}

bool CMainEquipView::ChoosesCursor() const
{
    return IsByDll();
}

void CMainEquipView::keyPressEvent(QKeyEvent* event)
{
    // These keys return without the base class, so the tree does not act on them as well. The
    // handlers check Supported themselves, as no menu state has been consulted.
    switch (event->key()) {
    case Qt::Key_Space:
        OnProperties();
        return;
    case Qt::Key_Insert:
        OnAdd();
        return;
    case Qt::Key_Delete:
        OnDelete();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CMainEquipView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (!hit)
        return;
    // Without a properties action the double click opens the branch. It never closes one, since
    // the base class, which would toggle it, is not called.
    if (Supported(kEntryProperties))
        OnProperties();
    else
        hit->setExpanded(true);
}
