#pragma once
// The output data grid of the diagnostic page: a table of byte cells whose
// in-place editor takes at most three upper-case characters, and whose end
// of an edit asks the page whether the text is a byte before it marks the
// cell as typed (blue, bold, kept out of the refresh).

#include <QLineEdit>
#include <QTableWidget>

#include <functional>

// The grid's in-place editor.
class CInPlaceEdit : public QLineEdit
{
public:
    static constexpr int kMaxCharacters = 3;

    explicit CInPlaceEdit(QWidget* parent = nullptr);

protected:
    // Enter ends the cell's edit and goes no further: the dialog's
    // default button is not pressed by it.
    void keyPressEvent(QKeyEvent* event) override;
};

class CGridCtrl : public QTableWidget
{
public:
    // The item data value of a cell the user typed.
    static constexpr int kModifiedMark = 2;
    static constexpr int kMarkRole = Qt::UserRole;
    static constexpr int kColumnWidth = 30;
    // Colours as the page stores them (0x00BBGGRR).
    static constexpr quint32 kCellBackground = 0xE0FFFF;
    static constexpr quint32 kModifiedText = 0xFF0000;

    // 1 and the byte when the text is a valid cell value, else 0.
    using Validator = std::function<int(const QString& text, quint8& value)>;

    explicit CGridCtrl(QWidget* parent = nullptr);

    void SetValidator(const Validator& validator) { m_validator = validator; }
    // Editing by the user on (1) or off (0).
    void SetEditable(int editable);
    int IsEditable() const { return m_bEditable; }

    // The end of an edit of the cell with the text typed: dropped when the
    // page refuses it, else, when it differs from the cell's text, the cell
    // takes it as typed and is marked.
    void OnEndEditCell(int row, int column, const QString& text);

    static bool IsMarked(const QTableWidgetItem* item);
    static void Unmark(QTableWidgetItem* item, const QColor& textColour);
    // A COLORREF value as a colour.
    static QColor FromColorRef(quint32 value);

private:
    Validator m_validator;
    int m_bEditable = 0;
};
