#pragma once
// A view's context menu: the first popup of a menu resource, each command an
// action named by its id whose triggering runs the view's command.

#include "CResourceModule.h"

#include <functional>
#include <memory>

class QMenu;
class QWidget;

// Null when the module has no such menu.
std::unique_ptr<QMenu> LoadContextMenu(const CResourceModule& module, unsigned menuId, QWidget* parent,
                                       const std::function<void(unsigned)>& onCommand);
