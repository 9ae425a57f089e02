#pragma once
// Whether an IPv4 address may be given to the scanner module or to one of
// its devices, judged against the module's own address, mask and gateway in
// the configuration's "TCPIP" group. Refusals show their reason to the user.

#include <QByteArray>
#include <QtGlobal>

class CAppParamGroup;

// 1 when the address (host order) is neither outside 1.x to 223.x, nor a
// loopback address, nor the broadcast address of the module's subnet; else
// a message box and 0.
int CheckIpAddressRange(quint32 address);

// 1 when the four bytes (network order) may be used: the range check, then,
// while the module's address mode is 0, the device against the module's own
// address (isDevice 1) or the gateway against the module's network
// (isDevice 0), and the network and host parts against the mask. 0 when
// refused (after a message, except when the module's address, mask or
// gateway is missing or has another size than four bytes).
int ValidateIpAgainstModule(const QByteArray& address, int isDevice);

// 1 and the module's address (host order) from "TCPIP\GEN_IPADDR" of the
// configuration; 0 when it has none of four bytes.
int GetModuleIp(quint32& address);

// The four bytes of the address parameter at the path, or an empty array
// when it is missing, not an address or not four bytes long.
QByteArray FourAddressBytes(CAppParamGroup* group, const QString& path);
