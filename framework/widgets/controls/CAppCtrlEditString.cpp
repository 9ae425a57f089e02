/*
 * Edits multi-line text under a length limit that is counted with line breaks as CR LF. SetValue
 * keeps the converted text in m_strStart; EndCurrentEdit compares against it to see whether
 * anything changed, and a refusal or an escape puts it back. Typed characters and inserted text
 * are measured by RoomLeft, while SetValue itself applies no limit. In in-place mode keys, wheel
 * and focus loss go through m_inPlace, which is given the steps that end, escape or destroy the
 * edit.
 */
#include "CAppCtrlEditString.h"

#include "CAppInPlaceEditing.h"
#include "CAppTools.h"

#if !defined(KORVO_CTRL_MFC_BUILD)
#include "CAppEmptyProfile.h"
#endif

#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>

namespace {
constexpr int kStringWidenMargin = 5;
} // namespace

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlEditString)
#endif

KEL_CTRL_EDIT_STRING::KEL_CTRL_EDIT_STRING(unsigned maxLength) : m_nMaxLength(maxLength)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_inPlace.IsEditing())
            Widen();
    });
}

KEL_CTRL_EDIT_STRING::~KEL_CTRL_EDIT_STRING() = default;

void KEL_CTRL_EDIT_STRING::SetValue(const QString& text)
{
    m_strStart = CAppTools::FormatReturn(text);
    setPlainText(m_strStart);
}

QString KEL_CTRL_EDIT_STRING::GetValue() const
{
    return CAppTools::FormatReturn(toPlainText());
}

int KEL_CTRL_EDIT_STRING::RoomLeft() const
{
    // A line break counts two characters, as CR LF.
    const int used = static_cast<int>(GetValue().size());
    // The selection is counted as free because new text replaces it. Qt returns its line breaks as
    // paragraph separators, which have to become line feeds before FormatReturn can count them as
    // two.
    const int selected = static_cast<int>(
        CAppTools::FormatReturn(textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'))
            .size());
    // With a limit of 255, ab and cd on two lines use 6; selecting from b to c frees 4, so 253 are
    // left. The result is negative when SetValue brought in a text over the limit.
    return static_cast<int>(m_nMaxLength) - (used - selected);
}

void KEL_CTRL_EDIT_STRING::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const int needed = lineBreak ? 2 : static_cast<int>(typed.size());
    // Return needs room for two characters, so it is refused when one is left. Backspace, Delete
    // and the arrows are not printable and still work in a full field, as do the Ctrl shortcuts.
    if ((printable || lineBreak) && !(event->modifiers() & Qt::ControlModifier) && needed > RoomLeft()) {
        event->accept(); // the limit refuses the character
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void KEL_CTRL_EDIT_STRING::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    // RoomLeft can be negative; nothing is inserted then.
    const int room = qMax(0, RoomLeft());
    if (CAppTools::FormatReturn(text).size() > room) {
        // Characters go from the end until the converted text fits, as one line feed takes two
        // places. With room for 4, ab and cd on two lines count 6; without d and c the rest counts
        // 4 and is inserted.
        while (!text.isEmpty() && CAppTools::FormatReturn(text).size() > room)
            text.chop(1);
    }
    insertPlainText(text);
}

void KEL_CTRL_EDIT_STRING::PreSubclassWindow()
{
    if (m_inPlace.IsEditing())
        return;
#if !defined(KORVO_CTRL_MFC_BUILD)
    RecordCtrlId(this);
#endif
}

void KEL_CTRL_EDIT_STRING::CreateInPlace(QWidget* listWindow, const QRect& cell, unsigned controlId,
                                         const QString& text)
{
    // The mode comes first so that the text change made by SetValue below already widens the
    // field, starting from the cell's geometry and the list's font.
    m_inPlace.SetEditing(1);
    setParent(listWindow);
    setObjectName(QString::number(controlId));
    setGeometry(cell);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (listWindow)
        setFont(listWindow->font());
#if !defined(KORVO_CTRL_MFC_BUILD)
    RecordCtrlId(this);
#endif
    m_inPlace.FindOwner(this);
    SetValue(text);
    show();
    setFocus();
}

void KEL_CTRL_EDIT_STRING::Widen()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int needed = QFontMetrics(parent->font()).horizontalAdvance(toPlainText()) + kStringWidenMargin;
    if (width() >= needed)
        return;
    // Grows at most to the parent's right edge and does not shrink when text is deleted.
    const int right = qMin(x() + needed, parent->rect().right());
    resize(qMax(width(), right - x()), height());
}

int KEL_CTRL_EDIT_STRING::EndCurrentEdit()
{
    if (m_inPlace.IsDone())
        return 1;
    const QString text = GetValue();
    m_inPlace.IgnoreFocusLoss(true);
    int result = 1;
    const kel::widgets::OwnerRef& owner = m_inPlace.Owner();
    // Unchanged text ends the edit without asking the owner.
    if (text == m_strStart) {
        m_inPlace.SetDone();
    } else if (owner) {
        QPointer<QPlainTextEdit> alive(this);
        const int accepted = owner->EndCurrentEdit(text);
        // The owner may have deleted the field during the call, so only locals may be used here.
        if (!alive)
            return accepted ? 1 : 0;
        if (accepted) {
            m_inPlace.SetDone();
        } else {
            // Unlike the numeric field, a refusal drops the typed text: the starting text comes
            // back, selected, and the edit stays open.
            setPlainText(m_strStart);
            selectAll();
            ensureCursorVisible();
            result = 0;
        }
    } else {
        m_inPlace.SetDone();
    }
    m_inPlace.IgnoreFocusLoss(false);
    return result;
}

void KEL_CTRL_EDIT_STRING::Destroy()
{
    m_inPlace.Destroy(this);
}

bool KEL_CTRL_EDIT_STRING::InPlaceKey(int key)
{
    const auto escape = [this] {
        m_inPlace.Escape([this] { setPlainText(m_strStart); }, [this] { Destroy(); });
    };
    return m_inPlace.EditKey(
        this, key, [this] { return EndCurrentEdit(); }, escape, [this] { Destroy(); });
}

bool KEL_CTRL_EDIT_STRING::event(QEvent* event)
{
    // Keys of the in-place mode are offered before the text edit sees them, where Return would
    // insert a line.
    if (m_inPlace.TakesKey(event, [this](int key) { return InPlaceKey(key); }))
        return true;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (kel::widgets::AnswerReadOnly(this, event))
        return true;
#endif
    return QPlainTextEdit::event(event);
}

void KEL_CTRL_EDIT_STRING::wheelEvent(QWheelEvent* event)
{
    const auto escape = [this] {
        m_inPlace.Escape([this] { setPlainText(m_strStart); }, [this] { Destroy(); });
    };
    if (!m_inPlace.DropsOnWheel(event, escape))
        QPlainTextEdit::wheelEvent(event);
}

void KEL_CTRL_EDIT_STRING::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    m_inPlace.FocusIn();
}

void KEL_CTRL_EDIT_STRING::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (!m_inPlace.IsEditing()) {
#if !defined(KORVO_CTRL_MFC_BUILD)
        if (m_bNotifyOnKillFocus)
            ReportChange();
#endif
        return;
    }
    m_inPlace.FocusOut(
        this, [this] { return EndCurrentEdit(); }, kel::widgets::kForgetOnFocusLoss, [this] { Destroy(); });
}

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlEditString)
#endif
