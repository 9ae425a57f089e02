/*
 * Runs a drop-down list in two roles. On a page, a user's choice is recorded and reported to the
 * link, and while the link is activating, SetCurrentItem just stores the index that
 * AnswerActivation shows at the end message. As an in-place editor, FillInPlaceCombo loads the
 * texts and finds the owner; losing the focus then hands EndCurrentEdit and Destroy to the
 * in-place helper, and EndCurrentEdit offers a changed text to the owner.
 */
#include "CAppCtrlCombo.h"

#include "CAppInPlaceEditing.h"

#if !defined(KORVO_CTRL_MFC_BUILD)
#include "CAppCtrlMessages.h"
#include "CAppEmptyProfile.h"
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {
constexpr int kDropWidthMargin = 10;
} // namespace

#if !defined(KORVO_CTRL_MFC_BUILD)
KEL_IMPLEMENT_ROOT_DYNCREATE(CAppCtrlCombo)
#endif

KEL_CTRL_COMBO::KEL_CTRL_COMBO()
{
    // Qt emits activated for a user's choice but not for setCurrentIndex, so selections made by
    // code are not reported.
    connect(this, &QComboBox::activated, this, [this](int index) { OnSelectionConfirmed(index); });
}

KEL_CTRL_COMBO::~KEL_CTRL_COMBO() = default;

int KEL_CTRL_COMBO::AddItem(quint32 value, const QString& text)
{
    // addItem returns nothing and adds nothing once the box holds maxCount items, so the counts
    // before and after tell whether it worked.
    const int before = count();
    addItem(text, QVariant::fromValue(value));
    return count() > before ? count() - 1 : -1;
}

quint32 KEL_CTRL_COMBO::GetValue(int index) const
{
    const int item = index == -1 ? currentIndex() : index;
    // The 0 returned here can also be a stored value; callers cannot tell the two apart.
    if (item < 0 || item >= count())
        return 0;
    return itemData(item).value<quint32>();
}

void KEL_CTRL_COMBO::SetValue(quint32 value, int index)
{
    const int item = index == -1 ? currentIndex() : index;
    if (item >= 0 && item < count())
        setItemData(item, QVariant::fromValue(value));
}

int KEL_CTRL_COMBO::SetCurrentItem(unsigned index)
{
    // As unsigned, -1 becomes 4294967295, so this one comparison rejects negative indexes too.
    if (index >= static_cast<unsigned>(count()))
        return 0;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (LinkActivating()) {
        m_nCurrentItem = static_cast<int>(index);
        return 1;
    }
#endif
    setCurrentIndex(static_cast<int>(index));
    // setCurrentIndex gives no result, so the index is read back and recorded only if the box took
    // it.
    if (currentIndex() != static_cast<int>(index))
        return 0;
    m_nCurrentItem = static_cast<int>(index);
    return 1;
}

void KEL_CTRL_COMBO::OnSelectionConfirmed(int index)
{
    m_nCurrentItem = index;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (!m_inPlace.IsEditing())
        ReportChange();
#endif
}

void KEL_CTRL_COMBO::FillInPlaceCombo(const QStringList& texts, int selection)
{
    setFont(QApplication::font());
    // The owner must be found before the loop, because it measures the texts. Without one, widest
    // stays 0 and the view's minimum width is just the margin of 10.
    m_inPlace.FindOwner(this);
    const kel::widgets::OwnerRef& owner = m_inPlace.Owner();
    int widest = 0;
    for (const QString& text : texts) {
        addItem(text);
        if (owner)
            widest = qMax(widest, owner->GetStringWidth(text));
    }
    view()->setMinimumWidth(widest + kDropWidthMargin);
    m_nStartSelection = selection;
    setCurrentIndex(selection);
}

int KEL_CTRL_COMBO::EndCurrentEdit()
{
    const QString text = currentText();
    m_inPlace.IgnoreFocusLoss(true);
    int result = 1;
    const kel::widgets::OwnerRef& owner = m_inPlace.Owner();
    // An unchanged selection counts as accepted: the owner is not asked to store anything and the
    // result is 1.
    if (currentIndex() != m_nStartSelection && owner) {
        // The list may take the editor's window away while it stores.
        QPointer<QComboBox> alive(this);
        // The owner gets the copied text, and its answer is kept in a local, because no member may
        // be touched once the editor is gone.
        const int accepted = owner->EndCurrentEdit(text);
        if (!alive)
            return accepted ? 1 : 0;
        if (!accepted) {
            setCurrentIndex(m_nStartSelection);
            result = 0;
        }
    }
#if defined(KORVO_CTRL_MFC_BUILD)
    else if (owner) {
        owner->ClearInPlaceEditor();
    }
#endif
    m_inPlace.IgnoreFocusLoss(false);
    return result;
}

void KEL_CTRL_COMBO::Destroy()
{
    m_inPlace.Destroy(this);
}

bool KEL_CTRL_COMBO::InPlaceKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        m_inPlace.Tab();
        return true;
    case Qt::Key_Escape:
        // The starting selection goes back before the focus leaves, so EndCurrentEdit finds no
        // change and the owner stores nothing.
        setCurrentIndex(m_nStartSelection);
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Leaving the focus ends the edit.
        if (QWidget* parent = parentWidget())
            parent->setFocus(Qt::OtherFocusReason);
        if (hasFocus())
            clearFocus();
        return true;
    default:
        return false;
    }
}

bool KEL_CTRL_COMBO::event(QEvent* event)
{
    QPointer<QComboBox> alive(this);
    if (m_inPlace.TakesKey(event, [this](int key) { return InPlaceKey(key); }) || !alive)
        return true;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (kel::widgets::AnswerReadOnly(this, event) || AnswerActivation(event))
        return true;
#endif
    return QComboBox::event(event);
}

void KEL_CTRL_COMBO::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    m_inPlace.FocusIn();
}

void KEL_CTRL_COMBO::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The open drop-down list takes the focus without ending the edit.
    if (!m_inPlace.IsEditing() || event->reason() == Qt::PopupFocusReason)
        return;
    m_inPlace.FocusOut(
        this, [this] { return EndCurrentEdit(); }, false, [this] { Destroy(); });
}

#if !defined(KORVO_CTRL_MFC_BUILD)
bool CAppCtrlCombo::AnswerActivation(QEvent* event)
{
    quintptr unused = 0;
    if (kel::widgets::IsCtrlMessage(event, wmCtrlBeginActivate, unused)) {
        // Painting stops while the page is filled, so the box does not show half-filled states;
        // the end message turns it on again.
        setUpdatesEnabled(false);
        return true;
    }
    if (!kel::widgets::IsCtrlMessage(event, wmCtrlEndActivate, unused))
        return false;
    setUpdatesEnabled(true);
    update();
    if (count() > 0) {
        // The unsigned comparison also catches the initial -1. An index of 5 recorded for a list
        // that ends up with 3 items selects item 0.
        const bool recorded = static_cast<unsigned>(m_nCurrentItem) < static_cast<unsigned>(count());
        setCurrentIndex(recorded ? m_nCurrentItem : 0);
    }
    return true;
}

void CAppCtrlCombo::PreSubclassWindow()
{
    RecordCtrlId(this);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppCtrlCombo)
#endif
