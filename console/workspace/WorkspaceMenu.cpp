// Context menus of the workspace views.

#include "WorkspaceMenu.h"

#include "ConsoleViews.h"
#include "ContextMenu.h"
#include "WorkspaceHost.h"

#include <QMenu>

// Builds a view's context menu, or null when it cannot be loaded. Chosen commands reach the view
// by reference, so the view must outlive the menu.
std::unique_ptr<QMenu> BuildViewMenu(WorkspaceHost& host, CommandTarget& view, QWidget* parent,
                                     unsigned menuId)
{
    std::unique_ptr<QMenu> menu = LoadContextMenu(CResourceModule::Console(), menuId, parent,
                                                  [&view](unsigned id) { view.OnCommand(id); });
    if (!menu)
        return nullptr;
    // The frame goes first, so the view's own rule has the last word on commands it handles.
    host.PrepareContextMenu(menu.get());
    for (QAction* action : menu->actions()) {
        CommandState state;
        if (!action->isSeparator() && view.OnUpdateCommand(action->objectName().toUInt(), state))
            action->setEnabled(state.enabled);
    }
    return menu;
}
