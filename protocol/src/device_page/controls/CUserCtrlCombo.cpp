/*
 * Runs an editable combo for values with and without names, on a page or over a list cell. User
 * input updates m_strText and m_nSelected; in place, the latter is compared with m_nStartSelection
 * to decide whether anything is handed to the list. Keys and focus changes of the combo and of its
 * edit field meet in InPlaceKey, OnFocusIn and OnFocusOut, and the loss of the focus leads to
 * EndInPlaceEdit. For use in place, the combo needs its parent before SetParamInPlace, which looks
 * for the owner there.
 */
#include "CUserCtrlCombo.h"

#include "UserParamNumAndEnum.h"

#include "CAppEmptyProfile.h"
#include "CAppInPlaceOwner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {
constexpr int kComboDropMargin = 10;
} // namespace

KEL_IMPLEMENT_ROOT_DYNCREATE(CUserCtrlCombo)

QString VariantToCString(const CAppVariant& value)
{
    if (value.GetType() == CAppVariant::VT_BSTR)
        return value.RawText();
    return value.ToString();
}

CUserCtrlCombo::CUserCtrlCombo()
{
    // Creates the edit field, so it must come before the uses of lineEdit below. NoInsert keeps
    // Enter from adding the typed text as an entry.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // Both signals report only the user's actions, so selecting or setting text from code does not
    // run these handlers.
    connect(this, &QComboBox::activated, this, [this](int index) { OnSelectionConfirmed(index); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { OnTextEdited(text); });
}

CUserCtrlCombo::~CUserCtrlCombo() = default;

void CUserCtrlCombo::Select(int index)
{
    setCurrentIndex(index);
    // Read back instead of copied: an index outside the list leaves -1 here.
    m_nSelected = currentIndex();
}

void CUserCtrlCombo::SetParam(CUserParamNumAndEnum* param)
{
    m_pParam = param;
    if (!param)
        return;
    QStringList names;
    param->GetValueTexts(names);
    addItems(names);
    const CAppVariant value = param->GetVariant();
    QString name;
    if (param->ValueToText(value, name)) {
        SelectText(name);
        return;
    }
    // The value has no name. With three names and an unscaled value of 7, "7" becomes the fourth
    // entry, index 3, and is selected.
    int scaled = 0;
    const QString text = param->FormatScaledValue(value, scaled);
    addItem(scaled ? text : VariantToCString(value));
    Select(count() - 1);
    m_strText = itemText(count() - 1);
}

void CUserCtrlCombo::SelectText(const QString& text)
{
    const int index = findText(text, Qt::MatchStartsWith);
    if (index >= 0)
        Select(index);
    // Remembered even when no entry matches; the selection then stays as it was.
    m_strText = text;
}

void CUserCtrlCombo::SetValue(const CAppVariant& value)
{
    m_strText = VariantToCString(value);
    int index = findText(m_strText, Qt::MatchStartsWith);
    if (index < 0) {
        addItem(m_strText);
        index = count() - 1;
    }
    Select(index);
}

void CUserCtrlCombo::SetParamInPlace(CUserParamNumAndEnum* param)
{
    setFont(QApplication::font());
    // The owner measures the names in its own way, so it must be known before the loop. Without
    // one the widest stays 0 and only the margin remains as minimum width.
    m_inPlace.FindOwner(this);
    int widest = 0;
    if (param && m_inPlace.Owner()) {
        QStringList names;
        param->GetValueTexts(names);
        for (const QString& name : names)
            widest = qMax(widest, m_inPlace.Owner()->GetStringWidth(name));
    }
    SetParam(param);
    view()->setMinimumWidth(widest + kComboDropMargin);
    // Taken after SetParam has selected the current value; Escape returns to it and EndInPlaceEdit
    // compares with it.
    m_nStartSelection = m_nSelected;
}

void CUserCtrlCombo::OnSelectionConfirmed(int index)
{
    m_nCurrentIndex = index;
    m_nSelected = index;
    // In place the text is read from the field when the edit ends, so it is not kept here.
    if (!m_inPlace.IsEditing())
        m_strText = itemText(index);
}

// Only a complete match with the same case counts as an entry: with "Auto" at index 2, typing
// "Auto" gives 2, while "Aut" or "auto" gives -1.
void CUserCtrlCombo::OnTextEdited(const QString& text)
{
    m_strText = text;
    // A typed text leaves the list's selection unless it is an entry's.
    m_nSelected = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

// Ends the edit indirectly: the focus moves to the owner's window, or to the parent without one,
// and OnFocusOut does the rest.
void CUserCtrlCombo::GiveFocusToList()
{
    if (const kel::widgets::OwnerRef& owner = m_inPlace.Owner(); owner && owner->GetOwnerWindow())
        owner->GetOwnerWindow()->setFocus(Qt::OtherFocusReason);
    else if (parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    // Neither target took the focus, so it is dropped to bring about the loss all the same.
    if (hasFocus())
        clearFocus();
}

// The key is noted before the focus moves, because EndInPlaceEdit reads m_nLastKey to recognise
// Escape. Keys that are not taken are noted too and go on to the combo.
bool CUserCtrlCombo::InPlaceKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_nLastKey = key;
        m_inPlace.Tab();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_nLastKey = key;
        GiveFocusToList();
        return true;
    case Qt::Key_Escape:
        m_nLastKey = key;
        Select(m_nStartSelection);
        GiveFocusToList();
        return true;
    default:
        m_nLastKey = key;
        return false;
    }
}

bool CUserCtrlCombo::event(QEvent* event)
{
    // Handling the key may end the edit and delete the combo. In that case the event counts as
    // taken and no member is touched again.
    QPointer<QComboBox> alive(this);
    if (m_inPlace.TakesKey(event, [this](int key) { return InPlaceKey(key); }) || !alive)
        return true;
    return QComboBox::event(event);
}

bool CUserCtrlCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        QPointer<QComboBox> alive(this);
        // The same guard as in event(), for keys that reach the edit field.
        if (m_inPlace.TakesKey(event, [this](int key) { return InPlaceKey(key); }) || !alive)
            return true;
        if (event->type() == QEvent::FocusIn)
            OnFocusIn();
        else if (event->type() == QEvent::FocusOut)
            OnFocusOut(static_cast<QFocusEvent*>(event)->reason());
    }
    return QComboBox::eventFilter(watched, event);
}

void CUserCtrlCombo::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    OnFocusIn();
}

void CUserCtrlCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    OnFocusOut(event->reason());
}

void CUserCtrlCombo::OnFocusIn()
{
    m_inPlace.FocusIn();
}

void CUserCtrlCombo::OnFocusOut(Qt::FocusReason reason)
{
    // The open drop-down list takes the focus without ending the edit, and
    // the focus moving between the combo and its own field is no loss.
    if (!m_inPlace.IsEditing() || reason == Qt::PopupFocusReason || hasFocus() ||
        (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        return;
    // Passes on how to end the edit and how to remove the combo as two separate steps.
    m_inPlace.FocusOut(
        this, [this] { return EndInPlaceEdit(); }, false, [this] { m_inPlace.Destroy(this); });
}

int CUserCtrlCombo::EndInPlaceEdit()
{
    // After Escape nothing is handed over, and the edit still counts as ended properly.
    if (m_nLastKey == Qt::Key_Escape)
        return 1;
    // Storing may move the focus, which would otherwise start a second end of the same edit.
    m_inPlace.IgnoreFocusLoss(true);
    const QString text = currentText();
    const kel::widgets::OwnerRef& owner = m_inPlace.Owner();
    int result = 1;
    // Same entry as at the start, so the list only forgets the editor. A typed text that names no
    // entry has -1 here and is handed over when the edit began on an entry.
    if (m_nSelected == m_nStartSelection) {
        if (owner)
            owner->ClearInPlaceEditor();
    } else if (owner) {
        // The list may take the editor away while it stores.
        QPointer<QComboBox> alive(this);
        const int accepted = owner->EndCurrentEdit(text);
        // The combo is gone, so even the focus flag must not be reset.
        if (!alive)
            return accepted;
        if (!accepted) {
            // A refused text puts the starting entry back, and 0 tells the caller so.
            Select(m_nStartSelection);
            result = 0;
        }
    }
    m_inPlace.IgnoreFocusLoss(false);
    return result;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CUserCtrlCombo)
