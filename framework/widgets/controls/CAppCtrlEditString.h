#pragma once
// The text field of the control family, with a maximum length; line feeds
// of a value show as line breaks. As an in-place editor over a list cell it
// ends its edit through the owner list and deletes itself.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCCtrlEditString: no link, no control id, no registration,
// no "wmReadOnly".

#include "KORVO_Kel_export.h"

#include <QPlainTextEdit>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_CTRL_EDIT_STRING CMFCCtrlEditString
#define KEL_CTRL_EDIT_STRING_EXPORT
#else
#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#define KEL_CTRL_EDIT_STRING CAppCtrlEditString
#define KEL_CTRL_EDIT_STRING_EXPORT KORVO_KEL_EXPORT
class CAppResources;
#endif

#include "CAppInPlaceEditing.h"

class KEL_CTRL_EDIT_STRING_EXPORT KEL_CTRL_EDIT_STRING : public QPlainTextEdit
#if !defined(KORVO_CTRL_MFC_BUILD)
    ,
                                                         public kel::widgets::CtrlLink
#endif
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlEditString)
#endif

public:
    explicit KEL_CTRL_EDIT_STRING(unsigned maxLength = 255);
    ~KEL_CTRL_EDIT_STRING() override;

    // The starting text, with CR LF for every line feed.
    void SetValue(const QString& text);
    // The window text, line breaks as CR LF.
    QString GetValue() const;
    // Non-zero: losing the focus outside in-place mode reports a change.
    void SetModeOnKillFocus(int notify)
    {
        m_bNotifyOnKillFocus = notify;
    }
    void SetIsEditInPlace(int inPlace)
    {
        m_inPlace.SetEditing(inPlace);
    }
    int GetIsEditInPlace() const
    {
        return m_inPlace.IsEditing();
    }
    unsigned GetMaxLength() const
    {
        return m_nMaxLength;
    }
    // Ends the in-place edit; non-zero when it is finished.
    int EndCurrentEdit();

    // Dialog use: the text limit and the control id.
#if defined(KORVO_CTRL_MFC_BUILD)
    void PreSubclassWindow();
#else
    void PreSubclassWindow() override;
#endif
    // In-place use: the editor over a cell of the owner list's window, with
    // the cell's id and text, shown with the focus.
    void CreateInPlace(QWidget* listWindow, const QRect& cell, unsigned controlId, const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
#endif

    // Room left under the limit for new text replacing the selection.
    int RoomLeft() const;
    void Widen();
    bool InPlaceKey(int key);
    void Destroy();

    int m_bNotifyOnKillFocus = 0;
    unsigned m_nMaxLength;
    QString m_strStart;
    // Losses of the focus count once the focus has come in.
    kel::widgets::InPlaceEditing m_inPlace{true};
};
