#pragma once
// The context menu of a workspace view: its commands go to the view, are
// prepared by the main frame and enabled by the view's own rules.

#include <memory>

class CommandTarget;
class QMenu;
class QWidget;
class WorkspaceHost;

std::unique_ptr<QMenu> BuildViewMenu(WorkspaceHost& host, CommandTarget& view, QWidget* parent,
                                     unsigned menuId);
