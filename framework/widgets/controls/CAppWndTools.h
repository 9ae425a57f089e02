#pragma once
// What the framework did with dialog items by id, on Qt widgets: a dialog
// item is the page's child whose objectName is the control id; subclassing
// puts a control object in the item's place (position, size, tab order,
// text, state), and the item goes away.

#include "KORVO_Kel_export.h"

#include <QString>

class QWidget;

namespace kel::widgets {

// A control that records its id when it takes an item's place.
class SubclassTarget
{
public:
    virtual void PreSubclassWindow() = 0;

protected:
    ~SubclassTarget() = default;
};

// The page's child under the id, or null.
KORVO_KEL_EXPORT QWidget* GetDlgItem(QWidget* page, unsigned controlId);
// The id a widget carries as objectName; 0 when it is no number.
KORVO_KEL_EXPORT unsigned GetDlgCtrlID(const QWidget* widget);
// Puts the control in the place of the item under the id; false when the
// page has no such item (the control is then left alone).
KORVO_KEL_EXPORT bool SubclassDlgItem(QWidget* page, unsigned controlId, QWidget* control);

// The text a window shows: its "text" property when it has one, else its
// title.
KORVO_KEL_EXPORT QString GetWindowText(const QWidget* widget);
KORVO_KEL_EXPORT void SetWindowText(QWidget* widget, const QString& text);

} // namespace kel::widgets
