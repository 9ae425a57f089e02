#pragma once
// A report list in which every row, column and single cell has its own text
// colour, background colour and font, apart for the normal and the selected
// state. The records behind the rows keep the styles and the rows' user
// data; a delegate applies them while the list paints. The parameter lists
// derive from it.

#include "CAppRuntimeClass.h"
#include "KORVO_Kel_export.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class CAppImageList;
class CAppResources;

class KORVO_KEL_EXPORT CListCtrlStyled : public QTreeWidget
{
    KEL_DECLARE_ROOT_DYNCREATE(CListCtrlStyled)

public:
    // What an item description carries (mask bits).
    enum : unsigned { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
    enum : unsigned { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
    enum : unsigned { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8 };
    enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
    enum : unsigned { LVFI_PARAM = 0x1, LVFI_STRING = 0x2, LVFI_PARTIAL = 0x8 };
    // Style bits of a record.
    enum : quint32 {
        STYLE_BOLD = 0x01,
        STYLE_ITALIC = 0x02,
        STYLE_UNDERLINE = 0x04,
        STYLE_STRIKEOUT = 0x08,
        STYLE_TEXT_COLOR = 0x10,
        STYLE_BACK_COLOR = 0x20,
        STYLE_NO_COLUMN = 0x40,
        STYLE_NO_ROW = 0x80,
        STYLE_FONT_BITS = 0x0F,
    };

    struct LVITEM
    {
        unsigned mask = 0;
        int iItem = 0;
        int iSubItem = 0;
        unsigned state = 0;
        unsigned stateMask = 0;
        QString pszText;
        int iImage = -1;
        quintptr lParam = 0;
    };
    struct LVCOLUMN
    {
        unsigned mask = 0;
        int fmt = LVCFMT_LEFT;
        int cx = 0;
        QString pszText;
        int iSubItem = 0;
    };
    struct LVFINDINFO
    {
        unsigned flags = 0;
        QString psz;
        quintptr lParam = 0;
    };
    using PFNLVCOMPARE = int (*)(quintptr first, quintptr second, quintptr data);

    // One style record; see the roles in the source.
    struct iLS_item;

    CListCtrlStyled();
    ~CListCtrlStyled() override;

    // Rows and columns, keeping the records in step.
    int InsertItem(const LVITEM& item);
    int InsertItem(int row, const QString& text);
    int InsertItem(int row, const QString& text, int image);
    int InsertItem(unsigned mask, int row, const QString& text, unsigned state, unsigned stateMask, int image,
                   quintptr lParam);
    int InsertColumn(int column, const LVCOLUMN& description);
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    bool DeleteItem(int row);
    bool DeleteAllItems();
    bool DeleteColumn(int column);
    int GetItemCount() const { return topLevelItemCount(); }
    int GetColumnCount() const { return static_cast<int>(m_ColumnStyles.size()); }
    bool GetItem(LVITEM& item) const;
    bool SetItem(const LVITEM& item);
    bool SetItem(int row, int subItem, unsigned mask, const QString& text, int image, unsigned state,
                 unsigned stateMask, quintptr lParam);
    bool SetItemText(int row, int subItem, const QString& text);
    QString GetItemText(int row, int subItem) const;
    bool SetItemState(int row, unsigned state, unsigned stateMask);
    unsigned GetItemState(int row, unsigned stateMask) const;
    // The user data apart from the records: 0 for a row without any;
    // SetItemData stores only on a row that has some.
    quintptr GetItemData(int row) const;
    bool SetItemData(int row, quintptr userData);
    // With LVFI_PARAM: the first row after start whose user data matches.
    int FindItem(const LVFINDINFO& find, int start = -1) const;
    // The comparison gets the two rows' user data.
    bool SortItems(PFNLVCOMPARE compare, quintptr userData);
    bool SetColumnOrderArray(int count, const int* order);
    // The pictures of the rows' image indexes.
    void SetImageList(CAppImageList* images);

    // Style setters: Set + Row/Col/Item + (Selected) + property.
    void SetRowStyle(int row, quint32 style, bool redraw = true);
    void SetRowTxtColor(int row, const QColor& color, bool redraw = true);
    void SetRowBgColor(int row, const QColor& color, bool redraw = true);
    void SetRowFont(int row, const QFont* font, bool redraw = true);
    void SetRowSelectedStyle(int row, quint32 style, bool redraw = true);
    void SetRowSelectedTxtColor(int row, const QColor& color, bool redraw = true);
    void SetRowSelectedBgColor(int row, const QColor& color, bool redraw = true);
    void SetRowSelectedFont(int row, const QFont* font, bool redraw = true);
    void SetColStyle(int column, quint32 style, bool redraw = true);
    void SetColTxtColor(int column, const QColor& color, bool redraw = true);
    void SetColBgColor(int column, const QColor& color, bool redraw = true);
    void SetColFont(int column, const QFont* font, bool redraw = true);
    void SetColSelectedStyle(int column, quint32 style, bool redraw = true);
    void SetColSelectedTxtColor(int column, const QColor& color, bool redraw = true);
    void SetColSelectedBgColor(int column, const QColor& color, bool redraw = true);
    void SetColSelectedFont(int column, const QFont* font, bool redraw = true);
    void SetItemStyle(int row, int column, quint32 style, bool redraw = true);
    void SetItemTxtColor(int row, int column, const QColor& color, bool redraw = true);
    void SetItemBgColor(int row, int column, const QColor& color, bool redraw = true);
    void SetItemFont(int row, int column, const QFont* font, bool redraw = true);
    void SetItemSelectedStyle(int row, int column, quint32 style, bool redraw = true);
    void SetItemSelectedTxtColor(int row, int column, const QColor& color, bool redraw = true);
    void SetItemSelectedBgColor(int row, int column, const QColor& color, bool redraw = true);
    void SetItemSelectedFont(int row, int column, const QFont* font, bool redraw = true);

    void SetHighlightColor(const QColor& color) { m_crHighlight = color; }
    void SetHighlightTextColor(const QColor& color) { m_crHighlightText = color; }

    // What a cell is drawn with: colours, and a font when a record gives
    // one. A column past the records raises std::invalid_argument.
    struct ResolvedStyle
    {
        QColor text;
        QColor back;
        bool hasFont = false;
        QFont font;
    };
    ResolvedStyle ResolveStyle(int row, int column, bool selected);
    // The font every created or merged font starts from: the list's font
    // at its first paint (or at the first resolution before it).
    QFont GetBaseFont();

    // The walk over the cells with Tab (backwards: Shift+Tab) from row and
    // column, on past the last column to the next row's first and back past
    // column 1 to the previous row's last, up to the first cell that open
    // opens an editor on; false when the walk ran past the rows.
    bool WalkToEditableCell(int row, int column, bool backwards, int lastColumn,
                            const std::function<bool(int row, int column)>& open);

    // The "..." button (id 2000) that a parameter list puts beside itself
    // on its page: a click runs the action (the list opens its menu).
    class KORVO_KEL_EXPORT COptionButton : public QPushButton
    {
    public:
        static constexpr unsigned kId = 2000;
        explicit COptionButton(const std::function<void()>& onClick);
        ~COptionButton() override;
    };
    // The ids of the parameter lists' cell editors and option button, and
    // their menu's commands.
    static constexpr unsigned kEditId = 2001;
    static constexpr unsigned kComboId = 2002;
    static constexpr unsigned kAddressId = 2003;
    static constexpr unsigned kOptionButtonId = COptionButton::kId;
    static constexpr unsigned kCommandProperties = 32773;
    static constexpr unsigned kCommandEdit = 32774;
    // A new option button on the list's parent at its top right corner,
    // shown; null when the list has no parent.
    COptionButton* PlaceOptionButton(const std::function<void()>& onClick);

protected:
    // What the parameter lists built on this one share; columns is the
    // number of columns they count as theirs.
    // The column as wide as its widest text and never narrower than its
    // heading; nothing for a column outside the columns.
    void FitColumn(int column, int columns);
    // The column widened by extra, the one after it fitted again; nothing
    // for the last column.
    void WidenColumn(int column, int extra, int columns);
    // A row at the end with its text, image and user data; its index, or -1
    // when it did not land at the end.
    int AppendItem(quintptr userData, const QString& text, int image);
    // Scrolls the list sideways so that the column shows (partialOK: a part
    // of it is enough); always true.
    bool ScrollColumnIntoView(int column, bool partialOK);
    // 1 with the row and column under the point, only on the row current.
    int HitTestCurrentRow(const QPoint& point, int current, int& row, int& column);
    // Where an in-place editor of the cell stands in the viewport (the row
    // and column scrolled into view): an empty rectangle for a column
    // outside the columns, hidden or not wider than leastWidth.
    QRect CellEditorRect(int row, int column, int columns, int leastWidth);

private:
    friend class CAppDynamic;
    friend class CListCtrlStyledDelegate;
    static void _ResourcesInit(CAppResources* resources);

    enum class Target { Row, Col, Item };
    enum class Property { Style, TxtColor, BgColor, Font };
    struct SetterValue
    {
        quint32 style = 0;
        QColor color;
        const QFont* font = nullptr;
    };
    void Set(Target target, bool selected, Property property, int row, int column, const SetterValue& value,
             bool redraw);
    // The record a setter reaches (created when the target allows); null
    // for a row that does not exist.
    iLS_item* Reach(Target target, int row, int column, bool selected);
    iLS_item* RowRecord(int row) const;
    iLS_item* ColumnSlot(int column) const;
    void CaptureBaseFont(const QFont& font);
    // The view's own columns, moved by hand: its model cannot be trusted
    // with a column inserted or removed among filled rows.
    void InsertViewColumn(int column);
    void RemoveViewColumn(int column);

    std::vector<std::unique_ptr<iLS_item>> m_ColumnStyles;
    bool m_bBaseFontCaptured = false;
    QFont m_BaseFont;
    QColor m_crHighlight;
    QColor m_crHighlightText;
    CAppImageList* m_pImageList = nullptr;
};
