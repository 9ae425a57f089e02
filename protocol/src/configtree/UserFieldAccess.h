#pragma once
// Which parameters of the channel, the module's address and a connection are
// shown or editable, after the setting that governs them: the scan-time
// values, the address and DNS fields, the production-inhibit fields and the
// size of a connection under its real-time transfer format.

class CAppParamGroup;
class CAppParamNumeric;

// Adds each of the scan-time values missing from the general group of the
// channel as a copy of its template in the configuration link's constants.
// Nothing without a root, a general group or a template.
void EnsureScanTimeParams(CAppParamGroup* root);
// Shows the three scan-time values when on is 1, hides them otherwise.
void UpdateScanTimeFieldsAccess(CAppParamGroup* root, int on);

// Shows the address fields of the group for address type 2 and hides them
// for any other type; a null group raises "Bad pointer".
void UpdateTcpIpFieldsAccess(CAppParamGroup* group, unsigned addressType);
// Shows both DNS servers when the switch is 1 and the type is 2.
void UpdateDnsFieldsAccess(unsigned dnsSwitch, unsigned addressType, CAppParamGroup* group);

// With both production-inhibit fields present: trigger 2 (change of state)
// shows the activation and shows the time only when the activation is 2;
// any other trigger hides both and sets the activation to 0.
void UpdateInhibitFieldsAccess(CAppParamGroup* connection, unsigned trigger);

// Format 3 (heartbeat): size 0 and read-only. Other formats: editable, the
// minimum and the default 1 for format 1 (zero data length) and 0 else,
// and the value raised to it when below it or when force is 1. The
// connection and the device are the caller's context and are not read.
void ApplyTransferTypeToSize(CAppParamNumeric* size, unsigned format, CAppParamGroup* connection,
                             CAppParamGroup* device, int force);
