#pragma once
// Device names of the configuration: the default name of a new device,
// the check of a name the user types, the label of a device node and the
// slot order of chassis modules.

#include <QString>

class CAppParam;

// "DEVICE-A" to "DEVICE-Z", then "DEVICEA-A" and so on: the first that no
// node with another number uses.
void MakeDefaultTopicName(QString& text, quint32 number);
// 1 when a node with another "NEXILANE NUMBER" has this "TOPIC NAME"
// (compared case-sensitively).
int IsTopicNameUsed(quint32 number, const QString& name);
// 1 for a valid name; otherwise a message box tells why and the answer is
// 0. A name another node uses is refused first, then an empty name or one
// that does not begin with A to Z, then a character outside A-Z, 0-9, '-',
// '_' and '.'.
int CheckTopicName(quint32 number, const QString& name);

// The node's "NEXILANE NUMBER"; 0x10000 for a node without one.
quint32 NodeNumberOrNone(CAppParam* node);

// The label of a device node: "[%03u] " and the address by the display
// options, the device name, two blanks and the node's display name.
QString GetEquipmentNodeText(CAppParam* device);

// The order of module nodes: by "INDEX_SLOT", modules without one last;
// -1, 0 or 1.
int CompareModulesBySlot(CAppParam* first, CAppParam* second);
