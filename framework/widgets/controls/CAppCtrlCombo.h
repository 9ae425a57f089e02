#pragma once
// The drop-down list of the control family: items with a 32-bit value
// each. While its link fills the page it only records the selection asked
// for and shows it when the filling ends. As an in-place editor over a list
// cell it ends its edit through the owner list and deletes itself.
//
// Built with KORVO_CTRL_MFC_BUILD the same source gives the protocol
// library's CMFCCtrlCombo: no link, no control id, no registration, and it
// answers neither "wmReadOnly" nor the activation messages.

#include "KORVO_Kel_export.h"

#include <QComboBox>
#include <QStringList>

#if defined(KORVO_CTRL_MFC_BUILD)
#define KEL_CTRL_COMBO CMFCCtrlCombo
#define KEL_CTRL_COMBO_EXPORT
#else
#include "CAppCtrlLink.h"
#include "CAppRuntimeClass.h"
#define KEL_CTRL_COMBO CAppCtrlCombo
#define KEL_CTRL_COMBO_EXPORT KORVO_KEL_EXPORT
class CAppResources;
#endif

#include "CAppInPlaceEditing.h"

class KEL_CTRL_COMBO_EXPORT KEL_CTRL_COMBO : public QComboBox
#if !defined(KORVO_CTRL_MFC_BUILD)
    ,
                                             public kel::widgets::CtrlLink
#endif
{
#if !defined(KORVO_CTRL_MFC_BUILD)
    KEL_DECLARE_ROOT_DYNCREATE(CAppCtrlCombo)
#endif

public:
    KEL_CTRL_COMBO();
    ~KEL_CTRL_COMBO() override;

    // The new index, or -1.
    int AddItem(quint32 value, const QString& text);
    int GetCount() const
    {
        return count();
    }
    void RemoveAll()
    {
        clear();
    }
    // -1 stands for the selected item; none gives 0 (and sets nothing).
    quint32 GetValue(int index = -1) const;
    void SetValue(quint32 value, int index = -1);
    int GetCurrentItem() const
    {
        return m_nCurrentItem;
    }
    // 0 for an index past the end. While the link fills the page only the
    // index is recorded.
    int SetCurrentItem(unsigned index);

    void SetIsEditInPlace(int inPlace)
    {
        m_inPlace.SetEditing(inPlace);
    }
    int GetIsEditInPlace() const
    {
        return m_inPlace.IsEditing();
    }
    // In place: the texts in order and the starting selection; the owner is
    // the nearest in-place owner among the parents.
    void FillInPlaceCombo(const QStringList& texts, int selection);
    // Hands a changed selection to the owner list; FALSE when it refuses.
    int EndCurrentEdit();

#if !defined(KORVO_CTRL_MFC_BUILD)
    void PreSubclassWindow() override;
#endif

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
#if !defined(KORVO_CTRL_MFC_BUILD)
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
    bool AnswerActivation(QEvent* event);
#endif

    void OnSelectionConfirmed(int index);
    // Keys of an in-place editor; true when handled.
    bool InPlaceKey(int key);
    // Ends the in-place editor: hidden now, deleted once the event loop runs.
    void Destroy();

    int m_nCurrentItem = -1;
    int m_nStartSelection = 0;
    kel::widgets::InPlaceEditing m_inPlace{false};
};
