/*
 * Climbs from the editor's parent to the nearest ancestor that is an in-place owner; a null editor
 * or no match gives a default OwnerRef.
 */
#include "CAppInPlaceOwner.h"

#include <QWidget>

namespace kel::widgets {

OwnerRef FindInPlaceOwner(QWidget* editor)
{
    for (QWidget* parent = editor ? editor->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* owner = dynamic_cast<CAppInPlaceOwner*>(parent))
            return OwnerRef(owner);
    }
    return OwnerRef();
}

} // namespace kel::widgets
