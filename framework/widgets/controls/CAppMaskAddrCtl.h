#pragma once
// The masked address control: an address of a fixed number of numeric parts
// (an IP address: 4 parts, '.', 0 to 255) typed part by part into one small
// edit each, the separator painted between them. Typing into a part that was
// just entered replaces what it shows, a part that would go above the limit
// is refused with the control's message, and typing moves on from part to
// part by itself ('.', space and Tab move on too). On a page it is read and
// written as bytes; over a list cell it hands its bytes to the owner list
// and closes.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCMaskAddrCtl and CMFCMaskAddrEdit, the in-place address
// editor of its own parameter list: no link, no registration, no
// "wmReadOnly"; a key that its routing has no action for is dropped with a
// diagnostic in the developer log.

#include "CAppInPlaceOwner.h"
#include "CAppWndTools.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QLineEdit>
#include <QRect>
#include <QWidget>

#include <array>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_MASK_ADDR_CTL CMFCMaskAddrCtl
#define KEL_MASK_ADDR_EDIT CMFCMaskAddrEdit
#define KEL_MASK_ADDR_EXPORT
#else
#include "CAppRuntimeClass.h"
#define KEL_MASK_ADDR_CTL CAppMaskAddrCtl
#define KEL_MASK_ADDR_EDIT CAppMaskAddrEdit
#define KEL_MASK_ADDR_EXPORT KORVO_KEL_EXPORT
class CAppLnkWnd;
class CAppResources;
#endif

class KEL_MASK_ADDR_CTL;

// The value exchanged with the control: part i in byte i, and on reading
// the 1-based number of the first invalid part (0: all valid).
struct tagMASK_ADDR
{
    quint8 abyPart[12];
    qint32 nBadPart;
};
static_assert(sizeof(tagMASK_ADDR) == 16, "the address record is 16 bytes");

// One part of the address.
class KEL_MASK_ADDR_EXPORT KEL_MASK_ADDR_EDIT : public QLineEdit
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppMaskAddrEdit)
#endif

public:
    explicit KEL_MASK_ADDR_EDIT(KEL_MASK_ADDR_CTL* control = nullptr);
    ~KEL_MASK_ADDR_EDIT() override;

    // The next character typed goes where the caret is, not over the whole
    // part (the part was entered by an arrow key).
    void KeepText()
    {
        m_bReplace = false;
    }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif
    bool Accepts(QChar character) const;
    // The part's text once the character is typed where the caret is.
    QString TextWith(QChar character) const;

    KEL_MASK_ADDR_CTL* m_pCtrl;
    // The next character typed replaces the whole part (it was just entered).
    bool m_bReplace = false;
    // The focus came with a mouse press, which must not end the replacing.
    bool m_bPressFocused = false;
};

class KEL_MASK_ADDR_EXPORT KEL_MASK_ADDR_CTL : public QWidget, public kel::widgets::SubclassTarget
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppMaskAddrCtl)
#endif

public:
    static constexpr unsigned kMostParts = 10;
    static constexpr unsigned kFirstPartId = 13552;
    static constexpr unsigned kPartMost = 255;
    // The keys that the part edits hand over.
    enum EN_CHILD_KEY : unsigned {
        KEY_TAB = 9,
        KEY_ENTER = 13,
        KEY_LEFT = 0x25,
        KEY_RIGHT = 0x27,
        KEY_PART_FULL = 0
    };

    // 0 parts or more than 10 raise "Bad Count of Element": no editor is made.
    KEL_MASK_ADDR_CTL(unsigned parts = 4, wchar_t separator = L'.',
                      const QString& format = QStringLiteral(" %3d "), unsigned limit = 255);
    ~KEL_MASK_ADDR_CTL() override;

    // A child of the parent (the owner list when in place) with the id.
    bool Create(QWidget* parent, const QRect& rect, unsigned controlId);
    void PreSubclassWindow() override;

    // Non-zero report shows a message box for the first invalid part and
    // puts the focus on it; 1 when every part is valid.
    int GetAddress(int report, tagMASK_ADDR* address);
    int SetAddress(const tagMASK_ADDR* address);
    int SetReadOnly(int readOnly);
    // One byte per part; fewer bytes than parts raise std::invalid_argument.
    void SetData(const QByteArray& bytes);
    // With error reports; when valid the part values go in front of the
    // bytes and the result is 1.
    int GetData(QByteArray& bytes);
    void SetDefaultData(const QByteArray& bytes)
    {
        m_DefaultData = bytes;
    }
    // In place: the value to the owner list; non-zero when it took it.
    int EndCurrentEdit();

    // Part n, 1-based; null for 0 or past the parts.
    KEL_MASK_ADDR_EDIT* GetEditControl(unsigned n) const;
    void GetFormat(QString& format) const
    {
        format = m_strFormat;
    }
    QChar GetSeparator() const
    {
        return m_cSeparator;
    }
    unsigned GetNbCharMax() const
    {
        return m_nCharMax;
    }
    unsigned GetNbParts() const
    {
        return m_nParts;
    }
    bool IsHexa() const
    {
        return m_bHexa;
    }
    bool IsReadOnly() const
    {
        return m_bReadOnly;
    }
    bool GetSave() const
    {
        return m_bSave;
    }
    void SetSave(bool save)
    {
        m_bSave = save;
    }
    bool IsDestroyWindow() const
    {
        return m_bDestroying;
    }
    bool IsInvalidKillFocus() const
    {
        return m_bKillFocusSuppressed;
    }
    bool IsEditInPlace() const
    {
        return m_bEditInPlace;
    }
    void SetIsEditInPlace(bool inPlace)
    {
        m_bEditInPlace = inPlace;
    }
#if !defined(KORVO_CTRL_MFC_BUILD)
    void SetLink(CAppLnkWnd* link)
    {
        m_pLink = link;
    }
    CAppLnkWnd* GetLink() const
    {
        return m_pLink;
    }
#endif
    void SetListCtrlPtr(CAppInPlaceOwner* list)
    {
        m_pList = kel::widgets::OwnerRef(list);
    }
    // The rectangles of the layout, in the control's coordinates.
    QRect GetPartRect(unsigned index) const
    {
        return m_PartRects.at(index);
    }
    QRect GetSeparatorRect(unsigned index) const
    {
        return m_SeparatorRects.at(index);
    }

    // The routing of the keys that a part edit hands over.
    void OnChildChar(unsigned key, bool shift, KEL_MASK_ADDR_EDIT& from);
    // Whether the part may show this text as typed: a value above the limit
    // is reported with the control's message and refused.
    bool AcceptsTypedPart(KEL_MASK_ADDR_EDIT& from, const QString& text);
    // A part edit lost the focus to the widget (null: to no widget).
    void OnChildKillFocus(QWidget* next);
    // Escape in a part edit.
    void OnChildEscape();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif

    void MakeEdits();
    void Layout();
    QString FormatPart(unsigned value) const;
    // The part's value; false for an empty part or one that is no number
    // of the base (value -1 when empty).
    bool ReadPart(unsigned index, qint64& value) const;
    void ReportBadPart(unsigned index, qint64 value);
    void FocusPart(unsigned index);
    unsigned IndexOf(const KEL_MASK_ADDR_EDIT& edit) const;
    void ClickDialogButton(const QString& buttonId, bool accept);
    void FocusNextTabStop(bool backwards);
    void CloseInPlace(bool focusList);
    unsigned PartLimit() const;

    unsigned m_nParts;
    QChar m_cSeparator;
    QString m_strFormat;
    unsigned m_nLimit;
    bool m_bHexa;
    unsigned m_nCharMax;
    std::array<KEL_MASK_ADDR_EDIT*, kMostParts> m_Edits{};
    std::array<QRect, kMostParts> m_PartRects{};
    std::array<QRect, kMostParts - 1> m_SeparatorRects{};
    bool m_bEnabled = true;
    bool m_bReadOnly = false;
    bool m_bEditInPlace = false;
    kel::widgets::OwnerRef m_pList;
#if !defined(KORVO_CTRL_MFC_BUILD)
    CAppLnkWnd* m_pLink = nullptr;
#endif
    QByteArray m_DefaultData;
    bool m_bSave = true;
    bool m_bDestroying = false;
    bool m_bKillFocusSuppressed = true;
    bool m_bDestroyed = false;
};
