// The chassis page's modules: those the chosen chassis accepts, placing
// one into free and legal slots (by button, double click, Insert or a
// drop), moving a placed one to its previous or next legal place, removing
// it, and the enabled state of the module buttons.

#include "CPageChassis.h"

#include "ChassisPageTools.h"

#include "CSlotListTable.h"
#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"

#include "CEdsFileName.h"
#include "CUserRuleLoadEds.h"
#include "EdsListXml.h"

#include "UserConfigKeys.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppTools.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace chassispage;
using userkeys::kEdsFile;
using userkeys::kSlotIndex;

constexpr unsigned kSelectModuleText = 11248;
constexpr unsigned kNoLegalSlotText = 11250;
constexpr unsigned kCannotMoveModuleText = 11252;
constexpr unsigned kCannotMoveText = 11298;
// The item data under which a module's library element is kept as a void pointer.
constexpr int kElementRole = Qt::UserRole;
constexpr int kOccupantColumn = 1;

QRNXML_ELEMENT* itemElement(QTreeWidgetItem* item)
{
    return item ? static_cast<QRNXML_ELEMENT*>(item->data(0, kElementRole).value<void*>()) : nullptr;
}

int edsType(QRNXML_ELEMENT* element)
{
    // An element without a type counts as a device, so it is not offered as a module and OnRemove
    // refuses it.
    return EdsAttributeInt(element, "EDS_Type").value_or(devicekeys::kTypeDevice);
}

void showBox(unsigned textId)
{
    CAppTools::MessageBoxW(ProtocolString(textId), kBoxOk | kBoxExclamation);
}

} // namespace

// --- Available modules and the state of the rows ---------------------------

void CPageChassis::FillAvailableModules()
{
    // Without a chosen chassis the name is empty, the loop below does not run and the list stays
    // empty.
    const QByteArray chassisFile =
        EdsAttribute(ChosenChassis(), "FileName", kFileNameLimit).value_or(QByteArray());
    auto* available = control<QTreeWidget>(IDC_AVAILABLE);
    available->clear();
    QRNXML_ELEMENT* modules = g_pEdsList ? QRNXML_FindElement(g_pEdsList, "List_EDS\\Module") : nullptr;
    for (QRNXML_ELEMENT* file = modules ? modules->child : nullptr; file && !chassisFile.isEmpty();
         file = file->next) {
        if (edsType(file) != devicekeys::kTypeModule)
            continue;
        // A module file names the chassis it fits in its Chassis children. Each child that names
        // the chosen one adds an item, so a file may be listed more than once; AvailableElements
        // returns all of its items for that reason.
        for (QRNXML_ELEMENT* rack = QRNXML_GetFirstChild(file, "Chassis"); rack; rack = rack->next) {
            if (EdsAttribute(rack, "EDS_Name", kFileNameLimit).value_or(QByteArray()) != chassisFile)
                continue;
            QString text;
            CUserRuleLoadEds::GetEdsEntryDisplayNameByOption(text, file);
            auto* item = new QTreeWidgetItem(available, {text});
            // Points into the library list, which keeps ownership; itemElement reads it back.
            item->setData(0, kElementRole, QVariant::fromValue(static_cast<void*>(file)));
        }
    }
    available->sortItems(0, Qt::AscendingOrder);
    available->resizeColumnToContents(0);
}

QTreeWidgetItem* CPageChassis::SelectedAvailable() const
{
    const QList<QTreeWidgetItem*> selected = control<QTreeWidget>(IDC_AVAILABLE)->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

int CPageChassis::SelectedRow() const
{
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    // Whole rows are counted here, which is why the drag code selects and deselects with the Rows
    // flag. Without a selection the row is -1, which RowEntry accepts.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int CPageChassis::RowCount() const
{
    return control<QTableWidget>(IDC_CONFIGURED)->rowCount();
}

CAppParamGroup* CPageChassis::RowEntry(int row) const
{
    // Null for a row outside the table and before OnInitDialog has made the slot list, so callers
    // may pass -1 or a slot past the end.
    return m_pSlotList && row >= 0 && row < RowCount() ? m_pSlotList->GetRowModule(row) : nullptr;
}

QString CPageChassis::RowText(int row) const
{
    QTableWidgetItem* item = control<QTableWidget>(IDC_CONFIGURED)->item(row, kOccupantColumn);
    return item ? item->text() : QString();
}

bool CPageChassis::IsFreeRow(int row) const
{
    CAppParamGroup* entry = RowEntry(row);
    // A row outside the table has no entry and thus also counts as free; callers check the bounds
    // themselves, as IsRunAt does.
    return !entry || TextOf(entry, kEdsFile).isEmpty();
}

bool CPageChassis::HasFreeRow() const
{
    for (int row = 0; row < RowCount(); ++row)
        if (IsFreeRow(row))
            return true;
    return false;
}

bool CPageChassis::IsRunAt(int first, int width) const
{
    // With 10 rows, a run of width 3 from row 8 would need row 10 and is refused.
    if (first < 0 || first + width > RowCount())
        return false;
    for (int row = first; row < first + width; ++row)
        if (!IsFreeRow(row))
            return false;
    return true;
}

QList<QRNXML_ELEMENT*> CPageChassis::AvailableElements(const QString& fileName) const
{
    QList<QRNXML_ELEMENT*> found;
    auto* available = control<QTreeWidget>(IDC_AVAILABLE);
    for (int index = 0; index < available->topLevelItemCount(); ++index) {
        QRNXML_ELEMENT* element = itemElement(available->topLevelItem(index));
        // File names are compared without regard to case.
        if (ListText(element, "FileName", kFileNameLimit).compare(fileName, Qt::CaseInsensitive) == 0)
            found.append(element);
    }
    return found;
}

QRNXML_ELEMENT* CPageChassis::AvailableElement(const QString& fileName) const
{
    const QList<QRNXML_ELEMENT*> found = AvailableElements(fileName);
    return found.isEmpty() ? nullptr : found.first();
}

// A module the chosen chassis does not offer counts as the device itself.
QRNXML_ELEMENT* CPageChassis::LibraryElement(CAppParamGroup* entry) const
{
    QRNXML_ELEMENT* element = AvailableElement(TextOf(entry, kEdsFile));
    return element ? element : m_pDeviceEntry;
}

QRNXML_ELEMENT* CPageChassis::MoveElement(CAppParamGroup* entry) const
{
    // The device's own module is moved under its own library element. Unlike LibraryElement, a
    // module the chassis does not offer gives null here, and FindMoveTarget then finds no place
    // for it.
    if (IsSameEdsFile(entry, m_pDevice))
        return m_pDeviceEntry;
    return AvailableElement(TextOf(entry, kEdsFile));
}

bool CPageChassis::IsLegalSlot(QRNXML_ELEMENT* element, int slot) const
{
    const QByteArray chassisFile =
        EdsAttribute(ChosenChassis(), "FileName", kFileNameLimit).value_or(QByteArray());
    // The slot asked for is the connecting slot. Callers that hold the first slot of a module must
    // add its offset before asking.
    return LegalSlots(element, chassisFile).contains(slot);
}

void CPageChassis::UpdateButtons()
{
    if (IsDiagnosticMode() == 1) {
        SetModuleButtonsEnabled(false);
        return;
    }
    // Add depends only on a free row, not on a chosen module; OnAdd asks for one when none is
    // selected.
    control<QPushButton>(IDC_ADD)->setEnabled(HasFreeRow());
    const int row = SelectedRow();
    CAppParamGroup* entry = RowEntry(row);
    const bool placed = row >= 0 && entry && !IsFreeRow(row);
    // Remove is limited to modules by EDS type, while the two move buttons also serve the device's
    // own module.
    control<QPushButton>(IDC_REMOVE)
        ->setEnabled(placed && edsType(LibraryElement(entry)) == devicekeys::kTypeModule);
    control<QPushButton>(IDC_NEXT)->setEnabled(placed);
    control<QPushButton>(IDC_PREVIOUS)->setEnabled(placed);
}

// --- Placing ----------------------------------------------------------------

void CPageChassis::OnAdd()
{
    if (!HasFreeRow())
        return;
    // Off while the placement and its message boxes run; both ways out below set them again
    // through UpdateButtons.
    SetModuleButtonsEnabled(false);
    QTreeWidgetItem* item = SelectedAvailable();
    if (!item) {
        showBox(kSelectModuleText);
        UpdateButtons();
        return;
    }
    QRNXML_ELEMENT* element = itemElement(item);
    // Nothing is placed when the module's EDS file is not in the library.
    if (LibraryFileExists(ListText(element, "FileName", kFileNameLimit)))
        PlaceElement(element);
    UpdateButtons();
}

void CPageChassis::PlaceElement(QRNXML_ELEMENT* element)
{
    int offset = 0;
    int width = 1;
    CUserRuleLoadEds::GetChassisSlotInfo(element, offset, width);
    if (!element || !ChosenChassis() || !m_pChassis)
        return;
    const int selected = SelectedRow();
    // A drop aims at the row under the pointer, otherwise the selected row is wanted, otherwise
    // slot 0. The drop row needs its own member because DropAt has already cleared its selection.
    const int wanted = m_bDropping && m_nDropRow >= 0 ? m_nDropRow : selected >= 0 ? selected : 0;
    const int place = FindPlace(wanted, offset, width, element);
    if (place < 0)
        return;
    // The place is the connecting slot, but the slots are filled from the first one: place 4 with
    // offset 1 and width 2 fills rows 3 and 4.
    PlaceModuleInSlots(element, place - offset, width, m_pChassis, m_pSlotList);
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    if (QTableWidgetItem* item = table->item(place, 0))
        table->scrollToItem(item);
}

// The first connecting slot from `from` up to `to` (not included) with a
// free run of the width before it, -1 when there is none.
int CPageChassis::FirstRunFrom(int from, int to, int offset, int width) const
{
    // A connecting slot below the offset would put the start of the run before slot 0; with offset
    // 2 the search begins at slot 2, whose run starts at 0. IsRunAt checks the upper end.
    for (int slot = std::max(from, offset); slot < to; ++slot)
        if (IsRunAt(slot - offset, width))
            return slot;
    return -1;
}

int CPageChassis::FindPlace(int wanted, int offset, int width, QRNXML_ELEMENT* element)
{
    // Tries the wanted slot, then the nearest runs, then all. Of the runs after and before the
    // wanted slot only the first free one is tested: with 8 rows, width 1, offset 0 and row 3
    // taken, a free but illegal slot 4 leads on to slots 0 to 2, not to slot 5. The last pass
    // takes any legal slot from 0 on.
    const int rows = RowCount();
    if (wanted - offset >= 0 && IsRunAt(wanted - offset, width) && IsLegalSlot(element, wanted))
        return wanted;
    // The first free run after the wanted slot, else the first before it,
    // is taken when its connecting slot is legal.
    for (const auto& [from, to] : {std::pair{wanted, rows - offset}, std::pair{0, wanted}})
        if (const int slot = FirstRunFrom(from, to, offset, width); slot >= 0 && IsLegalSlot(element, slot))
            return slot;
    // Any run from slot 0 on whose connecting slot is legal.
    for (int first = 0; first < rows; ++first)
        if (IsRunAt(first, width) && IsLegalSlot(element, first + offset))
            return first + offset;
    // Told here, so callers only have to stop on a negative place.
    showBox(kNoLegalSlotText);
    return -1;
}

// --- Removing and moving -----------------------------------------------------

void CPageChassis::OnRemove()
{
    const int row = SelectedRow();
    CAppParamGroup* entry = RowEntry(row);
    if (row < 0 || IsFreeRow(row) || !entry)
        return;
    QRNXML_ELEMENT* element = LibraryElement(entry);
    // The device cannot be taken out of its own chassis. LibraryElement gives the device's element
    // for a module the chassis does not offer, so such a module is judged by the device's type.
    if (!element || edsType(element) == devicekeys::kTypeDevice)
        return;
    // Width and part are read before the loop, because EmptyRow removes the entry they come from.
    // Part 1 of width 3 on row 5 empties rows 4 to 6.
    const int width = ModuleWidth(entry);
    const int part = IntOf(entry, devicekeys::kMultipleSlot, 0);
    for (int slot = row - part; slot < row - part + width; ++slot) {
        if (!RowEntry(slot))
            break;
        EmptyRow(slot);
    }
    // The removed module may have been the last one that used the rack connection.
    DropRackOptimizationWithoutModule();
    UpdateButtons();
    // Keeps the focus on the slot list, so a further Delete key reaches it.
    control<QTableWidget>(IDC_CONFIGURED)->setFocus();
}

void CPageChassis::OnMoveNext()
{
    Move(true);
}

void CPageChassis::OnMovePrevious()
{
    Move(false);
}

void CPageChassis::Move(bool next)
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    SetModuleButtonsEnabled(false);
    // The target is the new first slot of the module, not its connecting slot.
    const int target = FindMoveTarget(row, next);
    if (target < 0) {
        UpdateButtons();
        showBox(kCannotMoveText);
        return;
    }
    CAppParamGroup* entry = RowEntry(row);
    const int width = ModuleWidth(entry);
    const int first = row - IntOf(entry, devicekeys::kMultipleSlot, 0);
    std::vector<CAppParamGroup*> keptEntries;
    QStringList keptTexts;
    // The whole module is lifted out before any part is put down, since old and new rows may
    // overlap: a module of width 3 going from slot 2 to 3 uses rows 3 and 4 both times. Its
    // entries stay in the chassis group and keep their settings; the rows get new empty entries
    // meanwhile.
    for (int slot = first; slot < first + width; ++slot) {
        keptEntries.push_back(RowEntry(slot));
        keptTexts.append(RowText(slot));
        m_pSlotList->SetRow(slot, EmptyText(), NewEmptyEntry(m_pChassis, slot));
    }
    for (int index = 0; index < width; ++index) {
        const int slot = target + index;
        // The empty entry standing in the target row leaves the group, as the moved part takes
        // over its slot.
        if (RowText(slot) == EmptyText()) {
            CAppParamGroup* empty = RowEntry(slot);
            if (!empty)
                break;
            RemoveEntry(empty);
        }
        // The stored slot must follow the row, because LoadConfiguredModules puts each entry back
        // by this value.
        if (CAppParamGroup* kept = keptEntries[size_t(index)])
            kept->SetValue(kSlotIndex, quint32(slot));
        m_pSlotList->SetRow(slot, keptTexts.value(index), keptEntries[size_t(index)]);
    }
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    if (QTableWidgetItem* item = table->item(target, 0))
        table->scrollToItem(item);
    // The first slot of the moved module becomes the selection, so pressing the same button again
    // moves it further.
    m_pSlotList->SelectRow(target);
    UpdateButtons();
}

int CPageChassis::FindMoveTarget(int row, bool next)
{
    CAppParamGroup* entry = RowEntry(row);
    if (!entry)
        return -1;
    const int identity = IntOf(entry, devicekeys::kIdentifyModule, -1);
    const int width = ModuleWidth(entry);
    const int offset = IntOf(entry, devicekeys::kConnectingSlot, 0);
    // Null when the chosen chassis does not offer the module, whose legal slots are then unknown.
    QRNXML_ELEMENT* element = MoveElement(entry);
    if (!element)
        return -1;
    // The selected row may be any part of the module; subtracting its part number gives the first
    // slot.
    const int start = row - IntOf(entry, devicekeys::kMultipleSlot, 0);
    if (start < 0) {
        showBox(kCannotMoveModuleText);
        return -1;
    }
    const int rows = RowCount();
    // First slots to try, nearest first in the asked direction and then from the other end. With 8
    // rows, width 2 and start 3, next tries 4 to 7 and then 0 to 2, and previous tries 2 to 0 and
    // then 6 to 4. The start is in neither list, so a move does not end where it began. Runs past
    // the end, such as 7, are refused by FitsAt.
    std::vector<int> order;
    if (next) {
        for (int slot = start + 1; slot < rows; ++slot)
            order.push_back(slot);
        for (int slot = 0; slot < start; ++slot)
            order.push_back(slot);
    } else {
        for (int slot = start - 1; slot >= 0; --slot)
            order.push_back(slot);
        for (int slot = rows - width; slot > start; --slot)
            order.push_back(slot);
    }
    for (int slot : order)
        if (FitsAt(slot, width, offset, identity, element))
            return slot;
    return -1;
}

// The rows a module of that width would take from the first slot on are
// free or its own (a module without identity owns no other row), never the
// device's own EDS, and its connecting slot there is legal.
bool CPageChassis::FitsAt(int first, int width, int offset, int identity, QRNXML_ELEMENT* element) const
{
    if (first < 0 || first + width > RowCount())
        return false;
    for (int row = first; row < first + width; ++row) {
        if (IsFreeRow(row))
            continue;
        CAppParamGroup* occupant = RowEntry(row);
        // The module's own rows count as free, so it can shift by less than its width: from rows 3
        // and 4 to rows 4 and 5. The test for a negative identity is needed because an occupant
        // without one also reads as -1 and would pass as a part of the same module.
        if (identity < 0 || IntOf(occupant, devicekeys::kIdentifyModule, -1) != identity ||
            IsSameEdsFile(occupant, m_pDevice))
            return false;
    }
    return IsLegalSlot(element, first + offset);
}

// --- Keys and dragging ---------------------------------------------------------

bool CPageChassis::eventFilter(QObject* watched, QEvent* event)
{
    // During a drag this filter sits on the application, so moves and the release arrive here for
    // any widget. They are used up, and the widget under the pointer does not react to them as
    // well.
    if (m_bDragging && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (event->type() == QEvent::MouseMove)
            RunGuarded([&] { DragMoveTo(global); });
        else
            DropAt(global);
        return true;
    }
    auto* available = control<QTreeWidget>(IDC_AVAILABLE);
    auto* configured = control<QTableWidget>(IDC_CONFIGURED);
    const bool diagnostic = IsDiagnosticMode() == 1;
    // The keys reach the handlers without passing through the buttons, so the diagnostic mode has
    // to be tested here.
    if (event->type() == QEvent::KeyPress && !diagnostic) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == available && key == Qt::Key_Insert) {
            RunGuarded([this] { OnAdd(); });
            return true;
        }
        if (watched == configured && key == Qt::Key_Delete) {
            RunGuarded([this] { OnRemove(); });
            return true;
        }
    }
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (available && watched == available->viewport() && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Only a press on an item can become a drag. The press is not used up, so the list
            // still selects as usual.
            m_bPressed = available->itemAt(mouse->position().toPoint()) ? 1 : 0;
            m_pressPosition = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && m_bPressed && (mouse->buttons() & Qt::LeftButton) &&
                   (mouse->position().toPoint() - m_pressPosition).manhattanLength() >=
                       QApplication::startDragDistance()) {
            // Cleared so that the moves that follow do not start a second drag.
            m_bPressed = 0;
            // The item under the press is dragged, even if the pointer is over another one by now;
            // it has to be the selected one because OnAdd places the selection.
            if (QTreeWidgetItem* item = available->itemAt(m_pressPosition))
                available->setCurrentItem(item);
            OnBeginDrag();
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_bPressed = 0;
        }
    }
    return CHelpPage::eventFilter(watched, event);
}

void CPageChassis::OnBeginDrag()
{
    if (IsDiagnosticMode() == 1)
        return;
    m_bDragging = 1;
    // No row is marked yet, which makes the first ClearDropSelection clear the whole selection.
    m_nDropRow = -1;
    // Every mouse event of the drag comes to the page, whichever widget it
    // is sent to, as the mouse grab gives them.
    qApp->installEventFilter(this);
    // Keeps the mouse events coming when the pointer leaves the page; DropAt releases it.
    grabMouse();
}

bool CPageChassis::IsOverConfigured(const QPoint& globalPosition) const
{
    auto* configured = control<QTableWidget>(IDC_CONFIGURED);
    if (!configured || !configured->isVisible())
        return false;
    // Only the viewport counts, so a release over the column headers is not a drop.
    QWidget* viewport = configured->viewport();
    return viewport->rect().contains(viewport->mapFromGlobal(globalPosition));
}

void CPageChassis::ClearDropSelection()
{
    auto* table = control<QTableWidget>(IDC_CONFIGURED);
    if (m_nDropRow < 0) {
        table->clearSelection();
        return;
    }
    // Selecting through the selection model does not follow the table's single selection mode, so
    // the row marked before must be taken back explicitly.
    table->selectionModel()->select(table->model()->index(m_nDropRow, 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void CPageChassis::ShowDragCursor(int cursorId)
{
    // Remembered for GetDragCursor, as the cursor itself does not carry this id.
    m_nDragCursor = cursorId;
    setCursor(cursorId == kCursorDrop ? m_dropCursor : m_noDropCursor);
}

void CPageChassis::DragMoveTo(const QPoint& globalPosition)
{
    if (IsOverConfigured(globalPosition)) {
        auto* table = control<QTableWidget>(IDC_CONFIGURED);
        // Has to run before the drop row changes, since it takes the mark off the old one.
        ClearDropSelection();
        // Below the last row this is -1: no row is marked, and a drop there falls back to slot 0
        // because the selection is cleared.
        m_nDropRow = table->rowAt(table->viewport()->mapFromGlobal(globalPosition).y());
        if (m_nDropRow >= 0)
            table->selectionModel()->select(table->model()->index(m_nDropRow, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->viewport()->update();
        if (HasFreeRow())
            ShowDragCursor(kCursorDrop);
    } else {
        ShowDragCursor(kCursorNoDrop);
    }
}

void CPageChassis::DropAt(const QPoint& globalPosition)
{
    // The drag is ended first and outside the guarded block. The filter and the mouse grab are
    // thus gone before OnAdd can open a message box, and also when placing fails.
    qApp->removeEventFilter(this);
    releaseMouse();
    m_bDragging = 0;
    unsetCursor();
    RunGuarded([&] {
        // The release position decides only whether something is dropped; the row is the one the
        // last DragMoveTo stored.
        if (IsOverConfigured(globalPosition)) {
            ClearDropSelection();
            // Makes PlaceElement prefer the drop row to the selection.
            m_bDropping = 1;
            OnAdd();
        }
    });
    // Reset after the guarded block in any case, so that the next Add goes by the selection again.
    m_bDropping = 0;
    m_nDropRow = -1;
}

// While dragging, the moves and the release reach the page through its
// event filter on the application; these are the page's own events when
// the grab delivers them.
void CPageChassis::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        RunGuarded([&] { DragMoveTo(event->globalPosition().toPoint()); });
    CHelpPage::mouseMoveEvent(event);
}

void CPageChassis::mouseReleaseEvent(QMouseEvent* event)
{
    // DropAt clears the flag, so a release already handled by the filter does not drop a second
    // time.
    if (m_bDragging)
        DropAt(event->globalPosition().toPoint());
    CHelpPage::mouseReleaseEvent(event);
}
