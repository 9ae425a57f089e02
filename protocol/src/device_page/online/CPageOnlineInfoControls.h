#pragma once
// The control ids of dialog 20142 that the online information page's
// sources share.

namespace pageinfo {

inline constexpr unsigned kInstanceLabel = 11207;
inline constexpr unsigned kInstanceCombo = 11205;
inline constexpr unsigned kRefreshInstances = 11121;
inline constexpr unsigned kWriteQos = 11128;
inline constexpr unsigned kRefresh = 11131;
inline constexpr unsigned kReset = 11145;
inline constexpr unsigned kIdentityRadio = 11179;
inline constexpr unsigned kManagerRadio = 11180;
inline constexpr unsigned kTcpIpRadio = 11181;
inline constexpr unsigned kEthernetRadio = 11182;
inline constexpr unsigned kObjectGroup = 11183;
inline constexpr unsigned kQosRadio = 11184;
inline constexpr unsigned kList = 13605;

// The radio group in its order: the radio selection is an index into it.
inline constexpr unsigned kObjectRadios[] = {kIdentityRadio, kManagerRadio, kTcpIpRadio, kEthernetRadio,
                                             kQosRadio};

// Texts of the library's string table.
inline constexpr unsigned kReadErrorText = 11562;
inline constexpr unsigned kWriteErrorText = 11575;
inline constexpr unsigned kIdentityDiffersText = 11392;
inline constexpr unsigned kIdentityDetailText = 11467;
inline constexpr unsigned kModuleDiffersText = 11468;
inline constexpr unsigned kVendorSpecificText = 11345;
inline constexpr unsigned kFirstCapabilityText = 11764;
inline constexpr unsigned kResetDeviceQuestion = 11571;
inline constexpr unsigned kResetModuleQuestion = 11572;
inline constexpr unsigned kGetFromModuleText = 11315;
inline constexpr unsigned kResetModuleText = 11316;

} // namespace pageinfo
