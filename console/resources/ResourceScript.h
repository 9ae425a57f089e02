#pragma once
// Menus and toolbars of a resource folder, written as small scripts:
//
//   POPUP "&File"                      TOOLBAR 16 15
//       MENUITEM 20201 "&Save\tCtrl+S"  BUTTON 20202
//       SEPARATOR                       SEPARATOR
//   END
//
// Lines starting with '#' are comments. In a quoted text \t stands for a tab,
// \" for a quote and \\ for a backslash. A toolbar's images come from the
// image resource of the same number, one image per button, side by side.

#include <QList>
#include <QSize>
#include <QString>

struct MenuResourceItem
{
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    unsigned id = 0;
    QString text;
    QList<MenuResourceItem> items; // a popup's entries
};

using MenuResource = QList<MenuResourceItem>;

struct ToolBarResource
{
    QSize imageSize;
    QList<unsigned> buttons; // 0 for a separator
};

// Each returns false with the line and reason of the first fault; the output
// is then left empty.
bool ParseMenuScript(const QString& script, MenuResource& menu, QString& error);
bool ParseToolBarScript(const QString& script, ToolBarResource& toolbar, QString& error);
