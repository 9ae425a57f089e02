#pragma once
// What the in-place editors (the numeric and the text edit, the combo box)
// do alike over a cell of their owner list. While editing they take their
// own keys, the Tab key moving the owner on; a turn of the wheel drops the
// edit; the focus coming in selects the owner's row, the focus going out
// ends the edit; and the editor deletes itself once.

#include "CAppInPlaceOwner.h"
#include "KORVO_Kel_export.h"

#include <functional>

class QEvent;
class QWheelEvent;
class QWidget;

namespace kel::widgets {

class KORVO_KEL_EXPORT InPlaceEditing
{
public:
    // ignoreFocusLoss: whether a loss of the focus before the focus first
    // comes in leaves the edit going.
    explicit InPlaceEditing(bool ignoreFocusLoss) : m_bIgnoreFocusLoss(ignoreFocusLoss) {}

    int IsEditing() const { return m_bEditing; }
    void SetEditing(int editing) { m_bEditing = editing; }
    // The owner list, found among the editor's parents.
    void FindOwner(QWidget* editor) { m_owner = FindInPlaceOwner(editor); }
    const OwnerRef& Owner() const { return m_owner; }
    bool IsDone() const { return m_bDone; }
    void SetDone() { m_bDone = true; }
    bool IsDestroyed() const { return m_bDestroyed; }
    // While set, a loss of the focus does not end the edit.
    void IgnoreFocusLoss(bool ignore) { m_bIgnoreFocusLoss = ignore; }

    // A key press while editing, handed to the editor's keys: true when
    // they took it.
    bool TakesKey(QEvent* event, const std::function<bool(int)>& keys) const;
    // The owner list moves on to its next cell.
    void Tab() const;
    // The keys of the edits: Tab; Return ends the edit, and an edit that is
    // over goes away; Escape drops the edit. True for these keys.
    bool EditKey(QWidget* editor, int key, const std::function<int()>& endEdit,
                 const std::function<void()>& escape, const std::function<void()>& destroy);
    // Drops the edit: losses of the focus no longer count, the editor shows
    // its starting value again and goes away.
    void Escape(const std::function<void()>& restore, const std::function<void()>& destroy);
    // A turn of the wheel while editing drops the edit: true when it did.
    bool DropsOnWheel(QWheelEvent* event, const std::function<void()>& escape) const;
    // The focus came in while editing: losses of the focus count again, and
    // the owner's row is selected.
    void FocusIn();
    // The focus went out while editing: unless that is ignored, the edit
    // ends, the owner is repainted (and, with forget, rid of the editor),
    // then the editor is destroyed.
    void FocusOut(QWidget* editor, const std::function<int()>& endEdit, bool forget,
                  const std::function<void()>& destroy);
    // Hides the editor at once and deletes it once the event loop runs;
    // once. Losses of the focus no longer count.
    void Destroy(QWidget* editor);

private:
    int m_bEditing = 0;
    OwnerRef m_owner;
    bool m_bIgnoreFocusLoss;
    bool m_bDone = false;
    bool m_bDestroyed = false;
};

} // namespace kel::widgets
