#pragma once
// The numeric field of the control family: a typed value shown in a base
// the user switches with a small button beside the field (d h o b E). Text
// that is no value of the type turns the field to the error colours and is
// reported to the link. As an in-place editor over a list cell it ends its
// edit through the owner list and deletes itself.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCCtrlEditNumeric: no link, no control id, no registration,
// no "wmReadOnly"; its end of edit shows no message.

#include "CAppToolsType.h"
#include "CAppVariant.h"
#include "KORVO_Kel_export.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <vector>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_CTRL_EDIT_NUMERIC CMFCCtrlEditNumeric
#define KEL_CTRL_EDIT_NUMERIC_EXPORT
#else
#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#define KEL_CTRL_EDIT_NUMERIC CAppCtrlEditNumeric
#define KEL_CTRL_EDIT_NUMERIC_EXPORT KORVO_KEL_EXPORT
class CAppResources;
#endif

#include "CAppInPlaceEditing.h"

class KEL_CTRL_EDIT_NUMERIC_EXPORT KEL_CTRL_EDIT_NUMERIC : public QLineEdit
#if !defined(KORVO_CTRL_MFC_BUILD)
    ,
                                                           public kel::widgets::CtrlLink
#endif
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlEditNumeric)
#endif

public:
    // The base button: its entries (base and label) and the current one.
    class CFormatButton : public QPushButton
    {
    public:
        explicit CFormatButton(KEL_CTRL_EDIT_NUMERIC* edit);
        ~CFormatButton() override;

        unsigned GetBase() const;
        QString GetLabel() const;
        int GetCount() const { return static_cast<int>(m_Bases.size()); }
        // The first entry of the base; false when none has it.
        bool SetBase(unsigned base);
        // The next entry (after the last the first).
        void Next();
        // Keeps the bases of the mask in the order d h b o E; false (and
        // nothing changed) when the mask keeps none.
        bool Restrict(unsigned mask);
        void ShowLabel() { setText(GetLabel()); }

    private:
        std::vector<unsigned> m_Bases;
        std::vector<QString> m_Labels;
        int m_nIndex = 0;
    };

    explicit KEL_CTRL_EDIT_NUMERIC(int showButton = 1, unsigned maxLength = 255);
    ~KEL_CTRL_EDIT_NUMERIC() override;

    // Clears the error, takes the value and its type, and shows it.
    void SetValue(const CAppVariant& value);
    // The last value set or parsed without error.
    CAppVariant GetValue() const
    {
        return m_Value;
    }
    // Parses the text: sets or clears the error; the value is meaningless
    // with the error.
    CAppVariant GetCtrlValue();
    int IsError() const
    {
        return m_bError;
    }
    void SetBase(unsigned base);
    unsigned GetBase() const
    {
        return m_FormatButton ? m_FormatButton->GetBase() : 0;
    }
    // A mask of 0 changes nothing; the button is enabled only with more than
    // one base left. Neither label nor text is redrawn.
    void SetValideBase(int mask);
    void SetLock(int lock)
    {
        m_bLock = lock;
    }
    int IsLock() const
    {
        return m_bLock;
    }
    void SetIsEditInPlace(int inPlace)
    {
        m_inPlace.SetEditing(inPlace);
    }
    int GetIsEditInPlace() const
    {
        return m_inPlace.IsEditing();
    }
    void SetInPlaceDefaultText(const QString& text)
    {
        m_strInPlaceDefault = text;
    }
    // Ends the in-place edit; non-zero when it is finished.
    int EndCurrentEdit();
    // The base button, beside the field once set up (null without).
    CFormatButton* GetFormatButton() const
    {
        return m_FormatButton;
    }

    // Dialog use: sets the control up after it took an item's place.
#if defined(KORVO_CTRL_MFC_BUILD)
    void PreSubclassWindow();
#else
    void PreSubclassWindow() override;
#endif
    // In-place use: the editor over a cell of the owner list's window,
    // with the cell's id, shown with the focus.
    void CreateInPlace(QWidget* listWindow, const QRect& cell, unsigned controlId);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif

    // The button and the text limit.
    void OnUserCreate();
    // The text of a value in the current base; "###" when it cannot be
    // formatted.
    QString Format(const CAppVariant& value) const;
    void Refresh();
    void OnTextChanged();
    void OnFormatClicked();
    void ApplyColours();
    void PlaceButton();
    void Widen();
    bool InPlaceKey(int key);
    void EscapeEdit();
    void Destroy();

    CAppVariant m_Value{qint32(0)};
    CAppTools::Type m_Type;
    int m_bError = 0;
    unsigned m_nMaxLength;
    QPointer<CFormatButton> m_FormatButton;
    int m_bShowButton;
    int m_bLock = 0;
    int m_bNotifyEachChange = 1;
    QString m_strInPlaceDefault;
    kel::widgets::InPlaceEditing m_inPlace{false};
};
