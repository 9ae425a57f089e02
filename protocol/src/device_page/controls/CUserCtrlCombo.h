#pragma once
// The combo box of a numeric EDS parameter with named values: the drop-down
// lists the names and the edit field also takes a number without a name.
// On a page it shows the parameter's value and keeps the text the user
// picked or typed, which the page reads back (GetText) and converts. As the
// in-place editor of the device pages' parameter list it is created over a
// cell, hands its text to the list when the edit ends (Enter, Tab or the
// focus leaving; Escape drops it) and then deletes itself.

#include "CAppInPlaceEditing.h"
#include "CAppRuntimeClass.h"
#include "CAppVariant.h"

#include <QComboBox>
#include <QString>

class CAppLnkWnd;
class CAppResources;
class CUserParamNumAndEnum;

class CUserCtrlCombo : public QComboBox
{
    KEL_DECLARE_ROOT_DYNCREATE(CUserCtrlCombo)

public:
    // The id of the combo as an in-place editor.
    static constexpr unsigned kInPlaceId = 2002;

    CUserCtrlCombo();
    ~CUserCtrlCombo() override;

    // Binds the parameter and fills the entries with its value names; the
    // current value is selected by its name, or added as an entry of its
    // own (scaled when the parameter scales) and selected.
    void SetParam(CUserParamNumAndEnum* param);
    CUserParamNumAndEnum* GetParam() const { return m_pParam; }
    // Selects the first entry that begins with the text (case aside) and
    // remembers the text.
    void SelectText(const QString& text);
    // Remembers the value's text; when no entry begins with it, it is added
    // as an entry, and that entry is selected.
    void SetValue(const CAppVariant& value);
    // The text of the chosen or typed value.
    QString GetText() const { return m_strText; }
    // Kept for the owning page; the combo never calls it.
    void SetLink(CAppLnkWnd* link) { m_pLink = link; }
    CAppLnkWnd* GetLink() const { return m_pLink; }
    void SetEditInPlace(int inPlace) { m_inPlace.SetEditing(inPlace); }
    int IsEditInPlace() const { return m_inPlace.IsEditing(); }
    // In place: the list (the nearest in-place owner among the parents)
    // measures the names, the drop-down list gets the widest and a margin,
    // and the entry selected now is the one the edit started from.
    void SetParamInPlace(CUserParamNumAndEnum* param);
    // The index recorded at the last confirmed selection, or -1.
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    // The entry chosen now, -1 once the typed text names none.
    int GetSelectedEntry() const { return m_nSelected; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    void Select(int index);
    void OnSelectionConfirmed(int index);
    void OnTextEdited(const QString& text);
    // Tab, Enter and Escape while in place; true when taken.
    bool InPlaceKey(int key);
    void OnFocusIn();
    void OnFocusOut(Qt::FocusReason reason);
    // Hands the text to the list unless Escape was pressed or the entry is
    // still the one the edit started from; 0 when the list refused.
    int EndInPlaceEdit();
    void GiveFocusToList();

    int m_nCurrentIndex = -1;
    int m_nSelected = -1;
    CAppLnkWnd* m_pLink = nullptr;
    CUserParamNumAndEnum* m_pParam = nullptr;
    int m_nLastKey = 0;
    int m_nStartSelection = 0;
    QString m_strText;
    // Closing: losses of the focus do not end the edit until the focus has
    // come in, nor while an edit is being ended.
    kel::widgets::InPlaceEditing m_inPlace{true};
};

// The text of a variant: a text as it is, any other through its conversion
// to text (which raises when there is none).
QString VariantToCString(const CAppVariant& value);
