// The in-place editors of the device pages' parameter list: which editor a
// parameter's class gets, where it stands, and the Tab walk over the cells.
#include "CMFCCtrlList.h"

#include "CUserCtrlCombo.h"
#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"

#include "CAppCtrlCombo.h"
#include "CAppCtrlEditNumeric.h"
#include "CAppCtrlEditString.h"
#include "CAppMaskAddrCtl.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

namespace {

// Either bit keeps EditSubItem from opening an editor. CanOpenProperties tests the same two values
// under its own names, so a change here has to be made there as well.
constexpr quint32 kEditFlagReadOnly = 0x2;
constexpr quint32 kEditFlagNotEditable = 0x40;
constexpr int kEditLeastWidth = 4;
constexpr int kEditLeastComboWidth = 9;
constexpr int kEditComboWidening = 20;
constexpr int kEditComboDropHeight = 5000;
// Width in pixels for each part of an address: four parts make an editor of 180.
constexpr int kEditAddressPartWidth = 45;
constexpr int kValueColumn = 1;

} // namespace

// Works on the cell in m_nInPlaceRow and m_nInPlaceColumn, so both must be set before it is
// called. The rectangle is a snapshot: after a column changes its width it has to be asked for
// again.
QRect CMFCCtrlList::EditorRect(int leastWidth)
{
    return CellEditorRect(m_nInPlaceRow, m_nInPlaceColumn, m_nColumns, leastWidth);
}

void CMFCCtrlList::Widen(int column, int extra)
{
    WidenColumn(column, extra, m_nColumns);
}

// Answers 1 when an editor stands over the cell and 0 when the cell takes none; the Tab walk
// relies on that answer to go on searching.
int CMFCCtrlList::EditSubItem(int row, int column)
{
    // Taking the focus makes an editor that is still open end its edit now, while the in-place row
    // and column still name its cell; EndCurrentEdit is given only the text, not the position.
    setFocus();
    viewport()->repaint();
    CAppParam* param = GetParam(row);
    // A refused cell returns before the in-place position is overwritten. Only column 1 holds
    // values, so the walk gets 0 for the others.
    if (!param || param->IsFlagsEnable(kEditFlagReadOnly) || param->IsFlagsEnable(kEditFlagNotEditable) ||
        column != kValueColumn)
        return 0;
    m_nInPlaceRow = row;
    m_nInPlaceColumn = column;
    return OpenEditor(param) ? 1 : 0;
}

// Picks the editor by the exact class name, and each static_cast rests on that comparison: a new
// parameter class gets no editor until its name is added here. The Show methods return nothing and
// may give up on an empty cell, so the answer is read from m_pEditor.
bool CMFCCtrlList::OpenEditor(CAppParam* param)
{
    const QString className = param->GetClassName();
    if (className == u"CUserParamNumericEIP") {
        auto* numeric = static_cast<CUserParamNumericEIP*>(param);
        // FormatScaledValue sets this to nonzero when the parameter scales. The editor then starts
        // from the scaled text, otherwise from the raw value.
        int scaled = 0;
        const QString scaledText = numeric->FormatScaledValue(numeric->GetVariant(), scaled);
        ShowEditNumeric(numeric->GetAllowedBases(m_pResources), numeric->GetBase(m_pResources),
                        scaled ? CAppVariant(scaledText) : numeric->GetVariant(),
                        numeric->GetFmtValue(m_pResources), numeric->GetTextLimit());
    } else if (className == u"CAppParamNumeric") {
        auto* numeric = static_cast<CAppParamNumeric*>(param);
        ShowEditNumeric(numeric->GetAllowedBases(m_pResources), numeric->GetBase(m_pResources),
                        numeric->GetVariant(), numeric->GetFmtValue(m_pResources), numeric->GetTextLimit());
    } else if (className == u"CAppParamValue") {
        ShowEditString(static_cast<CAppParamValue*>(param)->GetTextLimit());
    } else if (className == u"CUserParamEnumSingleEIP" || className == u"CAppParamEnumSingle") {
        // Both enumeration classes are used through CAppParamEnumSingle; the current index is
        // passed on as the position within the texts just read.
        auto* choice = static_cast<CAppParamEnumSingle*>(param);
        QStringList texts;
        choice->GetData(texts);
        ShowCombo(texts, static_cast<int>(choice->GetCurrentIndex()));
    } else if (className == u"CUserParamNumAndEnum") {
        ShowNumAndEnum(param);
    } else if (className == u"CAppParamAddress") {
        ShowAddressEdit(param);
    } else {
        return false;
    }
    return m_pEditor != nullptr;
}

void CMFCCtrlList::ShowEditNumeric(unsigned bases, unsigned base, const CAppVariant& value,
                                   const QString& defaultText, unsigned limit)
{
    // Tested before widening, so that a cell without room for an editor leaves the column as it
    // was.
    if (EditorRect(kEditLeastWidth).isEmpty())
        return;
    // The column grows by the height of the row, 20 pixels for a row 20 high, and the rectangle is
    // then measured anew.
    if (QTreeWidgetItem* item = topLevelItem(m_nInPlaceRow))
        Widen(m_nInPlaceColumn, visualItemRect(item).height());
    const QRect cell = EditorRect(kEditLeastWidth);
    // A limit of 0 stands for none given and becomes 255.
    auto* edit = new CMFCCtrlEditNumeric(1, limit ? limit : 255);
    m_pEditor = edit;
    m_InPlaceBase = base;
    edit->SetValue(value);
    edit->SetInPlaceDefaultText(defaultText);
    edit->CreateInPlace(viewport(), cell, kEditId);
    edit->SetValideBase(static_cast<int>(bases));
    edit->SetBase(base);
    // Set a second time, now that the allowed bases and the base are in place. The selection has
    // to follow the last change of the text to cover all of it.
    edit->SetValue(value);
    edit->selectAll();
}

// Starts from the text displayed in the cell, not from the parameter's value. The column is not
// widened, so one measurement is enough.
void CMFCCtrlList::ShowEditString(unsigned limit)
{
    const QRect cell = EditorRect(kEditLeastWidth);
    if (cell.isEmpty())
        return;
    auto* edit = new CMFCCtrlEditString(limit);
    m_pEditor = edit;
    edit->CreateInPlace(viewport(), cell, kEditId, GetItemText(m_nInPlaceRow, m_nInPlaceColumn));
    edit->selectAll();
}

// Gives the rectangle for a combo after widening the column by 20 pixels, or an empty one, with
// the column untouched, when the cell has no room. Callers test for empty before they create
// anything.
QRect CMFCCtrlList::ComboCell()
{
    if (EditorRect(kEditLeastComboWidth).isEmpty())
        return QRect();
    Widen(m_nInPlaceColumn, kEditComboWidening);
    return EditorRect(kEditLeastComboWidth);
}

void CMFCCtrlList::AdoptCombo(QComboBox* combo)
{
    m_pEditor = combo;
    // The viewport owns the combo from here on. Changing the parent also hides a widget, which is
    // why PlaceCombo has to show it.
    combo->setParent(viewport());
    combo->setObjectName(QString::number(kComboId));
}

void CMFCCtrlList::PlaceCombo(QComboBox* combo, const QRect& cell)
{
    // A combo is never made lower than its size hint: in a row 18 high with a hint of 24 it gets
    // 24 and covers part of the next row.
    combo->setGeometry(cell.left(), cell.top(), cell.width(),
                       qMax(cell.height(), combo->sizeHint().height()));
    combo->view()->setMaximumHeight(kEditComboDropHeight);
    combo->show();
    // The edit ends when the focus leaves, so the combo must first have it.
    combo->setFocus();
}

void CMFCCtrlList::ShowCombo(const QStringList& entries, int selected)
{
    const QRect cell = ComboCell();
    if (cell.isEmpty())
        return;
    auto* combo = new CMFCCtrlCombo;
    AdoptCombo(combo);
    // Keeps the combo out of the Tab chain; setFocus in PlaceCombo still works with this policy.
    combo->setFocusPolicy(Qt::ClickFocus);
    combo->SetIsEditInPlace(1);
    combo->FillInPlaceCombo(entries, selected);
    PlaceCombo(combo, cell);
}

void CMFCCtrlList::ShowNumAndEnum(CAppParam* param)
{
    const QRect cell = ComboCell();
    if (cell.isEmpty())
        return;
    auto* combo = new CUserCtrlCombo;
    // The combo measures its names with the list it finds among its
    // parents: adopted first.
    AdoptCombo(combo);
    // Must be on before the combo gets the focus, since it ignores a loss of the focus while it is
    // not editing.
    combo->SetEditInPlace(1);
    combo->SetParamInPlace(static_cast<CUserParamNumAndEnum*>(param));
    PlaceCombo(combo, cell);
}

// Builds the control before touching the list and holds it in a unique_ptr, so each early return
// deletes it. m_pEditor is set only at the end, when the control is complete.
void CMFCCtrlList::ShowAddressEdit(CAppParam* param)
{
    if (EditorRect(kEditLeastWidth).isEmpty())
        return;
    auto* address = static_cast<CAppParamAddress*>(param);
    QByteArray bytes;
    address->GetData(bytes);
    QString separator;
    address->GetSeparator(separator);
    QString format;
    address->GetFormat(format);
    // A negative count is passed on as 0, which the constructor refuses, instead of wrapping round
    // to a huge unsigned number.
    const int parts = address->GetPartNumber();
    // Refuses 0 or more than 10 parts before the list changes.
    auto editor = std::make_unique<CMFCMaskAddrCtl>(
        static_cast<unsigned>(qMax(parts, 0)),
        separator.isEmpty() ? L'.' : static_cast<wchar_t>(separator.at(0).unicode()), format,
        static_cast<unsigned>(qMax(address->GetMax(), 0)));
    const int width = kEditAddressPartWidth * parts;
    // The value column takes the exact width of the parts only when another column follows, which
    // is then sized anew.
    if (m_nInPlaceColumn + 1 < m_nColumns) {
        setColumnWidth(m_nInPlaceColumn, width);
        SizeColumn(m_nInPlaceColumn + 1);
    }
    // Measured after the column changed. Data with fewer bytes than the address has parts gets no
    // editor.
    QRect cell = EditorRect(kEditLeastWidth);
    if (cell.isEmpty() || bytes.size() < parts)
        return;
    cell.setWidth(width);
    editor->SetIsEditInPlace(true);
    editor->SetListCtrlPtr(this);
    editor->setFont(font());
    editor->Create(viewport(), cell, kAddressId);
    // The same bytes serve as the content and as the default.
    editor->SetData(bytes);
    editor->SetDefaultData(bytes);
    m_pEditor = editor.get();
    editor.release()->setFocus();
}

// Stores the text, forgets the editor and sizes the value column again, which the editor may have
// widened. The editor is not deleted here, and the answer is always 1, accepted.
int CMFCCtrlList::EndCurrentEdit(const QString& text)
{
    ApplyInPlaceValue(text);
    m_pEditor = nullptr;
    SizeColumn(kValueColumn);
    return 1;
}

void CMFCCtrlList::OnEditInPlaceTab()
{
    // No key event arrives here, so the direction comes from the state of the Shift key.
    const bool backwards = QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    SizeColumn(m_nInPlaceColumn);
    // Cells are tried by opening them: the first for which EditSubItem answers nonzero already has
    // its editor, and nothing is left to do.
    if (WalkToEditableCell(m_nInPlaceRow, m_nInPlaceColumn, backwards, m_nColumns - 1,
                           [this](int row, int column) { return EditSubItem(row, column) != 0; }))
        return;
    // Past the cells the focus goes on to the page's next control (the
    // previous one backwards), which ends the open edit.
    setFocus();
    focusNextPrevChild(!backwards);
}

void CMFCCtrlList::CloseInPlaceEditor()
{
    // Guarded, because the editor may delete itself while it handles the Enter sent below.
    QPointer<QWidget> editor = m_pEditor;
    if (!editor)
        return;
    // As Enter typed in the editor (in an address control: in its part
    // that has the focus, else its first): it applies and closes.
    QWidget* target = editor;
    // isAncestorOf is false for the widget itself. A combo that has the focus therefore falls
    // through to its edit field, and an editor without such a child gets the key directly.
    if (QWidget* focused = QApplication::focusWidget(); focused && editor->isAncestorOf(focused))
        target = focused;
    else if (auto* field = editor->findChild<QLineEdit*>())
        target = field;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent delivers at once, so whatever the key sets off directly has happened on return.
    QApplication::sendEvent(target, &enter);
    // An editor that is still there and still current did not close on the key; taking its focus
    // away is the other way to end the edit.
    if (editor && m_pEditor == editor)
        setFocus();
}
