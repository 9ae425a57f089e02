// Context menus from menu resources.

#include "ContextMenu.h"

#include <QMenu>

// Builds a QMenu from the first top-level entry of a menu resource and ties each action's trigger
// to the caller's handler. A menu that is missing, faulty or empty gives null.
std::unique_ptr<QMenu> LoadContextMenu(const CResourceModule& module, unsigned menuId, QWidget* parent,
                                       const std::function<void(unsigned)>& onCommand)
{
    MenuResource resource;
    if (!module.LoadMenu(menuId, resource) || resource.isEmpty())
        return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    for (const MenuResourceItem& entry : resource.first().items) {
        if (entry.kind == MenuResourceItem::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::number(entry.id));
        const unsigned id = entry.id;
        // The lambda holds its own copies of the handler and the id, because it runs after this
        // function has returned.
        QObject::connect(action, &QAction::triggered, menu.get(), [onCommand, id] { onCommand(id); });
    }
    return menu;
}
