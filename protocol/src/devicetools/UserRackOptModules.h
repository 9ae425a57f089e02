#pragma once
// The rack layout of a rack-optimization adapter as the item side asks for
// it: how wide a module's share of the adapter's rack image is, where the
// first module's share starts, and which chassis modules take part in the
// adapter's connection through a rack-optimized module connection.

#include <QList>
#include <QString>

class CAppParam;

// 8 for a "1734" adapter, 16 for any other device.
quint32 GetRackOptSlotWidth(CAppParam* device);
// 64 for a "1734" adapter, 32 for any other device.
quint32 GetRackOptFirstOffset(CAppParam* device);

// The device whose tree item the text "hEquip <item>" names, looked up
// among the items of the configuration tree: the text comes from outside,
// so the number is only ever compared with the tree's own items. Null for
// a text of another form, for 0 and for an item the tree does not have.
CAppParam* FindDeviceByItemText(const QString& text);

// For the device of the text whose first displayed connection is the
// adapter's rack-optimization connection (type 64): isRackOptimised 1 and
// one new record (ST_RO_MODULE, the caller deletes it) per chassis module
// whose first displayed connection is rack-optimized (type 63): the
// module's key followed by that connection's key, the slot width and the
// module's slot. 1 on success; 0 for an unknown device, one without such a
// connection, and a module without an EDS file (the records appended
// before it stay in the list).
int GetRackOptModuleRecords(const QString& text, QList<void*>* modules, int* isRackOptimised);
