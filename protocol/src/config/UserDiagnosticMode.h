#pragma once
// The diagnostic mode's cycle: once a second, while the mode is on, the
// scanner module is asked for its diagnostic information and every device,
// local slave, class 1 tag target and chassis module of the configuration
// gets the state its connections are in, which the tree's icons show and
// the console's status bar sums up. The first cycle after switching on
// checks first that the module is the one configured; every cycle checks
// that the module's diagnostic objects are those this program reads and
// that the module runs this configuration. Any failed check switches the
// mode off with a message.
//
// The cycle runs on the interface thread. It is left out while an earlier
// one still waits (for a box or a blocking request) and while a worker of
// the online pages has a request on the network.

#include <QtGlobal>

class CAppParamGroup;
struct CipProbeModuleInfo;

// The expected class revisions of the module's diagnostic objects.
inline constexpr quint32 kModuleDiagnosticClass = 0x300;
inline constexpr quint32 kConnectionDiagnosticClass = 0x301;
inline constexpr quint32 kAdapterDiagnosticClass = 0x302;

// One cycle, as the diagnostic timer of that identifier calls it; the
// cycle of another timer does nothing.
void OnDiagTimer(quint32 timerId);

// 1 when the module's three diagnostic objects answered with the revisions
// this program reads, or when the no-test flag lets a different one pass
// (with an output line); 0 after a failed request, and after a different
// revision without the no-test flag (in a box and at error level).
int CheckDiagObjectVersions(quint32 moduleIp);

// The state of a local slave or class 1 tag target from the module's two
// tables: 0 not in the module's configuration, 2 running, 3 configured but
// not running; the state is left as it is without "GEN_CONN_ID".
void GetLocalSlaveDiagState(CAppParamGroup* localSlave, quint32* state, const CipProbeModuleInfo& info);

// The state of a local slave from its diagnostic block in the module: 3
// when the block reports an output status, else 2. Left as it is when the
// module cannot be asked or does not answer; an error line without
// "GEN_CONN_ID".
void ReadLocalSlaveState(CAppParamGroup* localSlave, int* state);

// Computes the state of every taking-part device and module from the
// module's information and stores it in their "STATE_FOR_DIAG"; with
// statusGood 0 (the module did not answer) devices get 1 and modules 0.
void StoreDiagStates(const CipProbeModuleInfo& info, int statusGood);
