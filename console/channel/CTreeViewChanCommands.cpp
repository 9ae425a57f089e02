// The channel tree's commands: enabling, the save-before steps, the
// diagnostic mode, the console's own nodes, keys, clicks and the menu.

#include "CTreeViewChan.h"

#include "CAccessDLL.h"
#include "CDlgTopicName.h"
#include "CDocChan.h"
#include "CListViewTag.h"
#include "CResourceModule.h"
#include "ContextMenu.h"
#include "ChannelHost.h"
#include "ConfigSettings.h"
#include "ConsoleStrings.h"
#include "DialogRunner.h"
#include "ItemRecords.h"
#include "MessageBoxes.h"

#include <QKeyEvent>
#include <QMenu>

namespace {

// Takes the tree's commands from keys, clicks and menus and either handles them in the console or
// passes them to the library. OnCommand first deals with the console's own cases, then with
// commands that need a save or a mode change, and sends the rest through RunLibraryCommand. Its
// result says whether the command belongs here, so it is true even when the user cancels.
// OnUpdateCommand gives the matching states, mostly by asking the library through IsSupported.
// Both sides share g_bDiagnosticMode and the host's run setting.
constexpr unsigned kAdvancedMode = 20008;
constexpr unsigned kDiagnostic = 20009;
constexpr unsigned kDelete = 20003;
constexpr unsigned kProperties = 20005;
constexpr unsigned kInsert = 20012;
constexpr unsigned kCollapseAll = 20013;
constexpr unsigned kGoOnline = 20014;
constexpr unsigned kGoOffline = 20015;
constexpr unsigned kDownload = 20016;
constexpr unsigned kIdle = 20022;
constexpr unsigned kRun = 20023;
constexpr unsigned kVerify = 20024;
constexpr unsigned kUpload = 20025;
constexpr unsigned kSave = 20201;
constexpr unsigned kSavePrompt = 32083;
constexpr unsigned kOnlinePrompt = 32090;
constexpr unsigned kDownloadPrompt = 32093;
constexpr unsigned kVerifyPrompt = 32096;
constexpr unsigned kDiagnosticPrompt = 32095;

bool InRange(unsigned id)
{
    return id >= CTreeViewChan::kFirstCommand && id <= CTreeViewChan::kLastCommand;
}

// Visits the item and everything below it, children before their parent.
void VisitDepthFirst(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit)
{
    for (int child = 0; child < item->childCount(); ++child)
        VisitDepthFirst(item->child(child), visit);
    visit(item);
}

} // namespace

bool CTreeViewChan::IsSupported(unsigned id) const
{
    int enabled = 0;
    // The call must succeed and also set the flag to exactly 1; without a binding the library's
    // commands count as unavailable.
    return m_pBinding && m_pBinding->UserConfigOnSupportedCommand(id, &enabled) && enabled == 1;
}

bool CTreeViewChan::UpdateRangeCommand(unsigned id, CommandState& state) const
{
    state = CommandState{};
    switch (id) {
    case kDiagnostic:
        // The diagnostic command has no query of its own: it is available when going offline is,
        // which ties it to an online channel.
        state.enabled = IsSupported(kGoOffline);
        state.checked = g_bDiagnosticMode != 0;
        return true;
    case kCollapseAll:
        state.enabled = true;
        return true;
    case kGoOnline:
    case kGoOffline:
    case kDownload:
    case kVerify:
    case kUpload:
        state.enabled = IsSupported(id);
        return true;
    case kIdle:
    case kRun:
        state.enabled = IsSupported(id);
        // With a run setting of 1, Run is checked and Idle is not; with 0 it is the other way
        // round. A disabled command stays unchecked.
        if (state.enabled)
            state.checked = (m_host.Settings().GetRun() != 0) == (id == kRun);
        return true;
    default:
        state.enabled = IsEnabledForSelection(id);
        return true;
    }
}

bool CTreeViewChan::IsEnabledForSelection(unsigned id) const
{
    // With no current item neither node rule applies, and the library alone decides.
    const int type = SelectedNodeType();
    if (currentItem() && IsSpecialNode(type))
        return id == kProperties;
    if (currentItem() && IsDisplayOnlyNode(type))
        return false;
    return IsSupported(id);
}

bool CTreeViewChan::OnUpdateCommand(unsigned id, CommandState& state)
{
    // Tested before the range check, since this command belongs to the item view and not to the
    // library's range.
    if (id == CListViewTag::kAddItems) {
        CListViewTag* upper = m_document.GetInputView();
        state = CommandState{upper && upper->CanAddItems(), false};
        return true;
    }
    // Advanced Mode is the main frame's.
    if (!InRange(id) || id == kAdvancedMode)
        return false;
    return UpdateRangeCommand(id, state);
}

// True means the command may go on: either nothing was modified, or the user accepted and the save
// succeeded. Cancelling the box and a save that returns 0 both give false.
bool CTreeViewChan::SaveBefore(unsigned promptId)
{
    if (m_host.IsConfigurationModified() != 1)
        return true;
    m_host.SetSavePrompt(promptId);
    bool goOn =
        m_host.Boxes().Show(ConsoleString(promptId), mb::kOkCancel | mb::kIconInformation) == mb::kIdOk;
    if (goOn) {
        // The flag is up only while the save runs, so that code reached from it can tell a
        // save-all from a single save.
        m_host.SetSavingAll(true);
        goOn = m_host.SaveAllModified() != 0;
        m_host.SetSavingAll(false);
    }
    // Reached after a refusal as well, so the command's own question does not stay behind for
    // later saves.
    m_host.SetSavePrompt(kSavePrompt);
    return goOn;
}

void CTreeViewChan::CollapseExpandAll()
{
    if (QTreeWidgetItem* root = topLevelItem(0)) {
        // Devices and device names are not folded themselves; their parents are. The toggle starts
        // at 0, so the first call collapses and the second expands. Only the tree below the first
        // top-level item is visited.
        VisitDepthFirst(root, [this](QTreeWidgetItem* item) {
            const int type = TreeCtrlControl::NodeTypeOf(item);
            if ((type == kTreeNodeDeviceName || type == kTreeNodeDevice) && item->parent())
                item->parent()->setExpanded(m_nToggle == 1);
        });
    }
    m_nToggle = m_nToggle == 1 ? 0 : 1;
}

// Returns true when the console has handled the node, even if its dialog was cancelled. False
// makes OnCommand carry on to the library, which also happens for a device node without a record.
bool CTreeViewChan::OnNodeProperties(QTreeWidgetItem* item, int type)
{
    auto* node = reinterpret_cast<CTreeNode*>(TreeCtrlControl::DataOf(item));
    if (type == kTreeNodeModule) {
        if (CListViewTag* upper = m_document.GetInputView())
            upper->OnAddItems();
    } else if (auto* device = dynamic_cast<CTagConfigNode*>(node);
               device && device->m_pDevice && type == kTreeNodeDevice) {
        // A reference into the item data: the new name is written straight into the record that
        // ItemText reads.
        st_topic& record = *device->m_pDevice;
        CDlgTopicName dialog(record.strName, record.nEquip, m_document.GetInterfaceTag(), m_host.Boxes(),
                             this);
        if (m_host.Runner().Run(dialog) == QDialog::Accepted) {
            m_document.SetItemsModified();
            record.strName = dialog.m_strName;
            // Callback labels are asked for again on painting, so a repaint is enough to show the
            // new name.
            viewport()->update();
        }
    } else if (type == kTreeNodeDeviceName) {
        if (m_pBinding)
            m_pBinding->UserConfigOrvaDisplayTopicDlg();
    } else {
        return false;
    }
    setFocus();
    return true;
}

void CTreeViewChan::RunLibraryCommand(unsigned id)
{
    if (m_pBinding)
        m_pBinding->UserConfigOnCommand(id);
    setFocus();
}

bool CTreeViewChan::OnCommand(unsigned id)
{
    if (id == CListViewTag::kAddItems) {
        if (CListViewTag* upper = m_document.GetInputView(); upper && upper->CanAddItems())
            upper->OnAddItems();
        return true;
    }
    if (!InRange(id) || id == kAdvancedMode)
        return false;
    // Handled before the selection is looked at, since folding needs neither a current item nor a
    // binding.
    if (id == kCollapseAll) {
        CollapseExpandAll();
        return true;
    }
    if (QTreeWidgetItem* item = currentItem()) {
        const int type = TreeCtrlControl::NodeTypeOf(item);
        // Delete and Insert on these nodes are swallowed here, because the library does not own
        // them. Device-name nodes are not in the test, so for them both commands go on to the
        // library.
        const bool itemSide = type == kSpecialNode || type == kTreeNodeModule || type == kTreeNodeDevice;
        if ((id == kDelete || id == kInsert) && itemSide)
            return true;
        if (id == kProperties && OnNodeProperties(item, type))
            return true;
    }
    switch (id) {
    // Unlike SaveBefore, this shows no box of its own and leaves the saving-all flag alone; only
    // the save prompt is changed. It is put back before the result is tested, so both outcomes
    // restore it.
    case kGoOnline:
        if (m_host.IsConfigurationModified() == 1) {
            m_host.SetSavePrompt(kOnlinePrompt);
            const int saved = m_host.SaveAllModified();
            m_host.SetSavePrompt(kSavePrompt);
            if (!saved)
                return true;
        }
        RunLibraryCommand(id);
        return true;
    case kDownload:
    case kVerify:
        if (SaveBefore(id == kDownload ? kDownloadPrompt : kVerifyPrompt))
            RunLibraryCommand(id);
        return true;
    case kGoOffline:
        setFocus();
        // The mode is ended and reported to the library before the offline command itself is sent.
        g_bDiagnosticMode = 0;
        if (m_pBinding) {
            m_pBinding->UserConfigOnDiag(0);
            m_pBinding->UserConfigOnCommand(id);
        }
        return true;
    case kDiagnostic:
        // Asked only on entering the mode with unsaved changes; leaving it asks nothing. Any
        // answer but Yes keeps the mode as it was.
        if (m_host.IsConfigurationModified() == 1 && g_bDiagnosticMode == 0) {
            if (m_host.Boxes().Show(ConsoleString(kDiagnosticPrompt), mb::kYesNo | mb::kIconQuestion) !=
                mb::kIdYes)
                return true;
            m_host.RunCommand(kSave);
        }
        g_bDiagnosticMode = g_bDiagnosticMode ? 0 : 1;
        if (m_pBinding)
            m_pBinding->UserConfigOnDiag(g_bDiagnosticMode);
        return true;
    case kRun:
        // The setting follows the library's answer: 1 when it returns 1, otherwise 0. Idle below
        // mirrors this, storing 0 on success and 1 otherwise, so a refused change is recorded as
        // the opposite state.
        m_host.Settings().SetRun(m_pBinding && m_pBinding->UserConfigOnDiagRun() == 1 ? 1 : 0);
        return true;
    case kIdle:
        m_host.Settings().SetRun(m_pBinding && m_pBinding->UserConfigOnDiagIdle() == 1 ? 0 : 1);
        return true;
    default:
        RunLibraryCommand(id);
        return true;
    }
}

// The caller must have made the library's resources current, as mousePressEvent does, because the
// menu is loaded from the current module.
std::unique_ptr<QMenu> CTreeViewChan::BuildContextMenu()
{
    std::unique_ptr<QMenu> menu = LoadContextMenu(CResourceModule::Current(), kContextMenu, this,
                                                  [this](unsigned id) { OnCommand(id); });
    if (!menu)
        return nullptr;
    m_host.PrepareContextMenu(menu.get());
    // Without a binding the actions keep the states that loading and the host gave them.
    if (!m_pBinding)
        return menu;
    for (QAction* action : menu->actions()) {
        // The object name carries the command number as text; a name that is not a number gives 0.
        const unsigned id = action->objectName().toUInt();
        if (!action->isSeparator())
            action->setEnabled(id == kCollapseAll || IsEnabledForSelection(id));
    }
    return menu;
}

void CTreeViewChan::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_F2:
        OnCommand(kProperties);
        return;
    case Qt::Key_Insert:
        OnCommand(kInsert);
        return;
    case Qt::Key_Delete:
        // In diagnostic mode the key is still consumed, but nothing is deleted.
        if (!g_bDiagnosticMode)
            OnCommand(kDelete);
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CTreeViewChan::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (!hit)
        return;
    // The item must be current before the menu is built, because the enabled states depend on the
    // current item.
    setCurrentItem(hit);
    std::unique_ptr<QMenu> menu;
    if (m_pBinding && m_pBinding->GetResources()) {
        // Covers only the building of the menu. It is shown after the scope has ended, so the
        // chosen command runs outside it.
        CResourceScope scope(*m_pBinding->GetResources());
        menu = BuildContextMenu();
    }
    if (menu)
        menu->exec(event->globalPosition().toPoint());
}

void CTreeViewChan::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* hit = itemAt(event->position().toPoint());
    if (!hit)
        return;
    const int type = TreeCtrlControl::NodeTypeOf(currentItem());
    // The console's nodes go through OnCommand to reach OnNodeProperties; library nodes are sent
    // straight to the library, provided it supports the command.
    if (IsSpecialNode(type))
        OnCommand(kProperties);
    else if (!IsDisplayOnlyNode(type) && IsSupported(kProperties) && m_pBinding)
        m_pBinding->UserConfigOnCommand(kProperties);
}
