/*
 * Names the numeric ids under which the diagnostic page's sources look up their controls; each
 * widget carries its id in decimal as its object name. The dialog builder creates the items with
 * the same numbers written as literals, so a value changed here has to be changed there too, or
 * the lookup finds nothing.
 */
#pragma once
// The control ids of dialog 20151 that the diagnostic page's sources share.

namespace pagediag {

inline constexpr unsigned kTree = 11128;
inline constexpr unsigned kRefreshCheck = 11119;
inline constexpr unsigned kRefreshCount = 11199;
inline constexpr unsigned kSwitchGroup = 11224;
inline constexpr unsigned kEnableRadio = 11222;
inline constexpr unsigned kDisableRadio = 11221;
inline constexpr unsigned kCounterGroup = 11194;
inline constexpr unsigned kCounterRefresh = 11193;
inline constexpr unsigned kCounterReset = 11121;
inline constexpr unsigned kList = 11173;
inline constexpr unsigned kDescription = 13515;
// Placed at the same top left corner as kList, so the two overlap when both are visible.
inline constexpr unsigned kNoInformation = 11192;
inline constexpr unsigned kInputGroup = 11189;
inline constexpr unsigned kOutputGroup = 11188;
inline constexpr unsigned kInputStatusLabel = 11185;
inline constexpr unsigned kInputStatus = 11186;
inline constexpr unsigned kOutputStatusLabel = 11190;
inline constexpr unsigned kOutputStatus = 11191;
inline constexpr unsigned kInputLengthLabel = 11198;
inline constexpr unsigned kInputLength = 11196;
inline constexpr unsigned kOutputLengthLabel = 11197;
inline constexpr unsigned kOutputLength = 11195;
inline constexpr unsigned kInputDump = 11184;
inline constexpr unsigned kOutputDump = 11201;
// Occupies the same rectangle as kOutputDump; RefreshIoDirection fills the grid for a diagnostic
// scanner and the dump otherwise.
inline constexpr unsigned kGrid = 11187;
inline constexpr unsigned kHexa = 11225;
inline constexpr unsigned kSetValues = 11215;
inline constexpr unsigned kDismiss = 11216;
inline constexpr unsigned kStatusGroup = 13524;
inline constexpr unsigned kStatusBox = 11200;

// A displayed connection of this type is a rack-optimised module's.
inline constexpr int kRackOptimisedConnection = 63;

} // namespace pagediag
