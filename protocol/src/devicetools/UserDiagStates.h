#pragma once
// The diagnostic states of devices and chassis modules, and the images of
// their connections on the open connection page, from what the scanner
// module reports of every connection identifier: whether it is in the
// module's configuration (control table) and whether it runs (health
// table).

#include <QtGlobal>

#include <cstddef>

class CAppParamGroup;
class CUserParamConnection;
struct CipProbeModuleInfo;

// Node modes: a device without chassis, or a chassis module.
inline constexpr int kDiagDeviceMode = 0;
inline constexpr int kDiagModuleMode = 1;

// Images of the connection page's tree.
inline constexpr int kDiagImageConfigured = 8;
inline constexpr int kDiagImageRunning = 9;
inline constexpr int kDiagImageNotInModule = 11;

// Bit n of the table of that many bytes: 0 or 1. A bit past the table's end
// reads 0, as a connection the module does not know.
int TestTableBit(const quint8* table, std::size_t length, quint32 bit);

// The state of the device or module from its configured connections (0
// when it has none or is not a node that holds them), giving each
// connection its image on the open connection page.
void ComputeNodeDiagState(CAppParamGroup* node, quint32& state, const CipProbeModuleInfo& info, int mode);

// Sets the image of the connection's item on the open connection page when
// the page shows the connection's owner; nothing without a page.
void SetConnectionDiagImage(CUserParamConnection* connection, int image, int mode);
