/*
 * Turns text, titles, parameter rows and byte dumps into UTF-16LE output on a borrowed device.
 * Every path ends in Write, the one place that encodes text and checks the result; WriteLine adds
 * the current indent before it, while WriteRaw goes straight through. The indent is shared state:
 * WriteTitle leaves a new value behind, and the rows, separators and dumps that follow take their
 * position and room from it. Parameter rows are built in one cell array that is reused from row to
 * row, so each row must reset the cells that the previous one filled.
 */
#include "CBaseLstFile.h"

#include "CBaseRuleListing.h"
#include "ListingTexts.h"

#include "BaseHostMessages.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamArray.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamGroup.h"

#include "TextCodec.h"

#include <QIODevice>

namespace {

constexpr const char* kLstFileSource = "CBaseLstFile";
// Class indexes for which WriteParamRow downcasts without a further check, so each must go with
// the type of its cast.
constexpr int kArrayClassIndex = 6;
constexpr int kEnumMultiClassIndex = 7;
constexpr qsizetype kNameCell = 0;
constexpr qsizetype kSeparatorCell = 1;
constexpr qsizetype kValueCell = 2;
constexpr qsizetype kBlankCell = 3;
constexpr qsizetype kUnitCell = 4;

const QString kLineEnd = QStringLiteral("\r\n");

// The cells of a row: the separator and the blank set, the others empty.
QStringList RowCells(const QList<unsigned>& widths, const QString& separator)
{
    QStringList cells(widths.size());
    if (cells.size() > kSeparatorCell)
        cells[kSeparatorCell] = separator;
    if (cells.size() > kBlankCell)
        cells[kBlankCell] = QStringLiteral(" ");
    return cells;
}

// An index past the end is ignored, so a shorter width list simply loses its later cells, such as
// the unit.
void SetCell(QStringList& cells, qsizetype index, const QString& text)
{
    if (index < cells.size())
        cells[index] = text;
}

} // namespace

ST_LISTING_ENTRY::ST_LISTING_ENTRY(CAppParamGroup* node, CBaseRuleListing* rule)
    : m_pNode(node), m_pRule(rule)
{
    // Nulls are refused here, so the walk can use both pointers of an entry unchecked.
    if (!node || !rule)
        RaiseBadPointer(kLstFileSource, __LINE__);
}

const QList<unsigned>& CBaseLstFile::ColumnWidths()
{
    static const QList<unsigned> widths{41, 2, 23, 2, 10};
    return widths;
}

CBaseLstFile::CBaseLstFile(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth)
    : m_pFile(file), m_nLineWidth(lineWidth), m_nSecondWidth(secondWidth), m_pResources(resources)
{
}

// Defined here, where CBaseRuleListing is complete, because the header only forward-declares the
// type that m_rules owns.
CBaseLstFile::~CBaseLstFile() = default;

void CBaseLstFile::Write(const QString& text)
{
    if (!m_pFile)
        RaiseBadPointer(kLstFileSource, __LINE__);
    // Each UTF-16 unit becomes two bytes, so the device must not be open in text mode: on Windows,
    // Qt would put a single CR byte before each LF byte and shift all that follows.
    const std::string bytes = korvo::textcodec::utf16LittleEndian(text.toStdU16String());
    const qint64 size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure too, not only the -1 that QIODevice returns on error.
    if (m_pFile->write(bytes.data(), size) != size)
        KEL_THROW(QStringLiteral("Error writing the listing: %s"), m_pFile->errorString());
}

void CBaseLstFile::WriteRaw(const QString& text)
{
    Write(text);
}

void CBaseLstFile::WriteLine(const QString& text, int newLine)
{
    // The indent is written even for an empty text or without newLine, so pieces of one line
    // cannot be joined by repeated calls without blanks between them.
    QString line(qMax(m_nIndent, 0), u' ');
    line += text;
    if (newLine)
        line += kLineEnd;
    Write(line);
}

void CBaseLstFile::WriteSeparator(QChar character)
{
    // With a width of 80 and an indent of 2 this gives 2 blanks and 78 characters, so separators
    // end at the same column whatever the indent.
    WriteLine(QString(qMax(m_nLineWidth - m_nIndent, 0), character));
}

void CBaseLstFile::WriteTitle(const QString& title, int level)
{
    // The indent set before the writes places the title itself; the one set after them stays in
    // force for the caller's following lines.
    switch (level) {
    case 0:
        m_nIndent = 0;
        WriteSeparator(u'-');
        WriteLine(title);
        WriteSeparator(u'-');
        m_nIndent = 2;
        return;
    case 1:
        m_nIndent = 2;
        WriteLine(QString());
        WriteLine(QStringLiteral(">> ") + title + QStringLiteral(" :"));
        m_nIndent = 5;
        return;
    case 2:
        m_nIndent = 0;
        WriteSeparator(u'-');
        WriteLine(QString());
        WriteLine(title);
        m_nIndent = 7;
        return;
    default:
        throw CAppException(QString::fromLatin1(kLstFileSource), __LINE__,
                            ProtocolString(kListingInvalidDataText));
    }
}

void CBaseLstFile::WriteDump(const QByteArray& bytes)
{
    const unsigned room = static_cast<unsigned>(m_nLineWidth - m_nIndent);
    QString buffer;
    for (const char byte : bytes) {
        // A byte takes three characters. With a width of 80 and an indent of 5 the room is 75:
        // after 24 bytes the buffer holds 72, and 72 + 4 reaches 75, so the 25th byte starts a new
        // line.
        if (static_cast<unsigned>(buffer.size()) + 4 >= room) {
            WriteLine(buffer);
            buffer.clear();
        }
        buffer += QStringLiteral("%1 ").arg(static_cast<quint8>(byte), 2, 16, QChar(u'0')).toUpper();
    }
    // Writes the last, partly filled line; empty input writes no line at all.
    if (!buffer.isEmpty())
        WriteLine(buffer);
}

void CBaseLstFile::WriteColumns(const QList<unsigned>& widths, QStringList& cells)
{
    // Only the count of the widths matters here; the cells are joined as they are, without
    // padding.
    if (widths.size() != cells.size())
        return;
    QString line;
    for (qsizetype index = 0; index < cells.size(); ++index) {
        // The changed cell no longer equals "=", so reusing the array for the next row does not
        // add another blank. Cells "RPI", "=", "10", " ", "ms" give "RPI = 10 ms".
        if (cells[index] == QStringLiteral("="))
            cells[index] = QStringLiteral("= ");
        line += cells[index];
        if (index == 0)
            line += u' ';
    }
    WriteLine(line);
}

void CBaseLstFile::WriteParamRow(CAppParam* param, const QList<unsigned>& widths, QStringList& cells)
{
    if (!param || param->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
        return;
    SetCell(cells, kNameCell, param->GetName(m_pResources, 1));
    // Clears what the previous row left in the shared array; the separator and blank cells are
    // kept.
    SetCell(cells, kValueCell, QString());
    SetCell(cells, kUnitCell, QString());
    switch (CAppDynamic::GetClassIndex(param)) {
    case kArrayClassIndex: {
        // The name row goes out with an empty value, and the bytes follow on lines of their own at
        // the same indent.
        WriteColumns(widths, cells);
        QByteArray bytes;
        static_cast<CAppParamArray*>(param)->GetData(bytes);
        WriteDump(bytes);
        return;
    }
    case kEnumMultiClassIndex: {
        auto* multi = static_cast<CAppParamEnumMulti*>(param);
        bool written = false;
        for (unsigned index = 0; index < multi->GetCount(); ++index) {
            quint32 defaultCount = 0, selected = 0, value = 0;
            QString text;
            multi->GetEntry(index, defaultCount, selected, value, text);
            if (!selected)
                continue;
            SetCell(cells, kValueCell, text);
            WriteColumns(widths, cells);
            // Further selected entries get rows with an empty name, so the name stands on the
            // first row alone.
            SetCell(cells, kNameCell, QString());
            written = true;
        }
        // With nothing selected, the parameter still gets one row, with an empty value.
        if (!written)
            WriteColumns(widths, cells);
        return;
    }
    default:
        SetCell(cells, kUnitCell, param->GetUnit(m_pResources));
        SetCell(cells, kValueCell, param->GetFmtValue(m_pResources));
        WriteColumns(widths, cells);
    }
}

void CBaseLstFile::WriteParams(CAppParamGroup* group, const QString& title, const QStringList& keys,
                               const QString& separator)
{
    WriteParams(group, title, keys, ColumnWidths(), separator);
}

void CBaseLstFile::WriteParams(CAppParamGroup* group, const QString& title, const QStringList& keys,
                               const QList<unsigned>& widths, const QString& separator)
{
    if (!m_pResources || !group)
        RaiseBadPointer(kLstFileSource, __LINE__);
    WriteTitle(title, 1);
    QStringList cells = RowCells(widths, separator);
    for (const QString& key : keys) {
        CAppParam* param = nullptr;
        // A key the group lacks is skipped without a fault, so one key list can serve nodes that
        // hold different parameters.
        if (group->GetAt<CAppParam>(key, param) && param)
            WriteParamRow(param, widths, cells);
    }
}

void CBaseLstFile::WriteKeyValue(CAppParamGroup* group, const QString& key, const QList<unsigned>& widths,
                                 const QString& label, const QString& separator)
{
    // For a null group or an absent key these empty cells are written, which gives a line of the
    // indent and one blank rather than no line.
    QStringList cells(widths.size());
    QString value;
    if (group && group->GetValue(key, value)) {
        cells = RowCells(widths, separator);
        SetCell(cells, kNameCell, label);
        SetCell(cells, kValueCell, value);
    }
    WriteColumns(widths, cells);
}

void CBaseLstFile::WriteParamList(const QString& title, const QList<CAppParam*>& params)
{
    static const QList<unsigned> widths{35, 2, 23, 2, 10};
    if (!m_pResources)
        RaiseBadPointer(kLstFileSource, __LINE__);
    WriteTitle(title, 1);
    QStringList cells = RowCells(widths, QStringLiteral("="));
    for (CAppParam* param : params)
        if (param)
            WriteParamRow(param, widths, cells);
}
