#pragma once
// What an in-place editor (numeric or string edit, combo box) needs of the
// list that created it over one of its cells. The editor is a child of the
// list's window and finds the list among its parents. While the list goes
// away its window still hides and moves the focus, which ends the edit: the
// editor then asks the list nothing more.

#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

class KORVO_KEL_EXPORT CAppInPlaceOwner
{
public:
    // The edited cell's new text; non-zero when the list accepts it.
    virtual int EndCurrentEdit(const QString& text) = 0;
    // The user pressed Tab in the editor.
    virtual void OnEditInPlaceTab() = 0;
    // The row being edited, selected and focused while the editor has the
    // focus.
    virtual int GetInPlaceRow() = 0;
    virtual void SelectInPlaceRow(int row) = 0;
    // The display base of the edited cell (CAppTools::EN_BASE).
    virtual unsigned GetInPlaceBase() = 0;
    virtual void SetInPlaceBase(unsigned base) = 0;
    // The width of a text in the list's font, in pixels.
    virtual int GetStringWidth(const QString& text) = 0;
    // The editor is going away: the list forgets it.
    virtual void ClearInPlaceEditor() = 0;
    // The list's window, repainted when an edit ends.
    virtual QWidget* GetOwnerWindow() = 0;
    // The bytes of an address editor, handed over before its end of edit.
    virtual void SetInPlaceData(const QByteArray& bytes) { (void)bytes; }

    // Reads false once the list is being destroyed.
    std::shared_ptr<const bool> GetAliveToken() const { return m_pAlive; }

protected:
    // Out of line, so that the lists of the modules built on the framework
    // make no shared-pointer machinery of their own to export.
    CAppInPlaceOwner();
    CAppInPlaceOwner(const CAppInPlaceOwner&);
    CAppInPlaceOwner& operator=(const CAppInPlaceOwner&) { return *this; }
    ~CAppInPlaceOwner();

private:
    std::shared_ptr<bool> m_pAlive;
};

namespace kel::widgets {

// An editor's hold on its owner list: null once the list is going away.
class OwnerRef
{
public:
    OwnerRef() = default;
    explicit OwnerRef(CAppInPlaceOwner* owner)
        : m_pOwner(owner), m_pAlive(owner ? owner->GetAliveToken() : nullptr)
    {
    }
    CAppInPlaceOwner* get() const { return m_pAlive && *m_pAlive ? m_pOwner : nullptr; }
    CAppInPlaceOwner* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    CAppInPlaceOwner* m_pOwner = nullptr;
    std::shared_ptr<const bool> m_pAlive;
};

// The nearest parent of the editor that is an in-place owner (an empty
// hold when none is).
KORVO_KEL_EXPORT OwnerRef FindInPlaceOwner(QWidget* editor);

// What the in-place editors share.
// While the editor has the focus its row is selected and focused.
KORVO_KEL_EXPORT void SelectOwnerRow(const OwnerRef& owner);
// An edit ended by a loss of focus: the editor's own end of edit, then the
// owner list repainted (and, with forget, rid of its record of the editor).
// False when the editor went away meanwhile.
KORVO_KEL_EXPORT bool EndOnFocusLoss(QWidget* editor, const OwnerRef& owner,
                                     const std::function<int()>& endEdit, bool forget);
// Hides the editor at once and deletes it once the event loop runs; once.
KORVO_KEL_EXPORT void DestroyInPlace(QWidget* editor, bool& destroyed);

namespace {
// The protocol library's editors also make the list forget them when the
// focus ends their edit.
#if defined(KORVO_CTRL_MFC_BUILD)
constexpr bool kForgetOnFocusLoss = true;
#else
constexpr bool kForgetOnFocusLoss = false;
#endif
} // namespace

} // namespace kel::widgets
