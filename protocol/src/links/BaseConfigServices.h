#pragma once
// What the exports ask of the configuration model beside its loading: the
// enabled state of the selected device and the rack-optimised flag of the
// channel.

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
