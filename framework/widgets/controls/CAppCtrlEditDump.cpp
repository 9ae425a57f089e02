// The dump editor's data, settings and their steps; painting and scrolling
// are in CAppCtrlEditDumpPaint.cpp, editing in CAppCtrlEditDumpEdit.cpp, the
// menus in CAppCtrlEditDumpMenu.cpp.

#include "CAppCtrlEditDump.h"

#if !defined(KORVO_CTRL_MFC_BUILD)
#include "CAppCtrlMessages.h"
#include "CAppEmptyProfile.h"
#endif

#include <QFontDatabase>
#include <QKeyEvent>
#include <QScrollBar>
#include <QMenu>

#include <stdexcept>

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlEditDump)
#endif

using Dump = KEL_CTRL_EDIT_DUMP;

namespace {

constexpr int kDumpOptionButtonSize = 18;
constexpr int kFontPixels = 12;
// Stored for a length above 0x7FFFFFFF, which is how the (unsigned)-1 of the callers lifts a
// limit.
constexpr int kNoLimit = -1;

// Digit 0 is the leftmost, most significant bit: with 8 bits, digit 0 gives 0xFF & ~0x80 = 0x7F
// and digit 7 gives 0xFE. Entries from Bits onward stay 0, and an AND with one of them would clear
// the whole cell.
template <int Bits> constexpr std::array<quint32, 32> MsbFirstBitMasks()
{
    std::array<quint32, 32> masks{};
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out for that width.
    const quint32 all = Bits == 32 ? 0xFFFFFFFFu : ((1u << Bits) - 1u);
    for (int digit = 0; digit < Bits; ++digit)
        masks[digit] = all & ~(1u << (Bits - 1 - digit));
    return masks;
}

// The mirrored order for the one by one format: digit 0 gives 0xFE and digit 7 gives 0x7F.
constexpr std::array<quint32, 32> LsbFirstBitMasks()
{
    std::array<quint32, 32> masks{};
    for (int digit = 0; digit < 8; ++digit)
        masks[digit] = 0xFFu & ~(1u << digit);
    return masks;
}

} // namespace

const char Dump::hextable[17] = "0123456789ABCDEF";
const char Dump::bintable[3] = "01";
// Indexed by EN_FORMAT. Divided by the 8 bits of FORMAT_8 it gives the bytes per cell: 1, 2, 4, 1,
// 1.
const int Dump::NbBitsFormat[5] = {8, 16, 32, 8, 8};
const int Dump::m_valMax[3] = {2, 16, 10};
// Characters per cell by base and format, one separator included: 32 binary digits take 33, two
// hexadecimal digits take 3, and a signed decimal byte such as -128 takes 5. One by one needs 16,
// as each of its 8 digits has its own separator.
const int Dump::NbCharBaseFormat[3][5] = {
    {9, 17, 33, 16, 2},
    {3, 5, 9, 16, 2},
    {5, 7, 12, 16, 2},
};
const std::array<std::array<quint32, 8>, 3> Dump::HexDigitMask = {{
    {0x0F, 0xF0},
    {0x0FFF, 0xF0FF, 0xFF0F, 0xFFF0},
    {0x0FFFFFFF, 0xF0FFFFFF, 0xFF0FFFFF, 0xFFF0FFFF, 0xFFFF0FFF, 0xFFFFF0FF, 0xFFFFFF0F, 0xFFFFFFF0},
}};
// The rows follow EN_FORMAT up to FORMAT_ONE_BY_ONE. FORMAT_1_BIT has no row and must not be used
// as an index here.
const std::array<std::array<quint32, 32>, 4> Dump::BinDigitMask = {
    {MsbFirstBitMasks<8>(), MsbFirstBitMasks<16>(), MsbFirstBitMasks<32>(), LsbFirstBitMasks()}};

// The byte array with its undo copy.

unsigned char Dump::CDumpByteArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        throw std::invalid_argument("byte index outside the dump data");
    return static_cast<unsigned char>(m_data.at(index));
}

// The changing methods call this after checking their input, so a refused or empty change does not
// cost the undo copy. Outside a group each change replaces the copy; inside one only the first
// does, so the group is undone as a whole.
void Dump::CDumpByteArray::BeforeChange()
{
    if (m_nGroupDepth > 0 && m_bGroupCopied)
        return;
    // QByteArray shares its data until one side is written, so the real copying happens with the
    // change that follows.
    m_undo = m_data;
    m_bChange = 1;
    m_bGroupCopied = m_nGroupDepth > 0;
}

void Dump::CDumpByteArray::SetAt(int index, unsigned char value)
{
    if (index < 0 || index >= GetSize())
        throw std::invalid_argument("byte index outside the dump data");
    BeforeChange();
    m_data[index] = static_cast<char>(value);
}

void Dump::CDumpByteArray::InsertAt(int index, int count)
{
    if (count <= 0)
        return;
    BeforeChange();
    // An index past the end appends: with 3 bytes, index 10 becomes 3. QByteArray::insert itself
    // would fill the gap with extra characters.
    m_data.insert(qBound(0, index, GetSize()), count, '\0');
}

void Dump::CDumpByteArray::InsertAt(int index, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    BeforeChange();
    m_data.insert(qBound(0, index, GetSize()), bytes);
}

void Dump::CDumpByteArray::RemoveAt(int index, int count)
{
    if (index < 0 || count <= 0 || index >= GetSize())
        return;
    BeforeChange();
    // The count is cut at the end of the data: index 6 and count 5 in 8 bytes remove 2.
    m_data.remove(index, qMin(count, GetSize() - index));
}

void Dump::CDumpByteArray::SetSize(int size)
{
    size = qMax(0, size);
    if (size == GetSize())
        return;
    BeforeChange();
    const int old = GetSize();
    m_data.resize(size);
    // resize leaves the added bytes uninitialised, so they are set to zero here.
    if (size > old)
        std::fill(m_data.begin() + old, m_data.end(), '\0');
}

void Dump::CDumpByteArray::Load(const QByteArray& bytes)
{
    m_data = bytes;
    m_bChange = 0;
}

bool Dump::CDumpByteArray::Undo()
{
    if (!m_bChange)
        return false;
    m_data = m_undo;
    // With the flag cleared a second Undo does nothing; there is no redo.
    m_bChange = 0;
    return true;
}

void Dump::CDumpByteArray::BeginGroup()
{
    // Groups may nest. Just the outermost one asks for a new copy, so inner groups share its undo
    // state.
    if (m_nGroupDepth++ == 0)
        m_bGroupCopied = false;
}

void Dump::CDumpByteArray::EndGroup()
{
    if (m_nGroupDepth > 0)
        --m_nGroupDepth;
}

// The option button.

Dump::COptionButton::COptionButton(KEL_CTRL_EDIT_DUMP* editor, QWidget* parent)
    : QPushButton(QStringLiteral("..."), parent), m_pEditor(editor)
{
    setObjectName(QStringLiteral("1"));
    setFixedSize(kDumpOptionButtonSize, kDumpOptionButtonSize);
    // Without focus of its own, the button leaves the keyboard focus where it was when it is
    // clicked.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QPushButton { border: 1px inset palette(mid); padding: 0px; }"));
    connect(this, &QPushButton::clicked, this, [this] { m_pEditor->PopupMenu(); });
}

// The editor.

Dump::KEL_CTRL_EDIT_DUMP(int wantOptionButton) : m_bWantOptionButton(wantOptionButton)
{
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPixelSize(kFontPixels);
    m_font.setWeight(QFont::Normal);
    setFont(m_font);
    viewport()->setFont(m_font);
    // Qt no longer clears the background, so the paint code has to cover the whole viewport or old
    // pixels remain.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // actionTriggered comes from user actions on the bar, not from setValue, so moving a bar by
    // code does not come back as a scroll request.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(true, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnBarAction(false, action); });
    ComputeCellSize();
    DessineMenu();
    ComputeLayout();
}

Dump::~KEL_CTRL_EDIT_DUMP()
{
    // The button is a child of the editor's parent, not of the editor, and keeps a raw pointer to
    // the editor, so it has to go first. The QPointer is null if the parent has already deleted
    // it.
    delete m_pOptionButton;
    delete m_menuContexte;
    delete m_menuBase;
    delete m_menuFormat;
    delete m_menuColumns;
}

bool Dump::Create(QWidget* parent, const QRect& rect, unsigned controlId)
{
    // setParent hides the widget, hence the show at the end. The geometry is set before
    // PreSubclassWindow because the option button is placed by it.
    setParent(parent);
    setGeometry(rect);
    setObjectName(QString::number(controlId));
    PreSubclassWindow();
    show();
    return true;
}

void Dump::PreSubclassWindow()
{
    if (m_bWantOptionButton && !m_pOptionButton && parentWidget()) {
        m_pOptionButton = new COptionButton(this, parentWidget());
        // QRect::right is the last pixel inside: an editor at 10 with width 100 ends at 109, and
        // the button starts at 110.
        m_pOptionButton->move(geometry().right() + 1, geometry().top());
        m_pOptionButton->setVisible(!isHidden());
    }
#if !defined(KORVO_CTRL_MFC_BUILD)
    RecordCtrlId(this);
#endif
    DessineMenu();
}

void Dump::moveEvent(QMoveEvent* event)
{
    QAbstractScrollArea::moveEvent(event);
    if (m_pOptionButton)
        m_pOptionButton->move(geometry().right() + 1, geometry().top());
}

void Dump::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A resize can shift the right edge without a move event, so the button has to follow here as
    // well.
    if (m_pOptionButton)
        m_pOptionButton->move(geometry().right() + 1, geometry().top());
}

bool Dump::event(QEvent* event)
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    quintptr readOnly = 0;
    if (kel::widgets::IsCtrlMessage(event, wmReadOnly, readOnly)) {
        m_bReadOnly = readOnly != 0 ? 1 : 0;
        if (m_bReadOnly)
            m_bCaretShown = false;
        Repaint();
        static_cast<CAppCtrlEvent*>(event)->SetResult(0);
        return true;
    }
#endif
    // The editor takes every key, Tab included.
    if (event->type() == QEvent::KeyPress) {
        // Calling the handler directly bypasses QWidget::event, which would turn Tab and Backtab
        // into a focus change.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the keys to the editor as a key press instead of
        // triggering a matching shortcut of the window.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool Dump::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

// Data.

void Dump::ApplyLengthLimits(QByteArray& bytes) const
{
    // The minimum is applied last and wins over a smaller maximum: 6 bytes with maximum 4 and
    // minimum 8 are cut to 4, then filled with zeros to 8.
    if (m_nMaxLength != kNoLimit && bytes.size() > m_nMaxLength)
        bytes.truncate(m_nMaxLength);
    if (m_nMinLength != kNoLimit && bytes.size() < m_nMinLength)
        bytes.append(m_nMinLength - static_cast<int>(bytes.size()), '\0');
}

// Selection, caret and scroll position refer to the old bytes, so they are reset along with the
// data. Load clears the pending change, so the new data counts as unedited.
void Dump::LoadData(const QByteArray& bytes)
{
    m_data.Load(bytes);
    m_nSelStart = m_nSelEnd = -1;
    m_nCaretCell = m_nCaretByte = m_nCaretDigit = 0;
    m_nPane = PANE_DATA;
    m_nFirstByte = 0;
    m_nHScroll = 0;
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetData(QByteArray& bytes)
{
    // The limits are applied to the caller's own array, which therefore comes back cut or padded.
    ApplyLengthLimits(bytes);
    LoadData(bytes);
}

void Dump::SetData(const unsigned char* bytes, int length)
{
    QByteArray copy;
    if (bytes && length > 0) {
        // Cutting before the copy avoids duplicating bytes that the limit would drop. A null
        // pointer or a length of 0 or less gives an empty block, which the minimum may still fill
        // up.
        const int taken = m_nMaxLength == kNoLimit ? length : qMin(length, m_nMaxLength);
        copy = QByteArray(reinterpret_cast<const char*>(bytes), taken);
    }
    ApplyLengthLimits(copy);
    LoadData(copy);
}

int Dump::GetData(QByteArray& bytes) const
{
    bytes = m_data.Bytes();
    return m_data.GetSize();
}

int Dump::GetData(unsigned char* bytes, int size) const
{
    const int copied = qMin(qMax(size, 0), m_data.GetSize());
    if (bytes && copied > 0)
        std::copy_n(m_data.Bytes().constData(), copied, reinterpret_cast<char*>(bytes));
    // The full length is returned even when fewer bytes were copied: a buffer of 4 for 10 bytes
    // receives 4 and the result is 10. A null buffer just asks for the length.
    return m_data.GetSize();
}

void Dump::SetMaxLength(unsigned length)
{
    m_nMaxLength = length > 0x7FFFFFFFu ? kNoLimit : static_cast<int>(length);
    // The cut goes through SetSize, so it counts as a change and takes an undo copy.
    if (m_nMaxLength != kNoLimit && m_data.GetSize() > m_nMaxLength)
        m_data.SetSize(m_nMaxLength);
    m_bStyleReadOnly = m_nMaxLength == 0 && m_nMinLength == 0;
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetMinLength(unsigned length)
{
    m_nMinLength = length > 0x7FFFFFFFu ? kNoLimit : static_cast<int>(length);
    if (m_nMinLength != kNoLimit && m_data.GetSize() < m_nMinLength)
        m_data.SetSize(m_nMinLength);
    m_bStyleReadOnly = m_nMaxLength == 0 && m_nMinLength == 0;
    MarkLayout();
    Repaint();
}

// Settings.

void Dump::MarkLayout()
{
    m_bLayoutPending = 1;
    m_bScrollPending = 1;
}

void Dump::Repaint()
{
    viewport()->update();
}

void Dump::ComputeCellSize()
{
    // Hexadecimal 16-bit cells with prefix take 5 + 2 = 7 characters and 16 / 8 = 2 bytes. The
    // last character is the separator, so the caret's highest digit is the width minus 2.
    m_nCharsPerCell = NbCharBaseFormat[m_nBase][m_nFormat];
    if (m_nBase == BASE_HEXA && m_bHexPrefix)
        m_nCharsPerCell += 2;
    m_nBytesPerCell = NbBitsFormat[m_nFormat] / NbBitsFormat[FORMAT_8];
    // A narrower cell keeps the caret on its own last digit.
    m_nCaretDigit = qBound(0, m_nCaretDigit, m_nCharsPerCell - 2);
}

// Used when columns or base change, since positions counted in the old grid no longer fit. The
// layout is marked before the caret is placed.
void Dump::ResetAddress()
{
    m_nCaretCell = m_nCaretByte = m_nCaretDigit = 0;
    m_nPane = PANE_DATA;
    m_caretPos = QPoint(0, 0);
    m_nHScroll = 0;
    m_nFirstByte = 0;
    m_nSelStart = m_nSelEnd = -1;
    MarkLayout();
    PlaceCaret();
}

void Dump::ChangeColumns(int columns)
{
    m_nColumns = columns;
    ResetAddress();
}

void Dump::ChangeBase(int base)
{
    ResetAddress();
    // The one by one and single bit formats exist only in binary, so leaving binary first returns
    // to 8 bits. The cell size is computed afterwards, from the final base and format.
    if (m_nBase == BASE_BINARY && (m_nFormat == FORMAT_ONE_BY_ONE || m_nFormat == FORMAT_1_BIT) &&
        base != BASE_BINARY)
        SetFormat(FORMAT_8);
    m_nBase = base;
    ComputeCellSize();
    MarkLayout();
}

void Dump::ChangeFormat(int format)
{
    m_nFormat = format;
    // ChangeBase leaves these two formats alone when the new base is binary, so the two methods do
    // not call each other in a loop.
    if (m_nBase != BASE_BINARY && (format == FORMAT_ONE_BY_ONE || format == FORMAT_1_BIT))
        SetBase(BASE_BINARY);
    ComputeCellSize();
    // Needs the new cell size from the line above. Five bytes shown in 4-byte cells leave a rest
    // of 1, so 3 more are requested; the group makes the filling one undo step.
    const int rest = m_data.GetSize() % m_nBytesPerCell;
    if (rest != 0) {
        m_data.BeginGroup();
        InsertBytes(m_data.GetSize(), m_nBytesPerCell - rest);
        m_data.EndGroup();
    }
    MarkLayout();
    PlaceCaret();
}

void Dump::SetBase(int base)
{
    // Relies on the three base ids being consecutive in the order of EN_BASE: BASE_HEXA gives
    // 32773 + 1, which is ID_HEXA. Other values are ignored.
    if (base >= BASE_BINARY && base <= BASE_DECIMAL)
        OnCommand(ID_BINARY + static_cast<unsigned>(base));
}

void Dump::SetFormat(int format)
{
    // A table is needed because the ids do not follow EN_FORMAT: ID_1BIT comes before
    // ID_ONE_BY_ONE, while the formats are the other way round.
    static const unsigned kFormatItem[5] = {ID_8BITS, ID_16BITS, ID_32BITS, ID_ONE_BY_ONE, ID_1BIT};
    if (format >= FORMAT_8 && format <= FORMAT_1_BIT)
        OnCommand(kFormatItem[format]);
}

void Dump::SetSigne(bool isSigned)
{
    m_bSigned = isSigned ? 1 : 0;
    CheckItem(ID_SIGNED, isSigned);
    CheckItem(ID_UNSIGNED, !isSigned);
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetTypeAffichage(int motorola)
{
    // The flag holds the inverse of the argument, and GetTypeAffichage turns it back.
    m_bIntel = motorola == 0 ? 1 : 0;
    CheckItem(ID_INTEL, m_bIntel != 0);
    CheckItem(ID_MOTOROLA, m_bIntel == 0);
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetBPR(int columns)
{
    static const int kColumns[5] = {1, 2, 4, 8, 16};
    for (int i = 0; i < 5; ++i) {
        if (kColumns[i] != columns)
            continue;
        // The position in the table is also the offset of the menu id: 8 columns are at index 3
        // and check ID_COLUMNS_1 + 3. A number not in the table changes nothing.
        CheckRange(ID_COLUMNS_1, ID_COLUMNS_16, ID_COLUMNS_1 + static_cast<unsigned>(i));
        ChangeColumns(columns);
        Repaint();
        return;
    }
}

void Dump::ShowAddress(int show)
{
    m_bShowAddress = show ? 1 : 0;
    CheckItem(ID_ADDRESS, show != 0);
    MarkLayout();
    Repaint();
}

void Dump::ShowData(int show)
{
    m_bShowData = show ? 1 : 0;
    CheckItem(ID_DATA, show != 0);
    MarkLayout();
    Repaint();
}

void Dump::ShowAscii(int show)
{
    m_bShowAscii = show ? 1 : 0;
    CheckItem(ID_ASCII, show != 0);
    MarkLayout();
    Repaint();
}

void Dump::ShowAddressWidth(int longAddress)
{
    m_bLongAddress = longAddress ? 1 : 0;
    CheckItem(ID_ADDRESS_WIDTH, longAddress != 0);
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetOptions(int address, int shownData, int ascii, int longAddress)
{
    // Each setter asks for a repaint, but update merely posts the request, so Qt normally merges
    // the four into one paint.
    ShowAddress(address);
    ShowData(shownData);
    ShowAscii(ascii);
    ShowAddressWidth(longAddress);
}

void Dump::GetOptions(int& address, int& shownData, int& ascii, int& longAddress) const
{
    address = m_bShowAddress;
    shownData = m_bShowData;
    ascii = m_bShowAscii;
    longAddress = m_bLongAddress;
}

void Dump::SetHexaFormat(bool prefix)
{
    m_bHexPrefix = prefix ? 1 : 0;
    // The prefix widens cells in the hexadecimal base only; in another base the flag is kept until
    // ChangeBase computes the size again.
    ComputeCellSize();
    MarkLayout();
    PlaceCaret();
    Repaint();
}

void Dump::SetSpaceChar(char space)
{
    m_cSpace = space;
    MarkLayout();
    Repaint();
}

void Dump::SetOffsetAdresse(unsigned offset)
{
    // Caret, selection and scroll position count from the first data byte, so the offset leaves
    // them as they are.
    m_nAddressOffset = offset;
    MarkLayout();
    Repaint();
}

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlEditDump)
#endif
