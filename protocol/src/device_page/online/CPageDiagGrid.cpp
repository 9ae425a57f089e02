// The diagnostic scanner's output data grid on the diagnostic page: eight
// byte cells a row in hexadecimal or decimal, the values the user typed
// kept out of the refresh until they are dismissed, and "Set Values",
// which checks every cell before it clears the marks.

#include "CPageDiag.h"
#include "CPageDiagControls.h"

#include "CGridCtrl.h"

#include "BaseHostMessages.h"
#include "ParseEdsNumber.h"

#include "CAppTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>

#include <cstdio>

using namespace pagediag;

namespace {

constexpr unsigned kInvalidDataText = 11217;
constexpr unsigned kExceptionText = 11435;
constexpr int kCellsPerRow = 8;
constexpr quint32 kLargestByte = 255;

// Called from catch blocks, so that an exception in a grid operation ends in a message naming the
// function instead of travelling on into the caller.
void reportGridException(const char* function)
{
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kExceptionText), QString::fromLatin1(function)), kBoxOk);
}

// Cells run row by row: index 10 is row 1, column 2. The result is null where no item has been set
// yet.
QTableWidgetItem* cellAt(CGridCtrl* grid, int index)
{
    return grid->item(index / kCellsPerRow, index % kCellsPerRow);
}

// The cell's text read as printf's scanf reads it, into the other base's
// text; empty when it does not read.
QString convertedText(const QString& text, bool toHexa)
{
    const QByteArray bytes = text.toLatin1();
    int value = 0;
    if (toHexa) {
        // Reads at most three characters as decimal, so "255" becomes "FF", while "FF" fails at
        // its first character and gives the empty result.
        if (std::sscanf(bytes.constData(), "%03d", &value) != 1)
            return {};
        return QString::asprintf("%02X", static_cast<unsigned>(value));
    }
    unsigned hexadecimal = 0;
    // The way back reads at most two hexadecimal digits: "1F" becomes "031".
    if (std::sscanf(bytes.constData(), "%02X", &hexadecimal) != 1)
        return {};
    return QString::asprintf("%03d", static_cast<int>(hexadecimal));
}

} // namespace

CGridCtrl* CPageDiag::outputGrid() const
{
    return controlAs<CGridCtrl>(kGrid);
}

// A missing box counts as decimal.
bool CPageDiag::isHexa() const
{
    const auto* hexa = controlAs<QAbstractButton>(kHexa);
    return hexa && hexa->isChecked();
}

void CPageDiag::SetUpGrid()
{
    CGridCtrl* grid = outputGrid();
    if (!grid)
        return;
    grid->SetEditable(0);
    // The validator reads the base at the time of each check, so it follows the "Hexa" box without
    // being set again.
    grid->SetValidator([this](const QString& text, quint8& value) { return ValidateCell(text, value); });
}

void CPageDiag::UpdateGrid(quint16 length, CGridCtrl* grid, const quint8* bytes, QAbstractButton* hexa)
{
    try {
        if (!grid)
            return;
        const bool inHexa = hexa && hexa->isChecked();
        // Fewer than eight bytes give only as many columns as there are bytes. A length of 0
        // leaves no columns and no rows, which empties the grid.
        grid->setColumnCount(std::min<int>(length, kCellsPerRow));
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setColumnWidth(column, CGridCtrl::kColumnWidth);
        // Rounds up to whole rows: 20 bytes give (20 + 7) / 8 = 3 rows, the last one with four
        // cells in use.
        grid->setRowCount((length + kCellsPerRow - 1) / kCellsPerRow);
        for (int index = 0; index < length; ++index) {
            QTableWidgetItem* cell = cellAt(grid, index);
            // Items are made on first need and then reused by later refreshes, which only replace
            // their text.
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setBackground(CGridCtrl::FromColorRef(CGridCtrl::kCellBackground));
                cell->setTextAlignment(Qt::AlignCenter);
                grid->setItem(index / kCellsPerRow, index % kCellsPerRow, cell);
            }
            // A marked cell holds a value the user typed; writing the module's byte over it would
            // lose the input at the next tick.
            if (CGridCtrl::IsMarked(cell))
                continue;
            cell->setText(inHexa ? QString::asprintf("%02X", bytes[index])
                                 : QString::asprintf("%03d", bytes[index]));
        }
        if (length % kCellsPerRow == 0 && !grid->currentIndex().isValid() && length > 0)
            grid->setCurrentCell(0, 0);
    } catch (...) {
        reportGridException("CPageDiag::UpdateGrid");
    }
}

// Checks the text in the base the "Hexa" box shows now. value is written only on success, so the
// caller's variable keeps its content when 0 is returned.
int CPageDiag::ValidateCell(const QString& text, quint8& value)
{
    try {
        int error = 0;
        qint32 read = 0;
        if (isHexa()) {
            // The prefix makes the number reader take the digits as hexadecimal: "1F" is read as
            // 0x1F, which is 31.
            read = ParseEdsNumber(QStringLiteral("0x") + text, error, 0);
        } else {
            // Without its leading zeros: the number reader takes a leading
            // 0 for an octal number.
            qsizetype first = 0;
            // "010" is cut to "10" and read as ten, not eight. "000" is cut to nothing, is not
            // parsed at all and counts as a valid 0.
            while (first < text.size() && text.at(first) == u'0')
                ++first;
            const QString rest = text.mid(first);
            if (!rest.isEmpty())
                read = ParseEdsNumber(rest, error, 0);
        }
        // The cast turns a negative number into a very large one, so one comparison rejects both
        // ends: -1 becomes 4294967295 and fails just as 256 does.
        if (error || static_cast<quint32>(read) > kLargestByte)
            return 0;
        value = static_cast<quint8>(read);
        return 1;
    } catch (...) {
        return 0;
    }
}

void CPageDiag::OnHexa()
{
    try {
        ConvertGridBase();
    } catch (...) {
        reportGridException("CPageDiag::OnHexa");
    }
}

void CPageDiag::ConvertGridBase()
{
    CGridCtrl* grid = outputGrid();
    if (!grid)
        return;
    // The box's present state is the target base, so the cells' text is taken to be in the other
    // one. Marked cells are converted too and keep their marks.
    const bool toHexa = isHexa();
    for (int index = 0; index < m_wOutputLength; ++index) {
        QTableWidgetItem* cell = cellAt(grid, index);
        if (!cell)
            continue;
        const QString converted = convertedText(cell->text(), toHexa);
        // Text that cannot be read in the old base stays as it is instead of being blanked.
        if (!converted.isEmpty())
            cell->setText(converted);
    }
}

// Takes away only the marks. The typed text stays in the cells until the next UpdateGrid, which no
// longer skips them and writes the module's bytes.
void CPageDiag::OnOutputDismiss()
{
    try {
        CGridCtrl* grid = outputGrid();
        if (!grid)
            return;
        const QColor windowText = QApplication::palette().color(QPalette::WindowText);
        for (int index = 0; index < m_wOutputLength; ++index) {
            QTableWidgetItem* cell = cellAt(grid, index);
            if (CGridCtrl::IsMarked(cell))
                CGridCtrl::Unmark(cell, windowText);
        }
    } catch (...) {
        reportGridException("CPageDiag::OnOutputDismiss");
    }
}

// Stops at the first bad cell, so one message appears however many cells are wrong; bytes then
// holds only the cells before it. A missing grid or item counts as a bad cell, and an output
// length of 0 succeeds with no bytes.
int CPageDiag::BuildOutputBytes(QByteArray& bytes)
{
    CGridCtrl* grid = outputGrid();
    bytes.clear();
    for (int index = 0; index < m_wOutputLength; ++index) {
        QTableWidgetItem* cell = grid ? cellAt(grid, index) : nullptr;
        quint8 value = 0;
        if (!cell || !ValidateCell(cell->text(), value)) {
            CAppTools::MessageBoxW(ProtocolString(kInvalidDataText), kBoxOk);
            return 0;
        }
        bytes.append(static_cast<char>(value));
    }
    return 1;
}

void CPageDiag::OnSetOutputValues()
{
    try {
        quint16 id = 0;
        if (!GetSelectedConnectionId(id))
            return;
        // The value found is not used; the lookup only stops the action for a connection whose id
        // is not in the configuration index.
        quint16 entry = 0;
        if (!FindConfDataEntry(id, entry))
            return;
        // No request of this system writes output data to the module: the
        // bytes are checked and gathered, then let go.
        QByteArray bytes;
        if (!BuildOutputBytes(bytes))
            return;
        bytes.clear();
        // Reached only when each cell has passed, so a single invalid cell leaves all the marks in
        // place for correction.
        OnOutputDismiss();
    } catch (...) {
        reportGridException("CPageDiag::OnSetOutputValues");
    }
}
