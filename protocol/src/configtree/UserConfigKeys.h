#pragma once
// The keys of the configuration tree and of the description entries that the
// configuration model reads: node aliases, channel limits, templates kept in
// the configuration link's resources and the groups of the device library's
// root. Every reader takes them from here.

#include <QString>

namespace userkeys {

// Node aliases among the direct children of the configuration's root.
inline const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");
inline const QString kGenericDeviceAlias = QStringLiteral("ETHERNETIP GENERIC");
inline const QString kLocalSlaveAlias = QStringLiteral("SLAVE_EIP");
inline const QString kClass1TagAlias = QStringLiteral("TARGET_CLASS_1_TAG");

// Values every node carries.
inline const QString kNumber = QStringLiteral("NEXILANE NUMBER");
inline const QString kAddress = QStringLiteral("NET_IPADDR");
inline const QString kTopicName = QStringLiteral("TOPIC NAME");
inline const QString kState = QStringLiteral("EQUIPMENT STATE");
inline const QString kComment = QStringLiteral("COMMENT");
inline const QString kEdsFile = QStringLiteral("INF_FILE_NAME");
inline const QString kSlotIndex = QStringLiteral("INDEX_SLOT");
// The texts of a modular device's slots, one entry per slot.
inline const QString kDisplaySlot = QStringLiteral("DISPLAY_SLOT");

// Groups below a device.
inline const QString kChassisPattern = QStringLiteral("GRP_CHASSISMODULE*");
inline const QString kDisplayedConnections = QStringLiteral("DISPLAYGRP_CONN");
inline const QString kConfiguredConnections = QStringLiteral("CONFIGURED_CONN");
inline const QString kSavedParams = QStringLiteral("ParamsSaved");

// Values of a displayed connection.
inline const QString kRpi = QStringLiteral("GEN_RPI");
inline const QString kInputRpi = QStringLiteral("GEN_INPUT_RPI");
inline const QString kOutputRpi = QStringLiteral("GEN_OUTPUT_RPI");
inline const QString kSymbol = QStringLiteral("GEN_SYMBOL");
inline const QString kTimeoutMultiplier = QStringLiteral("GEN_TIMEOUT_MULT");
inline const QString kConnectionId = QStringLiteral("GEN_CONN_ID");
inline const QString kInhibitActivation = QStringLiteral("GEN_PROD_INHIBIT_ACT");
inline const QString kInhibitTime = QStringLiteral("GEN_PROD_INHIBIT_TIME");

// The channel and the module's own address.
inline const QString kChannel = QStringLiteral("CHANNEL");
inline const QString kGeneral = QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL");
inline const QString kTwoRpiMarker = QStringLiteral("GEN_CONFIG_WITH_2RPI");
inline const QString kTcpIp = QStringLiteral("TCPIP");

// Channel maxima in the general group.
inline const QString kInputMaxSize = QStringLiteral("GEN_INPUT_MAX_SIZE");
inline const QString kOutputMaxSize = QStringLiteral("GEN_OUTPUT_MAX_SIZE");
inline const QString kMaxDevices = QStringLiteral("GEN_MAX_NUMBER_DEVICE");
inline const QString kMaxConnections = QStringLiteral("GEN_MAX_CONNECTIONS");
inline const QString kMaxPackets = QStringLiteral("GEN_MAX_PACKETS");
inline const QString kTimeout = QStringLiteral("GEN_TIMEOUT");

// Channel totals in the general group, beside the maxima.
inline const QString kCurrentPackets = QStringLiteral("GEN_CURRENT_PACKETS");
inline const QString kCurrentConnections = QStringLiteral("GEN_CURRENT_CONNECTIONS");
inline const QString kCurrentDevices = QStringLiteral("GEN_CURRENT_NUMBER_DEVICE");
inline const QString kInputCurrentSize = QStringLiteral("GEN_INPUT_CURRENT_SIZE");
inline const QString kOutputCurrentSize = QStringLiteral("GEN_OUTPUT_CURRENT_SIZE");

// Scan-time values of the general group.
inline const QString kPlcScanTime = QStringLiteral("GEN_PLC_SCAN_TIME");
inline const QString kMinimumScanTime = QStringLiteral("GEN_MINI_SCAN_TIME");
inline const QString kModuleExchangeTime = QStringLiteral("GEN_MODULE_EXC_TIME");

// Entries of the configuration link's resources.
inline const QString kConstants = QStringLiteral("SYS_CONST");
inline const QString kMaxTargetsAndDevices = QStringLiteral("SYS_CONST\\MAX_NB_TARGET_CLASS_1_AND_DEVICES");
inline const QString kProfileInputMaxSize = QStringLiteral("SYS_CONST\\INPUT_MAX_SIZE");
inline const QString kProfileOutputMaxSize = QStringLiteral("SYS_CONST\\OUTPUT_MAX_SIZE");
inline const QString kProfileMaxDevices = QStringLiteral("SYS_CONST\\MAX_NUMBER_DEVICE");
inline const QString kProfileMaxConnections = QStringLiteral("SYS_CONST\\MAX_CONNECTIONS");
inline const QString kProfileMaxPackets = QStringLiteral("SYS_CONST\\MAX_PACKETS");
inline const QString kScanTimeForEtc = QStringLiteral("SYS_CONST\\GEN_SCAN_TIME_FOR_ETC");
inline const QString kIoVariable = QStringLiteral("SYS_CONST\\IO_VARIABLE");
inline const QString kConnectionTemplate = QStringLiteral("SYS_CONST\\CONN_TEMP");
inline const QString kGenericKeying = QStringLiteral("SYS_CONST\\GENERIC_KEYING");

// Groups of the device library's root.
inline const QString kTriggerAndTransport = QStringLiteral("CONN_LIMIT\\TRIGGER_AND_TRANSPORT");
inline const QString kConnectionParameters = QStringLiteral("CONN_LIMIT\\CONNECTION_PARAMETERS");
inline const QString kLibraryDeviceTemplates[] = {
    QStringLiteral("ETHERNETIP_EDS"),      QStringLiteral("TEMPLATE_EDS"),
    QStringLiteral("GENERIC_EDS"),         QStringLiteral("GENERIC_ADVANCE_EDS"),
    QStringLiteral("GENERIC_EM_ONLY_EDS"), QStringLiteral("SLAVE_EIP"),
};

// Flag bits of parameters.
inline constexpr quint32 kFlagHidden = 0x1;
inline constexpr quint32 kFlagReadOnly = 0x2;
inline constexpr quint32 kFlagUntranslated = 0x8000;
// On a resources object: the developer view.
inline constexpr quint32 kResourcesDeveloperFlag = 0x4;

} // namespace userkeys
