// The channel document.

#include "CDocChan.h"

#include "CAccessDLL.h"
#include "CTreeViewChan.h"
#include "ChannelConfigInfo.h"
#include "ChannelHost.h"
#include "ConsoleStrings.h"
#include "ItemChoice.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QCursor>

CDocChan::CDocChan(ChannelHost& host) : CDocTag(host.CurrentBoard(), host.CurrentChannel()), m_host(host)
{
    if (ItemHost* items = host.GetItemHost(); items && IsFullItemsChosen())
        UseFullItems(*items);
}

CDocChan::~CDocChan()
{
    // This also runs for a channel that failed to open, because its window is deleted too, so the
    // host hears of the closing in both cases.
    m_host.SetChannelClosed(m_nBoard, m_nChannel);
}

void CDocChan::ShowConsoleTitle()
{
    if (!m_host.ConsoleTitle().isEmpty())
        m_host.SetMainWindowText(m_host.ConsoleTitle());
}

bool CDocChan::OnOpenDocument(const QString& path)
{
    ShowConsoleTitle();
    m_strPathName = path;
    // The document borrows the binding from the host and does not own it. When it is null, saving
    // later answers false and closing skips the library.
    m_pBinding = m_host.GetProtocolAccess();
    if (!m_pBinding)
        return false;
    m_nProtocol = static_cast<qint16>(m_host.CurrentProtocol());
    // The record and the tree both read the board's entry: without it the
    // channel does not open.
    const std::optional<ConsoleBoard> board = m_host.WorkspaceBoard(m_nBoard);
    if (!board)
        return false;
    // The address is copied into a member because the source record refers to it while the
    // configuration record is filled; the copy outlives the local board entry.
    std::copy(std::begin(board->address), std::end(board->address), m_abyAddress);
    ChannelRecordSource source;
    source.board = static_cast<quint32>(m_nBoard);
    source.boardType = board->boardType;
    source.channel = static_cast<quint32>(m_nChannel);
    source.protocol = m_host.CurrentProtocol();
    source.expertMode = static_cast<quint32>(m_host.ExpertMode());
    source.development = m_host.DeveloperMode() ? 1 : 0;
    source.address = m_abyAddress;
    source.dataAlignment = m_host.DataAlignment();
    source.onAddress = m_host.AddressCallback();
    source.onStatus = m_host.StatusCallback();
    ST_CONFIG_INFO info;
    FillConfigInfo(info, source, m_host.Hardware());
    // The library gets the channel's record and protocol before the tree opens the configuration.
    // The answers of these two calls are not checked, so an export that cannot be called does not
    // stop the opening here.
    m_pBinding->UserConfigSetInfo(&info);
    m_pBinding->EquipListSetProtocol(static_cast<unsigned>(m_nProtocol));
    // The tree view must have registered itself by now; without one the channel counts as not
    // opened.
    return m_pTreeView && m_pTreeView->OpenConfiguration();
}

bool CDocChan::OnSaveDocument(const QString&)
{
    // Override cursors are stacked, so each set needs its restore. A return added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool saved = false;
    if (m_pBinding) {
        // The items are saved only after the library has saved its configuration. A 0, which also
        // comes when the export cannot be called, skips them and marks the document modified, so a
        // later save tries both again.
        if (m_pBinding->UserConfigSave() == 0) {
            m_bItemsModified = 1;
        } else {
            // Items that could not be saved stay modified.
            saved = m_pItems->SaveItems() != 0;
            m_bItemsModified = saved ? 0 : 1;
        }
    }
    QApplication::restoreOverrideCursor();
    return saved;
}

void CDocChan::OnCloseDocument()
{
    if (m_pBinding)
        m_pBinding->UserConfigClose();
    ShowConsoleTitle();
}

bool CDocChan::DoSave()
{
    return OnSaveDocument(m_strPathName);
}

// True means that the caller may go on, false that it has to stop: Cancel and a failed save give
// false, while No gives true and leaves the changes unsaved. During a save of all channels the
// question is skipped.
bool CDocChan::SaveModified()
{
    if (m_host.IsSavingAll())
        return DoSave();
    const int answer =
        m_host.Boxes().Show(ConsoleString(m_host.GetSavePrompt()), mb::kYesNoCancel | mb::kIconQuestion);
    if (answer == mb::kIdCancel)
        return false;
    if (answer == mb::kIdNo)
        return true;
    return DoSave();
}

bool CDocChan::IsModified() const
{
    // Unsaved items count first, even if the library reports no change of its own. The base class
    // is asked only when there is no binding.
    if (m_bItemsModified == 1)
        return true;
    if (m_pBinding)
        return m_pBinding->UserConfigIsModified() != 0;
    return CDocTag::IsModified();
}

void CDocChan::SetTitle(const QString& title)
{
    m_strTitle = title;
    ShowConsoleTitle();
}

void CDocChan::RegisterTreeView(CTreeViewChan* view)
{
    m_pTreeView = view;
    // A null view detaches the tree from the document. A view has to do this before it is
    // destroyed, because the lambda below keeps its bare pointer.
    if (!view) {
        SetItemTree(nullptr, {});
        return;
    }
    SetItemTree(view->GetTreeControl(), [view](HTREEITEM item) { return view->ItemText(item); });
}

bool CDocChan::WriteChannelListing(QIODevice& file)
{
    // Without a binding the answer is false and nothing is written; otherwise any nonzero answer
    // of the library counts as success. The file stays the caller's to open and close.
    return m_pBinding && m_pBinding->UserConfigWriteChannelLSTFile(&file);
}
