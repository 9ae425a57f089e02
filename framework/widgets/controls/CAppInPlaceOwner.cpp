/*
 * Ties an in-place editor to the list above it by a search through its parents and a shared flag
 * that the list's destructor turns false, and holds the closing steps that the editors share.
 */
#include "CAppInPlaceOwner.h"

#include <QPointer>
#include <QWidget>

CAppInPlaceOwner::CAppInPlaceOwner() : m_pAlive(std::make_shared<bool>(true)) {}

// A copy gets a flag of its own; with a shared one, the end of either list would void the holds on
// both.
CAppInPlaceOwner::CAppInPlaceOwner(const CAppInPlaceOwner&) : m_pAlive(std::make_shared<bool>(true)) {}

CAppInPlaceOwner::~CAppInPlaceOwner()
{
    *m_pAlive = false;
}

namespace kel::widgets {

OwnerRef FindInPlaceOwner(QWidget* editor)
{
    for (QWidget* parent = editor ? editor->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto* owner = dynamic_cast<CAppInPlaceOwner*>(parent))
            return OwnerRef(owner);
    }
    return OwnerRef();
}

void SelectOwnerRow(const OwnerRef& owner)
{
    if (owner)
        owner->SelectInPlaceRow(owner->GetInPlaceRow());
}

bool EndOnFocusLoss(QWidget* editor, const OwnerRef& owner, const std::function<int()>& endEdit, bool forget)
{
    // endEdit may delete the editor; the false result tells the caller not to touch it.
    QPointer<QWidget> alive(editor);
    endEdit();
    if (!alive)
        return false;
    if (owner) {
        if (QWidget* window = owner->GetOwnerWindow())
            window->update();
        if (forget)
            owner->ClearInPlaceEditor();
    }
    return true;
}

void DestroyInPlace(QWidget* editor, bool& destroyed)
{
    if (destroyed || !editor)
        return;
    // Set before hide, which can move the focus and lead back here.
    destroyed = true;
    editor->hide();
    editor->deleteLater();
}

} // namespace kel::widgets
