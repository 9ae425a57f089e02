/*
 * Edits an address as a row of small line edits with a separator painted between them, either in a
 * dialog or in place over a list cell. A part filters its keys and passes those that concern the
 * whole control, such as Tab, Enter, Escape and a filled part, to the control, which moves the
 * focus, clicks a dialog button or ends the edit. Values are read back from the texts of the
 * parts, checked against the limit and handed on as bytes. In place, flags for suppression, saving
 * and closing keep the focus changes that the control causes itself from ending the edit again.
 */
#include "CAppMaskAddrCtl.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppTools.h"

#if defined(KORVO_CTRL_MFC_BUILD)
#include "CAppDebug.h"
#include "CAppDebugLogger.h"
// The protocol library's own table holds the diagnostic's text.
QString ProtocolString(unsigned id);
#else
#include "CAppCtrlMessages.h"
#include "CAppEmptyProfile.h"
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <stdexcept>
#include <utility>

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppMaskAddrEdit)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppMaskAddrCtl)
#endif

namespace {

constexpr unsigned kBadCountText = 57826;
constexpr unsigned kBadEntryText = 13602;
constexpr unsigned kMissingValueText = 13603;
constexpr unsigned kMessageBoxExclamation = 0x30;
constexpr int kEdgeHeight = 2;
// The object names under which ClickDialogButton looks for the buttons that Enter and Escape
// press.
const QString kOkButton = QStringLiteral("1");
const QString kCancelButton = QStringLiteral("2");
#if defined(KORVO_CTRL_MFC_BUILD)
constexpr unsigned kUnexpectedCallText = 11651;
#endif

} // namespace

// One part.

KEL_MASK_ADDR_EDIT::KEL_MASK_ADDR_EDIT(KEL_MASK_ADDR_CTL* control) : m_pCtrl(control)
{
    setAlignment(Qt::AlignCenter);
    setFrame(false);
}

KEL_MASK_ADDR_EDIT::~KEL_MASK_ADDR_EDIT() = default;

bool KEL_MASK_ADDR_EDIT::Accepts(QChar character) const
{
    // isDigit also accepts the digits of other scripts, hence the test for ASCII.
    if (character.isDigit() && character.unicode() < 0x80)
        return true;
    const QChar upper = character.toUpper();
    return m_pCtrl && m_pCtrl->IsHexa() && upper >= u'A' && upper <= u'F';
}

bool KEL_MASK_ADDR_EDIT::event(QEvent* event)
{
    // Tab reaches the part like any key.
    if (event->type() == QEvent::KeyPress) {
        // QWidget::event would use Tab to move the focus before keyPressEvent saw it, so both Tab
        // keys are taken out here.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QLineEdit::event(event);
}

void KEL_MASK_ADDR_EDIT::keyPressEvent(QKeyEvent* event)
{
    if (!m_pCtrl)
        return QLineEdit::keyPressEvent(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const QString text = event->text();
    const QChar typed = text.isEmpty() ? QChar() : text.at(0);
    switch (event->key()) {
    case Qt::Key_Escape:
        m_pCtrl->OnChildEscape();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backtab counts as Tab with Shift, even when the event does not report the modifier.
        m_pCtrl->OnChildChar(KEL_MASK_ADDR_CTL::KEY_TAB, shift || event->key() == Qt::Key_Backtab, *this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_pCtrl->OnChildChar(KEL_MASK_ADDR_CTL::KEY_ENTER, shift, *this);
        return;
    case Qt::Key_Left:
        m_bReplace = false;
        // The key leaves the part only from its very start; with a selection it stays inside the
        // part and acts on that.
        if (cursorPosition() == 0 && !hasSelectedText())
            m_pCtrl->OnChildChar(KEL_MASK_ADDR_CTL::KEY_LEFT, shift, *this);
        return QLineEdit::keyPressEvent(event);
    case Qt::Key_Right:
        m_bReplace = false;
        if (cursorPosition() == this->text().size() && !hasSelectedText())
            m_pCtrl->OnChildChar(KEL_MASK_ADDR_CTL::KEY_RIGHT, shift, *this);
        return QLineEdit::keyPressEvent(event);
    default:
        break;
    }
    if (typed.isNull() || !typed.isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        // Editing keys and the caret's own moves end the replacing.
        m_bReplace = false;
        return QLineEdit::keyPressEvent(event);
    }
    // Tested before Accepts, so that a separator or a space is treated as a move and neither beeps
    // nor enters the text.
    if (typed == m_pCtrl->GetSeparator() || typed == u' ') {
        m_pCtrl->OnChildChar(typed.unicode(), shift, *this);
        return;
    }
    if (!Accepts(typed)) {
        QApplication::beep();
        return;
    }
    // The first character typed into a part just entered replaces what the
    // part shows, as an address is typed.
    if (m_bReplace) {
        m_bReplace = false;
        selectAll();
    }
    // Letters are stored in upper case: a typed "a" is checked and inserted as "A", through the
    // rebuilt key event below.
    const QChar upperCase = typed.toUpper();
    // The check runs on the text as it would become, before anything changes: with a limit of 255,
    // a 6 typed after "25" is refused and "25" stays. The selection made above must come first,
    // since TextWith takes it into account.
    if (!m_pCtrl->AcceptsTypedPart(*this, TextWith(upperCase)))
        return;
    QKeyEvent upper(event->type(), event->key(), event->modifiers(), QString(upperCase));
    QLineEdit::keyPressEvent(&upper);
    // The caret must stand at the end too, so that a digit put into the middle of a part does not
    // throw the user into the next one.
    if (this->text().size() >= static_cast<int>(m_pCtrl->GetNbCharMax()) &&
        cursorPosition() == this->text().size())
        m_pCtrl->OnChildChar(KEL_MASK_ADDR_CTL::KEY_PART_FULL, shift, *this);
}

QString KEL_MASK_ADDR_EDIT::TextWith(QChar character) const
{
    // Foresees what QLineEdit will do with the key: a selection is replaced, otherwise the
    // character goes in at the caret. With "12" and the caret after the 1, a 5 gives "152".
    QString next = text();
    if (hasSelectedText())
        next.replace(selectionStart(), selectedText().size(), character);
    else
        next.insert(cursorPosition(), character);
    return next;
}

void KEL_MASK_ADDR_EDIT::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_bReplace = true;
    // Qt gives the focus before it delivers the press, so mousePressEvent can tell the click that
    // entered the part from a later one.
    m_bPressFocused = event->reason() == Qt::MouseFocusReason;
}

void KEL_MASK_ADDR_EDIT::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // The press that brought the focus places the caret; a later one in the
    // part means the user edits what it shows.
    if (m_bPressFocused)
        m_bPressFocused = false;
    else
        m_bReplace = false;
}

void KEL_MASK_ADDR_EDIT::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // By now the application already names the new focus widget, which lets the control tell a
    // move between its parts from a real leaving. It is null when no widget of the application has
    // the focus.
    if (m_pCtrl)
        m_pCtrl->OnChildKillFocus(QApplication::focusWidget());
}

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppMaskAddrEdit)
#endif

// The control.

KEL_MASK_ADDR_CTL::KEL_MASK_ADDR_CTL(unsigned parts, wchar_t separator, const QString& format, unsigned limit)
    : m_nParts(parts), m_cSeparator(QChar(static_cast<char16_t>(separator))), m_strFormat(format),
      m_nLimit(limit), m_bHexa(format.toUpper().contains(u'X'))
{
    // The record holds at most 10 parts.
    if (parts == 0 || parts > kMostParts)
        KEL_THROW(kBadCountText);
    // The longest entry is as long as the limit written in the base of the parts: 255 takes 3
    // characters in decimal and 2 in hexadecimal. The base comes from the format, where an x in
    // either case means hexadecimal.
    m_nCharMax = static_cast<unsigned>(QString::number(limit, m_bHexa ? 16 : 10).size());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    MakeEdits();
}

KEL_MASK_ADDR_CTL::~KEL_MASK_ADDR_CTL() = default;

bool KEL_MASK_ADDR_CTL::Create(QWidget* parent, const QRect& rect, unsigned controlId)
{
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(controlId));
    // An owner already set is kept; otherwise the search needs the parent given above.
    if (!m_pList)
        m_pList = kel::widgets::FindInPlaceOwner(this);
    Layout();
    show();
    return true;
}

void KEL_MASK_ADDR_CTL::PreSubclassWindow()
{
    Layout();
}

void KEL_MASK_ADDR_CTL::MakeEdits()
{
    for (unsigned i = 0; i < m_nParts; ++i) {
        auto* edit = new KEL_MASK_ADDR_EDIT(this);
        // The Qt parent owns the parts and deletes them with the control.
        edit->setParent(this);
        edit->setObjectName(QString::number(kFirstPartId + i));
        edit->setMaxLength(static_cast<int>(m_nCharMax));
        m_Edits[i] = edit;
    }
    Layout();
}

void KEL_MASK_ADDR_CTL::Layout()
{
    const int cx = fontMetrics().horizontalAdvance(m_cSeparator);
    const int n = static_cast<int>(m_nParts);
    // The separators are taken off first and the rest is shared out evenly. A width of 103 with
    // four parts and separators 1 wide gives parts of 25 at 0, 26, 52 and 78, with separators at
    // 25, 51 and 77. Pixels left over by the division stay free at the right.
    const int w = (width() - (n - 1) * cx) / n;
    for (int i = 0; i < n; ++i) {
        m_PartRects[i] = QRect(i * (w + cx), kEdgeHeight, w, qMax(0, height() - kEdgeHeight));
        if (m_Edits[i])
            m_Edits[i]->setGeometry(m_PartRects[i]);
        if (i + 1 < n)
            m_SeparatorRects[i] = QRect(w + i * (w + cx), 0, cx, height());
    }
}

void KEL_MASK_ADDR_CTL::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void KEL_MASK_ADDR_CTL::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool grey = !isEnabled() || m_bReadOnly;
    painter.fillRect(rect(), palette().color(grey ? QPalette::Button : QPalette::Base));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (unsigned j = 0; j + 1 < m_nParts; ++j)
        painter.drawText(m_SeparatorRects[j], Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                         QString(m_cSeparator));
}

void KEL_MASK_ADDR_CTL::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_bEnabled = isEnabled();
        update();
    } else if (event->type() == QEvent::FontChange) {
        // The parts are given the font explicitly, so that they match the separators, which are
        // painted in the control's own font.
        for (unsigned i = 0; i < m_nParts; ++i)
            m_Edits[i]->setFont(font());
    }
}

bool KEL_MASK_ADDR_CTL::event(QEvent* event)
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    quintptr readOnly = 0;
    if (kel::widgets::IsCtrlMessage(event, wmReadOnly, readOnly)) {
        // The sender reads the outcome from the event itself, so it must be stored before
        // returning.
        static_cast<CAppCtrlEvent*>(event)->SetResult(SetReadOnly(readOnly != 0));
        return true;
    }
#endif
    return QWidget::event(event);
}

void KEL_MASK_ADDR_CTL::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The control takes no text itself and passes the focus on to its first part.
    FocusPart(0);
    // From here on, leaving the control counts as the end of an in-place edit again.
    m_bKillFocusSuppressed = false;
    if (m_bEditInPlace && m_pList)
        m_pList->SelectInPlaceRow(m_pList->GetInPlaceRow());
}

// Value.

QString KEL_MASK_ADDR_CTL::FormatPart(unsigned value) const
{
    return KelFormat(m_strFormat, value);
}

unsigned KEL_MASK_ADDR_CTL::PartLimit() const
{
    // A part is one byte, whatever the limit says.
    return qMin(m_nLimit, kPartMost);
}

bool KEL_MASK_ADDR_CTL::ReadPart(unsigned index, qint64& value) const
{
    const QString text = m_Edits[index]->text().trimmed();
    // Stays -1 when the text is no number, while a number above the limit is returned although the
    // result is false. ReportBadPart uses this to choose what it shows.
    value = -1;
    if (text.isEmpty())
        return false;
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, m_bHexa ? 16 : 10);
    // Pasted text that is no number of the base is refused, not read as 0.
    if (!ok || text.startsWith(u'+') || text.startsWith(u'-'))
        return false;
    // Cut before the limit is tested: the largest 64-bit number would turn into -1 in the cast and
    // pass as a small value.
    value = static_cast<qint64>(qMin<qulonglong>(number, 0x7FFFFFFF));
    return value <= static_cast<qint64>(PartLimit());
}

void KEL_MASK_ADDR_CTL::ReportBadPart(unsigned index, qint64 value)
{
    const QString text = m_Edits[index]->text().trimmed();
    if (text.isEmpty()) {
        CAppTools::MessageBoxW(CAppTools::LoadStringW(kMissingValueText), kMessageBoxExclamation);
    } else {
        QString message = CAppTools::LoadStringW(kBadEntryText);
        const QString shown = value >= 0 ? QString::number(value) : text;
        // The message names the entry and the highest value allowed, the latter written in the
        // format of the parts.
        message.replace(QStringLiteral("%d"), shown).replace(QStringLiteral("%s"), FormatPart(PartLimit()));
        CAppTools::MessageBoxW(message, kMessageBoxExclamation);
    }
    // Comes after the box, which had the focus; the faulty part is then selected, ready to be
    // typed over.
    FocusPart(index);
}

int KEL_MASK_ADDR_CTL::GetAddress(int report, tagMASK_ADDR* address)
{
    // Parts are read from the left up to the first bad one, whose number counts from 1. With "10",
    // an empty part, "3" and "4", the result is 0, nBadPart is 2 and just the 10 has been stored.
    // The caller's record is filled on failure as well, and a box appears only when report is set.
    tagMASK_ADDR read{};
    for (unsigned i = 0; i < m_nParts; ++i) {
        qint64 value = -1;
        if (!ReadPart(i, value)) {
            read.nBadPart = static_cast<qint32>(i + 1);
            if (address)
                *address = read;
            if (report)
                ReportBadPart(i, value);
            return 0;
        }
        read.abyPart[i] = static_cast<quint8>(value);
    }
    if (address)
        *address = read;
    return 1;
}

int KEL_MASK_ADDR_CTL::SetAddress(const tagMASK_ADDR* address)
{
    // A null address leaves the parts as they are and still counts as success.
    if (!address)
        return 1;
    // Trimmed, since a format that pads with blanks would otherwise use up the few characters a
    // part may hold.
    for (unsigned i = 0; i < m_nParts; ++i)
        m_Edits[i]->setText(FormatPart(address->abyPart[i]).trimmed());
    return 1;
}

int KEL_MASK_ADDR_CTL::SetReadOnly(int readOnly)
{
    m_bReadOnly = readOnly != 0;
    for (unsigned i = 0; i < m_nParts; ++i)
        m_Edits[i]->setReadOnly(m_bReadOnly);
    update();
    return 1;
}

void KEL_MASK_ADDR_CTL::SetData(const QByteArray& bytes)
{
    // Checked before any part is touched, so a short array leaves the shown address unchanged.
    // Bytes beyond the number of parts are ignored.
    if (bytes.size() < static_cast<qsizetype>(m_nParts))
        throw std::invalid_argument("fewer bytes than address parts");
    tagMASK_ADDR address{};
    for (unsigned i = 0; i < m_nParts; ++i)
        address.abyPart[i] = static_cast<quint8>(bytes.at(i));
    SetAddress(&address);
}

int KEL_MASK_ADDR_CTL::GetData(QByteArray& bytes)
{
    tagMASK_ADDR address{};
    if (!GetAddress(1, &address))
        return 0;
    // The address goes in front of whatever the array already holds; on a bad part the array is
    // left alone.
    bytes.prepend(reinterpret_cast<const char*>(address.abyPart), static_cast<qsizetype>(m_nParts));
    return 1;
}

KEL_MASK_ADDR_EDIT* KEL_MASK_ADDR_CTL::GetEditControl(unsigned n) const
{
    // Counts from 1, like nBadPart; any other number gives null.
    return n >= 1 && n <= m_nParts ? m_Edits[n - 1] : nullptr;
}

// Keys and focus.

unsigned KEL_MASK_ADDR_CTL::IndexOf(const KEL_MASK_ADDR_EDIT& edit) const
{
    for (unsigned i = 0; i < m_nParts; ++i) {
        if (m_Edits[i] == &edit)
            return i;
    }
    // An edit that is not one of the parts is treated as the first.
    return 0;
}

void KEL_MASK_ADDR_CTL::FocusPart(unsigned index)
{
    if (index >= m_nParts)
        return;
    // Focus first, then the selection, so that whatever the focus change does to it does not last.
    m_Edits[index]->setFocus();
    m_Edits[index]->selectAll();
}

void KEL_MASK_ADDR_CTL::ClickDialogButton(const QString& buttonId, bool accept)
{
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog)
        return;
    // A click runs whatever is connected to the button; accept or reject stand in when the dialog
    // has no button of that name. Outside a QDialog the key does nothing.
    if (auto* button = dialog->findChild<QAbstractButton*>(buttonId)) {
        button->click();
        return;
    }
    accept ? dialog->accept() : dialog->reject();
}

void KEL_MASK_ADDR_CTL::FocusNextTabStop(bool backwards)
{
    // Does the work of Qt's own Tab handling, which the parts bypass. The focus chain is a ring,
    // so the walk ends at this control when nothing else can take the focus; its own parts are
    // passed over because they lie in the chain too.
    QWidget* next = backwards ? previousInFocusChain() : nextInFocusChain();
    while (next && next != this &&
           (isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(window()) ||
            !next->isEnabled()))
        next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
    if (next && next != this)
        next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

bool KEL_MASK_ADDR_CTL::AcceptsTypedPart(KEL_MASK_ADDR_EDIT& from, const QString& text)
{
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, m_bHexa ? 16 : 10);
    // Text that is no number passes here and is judged by ReadPart when the address is read.
    if (!ok || value <= PartLimit())
        return true;
    // The box takes the focus for a moment: in place, that is no leaving.
    const bool suppressed = std::exchange(m_bKillFocusSuppressed, true);
    ReportBadPart(IndexOf(from), static_cast<qint64>(qMin<qulonglong>(value, 0x7FFFFFFF)));
    // The former value is put back rather than false, so that a suppression already in force
    // outlasts the box.
    m_bKillFocusSuppressed = suppressed;
    return false;
}

void KEL_MASK_ADDR_CTL::CloseInPlace(bool focusList)
{
    if (m_bDestroyed)
        return;
    // Both flags are set before the focus moves, since that move reaches OnChildKillFocus and
    // would end the edit once more. The list then forgets the editor before it is hidden and
    // deleted.
    m_bDestroying = true;
    m_bKillFocusSuppressed = true;
    if (focusList && m_pList && m_pList->GetOwnerWindow())
        m_pList->GetOwnerWindow()->setFocus();
    if (m_pList)
        m_pList->ClearInPlaceEditor();
    kel::widgets::DestroyInPlace(this, m_bDestroyed);
}

void KEL_MASK_ADDR_CTL::OnChildChar(unsigned key, bool shift, KEL_MASK_ADDR_EDIT& from)
{
    const unsigned index = IndexOf(from);
    const bool last = index + 1 >= m_nParts;
    switch (key) {
    case KEY_TAB:
        // In place, the list decides where Tab leads. In a dialog it walks through the parts and
        // leaves the control at either end, forwards from the last part and backwards from the
        // first.
        if (m_bEditInPlace) {
            if (m_pList)
                m_pList->OnEditInPlaceTab();
        } else if (!shift && !last) {
            FocusPart(index + 1);
        } else if (shift && index > 0) {
            FocusPart(index - 1);
        } else {
            FocusNextTabStop(shift);
        }
        return;
    case KEY_ENTER:
        if (!m_bEditInPlace) {
            ClickDialogButton(kOkButton, true);
        } else if (EndCurrentEdit()) {
            m_bSave = false;
            CloseInPlace(true);
        }
        return;
    case KEY_LEFT:
        if (index > 0) {
            // Sets the focus directly, because FocusPart would select the whole text while the
            // user is moving the caret through it.
            m_Edits[index - 1]->setFocus();
            m_Edits[index - 1]->KeepText();
        }
        return;
    case KEY_RIGHT:
        // As Left at the start of a part: on to the next part.
        if (!last) {
            m_Edits[index + 1]->setFocus();
            m_Edits[index + 1]->KeepText();
        }
        return;
    default:
        break;
    }
    // A point moves on only from a part with text and no selection. Typing "192" fills the first
    // part and moves on by itself; a point typed next finds the second part empty or fully
    // selected and is swallowed, so no part is skipped. A space or a hyphen moves on in any case.
    const bool movesOn = key == KEY_PART_FULL || key == u' ' || key == u'-' ||
                         (key == u'.' && !from.text().isEmpty() && !from.hasSelectedText());
    if (movesOn && !last)
        FocusPart(index + 1);
#if defined(KORVO_CTRL_MFC_BUILD)
    if (!movesOn)
        CAppDebug::GetLogger()->Trace(
            QStringLiteral("%s"),
            KelFormat(ProtocolString(kUnexpectedCallText), QStringLiteral("CMFCMaskAddrCtl::OnChildChar")));
#endif
}

void KEL_MASK_ADDR_CTL::OnChildEscape()
{
    if (m_bEditInPlace) {
        // The entered value is given up, so the loss of focus during closing must not hand it to
        // the list.
        m_bSave = false;
        CloseInPlace(true);
        return;
    }
    ClickDialogButton(kCancelButton, false);
}

void KEL_MASK_ADDR_CTL::OnChildKillFocus(QWidget* next)
{
    // A move to another part is no leaving, and neither is a focus change during a message box,
    // during closing or after the edit has been settled.
    if (!m_bEditInPlace || m_bKillFocusSuppressed || m_bDestroying || !m_bSave ||
        (next && isAncestorOf(next)))
        return;
    EndCurrentEdit();
    m_bSave = false;
    CloseInPlace(false);
}

int KEL_MASK_ADDR_CTL::EndCurrentEdit()
{
    // A message box or the list may take the focus while the edit ends; without this,
    // OnChildKillFocus would start a second end inside the first.
    m_bKillFocusSuppressed = true;
    int result = 0;
    tagMASK_ADDR address{};
    // A bad part is reported to the user and gives 0, and the list is not asked.
    if (GetAddress(1, &address)) {
        result = 1;
        if (m_pList) {
            QPointer<KEL_MASK_ADDR_CTL> alive(this);
            // The list must have the bytes before its EndCurrentEdit runs, because the text passed
            // there does not carry the address.
            m_pList->SetInPlaceData(
                QByteArray(reinterpret_cast<const char*>(address.abyPart), static_cast<qsizetype>(m_nParts)));
            const int accepted = m_pList->EndCurrentEdit(QString());
            if (!alive)
                return accepted ? 1 : 0;
            if (!accepted) {
                // After a refusal the starting address comes back and the result is 0. The size is
                // tested first because SetData throws on too few bytes.
                if (m_DefaultData.size() >= static_cast<qsizetype>(m_nParts))
                    SetData(m_DefaultData);
                result = 0;
            }
        }
    }
    m_bKillFocusSuppressed = false;
    return result;
}

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppMaskAddrCtl)
#endif
