#pragma once
// Questions on the configured connections of a device or module node and
// on the rack optimization of a chassis: a rack-optimization adapter (the
// "1734" and "1794" families) carries its modules' I/O in one connection
// of its own (I/O type 64), in which each module takes part through a
// rack-optimized module connection (type 63). The connection dialogs, the
// chassis and connection pages and the diagnostic mode ask them.

#include <QString>

class CAppParam;
class CAppParamGroup;

// 1 when the node holds a group "CONFIGURED_CONN" with at least one child.
int HasConfiguredConnections(CAppParam* node);
// 1 when an EDS connection of the key is configured on the node: a
// configured connection's key is the EDS key with the "_" and number its
// group added (another EDS key that merely contains this one, as
// "Connection10" holds "Connection1", does not count).
int HasConfiguredConnKey(CAppParam* node, const QString& key);
// 1 when a configured connection of the node has I/O type 64 or 63.
int HasRackOptConnection(CAppParam* node);
// 1 when a module of the chassis other than the one left out (none: null)
// uses a rack-optimized module connection (type 63); modules without an
// EDS file and the adapter module (on the device's own EDS file) do not
// count. Also 1 when there is no chassis group.
int ChassisHasRackOptModule(CAppParamGroup* chassis, CAppParam* device, CAppParam* leftOut);
// Removes the device's first configured rack-optimization connection (type
// 64) and every displayed connection of type 64: 1, or 0 when the device
// has no such configured connection.
int RemoveRackOptConnection(CAppParam* device);
