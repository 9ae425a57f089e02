#pragma once
// What the device numbers ask of the EDS parameter model: the adapter
// family of a rack-optimised device, its slot count, the highest slot of
// its rack-optimised modules, and the target's revision bytes.

#include <QtGlobal>

class CAppParam;
class CAppParamGroup;

// 0 for a "1734" adapter, 1 for a "1794" adapter, 2 for anything else.
int GetRackOptAdapterFamily(CAppParam* device);
// The entries of the device's "DISPLAY_SLOT" enumeration (0 without one).
unsigned GetDisplaySlotCount(CAppParam* device);
// The highest "INDEX_SLOT" among the chassis modules whose first displayed
// connection is rack-optimised (type 63); 0 when there is none.
quint32 GetLastRackOptModuleSlot(CAppParam* device);
quint8 GetTargetMajorRevisionByte();
quint8 GetTargetMinorRevisionByte();

// The first displayed connection of a device or module group (the first
// "DISPLAY_CONN*" child of its "DISPLAYGRP_CONN"), or null.
CAppParamGroup* FirstDisplayedConnection(CAppParamGroup* group);
// The first "GRP_CHASSISMODULE*" child group, or null.
CAppParamGroup* FirstChassisGroup(CAppParamGroup* device);
