#pragma once
// The road's item step: items declared on a module of a device of the
// channel, through the channel window's item lists.

#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace korvo::road {

class RoadConsole;

// The first module node of the channel tree; null when there is none.
QTreeWidgetItem* FirstModuleNode(RoadConsole& road);
// Selects the module, presses Insert in the input item list and defines
// one bit item on the module's first bit with the proposed name: its name,
// once the list shows it; empty when it does not.
QString DeclareBitItem(RoadConsole& road, QTreeWidgetItem* module);
// The names the input item list shows for the module.
QStringList ShownInputItems(RoadConsole& road, QTreeWidgetItem* module);

} // namespace korvo::road
