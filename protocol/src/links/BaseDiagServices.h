#pragma once
// What the entry layer builds of the device tools: the device states of
// the diagnostic mode, the redraw of the configuration tree, the texts of
// the CIP general status codes, the data alignment and the slot-indexed
// modules of a chassis.

#include <QList>
#include <QString>

class CAppParamGroup;

// For every device (and every module of its chassis), "EQUIPMENT STATE"
// is copied into "STATE_FOR_DIAG".
void ResetDiagStates();
// Draws the configuration tree again at once.
void RedrawConfigTree();
// The text of a general status code 0 to 42, else "Unknown CIP Status".
void GetCipStatusText(quint32 status, QString& text);
quint8 GetDataAlignment();
// The chassis's module groups by their "INDEX_SLOT"; empty slotModules stay
// null. Slots beyond the largest a chassis can have are left out.
void BuildSlotModuleArray(QList<CAppParamGroup*>& slotModules, CAppParamGroup* chassis);
inline constexpr quint32 kMaxChassisSlots = 256;

// Starts (1) or ends (any other value) the diagnostic mode of the open
// channel: a 1000 ms timer of the library runs the device tools' cycle.
// Ending it puts the device states back, redraws the tree and tells the
// host (2, 0, 0). 0 when the configuration has no tree control.
int SetDiagnosticRunning(int on);
// Whether the library's diagnostic timer runs.
bool IsDiagnosticTimerActive();
