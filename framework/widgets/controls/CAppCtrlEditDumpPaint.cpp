// The dump editor's layout, cell texts, painting, scroll bars and caret
// placement.

#include "CAppCtrlEditDump.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

using Dump = KEL_CTRL_EDIT_DUMP;

namespace {

// One character more than the digits painted, which leaves a blank between the address and the
// data: 8 + 1 and 4 + 1.
constexpr int kLongAddressChars = 9;
constexpr int kShortAddressChars = 5;
constexpr int kPaintLongAddressDigits = 8;
constexpr int kPaintShortAddressDigits = 4;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

// The mask lets callers pass a value that is merely shifted, with higher bits still set: 0x3A
// gives the digit for 0xA.
QChar HexDigit(unsigned value)
{
    return QLatin1Char(Dump::hextable[value & 0xF]);
}

QChar BinDigit(unsigned value)
{
    return QLatin1Char(Dump::bintable[value & 1]);
}

// Each character on its own cell of the grid: the font's advance may be
// fractional, the grid is whole pixels.
void DrawChars(QPainter& painter, int x, int baseline, int charWidth, const QChar* text, int count)
{
    // Spaces are skipped since they leave no ink. fromRawData wraps the character without copying
    // it, which is fine because the string does not outlive the call.
    for (int i = 0; i < count; ++i) {
        if (text[i] != u' ')
            painter.drawText(QPoint(x + i * charWidth, baseline), QString::fromRawData(text + i, 1));
    }
}

} // namespace

// Rounds up, so a last cell that is only partly filled counts: 5 bytes at 2 per cell make 3 cells.
int Dump::NumCells() const
{
    return (m_data.GetSize() + m_nBytesPerCell - 1) / m_nBytesPerCell;
}

// Layout.

void Dump::ComputeLayout()
{
    // Both sizes are kept at 1 or more because they are used as divisors throughout the layout and
    // scrolling.
    const QFontMetrics metrics(m_font);
    m_nCharWidth = qMax(1, metrics.horizontalAdvance(QLatin1Char('0')));
    m_nLineHeight = qMax(1, metrics.height());
    m_nAddressWidth =
        m_bShowAddress ? (m_bLongAddress ? kLongAddressChars : kShortAddressChars) * m_nCharWidth : 0;
    // The ASCII pane starts where the address and data panes end, and a hidden pane takes no
    // width. With 8-pixel characters, a long address, 3 characters per cell and 16 columns this is
    // 72 + 3 * 16 * 8 = 456.
    m_nAsciiLeft = m_nAddressWidth + (m_bShowData ? m_nCharsPerCell * m_nColumns * m_nCharWidth : 0);
    m_nVisibleRows = viewport()->height() / m_nLineHeight;
    // Cleared before the bars are updated, so that code reached from there and testing the flag
    // does not start the layout again.
    m_bLayoutPending = 0;
    UpdateScrollBars();
    if (m_bScrollPending) {
        UpdateScrollBars();
        m_bScrollPending = 0;
    }
}

// Full width of the content in pixels, before horizontal scrolling. The decimal test matches
// PaintRows: in that base the ASCII pane is not drawn even if m_bShowAscii is set.
int Dump::HorizontalTotal() const
{
    const bool ascii = m_bShowAscii && m_nBase != BASE_DECIMAL;
    return (ascii ? m_nColumns * m_nCharWidth : 0) + m_nAsciiLeft;
}

int Dump::VisibleHeightRows() const
{
    return viewport()->height() / m_nLineHeight;
}

// Puts a bar at the editor's position, with m_bSyncingBars set meanwhile to mark the change as the
// editor's own. The flag is cleared at the end, so a caller that set it itself loses it here.
void Dump::SyncBar(QScrollBar* bar, int position)
{
    m_bSyncingBars = true;
    bar->setValue(position);
    bar->setSliderPosition(position);
    m_bSyncingBars = false;
}

void Dump::UpdateScrollBars()
{
    m_bSyncingBars = true;
    // Qt ranges end at the last position; the window's bars ended at the
    // range maximum with the page inside it.
    const int rangeMax = m_data.GetSize() / RowBytes() + 1;
    // The vertical bar counts rows. With 256 bytes, 16 per row and 10 rows visible, rangeMax is 17
    // and the bar runs from 0 to 17 - 10 + 1 = 8.
    const int page = qMax(1, VisibleHeightRows());
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(page);
    vertical->setRange(0, qMax(0, rangeMax - page + 1));
    vertical->setEnabled(true);
    const int total = HorizontalTotal();
    // The horizontal bar counts pixels, and its page is the whole characters that fit, less one. A
    // 405-pixel viewport with 8-pixel characters gives 50 * 8 - 8 = 392, so a total of 584 leaves
    // a range of 0 to 192.
    const int hPage = qMax(0, (viewport()->width() / m_nCharWidth) * m_nCharWidth - m_nCharWidth);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(qMax(1, hPage));
    horizontal->setSingleStep(m_nCharWidth);
    horizontal->setRange(0, qMax(0, total - hPage));
    horizontal->setEnabled(hPage < total);
    m_bSyncingBars = false;
    // setRange may have clamped the bars to the new limits, so the editor's own positions are
    // written back last.
    SyncBar(vertical, m_nFirstByte / RowBytes());
    SyncBar(horizontal, m_nHScroll);
}

void Dump::scrollContentsBy(int, int)
{
    // The editor keeps its own scroll positions; the bars only report.
    Repaint();
}

// Translates a QAbstractSlider action into a scroll request, so that bars and other callers share
// OnVScroll and OnHScroll.
void Dump::OnBarAction(bool vertical, int action)
{
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    int request = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderMove:
        request = SB_THUMBTRACK;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = SB_BOTTOM;
        break;
    default:
        break;
    }
    if (request >= 0) {
        if (vertical)
            OnVScroll(request, bar->sliderPosition());
        else
            OnHScroll(request, bar->sliderPosition());
    }
    // The editor decides how far it really moved, so the slider is set to its position and not
    // left where Qt put it.
    bar->setSliderPosition(vertical ? m_nFirstByte / RowBytes() : m_nHScroll);
}

// Scrolling.

void Dump::OnVScroll(int request, int trackPosition)
{
    // Without data there is nothing to scroll, and the positions stay as they are.
    if (m_data.GetSize() == 0)
        return;
    if (m_bLayoutPending)
        ComputeLayout();
    const int rowBytes = RowBytes();
    const int length = m_data.GetSize();
    const int old = m_nFirstByte;
    // With 256 bytes, 16 per row and 10 visible rows, the limit is 256 - 160 = 96. A line step is
    // still allowed from 96 and ends at 112; from there it is refused.
    const bool roomBelow = length - rowBytes * m_nVisibleRows >= m_nFirstByte;
    switch (request) {
    case SB_LINEUP:
        if (m_nFirstByte > 0)
            m_nFirstByte = qMax(0, m_nFirstByte - rowBytes);
        break;
    case SB_PAGEUP:
        if (m_nFirstByte > 0)
            m_nFirstByte = qMax(0, m_nFirstByte - rowBytes * m_nVisibleRows);
        break;
    case SB_LINEDOWN:
        if (roomBelow)
            m_nFirstByte += rowBytes;
        break;
    case SB_PAGEDOWN:
        if (roomBelow)
            m_nFirstByte += rowBytes * m_nVisibleRows;
        break;
    case SB_THUMBTRACK:
        // The track position is a row number, so the view lands on a row start: row 5 at 16 bytes
        // per row is byte 80.
        m_nFirstByte = rowBytes * qMax(0, trackPosition);
        break;
    default:
        break;
    }
    SyncBar(verticalScrollBar(), m_nFirstByte / rowBytes);
    // The caret normally travels with the view and so keeps its place on the screen. With
    // m_bKeyboardMove set its cell is left alone.
    if (!m_bKeyboardMove)
        ScrollCaretWith(m_nFirstByte - old);
    PlaceCaret();
    Repaint();
}

// Converts bytes to cells: one row of 16 bytes at 2 bytes per cell moves the caret by 8 cells.
// Scrolling up cannot take it below cell 0.
void Dump::ScrollCaretWith(int bytesScrolled)
{
    m_nCaretCell = qMax(0, m_nCaretCell + bytesScrolled / m_nBytesPerCell);
}

void Dump::OnHScroll(int request, int trackPosition)
{
    if (m_bLayoutPending)
        ComputeLayout();
    // Unlike the vertical position, which is a byte offset, m_nHScroll is in pixels.
    const int cw = m_nCharWidth;
    const int total = HorizontalTotal();
    const int page = qMax(0, (viewport()->width() / cw) * cw - cw);
    const bool roomRight = total - viewport()->width() >= m_nHScroll;
    switch (request) {
    case SB_LINEUP:
        if (m_nHScroll > 0)
            m_nHScroll = qMax(0, m_nHScroll - cw);
        break;
    case SB_LINEDOWN:
        if (roomRight)
            m_nHScroll += cw;
        break;
    case SB_PAGEUP:
        if (m_nHScroll > 0)
            m_nHScroll = qMax(0, cw * ((m_nHScroll + page - total) / cw));
        break;
    case SB_PAGEDOWN:
        if (roomRight)
            m_nHScroll = qMax(0, cw * ((m_nHScroll + total - page) / cw));
        break;
    case SB_THUMBTRACK:
        // Rounds down to a whole character: with 8-pixel characters a track position of 195
        // becomes 192.
        m_nHScroll = qMax(0, cw * (trackPosition / cw));
        break;
    case SB_TOP:
        m_nHScroll = 0;
        break;
    case SB_BOTTOM:
        m_nHScroll = qMax(0, total);
        break;
    default:
        break;
    }
    SyncBar(horizontalScrollBar(), m_nHScroll);
    m_nCaretCell = qMax(0, m_nCaretCell);
    PlaceCaret();
    Repaint();
}

// Caret.

void Dump::PlaceCaret()
{
    if (m_bLayoutPending)
        ComputeLayout();
    // The caret is stored as a cell and the view as a byte, so the view start is converted before
    // the two are compared.
    const int relative = m_nCaretCell - m_nFirstByte / m_nBytesPerCell;
    // Division in C++ rounds towards zero, so cells above the view need their own formula. With 16
    // columns, relative -1 gives row -1 and column 15, and -17 gives row -2 and column 15.
    const int row = relative >= 0 ? relative / m_nColumns : -1 - (-relative - 1) / m_nColumns;
    const int column = relative - row * m_nColumns;
    int x = 0;
    // In the address pane x stays 0. In the data pane m_nCaretDigit selects a character within the
    // cell: column 2, 3 characters per cell and digit 1 put the caret on character 7 after the
    // address.
    if (m_nPane == PANE_ASCII)
        x = column * m_nCharWidth + m_nAsciiLeft - m_nHScroll;
    else if (m_nPane == PANE_DATA)
        x = m_nCharWidth * (column * m_nCharsPerCell + m_nCaretDigit) + m_nAddressWidth - m_nHScroll;
    m_caretPos = QPoint(x, row * m_nLineHeight);
    m_bAddressCaret = m_nPane == PANE_ADDRESS;
    // With the focus and no selection the editor has its caret.
    if (hasFocus() && m_nSelStart == -1)
        m_bCaretExists = true;
    // A row equal to m_nVisibleRows is the partly visible one under the last full row; the
    // rectangle test drops it when the height is an exact multiple of the line height.
    const bool inside = viewport()->rect().contains(m_caretPos) && row >= 0 && row <= m_nVisibleRows;
    // Existing and being shown are separate states: a caret scrolled out of view still exists and
    // appears again when a later call finds it inside.
    m_bCaretShown = m_bCaretExists && inside && m_data.GetSize() > 0 && !m_bReadOnly;
    Repaint();
}

void Dump::RecreateCaret()
{
    m_bCaretExists = true;
    PlaceCaret();
}

void Dump::PaintCaret(QPainter& painter)
{
    if (!m_bCaretShown)
        return;
    // In the address pane the caret covers all the digits, elsewhere a single character.
    const int width =
        m_bAddressCaret ? (m_bLongAddress ? kPaintLongAddressDigits : kPaintShortAddressDigits) * m_nCharWidth
                        : m_nCharWidth;
    // XOR with white inverts the pixels below, so the character under the caret stays readable. It
    // must therefore be painted after the rows, and the normal mode is restored for later drawing.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(m_caretPos, QSize(width, m_nLineHeight)), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Cell texts.

void Dump::CellValueAt(int offset, bool& isNegative, quint32& value) const
{
    // Assembles the cell in the chosen byte order, with bytes past the end of the data read as 0.
    // The bytes 34 12 give 0x1234 for Intel and 0x3412 for Motorola.
    quint32 raw = 0;
    for (int i = 0; i < m_nBytesPerCell; ++i) {
        const int index = offset + i;
        const quint32 byte = index < m_data.GetSize() ? m_data.GetAt(index) : 0;
        const int shift = m_bIntel ? 8 * i : 8 * (m_nBytesPerCell - 1 - i);
        raw |= byte << shift;
    }
    const int bits = 8 * m_nBytesPerCell;
    // The sign is the top bit of the cell, and the value returned is the magnitude. A signed byte
    // 0xFE is 254, so it is reported as negative with 256 - 254 = 2.
    isNegative = m_bSigned && ((raw >> (bits - 1)) & 1) != 0;
    // The magnitude of a negative value is at most 2 to the 31st: it fits.
    value = isNegative ? static_cast<quint32>((quint64(1) << bits) - raw) : raw;
}

// Writes the text of one cell and returns its length, without the separator that follows it;
// FormatDataRow adds that. The caller provides the room in out.
int Dump::FormatCell(int offset, QChar* out) const
{
    auto byteAt = [this, offset](int i) -> unsigned {
        const int index = offset + i;
        return index < m_data.GetSize() ? m_data.GetAt(index) : 0u;
    };
    int n = 0;
    // Decimal is tested before the bit formats and so takes precedence over them.
    if (m_nBase == BASE_DECIMAL) {
        bool negative = false;
        quint32 value = 0;
        CellValueAt(offset, negative, value);
        out[n++] = m_bSigned ? QLatin1Char(negative ? '-' : '+') : QLatin1Char(' ');
        // Of the cell's width one character goes to the sign and one to the separator. A width of
        // 5 leaves 3 digits, so a signed 7 reads +007.
        const int digits = m_nCharsPerCell - 2;
        quint64 rest = value;
        // Filled from the right, which gives leading zeros and a fixed width.
        for (int i = digits - 1; i >= 0; --i) {
            out[n + i] = QLatin1Char(static_cast<char>('0' + rest % 10));
            rest /= 10;
        }
        return n + digits;
    }
    if (m_nFormat == FORMAT_ONE_BY_ONE) {
        // Lists the bits of one byte starting with the lowest, separated by m_cSpace: 8 digits and
        // 7 separators, 15 characters in all.
        for (int bit = 0; bit < 8; ++bit) {
            if (bit > 0)
                out[n++] = QLatin1Char(m_cSpace);
            out[n++] = BinDigit(byteAt(0) >> bit);
        }
        return n;
    }
    if (m_nFormat == FORMAT_1_BIT) {
        out[n++] = BinDigit(byteAt(0));
        return n;
    }
    if (m_nBase == BASE_HEXA && m_bHexPrefix) {
        out[n++] = QLatin1Char('0');
        out[n++] = QLatin1Char('x');
    }
    // Intel shows the value, most significant byte first; Motorola the bytes
    // as they lie in memory, which is the same for a big-endian value.
    for (int i = 0; i < m_nBytesPerCell; ++i) {
        const unsigned byte = m_bIntel ? byteAt(m_nBytesPerCell - 1 - i) : byteAt(i);
        if (m_nBase == BASE_HEXA) {
            out[n++] = HexDigit(byte >> 4);
            out[n++] = HexDigit(byte);
        } else {
            for (int bit = 7; bit >= 0; --bit)
                out[n++] = BinDigit(byte >> bit);
        }
    }
    return n;
}

// Fills m_rowBuffer, which the data and ASCII rows use too, so the text must be used before the
// next Format call. The short form shows just the low 16 bits: 0x12345 appears as 2345.
int Dump::FormatAddressRow(int rowOffset)
{
    const quint32 address = static_cast<quint32>(rowOffset) + m_nAddressOffset;
    const int digits = m_bLongAddress ? kPaintLongAddressDigits : kPaintShortAddressDigits;
    for (int i = 0; i < digits; ++i)
        m_rowBuffer[i] = HexDigit(address >> (4 * (digits - 1 - i)));
    return digits;
}

int Dump::FormatDataRow(int rowOffset)
{
    int n = 0;
    for (int cell = 0; cell < m_nColumns; ++cell) {
        const int offset = rowOffset + cell * m_nBytesPerCell;
        // A cell that starts inside the data is formatted even if it runs past the end; FormatCell
        // supplies zeros for the bytes that are not there.
        if (offset < m_data.GetSize()) {
            n += FormatCell(offset, m_rowBuffer.data() + n);
            m_rowBuffer[n++] = QLatin1Char(cell + 1 == m_nColumns ? ' ' : m_cSpace);
        } else {
            // Cells beyond the data are filled with blanks to the full width. Cell i thus starts
            // at i * m_nCharsPerCell, which PaintDataRow relies on when it redraws selected cells.
            for (int i = 0; i < m_nCharsPerCell; ++i)
                m_rowBuffer[n++] = QLatin1Char(' ');
        }
    }
    return n;
}

int Dump::FormatAsciiRow(int rowOffset)
{
    const int count = m_nColumns * m_nBytesPerCell;
    for (int i = 0; i < count; ++i) {
        const int index = rowOffset + i;
        char shown = ' ';
        // Bytes outside 0x20 to 0x7E appear as a dot, while places past the end of the data stay
        // blank, so the two can be told apart.
        if (index < m_data.GetSize()) {
            const unsigned char byte = m_data.GetAt(index);
            shown = byte >= kFirstPrintable && byte <= kLastPrintable ? static_cast<char>(byte) : '.';
        }
        m_rowBuffer[i] = QLatin1Char(shown);
    }
    return count;
}

// The row counts from the first one in view, not from the start of the data. The QString copies
// the characters, so the result outlives the next use of m_rowBuffer; the two methods below work
// the same way.
QString Dump::AddressText(int row)
{
    const int n = FormatAddressRow(m_nFirstByte + row * RowBytes());
    return QString(m_rowBuffer.data(), n);
}

QString Dump::DataText(int row)
{
    const int n = FormatDataRow(m_nFirstByte + row * RowBytes());
    return QString(m_rowBuffer.data(), n);
}

QString Dump::AsciiText(int row)
{
    const int n = FormatAsciiRow(m_nFirstByte + row * RowBytes());
    return QString(m_rowBuffer.data(), n);
}

// Painting.

void Dump::paintEvent(QPaintEvent*)
{
    // Every position used below comes from the layout, so a pending one is carried out first.
    if (m_bLayoutPending)
        ComputeLayout();
    // Everything is drawn into a pixmap and copied in one step, so no half-painted state is
    // visible. The inner block ends the first painter before the pixmap is used as a source.
    QPixmap buffer(viewport()->size());
    {
        QPainter painter(&buffer);
        painter.fillRect(buffer.rect(), palette().color(m_bReadOnly ? QPalette::Button : QPalette::Base));
        if (m_data.GetSize() > 0) {
            painter.setFont(m_font);
            PaintRows(painter);
            PaintCaret(painter);
        }
    }
    QPainter window(viewport());
    window.drawPixmap(0, 0, buffer);
}

void Dump::PaintRows(QPainter& painter)
{
    const QFontMetrics metrics(m_font);
    // Only whole rows are painted: a height of 165 with 16-pixel lines gives 160, which is 10
    // rows.
    const int bottom = (viewport()->height() / m_nLineHeight) * m_nLineHeight;
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (int y = 0, offset = m_nFirstByte; y < bottom && offset < m_data.GetSize();
         y += m_nLineHeight, offset += RowBytes()) {
        if (m_bShowAddress) {
            const int n = FormatAddressRow(offset);
            painter.setPen(m_bReadOnly ? grey : palette().color(QPalette::Button));
            DrawChars(painter, -m_nHScroll, y + metrics.ascent(), m_nCharWidth, m_rowBuffer.data(), n);
        }
        if (m_bShowData)
            PaintDataRow(painter, offset, y);
        if (m_bShowAscii && m_nBase != BASE_DECIMAL)
            PaintAsciiRow(painter, offset, y);
    }
}

void Dump::PaintDataRow(QPainter& painter, int rowOffset, int y)
{
    const QFontMetrics metrics(m_font);
    const int n = FormatDataRow(rowOffset);
    const int left = m_nAddressWidth - m_nHScroll;
    painter.setPen(palette().color(QPalette::Text));
    // The whole row is drawn in the normal colour first, and the selected cells are then painted
    // over it from the same buffer.
    DrawChars(painter, left, y + metrics.ascent(), m_nCharWidth, m_rowBuffer.data(), n);
    if (m_nSelStart == -1 || m_nPane != PANE_DATA)
        return;
    // The selection may run backwards, and its upper end is not included: a start of 5 and an end
    // of 3 select cells 3 and 4.
    const int lower = qMin(m_nSelStart, m_nSelEnd);
    const int upper = qMax(m_nSelStart, m_nSelEnd);
    const int firstCell = rowOffset / m_nBytesPerCell;
    for (int i = 0; i < m_nColumns; ++i) {
        const int cell = firstCell + i;
        if (cell < lower || cell >= upper || cell * m_nBytesPerCell >= m_data.GetSize())
            continue;
        // The separator is highlighted only between two selected cells of the same row. At 3
        // characters per cell, selecting cells 3 and 4 marks 3 characters for the first and 2 for
        // the last.
        const int chars = cell + 1 == upper || i + 1 == m_nColumns ? m_nCharsPerCell - 1 : m_nCharsPerCell;
        const QRect box(left + i * m_nCharsPerCell * m_nCharWidth, y, chars * m_nCharWidth, m_nLineHeight);
        painter.fillRect(box, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        DrawChars(painter, box.left(), y + metrics.ascent(), m_nCharWidth,
                  m_rowBuffer.data() + i * m_nCharsPerCell, chars);
    }
}

void Dump::PaintAsciiRow(QPainter& painter, int rowOffset, int y)
{
    const QFontMetrics metrics(m_font);
    const int n = FormatAsciiRow(rowOffset);
    const int left = m_nAsciiLeft - m_nHScroll;
    painter.setPen(m_bReadOnly ? palette().color(QPalette::Disabled, QPalette::Text)
                               : palette().color(QPalette::Link));
    DrawChars(painter, left, y + metrics.ascent(), m_nCharWidth, m_rowBuffer.data(), n);
    if (m_nSelStart == -1 || m_nPane != PANE_ASCII)
        return;
    // The selection is kept in cells but this pane shows bytes, so both ends are scaled. The upper
    // end is also cut at the data size, because the last cell may reach beyond it.
    const int lower = qMin(m_nSelStart, m_nSelEnd) * m_nBytesPerCell;
    const int upper = qMin(qMax(m_nSelStart, m_nSelEnd) * m_nBytesPerCell, m_data.GetSize());
    for (int i = 0; i < n; ++i) {
        const int index = rowOffset + i;
        if (index < lower || index >= upper)
            continue;
        const QRect box(left + i * m_nCharWidth, y, m_nCharWidth, m_nLineHeight);
        painter.fillRect(box, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        DrawChars(painter, box.left(), y + metrics.ascent(), m_nCharWidth, m_rowBuffer.data() + i, 1);
    }
}
