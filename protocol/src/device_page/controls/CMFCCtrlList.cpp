// The rows of the device pages' parameter list: binding, the rows the
// modes show, the current row, the help text, keys, mouse and the menu.
#include "CMFCCtrlList.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"

#include "CAppDynamic.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppWndTools.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Text numbers handed to ProtocolString, for the two menu entries and then the three column
// titles.
constexpr unsigned kListPropertiesText = 11131;
constexpr unsigned kListEditText = 11132;
constexpr unsigned kListNameColumnText = 11133;
constexpr unsigned kListValueColumnText = 11134;
constexpr unsigned kListUnitColumnText = 11135;

// Parameter flags the rows read.
constexpr quint32 kListFlagHidden = 0x1;
// A row shows these two states in its image; the expert flag also decides, together with the mode,
// whether the row is there at all.
constexpr quint32 kListFlagReadOnly = 0x2;
constexpr quint32 kListFlagDevelopment = 0x4;
constexpr quint32 kListFlagExpert = 0x8;
constexpr quint32 kListFlagValueHidden = 0x4000;

// The classes whose rows show the fixed images of the list's image table.
constexpr int kListFixedImageReadOnly = 53;
constexpr int kListFixedImageExpert = 17;
constexpr int kListFixedImage = 41;

// The exact class name is compared, so a class derived from one of these under a name of its own
// takes its image from the resources instead.
bool hasFixedImage(const QString& className)
{
    return className == u"CUserParamNumericEIP" || className == u"CUserParamProx" ||
           className == u"CUserParamRack" || className == u"CUserParamVariant";
}

// Read-only is asked first and wins: a parameter with both flags (0xA) gives "RO", never "EX".
QString rowImageSuffix(CAppParam* param)
{
    if (param->IsFlagsEnable(kListFlagReadOnly))
        return QStringLiteral("RO");
    if (param->IsFlagsEnable(kListFlagExpert))
        return QStringLiteral("EX");
    return QString();
}

// Each flag can only take the row away. A parameter with both the expert and the development flag
// (0xC) needs both modes on, and the hidden flag keeps it out in every mode.
bool rowShown(CAppParam* param)
{
    if (param->IsFlagsEnable(kListFlagExpert) && !IsExpertMode())
        return false;
    if (param->IsFlagsEnable(kListFlagDevelopment) && !IsDevMode())
        return false;
    return !param->IsFlagsEnable(kListFlagHidden);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CMFCCtrlList, CListCtrlStyled)

CMFCCtrlList::CMFCCtrlList()
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Keyboard, mouse and setCurrentItem all end in this one signal, which keeps m_nCurrentItem
    // and the help text in step with the view.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentChanged(current); });
}

CMFCCtrlList::~CMFCCtrlList()
{
    // The guard and the blocked signals keep OnCurrentChanged from running while the base classes
    // take the items down.
    m_bItemChangingGuard = 1;
    blockSignals(true);
    // The pointer is a QPointer: if the button has already gone, it is null and the delete does
    // nothing.
    delete m_pOptionButton.data();
}

void CMFCCtrlList::PreSubclassWindow()
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setRootIsDecorated(false);
    // The selected row keeps its active colour while the window is inactive.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    setPalette(colours);
    // The button needs a parent to stand on. The test for an existing button, like the one for the
    // menu below, lets a second call pass without making another.
    if (m_bWithOptionButton && parentWidget() && !m_pOptionButton) {
        m_pOptionButton = PlaceOptionButton([this] { PopupMenu(); });
    }
    if (!m_pMenu) {
        m_pMenu = new QMenu(this);
        m_pMenu->addAction(ProtocolString(kListPropertiesText), this,
                           [this] { OnCommand(kCommandProperties); });
        m_pMenu->addAction(ProtocolString(kListEditText), this, [this] { OnCommand(kCommandEdit); });
    }
}

// m_nColumns is both the insert position and the running count, so it must grow only after a
// column was really added. Only withUnit equal to 1 brings the third column, and BuildRows writes
// units only when the count is exactly 3.
void CMFCCtrlList::SetStandardColumns(int withUnit)
{
    QList<unsigned> titles{kListNameColumnText, kListValueColumnText};
    if (withUnit == 1)
        titles.append(kListUnitColumnText);
    for (unsigned title : titles) {
        if (InsertColumn(m_nColumns, ProtocolString(title), LVCFMT_LEFT) < 0)
            KEL_THROW(QStringLiteral("InsertColumn error"));
        ++m_nColumns;
    }
    SizeAllColumns();
}

// Binding.

void CMFCCtrlList::Bind(const AfterFill& callback, const QList<CAppParam*>& params, CAppResources* resources,
                        int notify)
{
    // Binding only stores; rows appear with the next BuildRows. The parameters are kept as plain
    // pointers and are not owned, so they must outlive both the binding and the rows made from it.
    m_AfterFill = callback;
    m_pResources = resources;
    m_bNotifyMode = notify;
    m_BoundParams = params;
    // Without resources the image list set earlier stays, and RowImage gives 0 for classes without
    // a fixed image.
    if (resources)
        SetImageList(resources->GetImageList());
}

// The names are looked up in the node's group, not in the node itself. A null node or one without
// a group binds an empty list, so BuildRows then makes no rows.
void CMFCCtrlList::BindNames(const AfterFill& callback, CAppParam* node, const QStringList& names,
                             CAppResources* resources)
{
    QList<CAppParam*> params;
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    for (const QString& name : names) {
        CAppParam* found = nullptr;
        if (group && group->GetAt<CAppParam>(name, found) && found)
            params.append(found);
    }
    Bind(callback, params, resources, 0);
}

void CMFCCtrlList::BindGroup(const AfterFill& callback, CAppParamGroup* group, CAppResources* resources)
{
    // The parameters are gathered in a local list and bound after the loop, so an error raised for
    // a null child leaves the former binding whole. A null group binds nothing.
    QList<CAppParam*> params;
    for (unsigned i = 0; group && i < group->GetCount(); ++i) {
        CAppParam* child = nullptr;
        group->GetAt<CAppParam>(group->GetKeyAt(i), child);
        if (!child)
            RaiseBadPointer(__FILE__, __LINE__);
        params.append(child);
    }
    Bind(callback, params, resources, 0);
}

void CMFCCtrlList::BindArray(const AfterFill& callback, const QList<CAppParam*>& params,
                             CAppResources* resources, int notify)
{
    Bind(callback, params, resources, notify);
}

// Rows.

QString CMFCCtrlList::ValueText(CAppParam* param) const
{
    // The mask stands in for the value wherever the column is written, by BuildRows and by
    // UpdateValues alike.
    return param->IsFlagsEnable(kListFlagValueHidden) ? QStringLiteral("###")
                                                      : param->GetFmtValue(m_pResources);
}

// For a class with fixed images the suffix picks the number: a read-only CUserParamRack gets 53,
// an expert one 17, any other 41. Other classes pass the suffix on to the resources.
int CMFCCtrlList::RowImage(CAppParam* param) const
{
    const QString suffix = rowImageSuffix(param);
    if (hasFixedImage(param->GetClassName())) {
        if (suffix == u"RO")
            return kListFixedImageReadOnly;
        return suffix == u"EX" ? kListFixedImageExpert : kListFixedImage;
    }
    return m_pResources ? m_pResources->GetImageIndex(param, suffix) : 0;
}

// Rows are appended to those already there, so a refill has to call RemoveAll first, as
// AfterChange does.
int CMFCCtrlList::BuildRows()
{
    // The editor is only forgotten here, its text is not applied. With the pointer null, scrolling
    // caused by the fill does not pull the focus in scrollContentsBy.
    m_pEditor = nullptr;
    for (CAppParam* param : m_BoundParams) {
        // Skipped parameters make row numbers differ from positions in m_BoundParams: with the
        // second of three hidden, the third stands in row 1. Use FindParamRow or GetParam to go
        // from one to the other.
        if (!param || !rowShown(param))
            continue;
        const int row =
            AddItem(reinterpret_cast<quintptr>(param), param->GetName(nullptr, 1), RowImage(param));
        SetText(ValueText(param), row, 1);
        if (m_nColumns == 3)
            SetText(param->GetUnit(nullptr), row, 2);
    }
    AfterRows();
    return 1;
}

// Only the value texts are renewed. Rows are neither added nor removed, so a change of mode or
// flags needs RemoveAll and BuildRows; bound parameters without a row are passed over.
void CMFCCtrlList::UpdateValues()
{
    m_pEditor = nullptr;
    for (CAppParam* param : m_BoundParams) {
        const int row = FindParamRow(param);
        if (row >= 0)
            SetText(ValueText(param), row, 1);
    }
    AfterRows();
}

void CMFCCtrlList::AfterRows()
{
    // The callback replaces the sizing, so one that wants fitted columns has to see to them
    // itself.
    if (m_AfterFill)
        m_AfterFill(this);
    else
        SizeAllColumns();
    viewport()->update();
}

void CMFCCtrlList::SizeColumn(int column)
{
    FitColumn(column, m_nColumns);
}

void CMFCCtrlList::SizeAllColumns()
{
    for (int column = 0; column < m_nColumns; ++column)
        SizeColumn(column);
}

// Both flags are needed for Inert, which stops the menu commands and keys; the mouse press looks
// at m_bReadOnly alone.
void CMFCCtrlList::SetReadOnlyMode(int readOnly)
{
    m_bDisableMode = readOnly;
    m_bReadOnly = readOnly;
}

int CMFCCtrlList::AddItem(quintptr userData, const QString& text, int image)
{
    return AppendItem(userData, text, image);
}

void CMFCCtrlList::RemoveItem(int row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    // While the row goes, Qt may move the current item by itself; the guard keeps that passing
    // state out of m_nCurrentItem and the help text.
    m_bItemChangingGuard = 1;
    DeleteItem(row);
    m_bItemChangingGuard = 0;
    const int count = GetItemCount();
    // The row that moved up takes over, or the new last one. Of five rows, removing row 1 selects
    // row 1 again, and removing row 4 gives qMin(4, 3), row 3.
    if (count == 0)
        m_nCurrentItem = -1;
    else
        SetCurrentItem(qMin(row, count - 1));
}

// The binding is left alone, so BuildRows can fill the list again from the same parameters.
void CMFCCtrlList::RemoveAll()
{
    m_bItemChangingGuard = 1;
    DeleteAllItems();
    m_bItemChangingGuard = 0;
    m_nCurrentItem = -1;
}

// Row -1 gives -1 and not the first row, so a walk has to start from a real row. With three rows,
// 1 gives 2 and 2 gives -1.
int CMFCCtrlList::GetNextItem(int row) const
{
    const int next = row + 1;
    return row >= 0 && next < GetItemCount() ? next : -1;
}

int CMFCCtrlList::GetPreviousItem(int row) const
{
    return row > 0 && row < GetItemCount() ? row - 1 : -1;
}

void CMFCCtrlList::SetImageIndex(int image, int row)
{
    // Here -1 means the current row, while in GetValue and SetValue it means the first selected
    // one.
    const int target = row == -1 ? m_nCurrentItem : row;
    if (target >= 0)
        SetItem(target, 0, LVIF_IMAGE, QString(), image, 0, 0, 0);
}

void CMFCCtrlList::SetText(const QString& text, int row, int column)
{
    if (row >= 0 && row < GetItemCount() && column >= 0 && column < m_nColumns)
        SetItemText(row, column, text);
}

int CMFCCtrlList::GetFirstSelected() const
{
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemState(row, LVIS_SELECTED))
            return row;
    return -1;
}

quintptr CMFCCtrlList::GetValue(int row) const
{
    // With nothing selected the result is 0, which cannot be told from a row whose data is 0.
    const int target = row == -1 ? GetFirstSelected() : row;
    return target < 0 ? 0 : GetItemData(target);
}

void CMFCCtrlList::SetValue(quintptr value, int row)
{
    const int target = row == -1 ? GetFirstSelected() : row;
    if (target >= 0)
        SetItemData(target, value);
}

int CMFCCtrlList::SetCurrentItem(int row)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return 0;
    // Set here as well as in OnCurrentChanged, because Qt sends no signal when the item is already
    // the current one, as can happen after RemoveItem.
    m_nCurrentItem = row;
    setCurrentItem(item);
    item->setSelected(true);
    // A handler of the signal may have moved the current item on; the caller then gets 0 and
    // nothing is scrolled.
    if (currentItem() != item)
        return 0;
    scrollToItem(item, QAbstractItemView::EnsureVisible);
    return 1;
}

CAppParam* CMFCCtrlList::GetParam(int row) const
{
    if (row < 0)
        return nullptr;
    auto* param = reinterpret_cast<CAppParam*>(GetItemData(row));
    // Row data is a bare number that SetValue can replace, so the runtime class is checked and an
    // object of another class gives null.
    return param && CAppDynamic::GetPtrClass(CAppParam::GetThisClass(), param) ? param : nullptr;
}

int CMFCCtrlList::FindParamRow(CAppParam* param) const
{
    // A null parameter ends the search at once; otherwise it would match a row whose data is 0.
    for (int row = 0; param && row < GetItemCount(); ++row)
        if (GetItemData(row) == reinterpret_cast<quintptr>(param))
            return row;
    return -1;
}

bool CMFCCtrlList::EnsureColumnVisible(int column, bool partialOK)
{
    return ScrollColumnIntoView(column, partialOK);
}

int CMFCCtrlList::HitTestEx(const QPoint& point, int& row, int& column)
{
    return HitTestCurrentRow(point, m_nCurrentItem, row, column);
}

void CMFCCtrlList::SelectInPlaceRow(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        // Under the guard only the view's selection moves: m_nCurrentItem and the help text stay
        // as they were.
        m_bItemChangingGuard = 1;
        setCurrentItem(item);
        item->setSelected(true);
        m_bItemChangingGuard = 0;
    }
}

int CMFCCtrlList::GetStringWidth(const QString& text)
{
    return fontMetrics().horizontalAdvance(text);
}

// The current row and its help.

void CMFCCtrlList::OnCurrentChanged(QTreeWidgetItem* current)
{
    // Qt reports a null current item when the list runs empty; RemoveAll and RemoveItem set
    // m_nCurrentItem themselves in that case.
    if (m_bItemChangingGuard || !current)
        return;
    m_nCurrentItem = indexOfTopLevelItem(current);
    if (m_nCurrentItem >= 0)
        ShowHelp(m_nCurrentItem);
}

void CMFCCtrlList::ShowHelp(int row)
{
    CAppParam* param = GetParam(row);
    QWidget* page = parentWidget();
    // The help control is looked up on the list's direct parent, so without a parent, or with the
    // control elsewhere, no help is shown.
    QWidget* help = page ? kel::widgets::GetDlgItem(page, kHelpTextId) : nullptr;
    if (!param || !help)
        return;
    QString text = param->GetHelp();
    // Both line-end styles are first brought to "\n" and then to "\r\n". Replacing "\n" straight
    // away would turn an existing "\r\n" into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    kel::widgets::SetWindowText(help, text);
}

// Keys, mouse and the menu.

void CMFCCtrlList::PopupMenu()
{
    if (!m_pMenu)
        return;
    // The menu opens under the option button, or under the list itself when SetOptionButton turned
    // the button off.
    const QWidget* anchor = m_pOptionButton ? static_cast<QWidget*>(m_pOptionButton) : this;
    m_pMenu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void CMFCCtrlList::OnCommand(unsigned command)
{
    if (Inert())
        return;
    if (command == kCommandProperties) {
        OnProperties();
    } else if (command == kCommandEdit) {
        const int row = GetFirstSelected();
        if (row >= 0) {
            // The value column is fitted before the editor opens, so that the cell has its width
            // when the editor is laid over it.
            SizeColumn(1);
            EditSubItem(row, 1);
        }
    }
}

void CMFCCtrlList::keyPressEvent(QKeyEvent* event)
{
    // Space and F2 end here even when the list is inert, so the base class never handles them in
    // its own way.
    if (event->key() == Qt::Key_Space) {
        OnCommand(kCommandProperties);
        return;
    }
    if (event->key() == Qt::Key_F2) {
        OnCommand(kCommandEdit);
        return;
    }
    CListCtrlStyled::keyPressEvent(event);
}

void CMFCCtrlList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_bReadOnly && !m_bCheckMode) {
        int row = -1;
        int column = 0;
        // The hit test answers only for the current row: a first click on another row just selects
        // it, and a second click opens the editor. Once an editor is open the press is not passed
        // on, as the view would handle it as a selection click.
        if (HitTestEx(event->position().toPoint(), row, column)) {
            SizeColumn(column);
            if (EditSubItem(row, column))
                return;
        }
    }
    CListCtrlStyled::mousePressEvent(event);
}

void CMFCCtrlList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // itemAt is null in the empty area below the rows, so a double-click there opens nothing.
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
        OnCommand(kCommandProperties);
}

void CMFCCtrlList::focusInEvent(QFocusEvent* event)
{
    CListCtrlStyled::focusInEvent(event);
    // With nothing selected GetFirstSelected gives -1, for which topLevelItem returns null, and
    // the view stays where it is.
    if (QTreeWidgetItem* item = topLevelItem(GetFirstSelected()))
        scrollToItem(item, QAbstractItemView::EnsureVisible);
}

void CMFCCtrlList::scrollContentsBy(int dx, int dy)
{
    // Scrolling ends an open edit, as the editor would stand over another
    // cell.
    if (m_pEditor)
        setFocus();
    CListCtrlStyled::scrollContentsBy(dx, dy);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CMFCCtrlList)
