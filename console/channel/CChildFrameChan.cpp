// The channel window and its panes.

#include "CChildFrameChan.h"

#include "CDocChan.h"
#include "CListViewTag.h"
#include "CSplitterWndEx.h"
#include "CTreeViewChan.h"
#include "ChannelHost.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {

constexpr unsigned kListAndPrint = 20220;
constexpr unsigned kHelpTopics = 57670;

bool IsListCommand(unsigned id)
{
    return id == CListViewTag::kDeleteItems || id == CListViewTag::kRenameItem ||
           id == CListViewTag::kItemProperties || id == CListViewTag::kSelectAll;
}

} // namespace

CChannelPane::CChannelPane(ChannelHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_pDocument(std::make_unique<CDocChan>(host))
{
    m_pOuter = new CSplitterWndEx(Qt::Horizontal, this);
    m_pTree = new CTreeViewChan(host, *m_pDocument, m_pOuter);
    m_pInner = new CSplitterWndEx(Qt::Vertical, m_pOuter);
    m_pUpper = new CListViewTag(m_pInner);
    m_pLower = new CListViewTag(m_pInner);
    m_pOuter->addWidget(m_pTree);
    m_pOuter->addWidget(m_pInner);
    m_pOuter->setSizes({300, 100});
    m_pInner->setSizes({250, 100});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pOuter);
    // m_bRightColumn starts as true so that this first call gets past the guard in HideRightColumn
    // and really hides the column and the item toolbar.
    HideRightColumn();
    // CycleFocus relies on these directions to tell the upper list from the lower one.
    m_pUpper->m_nDirection = CListViewTag::Input;
    m_pLower->m_nDirection = CListViewTag::Output;
    ItemUi ui;
    ui.host = host.GetItemHost();
    ui.runner = &host.Runner();
    // The lambda holds the host by reference, so the host has to outlive both lists.
    ui.openHelp = [&host] { host.RunCommand(kHelpTopics); };
    for (CListViewTag* list : {m_pUpper, m_pLower}) {
        list->SetDocument(m_pDocument.get());
        list->SetUi(ui);
        list->OnInitialUpdate();
    }
    // The lower (output) list is passed first, the reverse of the order used elsewhere in this
    // constructor.
    m_pDocument->SetItemViews(m_pLower, m_pUpper);
    connect(m_pTree, &CTreeViewChan::moduleSelected, this, &CChannelPane::OnModuleSelected);
}

CChannelPane::~CChannelPane()
{
    // The views go before their document; the tree's last selection change
    // no longer reaches the item lists, which may have gone before it.
    disconnect(m_pTree, nullptr, this, nullptr);
    // Left to Qt, the child widgets would be deleted by the QWidget base destructor, which runs
    // after the members, m_pDocument included, are gone.
    delete m_pOuter;
}

int CChannelPane::Board() const
{
    return m_pDocument->GetBoard();
}

int CChannelPane::Channel() const
{
    return m_pDocument->GetChannel();
}

QString CChannelPane::Title() const
{
    return m_pDocument->GetTitle();
}

bool CChannelPane::IsModified() const
{
    return m_pDocument->IsModified();
}

bool CChannelPane::Save()
{
    // The name has no effect on the result, since OnSaveDocument ignores its argument and saves
    // through the library.
    return m_pDocument->OnSaveDocument(QLatin1String(kDocumentName));
}

QWidget* CChannelPane::FocusWidget()
{
    return m_pTree;
}

CListViewTag* CChannelPane::FocusedList() const
{
    for (CListViewTag* list : {m_pUpper, m_pLower})
        if (list->hasFocus())
            return list;
    return nullptr;
}

// Moves the focus from the tree to the upper list and from there to the lower one. Leaves tells
// the caller that the focus was in the last reachable pane, Outside that it was in none of them;
// with the right column hidden, the tree is already the last.
ChannelWindow::FocusStep CChannelPane::CycleFocus(QWidget* focus)
{
    // The focus may sit on a widget inside a pane, so descendants count as the pane itself; a null
    // focus belongs to no pane.
    auto holds = [focus](QWidget* pane) { return focus && (pane == focus || pane->isAncestorOf(focus)); };
    if (holds(m_pTree))
        return FocusItemList(m_pUpper) ? FocusStep::Moved : FocusStep::Leaves;
    for (CListViewTag* list : {m_pUpper, m_pLower}) {
        if (!holds(list))
            continue;
        if (list->m_nDirection == CListViewTag::Input && FocusItemList(m_pLower))
            return FocusStep::Moved;
        return FocusStep::Leaves;
    }
    return FocusStep::Outside;
}

bool CChannelPane::FocusItemList(CListViewTag* list)
{
    if (!m_bRightColumn)
        return false;
    QTreeWidgetItem* row = nullptr;
    for (int index = 0; index < list->topLevelItemCount() && !row; ++index) {
        if (list->topLevelItem(index)->isSelected())
            row = list->topLevelItem(index);
    }
    // With no row selected the first one is used. An empty list has no row 0, so row stays null
    // and the list still takes the focus.
    if (!row)
        row = list->topLevelItem(0);
    if (row)
        row->setSelected(true);
    list->setFocus();
    return true;
}

bool CChannelPane::OnCommand(unsigned id)
{
    // The item commands go to the item list that has the focus.
    if (CListViewTag* list = FocusedList(); list && id != CListViewTag::kAddItems && list->OnCommand(id))
        return true;
    // The tree gets what the list did not handle, all commands while neither list has the focus,
    // and kAddItems in any case.
    return m_pTree->OnCommand(id);
}

bool CChannelPane::OnUpdateCommand(unsigned id, CommandState& state)
{
    // This command is reported as enabled whatever has the focus, without asking a list or the
    // tree.
    if (id == kListAndPrint) {
        state = CommandState{true, false};
        return true;
    }
    // A focused list answers for the four ids of IsListCommand alone. For other ids the tree gives
    // the state, although OnCommand offers them to the list first.
    if (CListViewTag* list = FocusedList(); list && id != CListViewTag::kAddItems && IsListCommand(id)) {
        state = CommandState{list->IsCommandEnabled(id), false};
        return true;
    }
    return m_pTree->OnUpdateCommand(id, state);
}

void CChannelPane::HideRightColumn()
{
    if (!m_bRightColumn)
        return;
    m_pOuter->HideColumn(1);
    m_bRightColumn = false;
    m_host.ShowItemToolBar(false);
}

void CChannelPane::ShowRightColumn()
{
    if (m_bRightColumn)
        return;
    m_pOuter->ShowColumn();
    m_bRightColumn = true;
    m_host.ShowItemToolBar(true);
}

void CChannelPane::OnModuleSelected(const CTreeNode* module)
{
    // Null means that no item module is selected. The lists are emptied before the column is
    // hidden, so no rows of the former module stay behind in them.
    if (!module) {
        m_pLower->ShowNodeItems(nullptr);
        m_pUpper->ShowNodeItems(nullptr);
        HideRightColumn();
        return;
    }
    // Both lists are filled before the column appears, so it never opens with the rows of the
    // module shown before.
    m_pLower->ShowNodeItems(module);
    m_pUpper->ShowNodeItems(module);
    ShowRightColumn();
}

CChildFrameChan::CChildFrameChan(ChannelHost& host, QWidget* parent)
    : QMdiSubWindow(parent), m_pPane(new CChannelPane(host))
{
    setWidget(m_pPane);
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    setSystemMenu(nullptr);
    // Closing deletes the window and with it the pane, whose destructor removes the views and then
    // the document.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                // The signal also comes for changes such as maximising, so the tree is told only
                // when the window goes from inactive to active.
                if ((now & Qt::WindowActive) && !(before & Qt::WindowActive))
                    m_pPane->GetTreeView()->OnActivateView(true);
            });
}

bool CChildFrameChan::OpenDocument()
{
    // On failure the window is left as it is, without a title or an initial update of the tree.
    // The title is read last, once the document and the tree have been set up.
    if (!m_pPane->Document().OnOpenDocument(QLatin1String(CChannelPane::kDocumentName)))
        return false;
    m_pPane->GetTreeView()->OnInitialUpdate();
    setWindowTitle(m_pPane->Title());
    return true;
}

void CChildFrameChan::closeEvent(QCloseEvent* event)
{
    // The library closes the configuration while the pane and the document still exist, as the
    // deletion follows the accepted event. No save question is asked here; the close always goes
    // through.
    m_pPane->Document().OnCloseDocument();
    event->accept();
}
