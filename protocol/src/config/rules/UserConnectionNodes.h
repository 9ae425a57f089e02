#pragma once
// The branch that the configuration tree shows below every node with a
// device name, beside the parameters: a device-name node and under it one
// connection node per I/O connection of the node. It lives only in the
// tree and is rebuilt from the configuration whenever the structure
// changes.

#include "KorvoProtocol.h"

#include <QString>

class CAppParam;
class CAppParamGroup;

// Rebuilds the branch of every direct child of the configuration's root.
void RebuildConnectionNodes();
// Removes the branch below the node's tree item.
void RemoveDeviceConnectionNodes(CAppParam* device);
// Relabels every device-name and connection node of the tree.
void RefreshConnectionNodeTexts();
// The same at and below the item; nothing for null.
void RefreshConnectionNodeTextsBelow(HTREEITEM item);

// "Item Configuration  Device Name: %s" with the text of the parameter.
QString DeviceNameNodeText(CAppParam* topicName);
// "Connection No.: 007 " and the connection's name.
QString GetConnectionNodeText(CAppParamGroup* connection);
// The same for a local slave (no suffix) or a class-1 tag target
// (" Input Module"); the group is the node itself.
QString NodeConnectionText(CAppParamGroup* node);

// The expanded state of the device-name node removed last.
bool LastDeviceNameExpanded();
