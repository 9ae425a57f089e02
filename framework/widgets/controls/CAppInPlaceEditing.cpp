/*
 * Carries the state of an in-place edit for a widget that supplies its own steps as callbacks:
 * ending the edit, restoring the old value, going away. Key, wheel and focus events are checked
 * against the editing, ignore and destroyed flags before a callback runs. The owner list is
 * reached through a hold that reads null once the list is going away.
 */
#include "CAppInPlaceEditing.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace kel::widgets {

bool InPlaceEditing::TakesKey(QEvent* event, const std::function<bool(int)>& keys) const
{
    return m_bEditing && !m_bDestroyed && event->type() == QEvent::KeyPress &&
           keys(static_cast<QKeyEvent*>(event)->key());
}

void InPlaceEditing::Tab() const
{
    if (m_owner)
        m_owner->OnEditInPlaceTab();
}

bool InPlaceEditing::EditKey(QWidget* editor, int key, const std::function<int()>& endEdit,
                             const std::function<void()>& escape, const std::function<void()>& destroy)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        Tab();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Ending the edit can delete the editor, so destroy runs only while this pointer still
        // holds it.
        QPointer<QWidget> alive(editor);
        const int ended = endEdit();
        // An edit that could not end with a value is over too.
        if (alive && (ended || m_bDone))
            destroy();
        return true;
    }
    case Qt::Key_Escape:
        escape();
        return true;
    default:
        return false;
    }
}

void InPlaceEditing::Escape(const std::function<void()>& restore, const std::function<void()>& destroy)
{
    // Set before the callbacks: going away can move the focus, and FocusOut would then end the
    // edit being dropped.
    m_bIgnoreFocusLoss = true;
    restore();
    destroy();
}

bool InPlaceEditing::DropsOnWheel(QWheelEvent* event, const std::function<void()>& escape) const
{
    if (!m_bEditing || m_bDestroyed)
        return false;
    escape();
    // Accepted, so that the turn is not passed on to the parent as well.
    event->accept();
    return true;
}

void InPlaceEditing::FocusIn()
{
    if (!m_bEditing)
        return;
    m_bIgnoreFocusLoss = false;
    SelectOwnerRow(m_owner);
}

void InPlaceEditing::FocusOut(QWidget* editor, const std::function<int()>& endEdit, bool forget,
                              const std::function<void()>& destroy)
{
    if (m_bIgnoreFocusLoss || m_bDestroyed)
        return;
    if (EndOnFocusLoss(editor, m_owner, endEdit, forget))
        destroy();
}

void InPlaceEditing::Destroy(QWidget* editor)
{
    m_bIgnoreFocusLoss = true;
    DestroyInPlace(editor, m_bDestroyed);
}

} // namespace kel::widgets
