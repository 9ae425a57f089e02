#pragma once
// What the exports ask of the configuration model beside its loading: the
// enabled state of the selected device, the rack-optimised flag of the
// channel and the rack-optimised modules of one device.

#include "KorvoProtocol.h"

#include <QList>
#include <QString>

// Inverts the "EQUIPMENT STATE" of the selected node's group, redraws the
// tree and marks the configuration modified.
void ToggleEquipmentState();
// 1 outside the diagnostic mode when the selected node is a device, a
// local slave or a class 1 target tag.
int CanToggleEquipmentState();

// The rack-optimised-connection flag the interface-tag rules keep.
void SetRackOptimisedFlag(int flag);
int GetRackOptimisedFlag();

// For the device named "hEquip <number>" whose first displayed connection
// is rack-optimised: sets the flag and adds one new record per such module
// to the list (the caller deletes them). 1 when the device was found.
int GetRackOptimisedModules(const QString& deviceKey, QList<void*>* modules, int* isRackOptimised);
