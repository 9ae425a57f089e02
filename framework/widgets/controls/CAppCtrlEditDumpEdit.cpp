// The dump editor's editing: caret moves, hit test, selection by mouse and
// keys, typing by pane and base, insertion and deletion under the length
// limits, the clip and the system clipboard, undo, focus.

#include "CAppCtrlEditDump.h"

#include "CAppTools.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

using Dump = KEL_CTRL_EDIT_DUMP;

namespace {

// Turns off either length limit: a minimum or maximum of -1 is not enforced, while 0 is a real
// limit.
constexpr int kEditNoLimit = -1;
constexpr int kWheelStep = 120;
constexpr int kEditLongAddressDigits = 8;
constexpr int kEditShortAddressDigits = 4;
const QString kClipboardFormat = QStringLiteral("%02X ");

// One editing step: every change inside it shares one undo copy.
class EditStep
{
public:
    // Ties the undo group to a scope, so every early return in an editing method still closes the
    // group it opened. The data must outlive the step, since only a reference is held.
    explicit EditStep(Dump::CDumpByteArray& data) : m_data(data) { m_data.BeginGroup(); }
    ~EditStep() { m_data.EndGroup(); }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    Dump::CDumpByteArray& m_data;
};

} // namespace

// The test is strict: with a maximum of 16, 15 bytes can still grow and 16 cannot. This only says
// that some growth is possible; InsertBytes cuts the count to the room left.
bool Dump::CanGrow() const
{
    return m_nMaxLength == kEditNoLimit || m_data.GetSize() < m_nMaxLength;
}

// Being above the minimum does not promise that a given deletion fits. DeleteBytes checks the
// exact count again.
bool Dump::CanShrink() const
{
    return m_nMinLength == kEditNoLimit || m_data.GetSize() > m_nMinLength;
}

// Caret moves.

void Dump::MoveCaret(int dx, int dy)
{
    // Kept from before the move, because KeyboardScroll decides on sideways scrolling from where
    // the caret stood.
    const int previousX = m_caretPos.x();
    // From the address pane a move only enters the data pane; cell and digit stay as they are.
    if (m_nPane == PANE_ADDRESS) {
        m_nPane = PANE_DATA;
        PlaceCaret();
        return;
    }
    // This pane shows one character per cell, so a step is a whole cell and a vertical step is a
    // full row of cells.
    if (m_nPane == PANE_ASCII) {
        m_nCaretCell += dx + dy * m_nColumns;
    } else if (m_nCaretDigit == 0 && dx == -1 && m_nCaretCell > 0) {
        // The last column of a cell is a separator, so its last digit is at m_nCharsPerCell - 2.
        // With three characters per cell, stepping left from digit 0 of cell 5 lands on digit 1 of
        // cell 4.
        --m_nCaretCell;
        m_nCaretDigit = m_nCharsPerCell - 2;
    } else if (m_nCaretDigit + 2 == m_nCharsPerCell && dx == 1) {
        ++m_nCaretCell;
        m_nCaretDigit = 0;
    } else {
        // FORMAT_1_BIT has one digit per cell, so a horizontal step changes the cell.
        // FORMAT_ONE_BY_ONE spends two columns on each bit, so a step there is two columns wide.
        if (m_nFormat == FORMAT_1_BIT)
            m_nCaretCell += dx;
        else
            m_nCaretDigit += m_nFormat == FORMAT_ONE_BY_ONE ? 2 * dx : dx;
        m_nCaretCell += dy * m_nColumns;
    }
    // A step of two columns can run past the cell's end without meeting the last-digit test above.
    if (m_nCaretDigit >= m_nCharsPerCell) {
        ++m_nCaretCell;
        m_nCaretDigit = 0;
    }
    // Stepping left from the first digit of cell 0 leaves -1 here, as there is no earlier cell to
    // wrap into.
    m_nCaretDigit = qMax(0, m_nCaretDigit);
    // The furthest caret position is the append position, always at digit 0. With 10 one-byte
    // cells, cell 14 becomes cell 10; with 10 bytes in 4-byte cells, cell 3 becomes cell 2, the
    // incomplete one.
    if (m_nCaretCell * m_nBytesPerCell >= m_data.GetSize()) {
        m_nCaretDigit = 0;
        m_nCaretCell = m_data.GetSize() / m_nBytesPerCell;
    }
    // Moving up from the first row gives a negative cell: cell 5 with 16 columns becomes -11, then
    // 0.
    m_nCaretCell = qMax(0, m_nCaretCell);
    // Scrolling comes before placing, so the caret is placed against the view it will be seen in.
    KeyboardScroll(previousX);
    PlaceCaret();
}

void Dump::KeyboardScroll(int previousX)
{
    // The row and width tests below depend on layout values, so a pending layout is computed
    // first.
    if (m_bLayoutPending)
        ComputeLayout();
    m_bKeyboardMove = 1;
    const int firstCell = m_nFirstByte / m_nBytesPerCell;
    if (m_nCaretCell < firstCell)
        OnVScroll(SB_LINEUP);
    else if (m_nCaretCell >= firstCell + VisibleHeightRows() * m_nColumns)
        OnVScroll(SB_LINEDOWN);
    const int leftLimit =
        m_bShowAscii ? (m_bLongAddress ? kEditLongAddressDigits : kEditShortAddressDigits) : 0;
    if (previousX <= leftLimit)
        OnHScroll(SB_LINEUP);
    else if (previousX >= viewport()->width() - m_nCharWidth * m_nCharsPerCell)
        OnHScroll(SB_LINEDOWN);
    m_bKeyboardMove = 0;
}

// Hit test.

bool Dump::HitTest(QPoint point, int& column)
{
    // On a hit, this sets the pane, cell and digit of the caret as a side effect. On a miss it
    // leaves all three as they were and returns false, so callers can simply stop.
    if (m_bLayoutPending)
        ComputeLayout();
    const int cw = m_nCharWidth;
    // Integer division rounds toward zero, so a small negative y would count as row 0 without this
    // check.
    const int row = point.y() >= 0 ? point.y() / m_nLineHeight : -1;
    const int firstCell = m_nFirstByte / m_nBytesPerCell;
    // The comparison is strict so that the append position can be hit on a row of its own: with 32
    // bytes and 16 per row, row 2 starts at byte 32 and is accepted.
    if (row < 0 || row > m_nVisibleRows ||
        (firstCell + row * m_nColumns) * m_nBytesPerCell > m_data.GetSize())
        return false;
    // Columns count from 1: with 8-pixel characters, x from 0 to 7 gives column 1. The arithmetic
    // below relies on this.
    column = (point.x() + cw) / cw;
    const int addressDigits = m_bLongAddress ? kEditLongAddressDigits : kEditShortAddressDigits;
    int cell = -1;
    if (m_bShowAddress && column + m_nHScroll <= addressDigits) {
        m_nPane = PANE_ADDRESS;
        m_nCaretDigit = 0;
        cell = row * m_nColumns + firstCell;
    }
    const int dataStart = (m_nAddressWidth - m_nHScroll) / cw;
    if (cell < 0 && m_bShowData && column < dataStart + m_nCharsPerCell * m_nColumns) {
        // Splits the 1-based column into cell and digit, giving a separator to the cell after it.
        // With three characters per cell, inside 1 and 2 are digits 0 and 1 of the first cell,
        // while 3 and 4 are both digit 0 of the second. Zero or less falls on the first cell of
        // the row.
        const int inside = column - dataStart;
        const int g = inside > 0 ? inside % m_nCharsPerCell : 0;
        m_nCaretDigit = g > 0 ? g - 1 : 0;
        const int taken = g > 0 ? inside - 1 : inside;
        m_nPane = PANE_DATA;
        cell = qMax(0, row * m_nColumns + firstCell + qMax(0, taken) / m_nCharsPerCell);
    }
    const int paneStart = (m_nAsciiLeft - m_nHScroll) / cw;
    // In decimal base this pane cannot be hit. The -1 in the cell formula undoes the 1-based
    // column.
    if (cell < 0 && m_bShowAscii && m_nBase != BASE_DECIMAL && column <= paneStart + m_nColumns) {
        m_nPane = PANE_ASCII;
        m_nCaretDigit = 0;
        cell = qMax(0, firstCell + row * m_nColumns + column - paneStart - 1);
    }
    if (cell < 0)
        return false;
    // A click past the data lands on the append position.
    if (cell * m_nBytesPerCell > m_data.GetSize())
        cell = m_data.GetSize() / m_nBytesPerCell;
    // There are no digits to point at on the append position, so the caret goes to its first
    // column.
    if (cell * m_nBytesPerCell >= m_data.GetSize())
        m_nCaretDigit = 0;
    m_nCaretCell = cell;
    return true;
}

// Selection.

void Dump::ClearSelection()
{
    // A start of -1 is what the other methods test for "no selection". Nothing is repainted when
    // there was none.
    if (m_nSelStart != -1)
        Repaint();
    m_nSelStart = m_nSelEnd = -1;
}

// Called before a Shift move. An existing start is kept, so repeated moves extend from the same
// place. The start is held to the last cell because the caret may be on the append position.
void Dump::Anchor()
{
    if (m_nSelStart == -1)
        m_nSelStart = qMin(m_nCaretCell, NumCells() - 1);
}

// Called after the caret has moved. The end is exclusive, so a forward move in the data pane adds
// one to take in the caret's cell: from digit 0 of cell 3, Shift+Right reaches digit 1 and selects
// 3 to 4, which is cell 3 alone.
void Dump::Extend(bool plusOne)
{
    m_nSelEnd = qMin(m_nCaretCell, NumCells() - 1) + (plusOne && m_nPane == PANE_DATA ? 1 : 0);
    Repaint();
}

// Stores both ends as given, in cells, without ordering or limiting them; NormalizeSel orders them
// when the range is used.
void Dump::SetSel(int start, int end)
{
    m_nSelStart = start;
    m_nSelEnd = end;
    Repaint();
    RecreateCaret();
}

// Selecting backward leaves the end below the start. Copying, deleting and pasting call this
// first, because they compute byte ranges from start to end.
void Dump::NormalizeSel()
{
    if (m_nSelEnd < m_nSelStart)
        std::swap(m_nSelStart, m_nSelEnd);
}

// Mouse.

void Dump::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Focus is taken even when there is no data, so the empty editor can still receive typing.
    setFocus(Qt::MouseFocusReason);
    if (m_data.GetSize() == 0)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The start must come from the old caret cell, before HitTest moves the caret to the clicked
    // one.
    if (shift)
        m_nSelStart = qMin(m_nCaretCell, NumCells() - 1);
    int column = 0;
    if (HitTest(event->position().toPoint(), column)) {
        if (shift) {
            m_nSelEnd = qMin(m_nCaretCell, NumCells() - 1) + (m_nPane == PANE_DATA ? 1 : 0);
            Repaint();
        } else {
            // A plain press only arms a drag. The selection starts in mouseMoveEvent once the
            // pointer has gone far enough, so a slightly shaky click does not select.
            m_bDragCandidate = true;
            m_pressPoint = event->position().toPoint();
            ClearSelection();
        }
    }
    // A live selection and read-only mode both do without the caret.
    m_bCaretExists = m_nSelStart == -1 && !m_bReadOnly;
    PlaceCaret();
}

void Dump::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_data.GetSize() == 0)
        return;
    QPoint point = event->position().toPoint();
    if (m_bDragCandidate && m_nSelStart == -1 &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_bDragCandidate = false;
        // The caret cell is still the one the press hit, so the selection starts there and not
        // where the threshold was crossed.
        m_nSelStart = m_nSelEnd = qMin(m_nCaretCell, NumCells() - 1);
    }
    if (m_nSelStart == -1)
        return;
    const QRect client = viewport()->rect();
    // Outside the viewport, each move event scrolls one step, then the point is pulled back to the
    // edge so that HitTest can still resolve it to a cell.
    if (point.y() < 0) {
        OnVScroll(SB_LINEUP);
        point.setY(0);
    } else if (point.y() >= client.height()) {
        OnVScroll(SB_LINEDOWN);
        point.setY(client.height() - 1);
    }
    if (point.x() < 0) {
        OnHScroll(SB_LINEUP);
        point.setX(0);
    } else if (point.x() >= client.width()) {
        OnHScroll(SB_LINEDOWN);
        point.setX(client.width() - 1);
    }
    int column = 0;
    if (!HitTest(point, column))
        return;
    const int end = m_nCaretCell + (m_nPane == PANE_DATA ? 1 : 0);
    m_bCaretExists = false;
    PlaceCaret();
    // Many move events stay within one cell, so the repaint waits until the end really changes.
    if (end != m_nSelEnd) {
        m_nSelEnd = end;
        Repaint();
    }
}

void Dump::mouseReleaseEvent(QMouseEvent* event)
{
    m_bDragCandidate = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// Accepting the event keeps it from going on to the parent widget.
void Dump::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void Dump::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One line per full wheel step: a delta of 240 scrolls two lines.
    for (int steps = qAbs(delta) / kWheelStep; steps > 0; --steps)
        OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN);
    // With no data the event is left unaccepted, so a parent can use the wheel.
    event->setAccepted(m_data.GetSize() > 0);
}

// Keys.

void Dump::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->key() == Qt::Key_Menu) {
        OnContextMenu(QPoint(-1, -1));
        return;
    }
    m_bKeyboardMove = 1;
    // Navigation and editing keys are tried first; only what OnKeyDown declines goes on as a
    // character. Ctrl shortcuts take that second path too, which is why OnChar also receives the
    // key code.
    const bool handled = OnKeyDown(event->key(), shift, ctrl);
    m_bKeyboardMove = 0;
    if (handled)
        return;
    const QString text = event->text();
    // Keys without text give a null character, which OnChar drops unless the key itself means
    // something to it.
    OnChar(text.isEmpty() ? QChar() : text.at(0), event->key(), ctrl);
}

bool Dump::OnKeyDown(int key, bool shift, bool ctrl)
{
    const bool isTab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (isTab) {
        // Tab first moves between the panes inside the editor. Focus leaves the widget only when
        // there is no further pane in that direction.
        const bool back = shift || key == Qt::Key_Backtab;
        if (!back && m_nPane == PANE_DATA && m_bShowAscii) {
            m_nPane = PANE_ASCII;
            PlaceCaret();
        } else if (back && m_nPane != PANE_DATA && m_bShowData) {
            m_nPane = PANE_DATA;
            PlaceCaret();
        } else {
            QWidget::focusNextPrevChild(!back);
        }
        return true;
    }
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        shift ? Anchor() : ClearSelection();
        OnVScroll(key == Qt::Key_PageUp ? SB_PAGEUP : SB_PAGEDOWN);
        // A zero move changes no position by itself but applies MoveCaret's limits, scrolling and
        // placement to the new state.
        MoveCaret(0, 0);
        if (shift)
            Extend(false);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        if (shift)
            Anchor();
        const bool home = key == Qt::Key_Home;
        if (ctrl && home) {
            m_nCaretCell = 0;
            m_nFirstByte = 0;
        } else if (ctrl) {
            m_nCaretCell = qMax(0, NumCells() - 1);
            // Rounds up to count a partly filled last row. With 100 bytes, 16 per row and 5
            // visible rows there are 7 rows, so the view starts at row 2, byte 32.
            const int rows = (m_data.GetSize() + RowBytes() - 1) / RowBytes();
            m_nFirstByte = qMax(0, rows - m_nVisibleRows) * RowBytes();
        } else {
            // With 16 columns, cell 37 has row start 32. End then goes to 47, or to the last cell
            // if the data stops sooner.
            const int rowStart = m_nCaretCell - m_nCaretCell % m_nColumns;
            m_nCaretCell = home ? rowStart : qMin(rowStart + m_nColumns - 1, qMax(0, NumCells() - 1));
        }
        m_bScrollPending = 1;
        UpdateScrollBars();
        MoveCaret(0, 0);
        if (shift)
            Extend(false);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int dx = key == Qt::Key_Left ? -1 : 1;
        // With Ctrl, either arrow switches panes and leaves the caret's cell alone.
        if (ctrl && !shift) {
            if (m_nPane == PANE_DATA && m_bShowAscii)
                m_nPane = PANE_ASCII;
            else if (m_nPane != PANE_DATA)
                m_nPane = PANE_DATA;
            ClearSelection();
            MoveCaret(0, 0);
        } else if (shift) {
            // The order matters: Anchor needs the caret before the move and Extend needs it after.
            Anchor();
            MoveCaret(dx, 0);
            Extend(dx > 0);
        } else {
            ClearSelection();
            MoveCaret(dx, 0);
        }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dy = key == Qt::Key_Up ? -1 : 1;
        shift ? Anchor() : ClearSelection();
        MoveCaret(0, dy);
        if (shift)
            Extend(dy > 0);
        return true;
    }
    case Qt::Key_Insert:
        if (!m_bReadOnly && CanGrow()) {
            EditStep step(m_data);
            // Inserts as many cells as are selected, at least one, at the caret. A selection from
            // 2 to 5 gives three cells, or six bytes at two per cell. The count is read first
            // because InsertBytes clears the selection.
            const int cells = m_nSelStart != -1 ? qMax(1, qAbs(m_nSelEnd - m_nSelStart)) : 1;
            InsertBytes(m_nCaretCell * m_nBytesPerCell, cells * m_nBytesPerCell);
            Repaint();
        }
        return true;
    case Qt::Key_Delete:
        if (!m_bReadOnly && CanShrink()) {
            EditStep step(m_data);
            if (m_nSelStart != -1)
                DeleteSelection();
            else if (m_nCaretCell * m_nBytesPerCell < m_data.GetSize())
                DeleteBytes(m_nCaretCell * m_nBytesPerCell, (m_nCaretCell + 1) * m_nBytesPerCell);
            Repaint();
        }
        return true;
    default:
        return false;
    }
}

void Dump::OnChar(QChar character, int key, bool ctrl)
{
    // Copying is the only command OnChar carries out in read-only mode.
    if (m_bReadOnly) {
        if (ctrl && key == Qt::Key_C && m_nSelStart != -1)
            OnEditCopy();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return;
    if (ctrl) {
        // Other Ctrl characters are control codes: never a digit.
        if (key == Qt::Key_A)
            OnEditSelectAll();
        else if (key == Qt::Key_C && m_nSelStart != -1)
            OnEditCopy();
        else if (key == Qt::Key_V)
            OnEditPaste();
        else if (key == Qt::Key_X && m_nSelStart != -1)
            OnEditCut();
        else if (key == Qt::Key_Z)
            OnEditUndo();
        return;
    }
    if (key == Qt::Key_Backspace) {
        if (m_nCaretCell > 0) {
            EditStep step(m_data);
            // The caret steps back first, so the cell before it is the one removed. It stays there
            // even if DeleteBytes refuses because of the minimum length.
            --m_nCaretCell;
            m_nCaretDigit = 0;
            if (m_nCaretCell * m_nBytesPerCell < m_data.GetSize())
                DeleteBytes(m_nCaretCell * m_nBytesPerCell, (m_nCaretCell + 1) * m_nBytesPerCell);
            PlaceCaret();
        }
        Repaint();
        return;
    }
    // Drops missing text and control codes, and everything when the maximum length is 0, since no
    // byte could ever be held.
    if (character.isNull() || character.unicode() < 0x20 || m_nMaxLength == 0)
        return;
    ClearSelection();
    if (m_nPane == PANE_ASCII)
        TypeInAscii(static_cast<unsigned char>(character.unicode() & 0xFF));
    else if (m_nPane == PANE_DATA)
        TypeInData(character);
    Repaint();
}

// Typing.

void Dump::TypeInAscii(unsigned char byte)
{
    EditStep step(m_data);
    // On the append position the data first grows by one cell, which may fail at the maximum
    // length.
    if (m_data.GetSize() == 0 || m_nCaretCell * m_nBytesPerCell >= m_data.GetSize())
        InsertBytes(m_data.GetSize(), m_nBytesPerCell);
    if (m_data.GetSize() == 0)
        return;
    // Reached when growth was refused: with 16 one-byte cells and a maximum of 16, caret cell 16
    // falls back to 15 and that last byte is overwritten.
    if (m_nCaretCell * m_nBytesPerCell >= m_data.GetSize())
        m_nCaretCell = (m_data.GetSize() - 1) / m_nBytesPerCell;
    // Only the first byte of a wider cell is written.
    m_data.SetAt(m_nCaretCell * m_nBytesPerCell, byte);
    MoveCaret(1, 0);
}

bool Dump::EnsureCellBytes(int cell)
{
    // With 10 bytes in 4-byte cells, cell 2 needs 12, so 2 are missing. The limit is checked here
    // because InsertBytes would insert a smaller count, leaving the cell incomplete.
    const int missing = (cell + 1) * m_nBytesPerCell - m_data.GetSize();
    if (missing <= 0)
        return true;
    if (m_nMaxLength != kEditNoLimit && m_data.GetSize() + missing > m_nMaxLength)
        return false;
    InsertBytes(m_data.GetSize(), missing);
    return true;
}

void Dump::TypeInData(QChar character)
{
    const char typed = static_cast<char>(QChar::toUpper(character.unicode()) & 0xFF);
    // '7' gives 7 and 'b', upper-cased, gives 11. A character below '0' gives a negative value,
    // which the unsigned comparison turns into a huge one and so refuses.
    const int value = typed < 'A' ? typed - '0' : typed - 'A' + 10;
    const bool sign = typed == '+' || typed == '-';
    // The range test uses the full character, since the low byte alone can look like a digit:
    // U+2031 ends in 0x31, the code of '1'.
    const bool accepted = character.unicode() < 0x80 &&
                          (static_cast<unsigned>(value) < static_cast<unsigned>(m_valMax[m_nBase]) ||
                           (sign && m_nBase == BASE_DECIMAL));
    if (!accepted)
        return;
    EditStep step(m_data);
    if (m_nCaretCell * m_nBytesPerCell > m_data.GetSize())
        m_nCaretCell = m_data.GetSize() / m_nBytesPerCell;
    // The cell under the caret gets every byte it lacks, or the key is
    // refused: no digit is written past the data.
    if (!EnsureCellBytes(m_nCaretCell))
        return;
    const bool prefix = m_nBase == BASE_HEXA && m_bHexPrefix;
    // The two prefix columns cannot be typed over, so the caret skips them. The digit passed on is
    // counted from after the prefix.
    if (prefix && m_nCaretDigit < 2)
        m_nCaretDigit = 2;
    // Column 0 of a decimal cell is kept for the sign; an unsigned number starts at column 1.
    if (m_nBase == BASE_DECIMAL && !m_bSigned && m_nCaretDigit == 0)
        m_nCaretDigit = 1;
    const int digit = m_nCaretDigit - (prefix ? 2 : 0);
    // Must be set before WriteDigit, which changes this byte directly when the cell is not in
    // Intel order.
    m_nCaretByte = ComputeCaretByte(digit);
    bool written = false;
    if (m_nBase != BASE_DECIMAL) {
        WriteDigit(value, digit);
        written = true;
    } else if ((sign && m_nCaretDigit == 0) || (!sign && m_nCaretDigit > 0))
        written = WriteDecimal(character, m_nCaretDigit);
    // A refused key leaves the caret where it is.
    if (written)
        MoveCaret(1, 0);
}

// Finds the byte holding digit d of the caret's cell. For 32-bit hexadecimal, digit 5 of cell 1 is
// byte 4 + 2 = 6, or 4 - 2 + 3 = 5 in Intel order, where the leading digits are in the last byte.
// One-byte formats use the cell number itself.
int Dump::ComputeCaretByte(int d) const
{
    const int c = m_nCaretCell;
    int byte = c;
    if (m_nFormat == FORMAT_16) {
        if (m_nBase == BASE_HEXA)
            byte = 2 * c + d / 2;
        else if (m_nBase == BASE_DECIMAL)
            byte = 2 * c;
        else
            byte = m_bIntel ? 2 * c - d / 8 + 1 : 2 * c + d / 8;
    } else if (m_nFormat == FORMAT_32) {
        if (m_nBase == BASE_HEXA)
            byte = m_bIntel ? 4 * c - d / 2 + 3 : 4 * c + d / 2;
        else if (m_nBase == BASE_DECIMAL)
            byte = 4 * c;
        else
            byte = m_bIntel ? 4 * c - d / 8 + 3 : 4 * c + d / 8;
    }
    // Held within the limit and the data; empty data gives 0.
    if (m_nMaxLength != kEditNoLimit)
        byte = qMin(byte, m_nMaxLength - 1);
    byte = qMin(byte, m_data.GetSize() - 1);
    return qMax(0, byte);
}

// Intel order puts the low byte first: bytes 12 34 read as 0x3412, otherwise as 0x1234. The whole
// cell must exist, which TypeInData secures through EnsureCellBytes.
quint32 Dump::ReadCell(int cell) const
{
    quint32 value = 0;
    for (int i = 0; i < m_nBytesPerCell; ++i) {
        const int shift = m_bIntel ? 8 * i : 8 * (m_nBytesPerCell - 1 - i);
        value |= quint32(m_data.GetAt(cell * m_nBytesPerCell + i)) << shift;
    }
    return value;
}

// The inverse of ReadCell, with the same byte order; bits above the cell's width are dropped.
void Dump::WriteCell(int cell, quint32 value)
{
    for (int i = 0; i < m_nBytesPerCell; ++i) {
        const int shift = m_bIntel ? 8 * i : 8 * (m_nBytesPerCell - 1 - i);
        m_data.SetAt(cell * m_nBytesPerCell + i, static_cast<unsigned char>(value >> shift));
    }
}

void Dump::WriteDigit(int value, int d)
{
    const quint32 v = static_cast<quint32>(value);
    const int width = 8 * m_nBytesPerCell;
    const int cell = m_nCaretCell;
    if (m_nFormat == FORMAT_1_BIT) {
        m_data.SetAt(cell, static_cast<unsigned char>(v));
    } else if (m_nFormat == FORMAT_ONE_BY_ONE) {
        // Each bit takes two columns, so column 6 is bit 3. The leftmost column is bit 0.
        const int bit = d / 2;
        m_data.SetAt(cell,
                     static_cast<unsigned char>((m_data.GetAt(cell) & BinDigitMask[3][bit]) | (v << bit)));
    } else if (m_nBase == BASE_HEXA && m_bIntel) {
        // The first digit is the most significant: in a two-byte cell, digit 0 shifts by 12 and
        // digit 3 by 0.
        const int shift = 4 * (2 * m_nBytesPerCell - 1 - d);
        WriteCell(cell, (ReadCell(cell) & HexDigitMask[m_nFormat][d]) | (v << shift));
    } else if (m_nBase == BASE_HEXA) {
        const unsigned char old = m_data.GetAt(m_nCaretByte);
        // An even digit is the high half of the byte. Typing A over 3C gives AC at an even digit
        // and 3A at an odd one.
        const unsigned char next = d % 2 == 0 ? static_cast<unsigned char>((old & 0x0F) | (v << 4))
                                              : static_cast<unsigned char>((old & 0xF0) | v);
        m_data.SetAt(m_nCaretByte, next);
    } else if (m_bIntel) {
        WriteCell(cell, (ReadCell(cell) & BinDigitMask[m_nFormat][d]) | (v << (width - 1 - d)));
    } else {
        // The leftmost digit of each byte is bit 7, so digit 9 is bit 6 of the cell's second byte.
        const int bit = 7 - d % 8;
        const unsigned char old = m_data.GetAt(m_nCaretByte);
        m_data.SetAt(m_nCaretByte, static_cast<unsigned char>((old & ~(1u << bit)) | (v << bit)));
    }
}

bool Dump::WriteDecimal(QChar character, int digit)
{
    std::array<QChar, 16> text{};
    // The cell is formatted as text, one character is replaced, and the result is parsed again, so
    // the new value is judged as a whole.
    const int length = FormatCell(m_nCaretCell * m_nBytesPerCell, text.data());
    if (digit >= length)
        return false;
    text[digit] = character;
    const QString typed = QString(text.data(), length).trimmed();
    bool ok = false;
    const qint64 value = typed.toLongLong(&ok, 10);
    const int width = 8 * m_nBytesPerCell;
    // 64-bit arithmetic keeps the 32-bit limits exact, up to 4294967295 unsigned. In an unsigned
    // one-byte cell, typing 9 over the first digit of 200 gives 900, above 255, and the cell keeps
    // its value.
    const qint64 lowest = m_bSigned ? -(qint64(1) << (width - 1)) : 0;
    const qint64 highest = m_bSigned ? (qint64(1) << (width - 1)) - 1 : (qint64(1) << width) - 1;
    // A digit that takes the cell out of its range is refused.
    if (!ok || value < lowest || value > highest)
        return false;
    WriteCell(m_nCaretCell, static_cast<quint32>(value));
    return true;
}

// Insertion and deletion.

int Dump::InsertBytes(int position, int count)
{
    // Inserts what fits and returns that count: with 14 bytes and a maximum of 16, a request for 4
    // inserts 2.
    if (m_nMaxLength != kEditNoLimit)
        count = qMin(count, m_nMaxLength - m_data.GetSize());
    if (count <= 0)
        return 0;
    m_data.InsertAt(qBound(0, position, m_data.GetSize()), count);
    // The stored ends count cells as they were before the insertion, so they no longer apply.
    m_nSelStart = m_nSelEnd = -1;
    MarkLayout();
    return count;
}

// Removes the bytes from the lower position up to, but not including, the higher, in whichever
// order they come. False means nothing changed.
bool Dump::DeleteBytes(int from, int to)
{
    if (m_bReadOnly)
        return false;
    const int length = m_data.GetSize();
    int lower = qMin(from, to);
    int upper = qMax(from, to);
    if (lower >= length && upper >= length)
        return false;
    lower = qMax(0, lower);
    upper = qMin(upper, length);
    const int count = upper - lower;
    // A deletion that would break the minimum is refused whole, not shortened: with 10 bytes and a
    // minimum of 8, removing 4 does nothing.
    if (count <= 0 || (m_nMinLength != kEditNoLimit && length - count < m_nMinLength))
        return false;
    m_data.RemoveAt(lower, count);
    m_nSelStart = m_nSelEnd = -1;
    const int remaining = m_data.GetSize();
    // A caret left past the end goes to the last remaining cell: with 8 bytes in two-byte cells,
    // cell 3.
    if (m_nCaretCell * m_nBytesPerCell >= remaining) {
        m_nCaretCell = remaining > 0 ? (remaining - 1) / m_nBytesPerCell : 0;
        m_nCaretDigit = 0;
    }
    MarkLayout();
    PlaceCaret();
    return true;
}

void Dump::InsertClip(int position)
{
    // The clip stays whole: only what is inserted is cut to the room left.
    int count = static_cast<int>(m_clip.size());
    if (m_nMaxLength != kEditNoLimit)
        count = qMin(count, m_nMaxLength - m_data.GetSize());
    if (count <= 0)
        return;
    // The position is not limited here, unlike in InsertBytes; OnEditPaste passes one already
    // within the data.
    m_data.InsertAt(position, m_clip.left(count));
    m_nSelStart = m_nSelEnd = -1;
    MarkLayout();
}

void Dump::DeleteSelection()
{
    if (m_nSelStart == -1)
        return;
    NormalizeSel();
    const int lower = m_nSelStart;
    const int upper = m_nSelEnd;
    // Set before the deletion so that DeleteBytes can still pull the caret back if the selection
    // reached the end.
    m_nCaretCell = qMax(0, lower);
    m_nCaretDigit = 0;
    DeleteBytes(lower * m_nBytesPerCell, upper * m_nBytesPerCell);
    PlaceCaret();
}

// Clipboard commands.

void Dump::OnEditCopy()
{
    if (m_nSelStart == -1)
        return;
    NormalizeSel();
    const int start = qMax(0, m_nSelStart * m_nBytesPerCell);
    // No byte past the data: a drag may end on the append position.
    const int count =
        qBound(0, (m_nSelEnd - m_nSelStart) * m_nBytesPerCell, qMax(0, m_data.GetSize() - start));
    // The raw bytes are kept for pasting, which reads m_clip; the system clipboard gets only their
    // text form.
    m_clip = m_data.Bytes().mid(start, count);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(CAppTools::Dump(m_clip, kClipboardFormat));
}

void Dump::OnEditCut()
{
    if (m_bReadOnly || m_nSelStart == -1)
        return;
    EditStep step(m_data);
    // Copying comes first because DeleteBytes clears the selection. It also puts the two ends in
    // order.
    OnEditCopy();
    DeleteBytes(m_nSelStart * m_nBytesPerCell, m_nSelEnd * m_nBytesPerCell);
    Repaint();
}

void Dump::OnEditClear()
{
    if (m_bReadOnly)
        return;
    EditStep step(m_data);
    DeleteSelection();
    Repaint();
}

void Dump::OnEditPaste()
{
    if (m_bReadOnly)
        return;
    // One step covers both the deletion and the insertion, so a single undo restores the replaced
    // bytes.
    EditStep step(m_data);
    const int length = m_data.GetSize();
    if (m_nSelStart != -1) {
        NormalizeSel();
        const int start = qBound(0, m_nSelStart * m_nBytesPerCell, qMax(0, length - 1));
        // The whole selection goes, its last byte included.
        const int end = qBound(0, m_nSelEnd * m_nBytesPerCell, length);
        if (end > start)
            DeleteBytes(start, end);
        InsertClip(start);
        m_nSelStart = m_nSelEnd = -1;
    } else {
        InsertClip(qBound(0, m_nCaretCell * m_nBytesPerCell, qMax(0, length - 1)));
    }
    PlaceCaret();
    Repaint();
}

void Dump::OnEditSelectAll()
{
    m_nSelStart = 0;
    // The end is exclusive, so the cell count takes in the last cell.
    m_nSelEnd = NumCells();
    m_bCaretExists = false;
    PlaceCaret();
    Repaint();
}

void Dump::OnEditUndo()
{
    if (m_bReadOnly || !m_data.Undo())
        return;
    // Undo can change the data's length, so the layout is marked again before the caret is placed.
    MarkLayout();
    PlaceCaret();
    Repaint();
}

// Focus.

void Dump::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_data.GetSize() > 0 && (m_nSelStart == -1 || m_nSelEnd != -1))
        RecreateCaret();
    Repaint();
}

void Dump::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Both caret flags are cleared, and focusInEvent recreates the caret when its conditions hold.
    m_bCaretExists = false;
    m_bCaretShown = false;
    Repaint();
}
