/*
 * Turns clicks, keys and menu commands on the rows into an operation type kept in m_OnChangeType,
 * then calls ReportChange, which passes on no more than the control id. The type and the in-place
 * registers therefore have to be set before each report. A cell edit runs from EditSubItem through
 * one of the Show functions, which lays an editor over the registered cell, to EndCurrentEdit with
 * the new text. m_nCurrentItem is the list's own record of the current row, kept beside Qt's, and
 * m_bItemChangingGuard stops row changes made by the code from being reported as selections.
 */
#include "CAppCtrlList.h"

#include "CAppCtrlCombo.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppCtrlMessages.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppIconTable.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParam.h"
#include "CAppTools.h"
#include "CAppWidgetsImageList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace {

constexpr unsigned kPropertiesText = 57728;
constexpr unsigned kEditText = 57729;
// A parameter with this flag set shows "###" in the value column instead of its value.
constexpr quint32 kParamValueHidden = 0x4000;
constexpr int kLeastEditorWidth = 4;
constexpr int kLeastComboWidth = 9;
constexpr int kComboWidening = 20;
constexpr int kComboDropHeight = 5000;
// Pixels for each part of an address: an address of 4 parts gets an editor 4 * 45 = 180 wide.
constexpr int kAddressPartWidth = 45;

// The check images of every list in check mode, bitmap 13566: 0 unticked,
// 1 ticked, loaded once for the process.
class CheckImages : public CAppWidgetsImageList
{
public:
    CheckImages()
    {
        Add(CAppIcon{1, QString()});
        Add(CAppIcon{1, QString()});
        const QPixmap strip =
            QPixmap::fromImage(kel::widgets::LoadEmbeddedImage(QStringLiteral(":/KORVO_Kel/bitmap/13566")));
        // The pictures lie side by side in the strip: picture 0 starts at x = 0, picture 1 at x =
        // 16.
        for (int index = 0; index < 2; ++index)
            m_Pictures[index] =
                QIcon(strip.copy(index * kCheckImageSize, 0, kCheckImageSize, kCheckImageSize));
    }
    QIcon GetQIcon(int index) const override
    {
        return index == 0 || index == 1 ? m_Pictures[index] : QIcon();
    }

private:
    static constexpr int kCheckImageSize = 16;
    QIcon m_Pictures[2];
};

// Made once and kept to the end of the process: its pictures must not be
// freed after the application object.
CheckImages& checkImages()
{
    static CheckImages* images = new CheckImages;
    return *images;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppCtrlList, CListCtrlStyled)

CAppCtrlList::CAppCtrlList(int withOptionButton) : m_bWithOptionButton(withOptionButton)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
}

CAppCtrlList::~CAppCtrlList()
{
    // The base classes take the rows down after this body, when the members used by
    // OnCurrentChanged are gone, so no selection change may get through from here on.
    m_bItemChangingGuard = 1;
    blockSignals(true);
    // The QPointer is null if the button has already been destroyed, and deleting null does
    // nothing.
    delete m_pOptionButton.data();
}

void CAppCtrlList::PreSubclassWindow()
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    QPalette colours = palette();
    // The selected row keeps its active colour while the window is inactive.
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    setPalette(colours);
    // The test for an existing button keeps a second call from making another button and menu.
    // Without a parent there is neither, and PopupMenu then does nothing.
    if (m_bWithOptionButton && parentWidget() && !m_pOptionButton) {
        m_pOptionButton = PlaceOptionButton([this] { PopupMenu(); });
        m_pMenu = new QMenu(this);
        m_pMenu->addAction(CAppTools::LoadStringW(kPropertiesText), this,
                           [this] { OnCommand(kCommandProperties); });
        m_pMenu->addAction(CAppTools::LoadStringW(kEditText), this, [this] { OnCommand(kCommandEdit); });
    }
    RecordCtrlId(this);
}

void CAppCtrlList::PopupMenu()
{
    if (!m_pMenu)
        return;
    const QWidget* anchor = m_pOptionButton ? static_cast<QWidget*>(m_pOptionButton) : this;
    m_pMenu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void CAppCtrlList::OnCommand(unsigned command)
{
    // Properties leaves its checks to OnProperties. Edit needs an existing current row and goes to
    // column 1, the column in which UpdateValues shows the values.
    if (command == kCommandProperties) {
        OnProperties();
    } else if (command == kCommandEdit && m_nCurrentItem >= 0 && m_nCurrentItem < GetItemCount()) {
        SizeColumn(1);
        EditSubItem(m_nCurrentItem, 1);
    }
}

// Rows and columns.

void CAppCtrlList::AddColumn(const QString& title)
{
    // m_nColumns is both the count and the index of the next column, so it grows only after the
    // insertion succeeded.
    if (InsertColumn(m_nColumns, title, LVCFMT_LEFT) < 0)
        KEL_THROW(QStringLiteral("InsertColumn error"));
    ++m_nColumns;
}

int CAppCtrlList::GetColumnCount() const
{
    return header() ? header()->count() : -1;
}

int CAppCtrlList::AddItem(quintptr userData, const QString& text, int image)
{
    return AppendItem(userData, text, image);
}

void CAppCtrlList::RemoveItem(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // Qt may move its own current item while the row goes. The guard keeps that from reaching the
    // link as a selection.
    m_bItemChangingGuard = 1;
    DeleteItem(row);
    m_bItemChangingGuard = 0;
    const int count = GetItemCount();
    // The current index goes to the row that moved up into the gap, or to the new last row. With 5
    // rows, removing row 1 gives 1 and removing row 4 gives min(4, 3) = 3.
    m_nCurrentItem = count == 0 ? -1 : qMin(row, count - 1);
}

void CAppCtrlList::RemoveAll()
{
    m_bItemChangingGuard = 1;
    if (GetItemCount() == 1)
        m_nCurrentItem = -1;
    DeleteAllItems();
    m_bItemChangingGuard = 0;
}

int CAppCtrlList::SetCurrentItem(unsigned row)
{
    // The unsigned comparison also refuses a negative index passed in: -1 becomes the largest
    // unsigned number.
    if (row >= static_cast<unsigned>(GetItemCount()))
        return 0;
    // While the link fills its page only the index is noted; EndActivation selects the row
    // afterwards.
    if (LinkActivating()) {
        m_nCurrentItem = static_cast<int>(row);
        return 1;
    }
    QTreeWidgetItem* item = topLevelItem(static_cast<int>(row));
    if (!item)
        return 0;
    // When this changes Qt's current item, OnCurrentChanged runs and the link is told of a
    // selection, just as for a click.
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    m_nCurrentItem = static_cast<int>(row);
    return 1;
}

int CAppCtrlList::GetNextItem(unsigned row) const
{
    // An argument of -1 wraps back to -1 here and gives row 0, or -1 if the list is empty, so a
    // walk can start before the first row.
    const int next = static_cast<int>(row) + 1;
    return next < GetItemCount() ? next : -1;
}

int CAppCtrlList::GetPreviousItem(unsigned row) const
{
    const int previous = static_cast<int>(row) - 1;
    // A row past the end has no predecessor: with 3 rows, row 2 gives 1, but row 3 gives -1.
    return previous >= 0 && static_cast<int>(row) < GetItemCount() ? previous : -1;
}

quintptr CAppCtrlList::GetValue(int row) const
{
    const int target = row == -1 ? m_nCurrentItem : row;
    return target < 0 ? 0 : GetItemData(target);
}

void CAppCtrlList::SetValue(quintptr value, int row)
{
    const int target = row == -1 ? m_nCurrentItem : row;
    if (target >= 0)
        SetItemData(target, value);
}

void CAppCtrlList::SetText(const QString& text, int row, int column)
{
    // A cell outside the rows, or outside the columns made by AddColumn, is ignored without
    // notice.
    if (row >= 0 && row < GetItemCount() && column >= 0 && column < m_nColumns)
        SetItemText(row, column, text);
}

void CAppCtrlList::SetImageIndex(unsigned image, int row)
{
    const int target = row == -1 ? m_nCurrentItem : row;
    if (target >= 0)
        SetItem(target, 0, LVIF_IMAGE, QString(), static_cast<int>(image), 0, 0, 0);
}

void CAppCtrlList::UpdateValues()
{
    for (int row = 0; row < GetItemCount(); ++row) {
        // The row's user data is taken as a CAppParam pointer. Rows with 0 are skipped, and any
        // other value must point to a live parameter when this is called.
        auto* param = reinterpret_cast<CAppParam*>(GetItemData(row));
        if (!param)
            continue;
        SetText(param->IsFlagsEnable(kParamValueHidden) ? QStringLiteral("###") : param->GetFmtValue(nullptr),
                row, 1);
    }
    SizeAllColumns();
    viewport()->update();
}

void CAppCtrlList::SizeColumn(int column)
{
    FitColumn(column, m_nColumns);
}

void CAppCtrlList::SizeAllColumns()
{
    for (int column = 0; column < m_nColumns; ++column)
        SizeColumn(column);
}

// Modes.

void CAppCtrlList::ApplyColours()
{
    const bool face = m_bReadOnly && (m_bCheckMode || m_bSelectMode || m_bDisableMode);
    QPalette colours = palette();
    // The colour comes from the application's palette, not from the list's own, so the normal
    // background returns once the list is no longer read-only or has left the modes.
    const QColor back = QApplication::palette().color(face ? QPalette::Button : QPalette::Base);
    colours.setColor(QPalette::Base, back);
    setPalette(colours);
    viewport()->update();
}

void CAppCtrlList::SetModeCheck(int on)
{
    m_bCheckMode = on;
    if (on)
        SetImageList(&checkImages());
    ApplyColours();
}

void CAppCtrlList::SetModeSelect(int on)
{
    m_bSelectMode = on;
    ApplyColours();
}

void CAppCtrlList::SetModeDisable(int on)
{
    m_bDisableMode = on;
    ApplyColours();
}

// The current row.

void CAppCtrlList::OnCurrentChanged(QTreeWidgetItem* current)
{
    // Leaves out changes made under the guard, the loss of a current item, and selections made
    // while the link fills the page.
    if (m_bItemChangingGuard || !current || LinkActivating())
        return;
    m_nCurrentItem = indexOfTopLevelItem(current);
    m_OnChangeType = CAppLnkWnd::OPERATION_SELECT;
    ReportChange();
}

void CAppCtrlList::EndActivation()
{
    // The columns are sized while painting is still off, so the refilled list appears in one step
    // with its final widths.
    SizeAllColumns();
    setUpdatesEnabled(true);
    viewport()->update();
    const int count = GetItemCount();
    if (count == 0)
        return;
    // An index kept by RemoveAll may not fit the new rows: index 7 with 5 rows falls back to row
    // 0.
    if (m_nCurrentItem < 0 || m_nCurrentItem >= count)
        m_nCurrentItem = 0;
    SetCurrentItem(static_cast<unsigned>(m_nCurrentItem));
}

bool CAppCtrlList::event(QEvent* event)
{
    quintptr wParam = 0;
    if (kel::widgets::IsCtrlMessage(event, wmCtrlBeginActivate, wParam)) {
        // Painting stays off until the matching wmCtrlEndActivate, so each begin message needs its
        // end message.
        setUpdatesEnabled(false);
        return true;
    }
    if (kel::widgets::IsCtrlMessage(event, wmCtrlEndActivate, wParam)) {
        EndActivation();
        return true;
    }
    if (kel::widgets::IsCtrlMessage(event, wmReadOnly, wParam)) {
        // The list stays enabled when read-only; the flag changes its background and is tested by
        // the key and mouse handlers.
        m_bReadOnly = wParam != 0 ? 1 : 0;
        ApplyColours();
        static_cast<CAppCtrlEvent*>(event)->SetResult(0);
        return true;
    }
    return CListCtrlStyled::event(event);
}

// Keys and mouse.

void CAppCtrlList::ToggleCheck()
{
    if (!m_bCheckMode || m_bReadOnly || m_nCurrentItem < 0)
        return;
    LVITEM item;
    item.mask = LVIF_IMAGE;
    item.iItem = m_nCurrentItem;
    GetItem(item);
    // Image 1 becomes 0 and any other image becomes 1, so a row that had no tick image is ticked
    // at the first toggle.
    SetImageIndex(item.iImage == 1 ? 0 : 1, m_nCurrentItem);
}

void CAppCtrlList::OnProperties()
{
    if (Inert())
        return;
    // The tick changes before the report, so the link finds the new state when it reads the row.
    ToggleCheck();
    m_OnChangeType = CAppLnkWnd::OPERATION_PROPERTIES;
    ReportChange();
}

void CAppCtrlList::keyPressEvent(QKeyEvent* event)
{
    if (Inert())
        return;
    const bool current = m_nCurrentItem >= 0 && m_nCurrentItem < GetItemCount();
    if (event->key() == Qt::Key_Space) {
        if (current)
            OnProperties();
        // Space ends here even without a current row and does not reach the base class.
        return;
    }
    if (event->key() == Qt::Key_F2) {
        if (current) {
            // The column is fitted first because the editor takes its rectangle from the cell.
            SizeColumn(1);
            EditSubItem(m_nCurrentItem, 1);
        }
        return;
    }
    // A read-only list in select mode keeps its selection: the arrow keys do not reach the base
    // class, nor do clicks in mousePressEvent.
    if (m_bSelectMode && m_bReadOnly)
        return;
    CListCtrlStyled::keyPressEvent(event);
}

void CAppCtrlList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bEditInPlace && !m_bReadOnly && !m_bCheckMode) {
        int row = -1;
        int column = 0;
        const QPoint point = event->position().toPoint();
        // This hits only on the current row. A first click on another row therefore falls through
        // and selects it, and the next click on it asks for an editor.
        if (HitTestEx(point, row, column)) {
            SizeColumn(column);
            if (EditSubItem(row, column))
                return;
        }
    }
    // The base class makes the clicked row current before OnProperties below toggles the current
    // row.
    if (!(m_bSelectMode && m_bReadOnly))
        CListCtrlStyled::mousePressEvent(event);
    // A click on a row of a check list ticks or unticks it, and the link
    // hears of it as of a properties request.
    if (event->button() == Qt::LeftButton && m_bCheckMode && !m_bReadOnly &&
        itemAt(event->position().toPoint()))
        OnProperties();
}

void CAppCtrlList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press. In an editable check list a double click
    // thus toggles twice, once in mousePressEvent and once here, and the tick ends as it began.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        OnProperties();
}

void CAppCtrlList::focusInEvent(QFocusEvent* event)
{
    CListCtrlStyled::focusInEvent(event);
    if (QTreeWidgetItem* item = topLevelItem(m_nCurrentItem))
        scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CAppCtrlList::scrollContentsBy(int dx, int dy)
{
    // An editor's rectangle is set once, when it opens. Taking the focus closes the editor before
    // the cells move away beneath it.
    if (m_pEditor)
        setFocus();
    CListCtrlStyled::scrollContentsBy(dx, dy);
}

void CAppCtrlList::startDrag(Qt::DropActions)
{
    // Qt's own drag is not started; the link decides what the move does.
    if (CAppLnkWnd* link = GetLink())
        link->OnUserBeginMove(GetCtrlId());
}

int CAppCtrlList::HitTestEx(const QPoint& point, int& row, int& column)
{
    return HitTestCurrentRow(point, m_nCurrentItem, row, column);
}

// In-place editing.

int CAppCtrlList::EditSubItem(int row, int column)
{
    // Taking the focus closes an editor that is still open while the in-place registers still name
    // its cell.
    setFocus();
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item) {
        if (CAppLnkWnd* link = GetLink()) {
            if (row <= 0)
                link->PrevCtrl();
            else
                link->NextCtrl();
        }
        // No editor opened, yet 1 counts as handled: the focus has been passed on and the caller
        // has nothing more to do.
        return 1;
    }
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    viewport()->repaint();
    m_nInPlaceRow = row;
    m_nInPlaceColumn = column;
    m_OnChangeType = CAppLnkWnd::OPERATION_BEGIN_EDIT;
    // ReportChange also gives 1 without a link, so the link is tested first; otherwise a list
    // without a link would claim that an editor had opened.
    return GetLink() && ReportChange() ? 1 : 0;
}

int CAppCtrlList::EndCurrentEdit(const QString& value)
{
    // The value has to be in the register before the report, which carries only the control id.
    m_strInPlaceValue = value;
    m_OnChangeType = CAppLnkWnd::OPERATION_END_EDIT;
    if (!GetLink() || !ReportChange())
        return 0;
    // The column is fitted only after the link took the value, to suit the text now shown.
    SizeColumn(m_nInPlaceColumn);
    return 1;
}

void CAppCtrlList::OnEditInPlaceTab()
{
    const bool backwards = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    SizeColumn(m_nInPlaceColumn);
    if (WalkToEditableCell(m_nInPlaceRow, m_nInPlaceColumn, backwards, m_nColumns - 1,
                           [this](int row, int column) { return EditSubItem(row, column) != 0; }))
        return;
    // No further cell took an editor, so the focus leaves the list for the neighbouring control.
    if (CAppLnkWnd* link = GetLink())
        backwards ? link->PrevCtrl() : link->NextCtrl();
}

void CAppCtrlList::OnExitInPlaceControl()
{
    setFocus();
}

void CAppCtrlList::SelectInPlaceRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        // Selecting the row on behalf of an editor is no user selection: under the guard nothing
        // is reported and m_nCurrentItem stays as it was.
        m_bItemChangingGuard = 1;
        setCurrentItem(item);
        item->setSelected(true);
        m_bItemChangingGuard = 0;
    }
}

int CAppCtrlList::GetStringWidth(const QString& text)
{
    return fontMetrics().horizontalAdvance(text);
}

bool CAppCtrlList::EnsureColumnVisible(int column, bool partialOK)
{
    return ScrollColumnIntoView(column, partialOK);
}

void CAppCtrlList::Widen(int column, int extra)
{
    WidenColumn(column, extra, m_nColumns);
}

QRect CAppCtrlList::EditorRect(int leastWidth)
{
    return CellEditorRect(m_nInPlaceRow, m_nInPlaceColumn, m_nColumns, leastWidth);
}

// An editor still open closes itself when it loses the focus.
void CAppCtrlList::TakeEditor(QWidget* editor)
{
    m_pEditor = editor;
}

void CAppCtrlList::ShowEditString(unsigned maxLength)
{
    const QRect cell = EditorRect(kLeastEditorWidth);
    if (cell.isEmpty())
        return;
    auto* edit = new CAppCtrlEditString(maxLength);
    TakeEditor(edit);
    // The editor starts with the cell's present text, all of it selected, so that typing replaces
    // it.
    edit->CreateInPlace(viewport(), cell, kEditId, GetItemText(m_nInPlaceRow, m_nInPlaceColumn));
    edit->selectAll();
}

void CAppCtrlList::ShowEditNumeric(unsigned bases, unsigned base, const CAppVariant& value,
                                   const QString& defaultText, unsigned options)
{
    if (EditorRect(kLeastEditorWidth).isEmpty())
        return;
    if (QTreeWidgetItem* item = topLevelItem(m_nInPlaceRow))
        Widen(m_nInPlaceColumn, visualItemRect(item).height());
    // Widening changed the column, so the rectangle tested above is out of date and is taken
    // again.
    const QRect cell = EditorRect(kLeastEditorWidth);
    // Options of 0 stand for 255.
    auto* edit = new CAppCtrlEditNumeric(1, options ? options : 255);
    TakeEditor(edit);
    edit->SetValue(value);
    edit->SetInPlaceDefaultText(defaultText);
    edit->CreateInPlace(viewport(), cell, kEditId);
    edit->SetValideBase(static_cast<int>(bases));
    edit->SetBase(base);
    edit->SetValue(value);
    edit->selectAll();
}

void CAppCtrlList::ShowCombo(const QStringList& entries, int selected)
{
    if (EditorRect(kLeastComboWidth).isEmpty())
        return;
    Widen(m_nInPlaceColumn, kComboWidening);
    const QRect cell = EditorRect(kLeastComboWidth);
    // After the widening the cell may start outside the visible part of the list, and then no box
    // is opened.
    if (cell.left() < 0 || cell.left() >= viewport()->width())
        return;
    auto* combo = new CAppCtrlCombo;
    TakeEditor(combo);
    combo->setParent(viewport());
    combo->setObjectName(QString::number(kComboId));
    combo->SetIsEditInPlace(1);
    combo->FillInPlaceCombo(entries, selected);
    // The box is at least as high as its size hint: a cell of 17 with a hint of 22 gives 22, which
    // covers part of the row below.
    combo->setGeometry(cell.left(), cell.top(), cell.width(),
                       qMax(cell.height(), combo->sizeHint().height()));
    combo->view()->setMaximumHeight(kComboDropHeight);
    combo->show();
    combo->setFocus();
}

void CAppCtrlList::ShowAddressEdit(const QByteArray& bytes, int parts, wchar_t separator,
                                   const QString& format, int limit)
{
    if (EditorRect(kLeastEditorWidth).isEmpty())
        return;
    // Refuses 0 or more than 10 parts before the list changes.
    auto address = std::make_unique<CAppMaskAddrCtl>(static_cast<unsigned>(qMax(parts, 0)), separator, format,
                                                     static_cast<unsigned>(qMax(limit, 0)));
    const int width = kAddressPartWidth * parts;
    // The last column keeps its width. Any other is set to the address width, and the column after
    // it is fitted again.
    if (m_nInPlaceColumn + 1 < m_nColumns) {
        setColumnWidth(m_nInPlaceColumn, width);
        SizeColumn(m_nInPlaceColumn + 1);
    }
    QRect cell = EditorRect(kLeastEditorWidth);
    if (cell.isEmpty())
        return;
    // The editor gets the full width for its parts, whatever the width of the cell.
    cell.setWidth(width);
    TakeEditor(address.get());
    address->SetIsEditInPlace(true);
    address->SetListCtrlPtr(this);
    address->setFont(font());
    address->Create(viewport(), cell, kAddressId);
    address->SetData(bytes);
    address->SetDefaultData(bytes);
    // Ownership is given up only after the set-up, so the early return above, or an exception,
    // still frees the editor.
    address.release()->setFocus();
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlList)
