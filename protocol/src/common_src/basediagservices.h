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
