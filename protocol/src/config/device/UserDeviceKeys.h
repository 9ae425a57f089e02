#pragma once
// The keys of a device, chassis or module node built from its EDS and of the
// device library's groups that the device model reads; the keys the
// configuration's rules share (file name, chassis, connections, saved
// parameters) are in userconfigkeys.h.

#include "UserConfigKeys.h"

#include <QString>

namespace devicekeys {

// Values of a node.
inline const QString kCatalog = QStringLiteral("INF_CATALOG");
// 0 chassis, 1 module, 2 EtherNet/IP device (the default when missing).
inline const QString kEdsType = QStringLiteral("EDS_TYPE");
inline constexpr qint32 kTypeChassis = 0;
inline constexpr qint32 kTypeModule = 1;
inline constexpr qint32 kTypeDevice = 2;
// Present while a modular device's EDS data is loaded.
inline const QString kIsModular = QStringLiteral("IS_MODULAR");

// EDS section groups of a loaded node.
inline const QString kDevice = QStringLiteral("DEVICE");
// Its absence marks a node whose EDS data is not loaded.
inline const QString kVendorName = QStringLiteral("DEVICE\\VENDNAME");
inline const QString kParams = QStringLiteral("Params");
inline const QString kAssembly = QStringLiteral("Assembly");
inline const QString kConnections = QStringLiteral("CONNECTIONMANAGER");
inline const QString kModular = QStringLiteral("MODULAR");
inline const QString kSlotDisplayRule = QStringLiteral("MODULAR\\SLOTDISPLAYRULE");
inline const QString kSlotsInRack = QStringLiteral("MODULAR\\DEFINESLOTSINRACK");

// The chassis of a modular device and the groups of its modules.
inline const QString kChassisFormat = QStringLiteral("GRP_CHASSISMODULE_%d");
inline const QString kModuleFormat = QStringLiteral("GRP_MODULE_%d");
inline const QString kChassisSize = QStringLiteral("ONLINE_CHASSIS_SIZE");
using userkeys::kDisplaySlot;
inline const QString kMultipleSlot = QStringLiteral("MULTIPLE_SLOT");
inline const QString kConnectingSlot = QStringLiteral("CONNECTING_SLOT");
inline const QString kIdentifyModule = QStringLiteral("IDENTIFY_MODULE");

// A displayed connection (under DISPLAYGRP_CONN).
inline const QString kDisplayedConnection = QStringLiteral("DISPLAY_CONN");
inline const QString kDisplayedConnectionPattern = QStringLiteral("DISPLAY_CONN*");
inline const QString kConfiguredKey = QStringLiteral("KEY_CONN");
inline const QString kConnectionType = QStringLiteral("CONNTYPE");
inline const QString kGenericKeying = QStringLiteral("GENERIC_KEYING");

// Templates in the links' resources.
inline const QString kChassisTemplate = QStringLiteral("SYS_CONST\\GRP_CHASSISMODULE");
inline const QString kModuleTemplate = QStringLiteral("SYS_CONST\\GRP_MODULE");
inline const QString kRackOptHelp = QStringLiteral("SYS_CONST\\HELP_RO_CONN");

// Groups of the device library's root.
inline const QString kFullKeywords = QStringLiteral("KEY_EDS_LIST_FULL");
// A keyword of the list with this value starts a section group.
inline constexpr qint32 kSectionKeyword = 0;
inline const QString kRackOptModules = QStringLiteral("RACK_OPTIMIZATION\\MODULES");
inline const QString kRackOptAdapters = QStringLiteral("RACK_OPTIMIZATION\\ADAPTERS");
// Adapters and modules are listed by the first characters of their file
// names: vendor, product type and product code in hexadecimal.
inline constexpr int kProductKeyLength = 12;

// Words of the proxy entries: the proxied entry of a node takes what the
// proxy entry of the other node (the device holding its chassis) gives.
inline const QString kProxiedConnection = QStringLiteral("ProxiedConnect");
inline const QString kProxyConnection = QStringLiteral("ProxyConnect");
inline const QString kProxiedAssemblyExa = QStringLiteral("ProxiedAssemExa");
inline const QString kProxyAssemblyExa = QStringLiteral("ProxyAssemExa");
inline const QString kProxiedAssembly = QStringLiteral("ProxiedAssem");
inline const QString kProxyAssembly = QStringLiteral("ProxyAssem");
inline const QString kProxiedParam = QStringLiteral("ProxiedParam");
inline const QString kProxyParam = QStringLiteral("ProxyParam");
inline const QString kProxiedEnum = QStringLiteral("ProxiedEnum");
inline const QString kProxyEnum = QStringLiteral("ProxyEnum");
inline const QString kProxySizeAdder = QStringLiteral("ProxyParamSizeAdder");
// A proxy field with this text leaves the proxied entry's own field.
inline const QString kModuleField = QStringLiteral("Module");
// A proxy member with this text keeps the proxied entry's own members.
inline const QString kModuleMemberList = QStringLiteral("ModuleMemberList");
// The EDS connections of a module that may carry its rack connection.
inline const QString kConnectionWord = QStringLiteral("Connection");
// The key of a module's rack connection: this, then the copied key.
inline const QString kModuleRackConnection = QStringLiteral("579_Module_Connection1");

} // namespace devicekeys
