#pragma once
// The memory dump editor of the control family: byte blocks shown as a grid
// of an address column, a data pane whose cells hold 1, 2 or 4 bytes (or
// single bits) in binary, hexadecimal or decimal, and a character pane;
// edited digit by digit under a maximum and a minimum length, with its own
// clip, the system clipboard, one level of undo and a context menu of
// display switches. The window is painted entirely by the editor.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCCtrlEditDump: no link, no control id, no registration, no
// "wmReadOnly", texts from the protocol library's table.

#include "KORVO_Kel_export.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>

#include <array>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_CTRL_EDIT_DUMP CMFCCtrlEditDump
#define KEL_CTRL_EDIT_DUMP_EXPORT
#else
#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#define KEL_CTRL_EDIT_DUMP CAppCtrlEditDump
#define KEL_CTRL_EDIT_DUMP_EXPORT KORVO_KEL_EXPORT
class CAppResources;
#endif

class QMenu;
class QAction;

class KEL_CTRL_EDIT_DUMP_EXPORT KEL_CTRL_EDIT_DUMP : public QAbstractScrollArea
#if !defined(KORVO_CTRL_MFC_BUILD)
    ,
                                                     public kel::widgets::CtrlLink
#endif
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlEditDump)
#endif

public:
    // The edited bytes with a copy of them as they were before the last
    // change. A change made inside an open group copies only once.
    class CDumpByteArray
    {
    public:
        int GetSize() const { return static_cast<int>(m_data.size()); }
        const QByteArray& Bytes() const { return m_data; }
        // A byte outside the data throws std::invalid_argument.
        unsigned char GetAt(int index) const;
        void SetAt(int index, unsigned char value);
        void InsertAt(int index, int count);
        void InsertAt(int index, const QByteArray& bytes);
        void RemoveAt(int index, int count);
        void SetSize(int size);
        // New data: no change pending, the undo copy left as it is.
        void Load(const QByteArray& bytes);
        int IsChangePending() const { return m_bChange; }
        // Puts the undo copy back; false when no change is pending.
        bool Undo();
        // Every change until the matching EndGroup shares one undo copy.
        void BeginGroup();
        void EndGroup();

    private:
        void BeforeChange();

        QByteArray m_data;
        QByteArray m_undo;
        int m_bChange = 0;
        int m_nGroupDepth = 0;
        bool m_bGroupCopied = false;
    };

    // The "..." button beside the editor; a click opens the editor's menu.
    class COptionButton : public QPushButton
    {
    public:
        COptionButton(KEL_CTRL_EDIT_DUMP* editor, QWidget* parent);

    private:
        KEL_CTRL_EDIT_DUMP* m_pEditor;
    };

    enum EN_PANE { PANE_ADDRESS = 0, PANE_ASCII = 1, PANE_DATA = 2 };
    enum EN_BASE { BASE_BINARY = 0, BASE_HEXA = 1, BASE_DECIMAL = 2 };
    enum EN_FORMAT { FORMAT_8 = 0, FORMAT_16 = 1, FORMAT_32 = 2, FORMAT_ONE_BY_ONE = 3, FORMAT_1_BIT = 4 };
    enum EN_SCROLL {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
        SB_ENDSCROLL = 8
    };
    // Menu command ids.
    enum : unsigned {
        ID_BINARY = 32773,
        ID_HEXA = 32774,
        ID_DECIMAL = 32775,
        ID_INTEL = 32776,
        ID_MOTOROLA = 32777,
        ID_SIGNED = 32778,
        ID_UNSIGNED = 32779,
        ID_8BITS = 32780,
        ID_16BITS = 32781,
        ID_32BITS = 32782,
        ID_1BIT = 32783,
        ID_ONE_BY_ONE = 32784,
        ID_COLUMNS_1 = 32785,
        ID_COLUMNS_16 = 32789,
        ID_ADDRESS = 32790,
        ID_DATA = 32791,
        ID_ASCII = 32792,
        ID_ADDRESS_WIDTH = 32793,
        ID_EDIT_CLEAR = 57632,
        ID_EDIT_COPY = 57634,
        ID_EDIT_CUT = 57635,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_SELECT_ALL = 57642,
        ID_EDIT_UNDO = 57643
    };

    static const char hextable[17];
    static const char bintable[3];
    static const int NbBitsFormat[5];
    static const int m_valMax[3];
    static const int NbCharBaseFormat[3][5];
    // Per format, the mask that clears each digit's nibble (hexadecimal,
    // from the most significant) and each digit's bit (binary, from the
    // most significant; one by one from the least significant).
    static const std::array<std::array<quint32, 8>, 3> HexDigitMask;
    static const std::array<std::array<quint32, 32>, 4> BinDigitMask;

    explicit KEL_CTRL_EDIT_DUMP(int wantOptionButton = 1);
    ~KEL_CTRL_EDIT_DUMP() override;

    // The window as a child of the parent with the id as its objectName.
    bool Create(QWidget* parent, const QRect& rect, unsigned controlId);
#if defined(KORVO_CTRL_MFC_BUILD)
    void PreSubclassWindow();
#else
    void PreSubclassWindow() override;
#endif

    // Data.
    void SetData(QByteArray& bytes);
    void SetData(const unsigned char* bytes, int length);
    int GetData(QByteArray& bytes) const;
    int GetData(unsigned char* bytes, int size) const;
    int GetDataLength() const
    {
        return m_data.GetSize();
    }
    // (unsigned)-1 lifts the limit.
    void SetMaxLength(unsigned length);
    void SetMinLength(unsigned length);
    int GetMaxLength() const
    {
        return m_nMaxLength;
    }
    int GetMinLength() const
    {
        return m_nMinLength;
    }
    void MySetReadOnly(bool readOnly)
    {
        m_bReadOnly = readOnly ? 1 : 0;
    }
    bool IsReadOnly() const
    {
        return m_bReadOnly != 0;
    }
    // The edit style's read-only state: both lengths 0.
    bool HasReadOnlyStyle() const
    {
        return m_bStyleReadOnly;
    }
    bool IsChangePending() const
    {
        return m_data.IsChangePending() != 0;
    }
    const QByteArray& GetClip() const
    {
        return m_clip;
    }

    // Display settings.
    void SetBase(int base);
    int GetBase() const
    {
        return m_nBase;
    }
    void SetFormat(int format);
    int GetFormat() const
    {
        return m_nFormat;
    }
    void SetSigne(bool isSigned);
    bool GetSigne() const
    {
        return m_bSigned != 0;
    }
    void SetTypeAffichage(int motorola);
    int GetTypeAffichage() const
    {
        return m_bIntel ? 0 : 1;
    }
    void SetBPR(int columns);
    int GetBPR() const
    {
        return m_nColumns;
    }
    void ShowAddress(int show);
    void ShowData(int show);
    void ShowAscii(int show);
    void ShowAddressWidth(int longAddress);
    int IsShownAddress() const
    {
        return m_bShowAddress;
    }
    int IsShownData() const
    {
        return m_bShowData;
    }
    int IsShownAscii() const
    {
        return m_bShowAscii;
    }
    int IsShownAddressWidth() const
    {
        return m_bLongAddress;
    }
    void SetOptions(int address, int shownData, int ascii, int longAddress);
    void GetOptions(int& address, int& shownData, int& ascii, int& longAddress) const;
    void SetHexaFormat(bool prefix);
    void SetSpaceChar(char space);
    char GetSpaceChar() const
    {
        return m_cSpace;
    }
    void SetOffsetAdresse(unsigned offset);
    int GetCharsPerCell() const
    {
        return m_nCharsPerCell;
    }
    int GetBytesPerCell() const
    {
        return m_nBytesPerCell;
    }

    // Link use.
    void SetOnChangeType(int kind)
    {
        m_nChangeType = kind;
    }
    int GetOnChangeType() const
    {
        return m_nChangeType;
    }

    // Caret and selection.
    int GetCaretCell() const
    {
        return m_nCaretCell;
    }
    int GetCaretByte() const
    {
        return m_nCaretByte;
    }
    int GetCaretDigit() const
    {
        return m_nCaretDigit;
    }
    int GetPane() const
    {
        return m_nPane;
    }
    QPoint GetCaretPos() const
    {
        return m_caretPos;
    }
    bool IsCaretShown() const
    {
        return m_bCaretShown;
    }
    int GetFirstVisibleByte() const
    {
        return m_nFirstByte;
    }
    int GetHorizontalScroll() const
    {
        return m_nHScroll;
    }
    int GetLineHeight() const
    {
        return m_nLineHeight;
    }
    int GetCharWidth() const
    {
        return m_nCharWidth;
    }
    QSize GetSel() const
    {
        return QSize(m_nSelStart, m_nSelEnd);
    }
    int IsSelected() const
    {
        return m_nSelStart != -1 ? 1 : 0;
    }
    void SetSel(int start, int end);
    void NormalizeSel();

    // The texts of one row of each pane, as the paint draws them; the row
    // counts from the first visible one.
    QString AddressText(int row);
    QString DataText(int row);
    QString AsciiText(int row);

    // Scroll requests, as the scroll bars send them.
    void OnVScroll(int request, int trackPosition = 0);
    void OnHScroll(int request, int trackPosition = 0);

    // Edit commands.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    void OnEditUndo();

    // Menu.
    QMenu* GetMenu() const
    {
        return m_menuContexte;
    }
    QMenu* GetBaseMenu() const
    {
        return m_menuBase;
    }
    QMenu* GetFormatMenu() const
    {
        return m_menuFormat;
    }
    QMenu* GetColumnsMenu() const
    {
        return m_menuColumns;
    }
    // The action of the id in any of the four menus, or null.
    QAction* FindMenuItem(unsigned id) const;
    COptionButton* GetOptionButton() const
    {
        return m_pOptionButton;
    }
    void DessineMenu();
    void MenuContexte();
    // Runs a menu command by its id.
    void OnCommand(unsigned id);
    // Shows the menu at the point in screen coordinates; (-1, -1) opens it
    // five pixels inside the client area.
    void OnContextMenu(QPoint screenPoint);
    void PopupMenu();
    void SetMenuVisible(unsigned id, bool visible);
    void SetExclusiveMode(bool exclusive);
    void RemoveAllItems();
    void RemoveClipboardItems();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif

    // Settings steps (CAppCtrlEditDump.cpp).
    void MarkLayout();
    void ChangeColumns(int columns);
    void ChangeBase(int base);
    void ChangeFormat(int format);
    void ResetAddress();
    void ComputeCellSize();
    void ApplyLengthLimits(QByteArray& bytes) const;
    void LoadData(const QByteArray& bytes);
    void Repaint();

    // Layout, painting, scrolling (CAppCtrlEditDumpPaint.cpp).
    void ComputeLayout();
    void UpdateScrollBars();
    int RowBytes() const
    {
        return m_nBytesPerCell * m_nColumns;
    }
    int NumCells() const;
    void CellValueAt(int offset, bool& isNegative, quint32& value) const;
    int FormatCell(int offset, QChar* out) const;
    int FormatAddressRow(int rowOffset);
    int FormatDataRow(int rowOffset);
    int FormatAsciiRow(int rowOffset);
    void PaintRows(class QPainter& painter);
    void PaintDataRow(QPainter& painter, int rowOffset, int y);
    void PaintAsciiRow(QPainter& painter, int rowOffset, int y);
    void PaintCaret(QPainter& painter);
    int HorizontalTotal() const;
    int VisibleHeightRows() const;
    void ScrollCaretWith(int bytesScrolled);
    void PlaceCaret();
    void RecreateCaret();
    void SyncBar(class QScrollBar* bar, int position);
    void OnBarAction(bool vertical, int action);

    // Editing (CAppCtrlEditDumpEdit.cpp).
    void MoveCaret(int dx, int dy);
    void KeyboardScroll(int previousX);
    bool HitTest(QPoint point, int& column);
    void Anchor();
    void Extend(bool plusOne);
    bool OnKeyDown(int key, bool shift, bool ctrl);
    void OnChar(QChar character, int key, bool ctrl);
    void TypeInAscii(unsigned char byte);
    void TypeInData(QChar character);
    int ComputeCaretByte(int digit) const;
    bool EnsureCellBytes(int cell);
    void WriteDigit(int value, int digit);
    bool WriteDecimal(QChar character, int digit);
    quint32 ReadCell(int cell) const;
    void WriteCell(int cell, quint32 value);
    int InsertBytes(int position, int count);
    bool DeleteBytes(int from, int to);
    void InsertClip(int position);
    void DeleteSelection();
    void ClearSelection();
    bool CanGrow() const;
    bool CanShrink() const;

    // Menus (CAppCtrlEditDumpMenu.cpp).
    QString MenuText(unsigned id) const;
    QAction* AddItem(QMenu* menu, unsigned id, bool checked);
    void CheckItem(unsigned id, bool checked);
    void EnableItem(unsigned id, bool enabled);
    bool IsItemChecked(unsigned id) const;
    void CheckRange(unsigned first, unsigned last, unsigned chosen);
    void BinaryRestrictions();
    void OnBaseCommand(unsigned id);
    void OnFormatCommand(unsigned id);
    void OnDisplayCommand(unsigned id);
    bool SettingChecked(unsigned id) const;
    QMenu* MenuOf(unsigned id, int& position) const;
    void RemoveSeparatorAfter(unsigned id);

    QMenu* m_menuContexte = nullptr;
    QMenu* m_menuBase = nullptr;
    QMenu* m_menuFormat = nullptr;
    QMenu* m_menuColumns = nullptr;
    CDumpByteArray m_data;
    QByteArray m_clip;
    int m_nFirstByte = 0;
    int m_nHScroll = 0;
    int m_nCaretCell = 0;
    int m_nCaretByte = 0;
    int m_nCaretDigit = 0;
    int m_nPane = PANE_DATA;
    int m_nSelStart = -1;
    int m_nSelEnd = -1;
    int m_nColumns = 8;
    int m_nVisibleRows = 1;
    int m_bShowAddress = 1;
    int m_bShowAscii = 1;
    int m_bShowData = 1;
    int m_bLongAddress = 1;
    int m_bHexPrefix = 0;
    int m_bExclusive = 1;
    int m_nBase = BASE_HEXA;
    int m_bIntel = 1;
    int m_bSigned = 1;
    int m_nFormat = FORMAT_8;
    int m_nCharsPerCell = 3;
    int m_nBytesPerCell = 1;
    quint32 m_nAddressOffset = 0;
    int m_nMaxLength = 0xFFFF;
    int m_nMinLength = -1;
    int m_bReadOnly = 0;
    int m_bKeyboardMove = 0;
    QFont m_font;
    int m_nLineHeight = 1;
    int m_nCharWidth = 1;
    int m_bLayoutPending = 1;
    int m_bScrollPending = 1;
    int m_nAddressWidth = 0;
    int m_nAsciiLeft = 0;
    QPoint m_caretPos;
    QPointer<COptionButton> m_pOptionButton;
    int m_bWantOptionButton;
    char m_cSpace = ' ';
    // The widest row: 16 cells of 32 binary digits with their separators.
    std::array<QChar, 16 * 33 + 16> m_rowBuffer{};
    int m_nChangeType = 0;
    bool m_bStyleReadOnly = false;
    // The caret: an address block or an edit bar, shown or not.
    bool m_bCaretExists = false;
    bool m_bAddressCaret = false;
    bool m_bCaretShown = false;
    // A press that a drag may turn into a selection.
    bool m_bDragCandidate = false;
    QPoint m_pressPoint;
    bool m_bSyncingBars = false;
};
