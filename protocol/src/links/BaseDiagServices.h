#pragma once
// What the entry layer builds of the device tools: the device states of
// the diagnostic mode, the redraw of the configuration tree, the texts of
// the CIP general status codes, the data alignment and the slot-indexed
// modules of a chassis.

#include <QList>
#include <QString>

class CAppParam;
class CAppParamGroup;

// The devices that take part in the diagnostic mode: the top-level nodes of
// the configuration of these aliases (compared exactly).
bool IsDiagnosedDevice(CAppParam* node);
// Puts the normal states back where the diagnostic mode showed its own:
// every taking-part device's "STATE_FOR_DIAG" takes its "EQUIPMENT STATE"
// (1 when it has none), every module of its first chassis group 0. A node
// that never held a diagnostic state is left as it is.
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
// Starting it, also while it runs, restarts the timer and has the next
// cycle check the module again from the start. Ending it puts the device
// states back, redraws the tree and tells the host (2, 0, 0); ending it
// while it is off does nothing. 0 when the configuration has no tree
// control.
int SetDiagnosticRunning(int on);
// Whether the library's diagnostic timer runs.
bool IsDiagnosticTimerActive();

// The identifier of the diagnostic timer, which its cycle is given.
inline constexpr quint32 kDiagTimerId = 0x12345;
// 1 from switching the mode on until a cycle has passed the module's
// identity checks.
extern int g_bDiagFirstTick;
// 1 while a cycle runs: a cycle that finds it set does nothing.
extern int g_bDiagBusy;
