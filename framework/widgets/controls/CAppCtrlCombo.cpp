#include "CAppCtrlCombo.h"

#include "CAppInPlaceOwner.h"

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
    connect(this, &QComboBox::activated, this, [this](int index) { OnSelectionConfirmed(index); });
}

KEL_CTRL_COMBO::~KEL_CTRL_COMBO() = default;

int KEL_CTRL_COMBO::AddItem(quint32 value, const QString& text)
{
    const int before = count();
    addItem(text, QVariant::fromValue(value));
    return count() > before ? count() - 1 : -1;
}

quint32 KEL_CTRL_COMBO::GetValue(int index) const
{
    const int item = index == -1 ? currentIndex() : index;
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
    if (index >= static_cast<unsigned>(count()))
        return 0;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (LinkActivating()) {
        m_nCurrentItem = static_cast<int>(index);
        return 1;
    }
#endif
    setCurrentIndex(static_cast<int>(index));
    if (currentIndex() != static_cast<int>(index))
        return 0;
    m_nCurrentItem = static_cast<int>(index);
    return 1;
}

void KEL_CTRL_COMBO::OnSelectionConfirmed(int index)
{
    m_nCurrentItem = index;
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (!m_bIsEditInPlace)
        ReportChange();
#endif
}

void KEL_CTRL_COMBO::FillInPlaceCombo(const QStringList& texts, int selection)
{
    setFont(QApplication::font());
    m_pOwnerList = kel::widgets::FindInPlaceOwner(this);
    int widest = 0;
    for (const QString& text : texts) {
        addItem(text);
        if (m_pOwnerList)
            widest = qMax(widest, m_pOwnerList->GetStringWidth(text));
    }
    view()->setMinimumWidth(widest + kDropWidthMargin);
    m_nStartSelection = selection;
    setCurrentIndex(selection);
}

int KEL_CTRL_COMBO::EndCurrentEdit()
{
    const QString text = currentText();
    m_bEnding = 1;
    int result = 1;
    if (currentIndex() != m_nStartSelection && m_pOwnerList) {
        // The list may take the editor's window away while it stores.
        QPointer<QComboBox> alive(this);
        const int accepted = m_pOwnerList->EndCurrentEdit(text);
        if (!alive)
            return accepted ? 1 : 0;
        if (!accepted) {
            setCurrentIndex(m_nStartSelection);
            result = 0;
        }
    }
#if defined(KORVO_CTRL_MFC_BUILD)
    else if (m_pOwnerList) {
        m_pOwnerList->ClearInPlaceEditor();
    }
#endif
    m_bEnding = 0;
    return result;
}

void KEL_CTRL_COMBO::Destroy()
{
    kel::widgets::DestroyInPlace(this, m_bDestroyed);
}

bool KEL_CTRL_COMBO::InPlaceKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_pOwnerList)
            m_pOwnerList->OnEditInPlaceTab();
        return true;
    case Qt::Key_Escape:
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
    if (m_bIsEditInPlace && event->type() == QEvent::KeyPress && !m_bDestroyed) {
        QPointer<QComboBox> alive(this);
        if (InPlaceKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        if (!alive)
            return true;
    }
#if !defined(KORVO_CTRL_MFC_BUILD)
    if (kel::widgets::AnswerReadOnly(this, event) || AnswerActivation(event))
        return true;
#endif
    return QComboBox::event(event);
}

void KEL_CTRL_COMBO::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    if (!m_bIsEditInPlace)
        return;
    m_bEnding = 0;
    kel::widgets::SelectOwnerRow(m_pOwnerList);
}

void KEL_CTRL_COMBO::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // The open drop-down list takes the focus without ending the edit.
    if (m_bEnding || !m_bIsEditInPlace || m_bDestroyed || event->reason() == Qt::PopupFocusReason)
        return;
    if (kel::widgets::EndOnFocusLoss(
            this, m_pOwnerList, [this] { return EndCurrentEdit(); }, false))
        Destroy();
}

#if !defined(KORVO_CTRL_MFC_BUILD)
bool CAppCtrlCombo::AnswerActivation(QEvent* event)
{
    quintptr unused = 0;
    if (kel::widgets::IsCtrlMessage(event, wmCtrlBeginActivate, unused)) {
        setUpdatesEnabled(false);
        return true;
    }
    if (!kel::widgets::IsCtrlMessage(event, wmCtrlEndActivate, unused))
        return false;
    setUpdatesEnabled(true);
    update();
    if (count() > 0) {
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
