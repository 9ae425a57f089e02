#pragma once
// The protocol library's process-wide entry state: which channel is being
// configured, the modes, the folders, the host callbacks and the target's
// identity, read by every other part of the library. One set per process;
// ResetGlobals restores the values a channel starts from.

#include "KorvoProtocol.h"

#include <QString>

#include <array>

class CAppParamGroup;

// The reset values.
inline constexpr quint32 kDefaultBoardNumber = 1;
inline constexpr quint32 kDefaultCommand = 20005;
inline constexpr quint32 kDefaultMaxTargetsAndDevices = 256;
inline constexpr char16_t kDefaultLibraryRootKey[] = u"SYS_ROOT";

int ResetGlobals();

quint32 GetBoardNumber();
quint32 GetChannelNumber();
quint32 GetBoardType();
quint32 GetProtocolNumber();
// Board 1 to 8, channel 0 to 31; another value raises an int (0).
void SetBoardNumber(quint32 board);
void SetChannelNumber(quint32 channel);
void SetBoardType(quint32 boardType);
void SetProtocolNumber(quint32 protocol);

// Nothing changes while the diagnostic mode runs.
void SetModified(int modified);
int IsModified();
// The diagnostic mode of the open channel (1 while it runs).
void SetDiagnosticMode(int diagnostic);
int IsDiagnosticMode();

void SetDevMode(int developer);
int IsDevMode();
void SetExpertMode(int expert);
int IsExpertMode();
void SetInfoOption(quint32 option);
quint32 GetInfoOption();
void SetDataAlignment(quint8 alignment);
quint8 GetDataAlignmentValue();
void SetHardwareCustom(st_hardware_custom* hardware);
st_hardware_custom* GetHardwareCustom();

using IpAddressBytes = std::array<quint8, 4>;
void SetLastMessageAddress(const IpAddressBytes& address);
IpAddressBytes GetLastMessageAddress();
// The module's own address as the last accepted check of its address node
// left it (0.0.0.0 until then).
void SetModuleAddress(const IpAddressBytes& address);
IpAddressBytes GetModuleAddress();
void SetHostAddressCallback(PFN_SET_IP_ADDRESS callback);
PFN_SET_IP_ADDRESS GetHostAddressCallback();
void SetHostStatusCallback(PFN_SET_STATUS callback);
PFN_SET_STATUS GetHostStatusCallback();

void SetLastNexilaneNumber(qint32 number);
qint32 GetLastNexilaneNumber();
qint16 GetHostNumber();
quint32 GetMaxTargetsAndDevices();
void SetMaxTargetsAndDevices(quint32 maximum);
void SetNoTestFlag(int noTest);
int GetNoTestFlag();

// Target identity read from the hardware record.
quint16 GetTargetVendorCode();
quint16 GetTargetProductType();
quint16 GetTargetProductCode();
quint8 GetTargetMajorRevision();
quint8 GetTargetMinorRevision();
void SetTargetVendorCode(quint16 code);
void SetTargetProductType(quint16 type);
void SetTargetProductCode(quint16 code);
void SetTargetMajorRevision(quint8 revision);
void SetTargetMinorRevision(quint8 revision);

QString GetLibraryRootKey();
void SetLibraryRootKey(const QString& key);
// The protocol description, owned; the previous one is freed.
void SetProtocolDescription(CAppParamGroup* description);
CAppParamGroup* GetProtocolDescription();
// The display options, owned; the previous one is freed and a null group
// raises "Bad pointer" after the holder was emptied.
void SetDisplayOption(CAppParamGroup* options);
CAppParamGroup* GetDisplayOption();

// What the device pages leave for the network commands; forgotten by a reset.
void SetRememberedParam(CAppParam* param);
CAppParam* GetRememberedParam();
void SetRememberedTree(CTreeCtrlInterface* tree);
CTreeCtrlInterface* GetRememberedTree();

// Link objects whose options the reset puts back; seams until the link
// objects are built.
void SetResetOptionsHooks(void (*network)(), void (*configuration)());

// Frees what the state owns (at unload).
void ReleaseGlobals();
