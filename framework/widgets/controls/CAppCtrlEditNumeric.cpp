/*
 * Shows a typed value as text in one of several bases and parses the text back to the same type.
 * SetValue stores value and type and writes the formatted text under m_bLock, so that the
 * textChanged handler does not take it for typing; typed text goes the other way, through
 * GetCtrlValue into m_Value, the error flag and the colours. The current base lives in the button,
 * and formatting and parsing both read it there, so text and base have to change together. In
 * in-place mode typing just widens the field, and parsing waits for EndCurrentEdit or a click on
 * the button.
 */
#include "CAppCtrlEditNumeric.h"

#include "CAppInPlaceEditing.h"
#include "CAppTools.h"

#if !defined(KORVO_CTRL_MFC_BUILD)
#include "CAppEmptyProfile.h"
#include "CAppLnkWnd.h"
#endif

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>

namespace {

constexpr unsigned kNotNumericText = 57769;
constexpr unsigned kMessageBoxOk = 0;
constexpr int kWidenMargin = 5;
const QString kFormatFailed = QStringLiteral("###");

struct BaseEntry
{
    unsigned base;
    const char16_t* label;
};

// The button's entries as built, and the order a mask keeps them in.
constexpr BaseEntry kBuiltOrder[] = {{CAppTools::BASE_DECIMAL, u"d"},
                                     {CAppTools::BASE_HEXADECIMAL, u"h"},
                                     {CAppTools::BASE_OCTAL, u"o"},
                                     {CAppTools::BASE_BINARY, u"b"},
                                     {CAppTools::BASE_FLOAT, u"E"}};
constexpr BaseEntry kMaskOrder[] = {{CAppTools::BASE_DECIMAL, u"d"},
                                    {CAppTools::BASE_HEXADECIMAL, u"h"},
                                    {CAppTools::BASE_BINARY, u"b"},
                                    {CAppTools::BASE_OCTAL, u"o"},
                                    {CAppTools::BASE_FLOAT, u"E"}};

bool isIntegerBase(unsigned base)
{
    return base == CAppTools::BASE_BINARY || base == CAppTools::BASE_OCTAL ||
           base == CAppTools::BASE_HEXADECIMAL;
}

// Integer types of 8 to 64 bits; the floating types have a size but no
// bit pattern to show.
bool isIntegerType(const CAppTools::Type& type)
{
    const quint32 vt = type & 0xFFF;
    return type.GetBitSize() != 0 && vt != CAppVariant::VT_R4 && vt != CAppVariant::VT_R8;
}

// The value's bits over the type's width.
quint64 bitsOf(const CAppVariant& value, const CAppTools::Type& type)
{
    return value.RawUnsigned() & type.GetMask64();
}

// The bit pattern typed in a base, as a value of the type: every bit of the
// type is kept (64 bits too), and a pattern wider than the type is refused.
CAppVariant valueOfBits(const QString& text, unsigned base, const CAppTools::Type& type)
{
    // The thrown int is a bare signal: GetCtrlValue catches everything and turns it into m_bError.
    if (!isIntegerType(type))
        throw 0;
    const quint64 bits = CAppTools::StringToInt64(text, 0, base);
    const unsigned size = type.GetBitSize();
    if (bits & ~type.GetMask64())
        throw 0;
    if (type.IsSigned()) {
        // Sign extension by arithmetic: flipping the sign bit and then subtracting it leaves the
        // lower half of the patterns as they are and makes the upper half negative. For 8 bits the
        // sign is 0x80: 0xFF becomes 0x7F, less 0x80 gives -1, while 0x7F becomes 0xFF, less 0x80
        // gives 0x7F again. A size of 0 would make the shift undefined; isIntegerType has already
        // refused it.
        const quint64 sign = quint64(1) << (size - 1);
        const qint64 value = static_cast<qint64>((bits ^ sign) - sign);
        CAppVariant wide(value);
        wide.ChangeTypeThrow(static_cast<quint16>(type));
        return wide;
    }
    CAppVariant wide(bits);
    wide.ChangeTypeThrow(static_cast<quint16>(type));
    return wide;
}

} // namespace

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlEditNumeric)
#endif

// The base button.

KEL_CTRL_EDIT_NUMERIC::CFormatButton::CFormatButton(KEL_CTRL_EDIT_NUMERIC* edit)
{
    // Both vectors are filled in step, because one index serves the base and its label.
    for (const BaseEntry& entry : kBuiltOrder) {
        m_Bases.push_back(entry.base);
        m_Labels.push_back(QString::fromUtf16(entry.label));
    }
    setObjectName(QStringLiteral("1"));
    // Tab passes the button by, but a click gives it the focus; focusOutEvent of the field relies
    // on seeing it there.
    setFocusPolicy(Qt::ClickFocus);
    ShowLabel();
    // With the field as context object, Qt drops the connection when the field goes, so the
    // captured pointer is not used after that.
    connect(this, &QPushButton::clicked, edit, [edit] { edit->OnFormatClicked(); });
}

KEL_CTRL_EDIT_NUMERIC::CFormatButton::~CFormatButton() = default;

unsigned KEL_CTRL_EDIT_NUMERIC::CFormatButton::GetBase() const
{
    // The index needs no range check as long as the lists are not empty: SetBase stores a found
    // position, Next wraps, and Restrict goes back to 0.
    return m_Bases.empty() ? 0 : m_Bases[static_cast<size_t>(m_nIndex)];
}

QString KEL_CTRL_EDIT_NUMERIC::CFormatButton::GetLabel() const
{
    return m_Labels.empty() ? QString() : m_Labels[static_cast<size_t>(m_nIndex)];
}

bool KEL_CTRL_EDIT_NUMERIC::CFormatButton::SetBase(unsigned base)
{
    for (size_t i = 0; i < m_Bases.size(); ++i) {
        if (m_Bases[i] == base) {
            m_nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void KEL_CTRL_EDIT_NUMERIC::CFormatButton::Next()
{
    // An empty list would mean a modulo by zero. With five entries, index 4 goes to 5 % 5 = 0.
    if (!m_Bases.empty())
        m_nIndex = (m_nIndex + 1) % GetCount();
}

bool KEL_CTRL_EDIT_NUMERIC::CFormatButton::Restrict(unsigned mask)
{
    std::vector<unsigned> bases;
    std::vector<QString> labels;
    for (const BaseEntry& entry : kMaskOrder) {
        if (mask & entry.base) {
            bases.push_back(entry.base);
            labels.push_back(QString::fromUtf16(entry.label));
        }
    }
    // The new lists replace the old ones after this test, so a mask without a known base leaves
    // the button as it was.
    if (bases.empty())
        return false;
    m_Bases = std::move(bases);
    m_Labels = std::move(labels);
    // The old index could lie past the end of a shorter list. The current base thus becomes the
    // first one kept, even if the former base is still in the mask.
    m_nIndex = 0;
    setEnabled(GetCount() > 1);
    return true;
}

// The field.

KEL_CTRL_EDIT_NUMERIC::KEL_CTRL_EDIT_NUMERIC(int showButton, unsigned maxLength)
    : m_nMaxLength(maxLength), m_FormatButton(new CFormatButton(this)), m_bShowButton(showButton)
{
    // The button has no parent yet and would show as a window of its own; OnUserCreate puts it
    // beside the field.
    m_FormatButton->hide();
    connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });
    ApplyColours();
}

KEL_CTRL_EDIT_NUMERIC::~KEL_CTRL_EDIT_NUMERIC()
{
    // The button becomes a child of the field's parent, not of the field, so Qt does not delete it
    // along with the field. If the parent has already deleted it, the QPointer is null and the
    // delete does nothing.
    delete m_FormatButton.data();
}

void KEL_CTRL_EDIT_NUMERIC::SetValue(const CAppVariant& value)
{
    m_bError = 0;
    m_Value = value;
    // The type has to be set before Refresh, since Format takes the width from m_Type and not from
    // the value. Later typing is parsed to this type too.
    m_Type = CAppTools::Type(static_cast<quint32>(value.GetType()));
    Refresh();
    ApplyColours();
}

// Binary, octal and hexadecimal text is read as a bit pattern, the other bases through the
// variant's own conversion: in a signed 8-bit type the hexadecimal digits FF give -1, as the
// decimal text -1 does. Whatever is thrown on the way ends as m_bError = 1 and an empty variant,
// so callers test m_bError before they use the result.
CAppVariant KEL_CTRL_EDIT_NUMERIC::GetCtrlValue()
{
    const QString current = text();
    const unsigned base = GetBase();
    try {
        CAppVariant parsed;
        if (isIntegerBase(base)) {
            parsed = valueOfBits(current, base, m_Type);
        } else {
            parsed = CAppVariant(current);
            parsed.ChangeTypeThrow(static_cast<quint16>(m_Type));
        }
        m_bError = 0;
        return parsed;
    } catch (...) {
        m_bError = 1;
        return CAppVariant();
    }
}

QString KEL_CTRL_EDIT_NUMERIC::Format(const CAppVariant& value) const
{
    try {
        switch (GetBase()) {
        case CAppTools::BASE_BINARY:
            return isIntegerType(m_Type) ? CAppTools::Binary64ToString(bitsOf(value, m_Type)) : kFormatFailed;
        case CAppTools::BASE_OCTAL:
            return isIntegerType(m_Type) ? QString::number(bitsOf(value, m_Type), 8) : kFormatFailed;
        case CAppTools::BASE_HEXADECIMAL: {
            // "0x" and the bits in upper case over bit size / 4 digits
            // (0x%04X for 16 bits), all 64 bits of a 64-bit type included.
            if (!isIntegerType(m_Type))
                return kFormatFailed;
            // One digit stands for four bits. In a 16-bit type 10 is padded to 0x000A, and -1
            // shows as 0xFFFF because bitsOf cuts the bits above the width.
            const int digits = static_cast<int>(m_Type.GetBitSize() / 4);
            return QStringLiteral("0x") +
                   QString::number(bitsOf(value, m_Type), 16).toUpper().rightJustified(digits, u'0');
        }
        case CAppTools::BASE_DECIMAL:
        case CAppTools::BASE_FLOAT:
            return value.ToString();
        default:
            return QString();
        }
    } catch (...) {
        return kFormatFailed;
    }
}

void KEL_CTRL_EDIT_NUMERIC::Refresh()
{
    // setText emits textChanged before it returns; without the lock OnTextChanged would parse the
    // text again and report it as a change by the user.
    m_bLock = 1;
    setText(Format(m_Value));
    m_bLock = 0;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (!m_inPlace.IsEditing() && GetLink())
        GetLink()->OnUserError(GetCtrlId(), 0);
#endif
}

void KEL_CTRL_EDIT_NUMERIC::OnTextChanged()
{
    if (m_inPlace.IsEditing()) {
        Widen();
        return;
    }
    if (m_bLock)
        return;
    // On an error m_Value keeps the last good value, which is what a later Refresh shows.
    const CAppVariant parsed = GetCtrlValue();
    if (!m_bError) {
        m_Value = parsed;
#if !defined(KORVO_CTRL_MFC_BUILD)
        // An answer of 0 marks a text that did parse as an error; m_Value has taken the new value
        // by then.
        if (m_bNotifyEachChange && ReportChange() == 0)
            m_bError = 1;
#endif
    }
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (GetLink())
        GetLink()->OnUserError(GetCtrlId(), m_bError);
#endif
    ApplyColours();
}

void KEL_CTRL_EDIT_NUMERIC::ApplyColours()
{
    QPalette colours = palette();
    // The colours come from the application's palette, not the field's own, which may still hold
    // the error colours of an earlier call. The error wins over the disabled look, and in-place
    // mode shows no error colours.
    const QPalette system = QPalette();
    if (m_bError && !m_inPlace.IsEditing()) {
        colours.setColor(QPalette::Base, system.color(QPalette::Highlight));
        colours.setColor(QPalette::Text, system.color(QPalette::HighlightedText));
    } else if (isEnabled()) {
        colours.setColor(QPalette::Base, system.color(QPalette::Base));
        colours.setColor(QPalette::Text, system.color(QPalette::Text));
    } else {
        colours.setColor(QPalette::Base, system.color(QPalette::Button));
        colours.setColor(QPalette::Text, system.color(QPalette::Disabled, QPalette::Text));
    }
    setPalette(colours);
    update();
}

void KEL_CTRL_EDIT_NUMERIC::SetBase(unsigned base)
{
    if (!m_FormatButton || !m_FormatButton->SetBase(base))
        return;
    m_FormatButton->ShowLabel();
    // The text is rebuilt from m_Value, so typed text that did not parse is replaced by the last
    // good value.
    Refresh();
}

void KEL_CTRL_EDIT_NUMERIC::SetValideBase(int mask)
{
    if (mask != 0 && m_FormatButton)
        m_FormatButton->Restrict(static_cast<unsigned>(mask));
}

void KEL_CTRL_EDIT_NUMERIC::OnFormatClicked()
{
    if (!m_FormatButton)
        return;
    if (m_inPlace.IsEditing()) {
        // In in-place mode m_Value does not follow the typing, so the text is parsed here, and
        // before Next, while the base it was typed in is still current. In an 8-bit type, 10 typed
        // under d becomes 0x0A under h. Text that does not parse keeps its base and stays for
        // correction.
        const CAppVariant parsed = GetCtrlValue();
        if (!m_bError) {
            m_FormatButton->Next();
            m_FormatButton->ShowLabel();
            SetValue(parsed);
        }
        // The click took the focus from the field; the edit goes on there.
        setFocus();
        return;
    }
    m_FormatButton->Next();
    m_FormatButton->ShowLabel();
    Refresh();
}

void KEL_CTRL_EDIT_NUMERIC::PlaceButton()
{
    if (!m_FormatButton || !m_bShowButton || !m_FormatButton->parentWidget())
        return;
    const QRect field = geometry();
    // In in-place mode the button stands out by one pixel above and below: a field 20 high gets a
    // button of 22 by 22 that starts one pixel higher. The coordinates are the parent's, which
    // button and field share.
    if (m_inPlace.IsEditing())
        m_FormatButton->setGeometry(field.right() + 1, field.top() - 1, field.height() + 2,
                                    field.height() + 2);
    else
        m_FormatButton->setGeometry(field.right() + 1, field.top(), field.height(), field.height());
}

void KEL_CTRL_EDIT_NUMERIC::OnUserCreate()
{
    if (m_bShowButton && m_FormatButton && parentWidget()) {
        // setParent hides a widget, hence the show() once the button is in place.
        m_FormatButton->setParent(parentWidget());
        m_FormatButton->ShowLabel();
        PlaceButton();
        m_FormatButton->show();
    }
    setMaxLength(static_cast<int>(m_nMaxLength));
#if !defined(KORVO_CTRL_MFC_BUILD)
    RecordCtrlId(this);
#endif
}

void KEL_CTRL_EDIT_NUMERIC::PreSubclassWindow()
{
    // CreateInPlace calls OnUserCreate itself, so the setup is not run a second time here.
    if (!m_inPlace.IsEditing())
        OnUserCreate();
}

void KEL_CTRL_EDIT_NUMERIC::CreateInPlace(QWidget* listWindow, const QRect& cell, unsigned controlId)
{
    // The mode is set first because moving, resizing and text changes all branch on it. The parent
    // and geometry follow before OnUserCreate, which attaches and places the button by them. The
    // value and the default text are not taken here; they come through SetValue and
    // SetInPlaceDefaultText.
    m_inPlace.SetEditing(1);
    setParent(listWindow);
    setObjectName(QString::number(controlId));
    setGeometry(cell);
    if (listWindow)
        setFont(listWindow->font());
    OnUserCreate();
    m_inPlace.FindOwner(this);
    m_bNotifyEachChange = 0;
    show();
    setFocus();
}

void KEL_CTRL_EDIT_NUMERIC::Widen()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int needed = QFontMetrics(parent->font()).horizontalAdvance(text()) + kWidenMargin;
    if (width() >= needed)
        return;
    // The field grows up to the parent's right edge and does not shrink. At x 50 with 105 needed,
    // a parent 120 wide has its right edge at 119, so the width becomes 69 instead of 105.
    const int right = qMin(x() + needed, parent->rect().right());
    resize(qMax(width(), right - x()), height());
    if (!m_FormatButton || !m_bShowButton)
        return;
    // The button is shown as long as the text ends before the parent's edge; otherwise an empty
    // rectangle leaves nothing of it to see.
    if (x() + needed < parent->rect().right())
        PlaceButton();
    else
        m_FormatButton->setGeometry(QRect());
}

void KEL_CTRL_EDIT_NUMERIC::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    if (!m_inPlace.IsEditing())
        PlaceButton();
}

void KEL_CTRL_EDIT_NUMERIC::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // In in-place mode Widen decides about the button after its resize, as there may be no room
    // for it.
    if (!m_inPlace.IsEditing())
        PlaceButton();
}

int KEL_CTRL_EDIT_NUMERIC::EndCurrentEdit()
{
    // An edit that is already finished is not handed to the owner again.
    if (m_inPlace.IsDone())
        return 1;
    m_bError = 0;
    const CAppVariant parsed = GetCtrlValue();
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (m_bError) {
        // An unparsable text also ends the edit, without a change.
        CAppTools::MessageBoxW(CAppTools::LoadStringW(kNotNumericText), kMessageBoxOk);
        m_inPlace.SetDone();
        return 0;
    }
#endif
    m_inPlace.IgnoreFocusLoss(true);
    // The parsed value is formatted again, so a different spelling of the same value, such as ff
    // for 0xFF in an 8-bit type, does not count as a change against the default text.
    const QString typed = m_bError ? text() : Format(parsed);
    int result = 1;
    const kel::widgets::OwnerRef& owner = m_inPlace.Owner();
    // A switched base counts as a change even when the text is the same. The owner gets the base
    // before the text, so it can read the text in that base.
    const bool changed = typed != m_strInPlaceDefault || (owner && owner->GetInPlaceBase() != GetBase());
    if (changed && owner) {
        // The owner may delete this field during the call. After that no member may be touched,
        // not even the owner reference, which points into m_inPlace; the result comes from the
        // local alone.
        QPointer<QLineEdit> alive(this);
        owner->SetInPlaceBase(GetBase());
        const int accepted = owner->EndCurrentEdit(typed);
        if (!alive)
            return accepted ? 1 : 0;
        if (accepted) {
            m_inPlace.SetDone();
        } else {
            // A refusal leaves the edit open with the typed text selected for correction.
            selectAll();
            result = 0;
        }
    } else {
        m_inPlace.SetDone();
    }
    m_inPlace.IgnoreFocusLoss(false);
    return result;
}

void KEL_CTRL_EDIT_NUMERIC::Destroy()
{
    m_inPlace.IgnoreFocusLoss(true);
    // The button is the parent's child and would otherwise stay on screen. Focus losses are
    // ignored first, since hiding a button that has the focus moves it.
    if (m_FormatButton)
        m_FormatButton->hide();
    m_inPlace.Destroy(this);
}

void KEL_CTRL_EDIT_NUMERIC::EscapeEdit()
{
    const auto restore = [this] {
        m_bLock = 1;
        setText(m_strInPlaceDefault);
        m_bLock = 0;
    };
    m_inPlace.Escape(restore, [this] { Destroy(); });
}

bool KEL_CTRL_EDIT_NUMERIC::InPlaceKey(int key)
{
    return m_inPlace.EditKey(
        this, key, [this] { return EndCurrentEdit(); }, [this] { EscapeEdit(); }, [this] { Destroy(); });
}

bool KEL_CTRL_EDIT_NUMERIC::event(QEvent* event)
{
    // The in-place keys are offered before QLineEdit can act on them. A taken key may have run
    // Destroy, so nothing here touches the field afterwards.
    if (m_inPlace.TakesKey(event, [this](int key) { return InPlaceKey(key); }))
        return true;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (kel::widgets::AnswerReadOnly(this, event))
        return true;
#endif
    return QLineEdit::event(event);
}

void KEL_CTRL_EDIT_NUMERIC::wheelEvent(QWheelEvent* event)
{
    if (!m_inPlace.DropsOnWheel(event, [this] { EscapeEdit(); }))
        QLineEdit::wheelEvent(event);
}

void KEL_CTRL_EDIT_NUMERIC::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // Setting the palette raises a change event of its own; reacting to EnabledChange alone keeps
    // ApplyColours from calling itself.
    if (event->type() == QEvent::EnabledChange)
        ApplyColours();
}

void KEL_CTRL_EDIT_NUMERIC::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_inPlace.FocusIn();
}

void KEL_CTRL_EDIT_NUMERIC::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_inPlace.IsEditing()) {
#if !defined(KORVO_CTRL_MFC_BUILD)
        // With m_bNotifyEachChange set, OnTextChanged has already reported the typing.
        if (!m_bNotifyEachChange)
            ReportChange();
#endif
        return;
    }
    // The format button takes the focus without ending the edit.
    if (m_FormatButton && QApplication::focusWidget() == m_FormatButton) {
        // The click then reaches OnFormatClicked, which gives the focus back to the field.
        m_inPlace.IgnoreFocusLoss(true);
        return;
    }
    m_inPlace.FocusOut(
        this, [this] { return EndCurrentEdit(); }, kel::widgets::kForgetOnFocusLoss, [this] { Destroy(); });
}

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlEditNumeric)
#endif
