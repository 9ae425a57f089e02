#pragma once
// The dialog templates of the pages: a builder per dialog id makes the
// page's items, each a child whose objectName is its control id, as a
// template would. The window class "MaskAddr16" makes the address control;
// the link then puts its controls in the other items' places.

#include "KORVO_Kel_export.h"

#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace kel::widgets {

using PageBuilder = std::function<void(QWidget* page)>;

// A library registers its templates when it loads; a later builder for the
// same id replaces the earlier one.
KORVO_KEL_EXPORT void RegisterPageBuilder(unsigned dialogId, const PageBuilder& builder);
KORVO_KEL_EXPORT void UnregisterPageBuilder(unsigned dialogId);
// Builds the page of the dialog id: false when no template has that id
// (the page stays empty).
KORVO_KEL_EXPORT bool BuildPage(unsigned dialogId, QWidget* page);

// One item of a template by window class: "BUTTON", "EDIT", "STATIC",
// "GROUPBOX", "COMBOBOX", "SysListView32", "SysTreeView32" or "MaskAddr16";
// any other class gives a plain child window. Id 0: an item without id.
KORVO_KEL_EXPORT QWidget* AddDialogItem(QWidget* page, unsigned controlId, const QString& windowClass,
                                        const QRect& place, const QString& text = QString());

} // namespace kel::widgets
