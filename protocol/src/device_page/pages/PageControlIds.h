#pragma once
// The control ids of the offline pages' dialog templates, as the pages
// find their items (each item's objectName is its id).

namespace pageids {

// The designation of the device, local-slave and tag pages.
inline constexpr unsigned kName = 11018;
inline constexpr unsigned kNumber = 11019;
inline constexpr unsigned kState = 11022;
inline constexpr unsigned kComment = 11020;
inline constexpr unsigned kParamList = 13605;
inline constexpr unsigned kDescription = 13515;

// The device's general page.
inline constexpr unsigned kChangeEds = 11159;
inline constexpr unsigned kLink = 11087;
inline constexpr unsigned kPing = 11121;
inline constexpr unsigned kLoop = 11119;
inline constexpr unsigned kStopOnError = 11120;
inline constexpr unsigned kClearPings = 11174;
inline constexpr unsigned kPingList = 13606;

// The local-slave page.
inline constexpr unsigned kOffsetLabel = 11178;
inline constexpr unsigned kConnectionNumber = 11175;
inline constexpr unsigned kInputInstance = 1001;
inline constexpr unsigned kInputSize = 1002;
inline constexpr unsigned kOutputInstance = 1003;
inline constexpr unsigned kOutputSize = 1004;
inline constexpr unsigned kConfigInstance = 1005;
inline constexpr unsigned kConfigSize = 1006;
inline constexpr unsigned kListenOnly = 1007;
inline constexpr unsigned kInputOnly = 1008;
inline constexpr unsigned kOutputVariable = 11119;
inline constexpr unsigned kInputVariable = 11120;
inline constexpr unsigned kHeartbeat = 11228;
inline constexpr unsigned kListenOnlyLabel = 11230;
inline constexpr unsigned kInputOnlyLabel = 11229;

// The class 1 tag page.
inline constexpr unsigned kTagName = 11231;
inline constexpr unsigned kTagSize = 11232;

} // namespace pageids
