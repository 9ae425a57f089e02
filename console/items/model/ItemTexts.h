#pragma once
// The item side's messages that have no id in the console's string table,
// and the ids of those that have.

inline constexpr unsigned kDeviceNameUsedText = 2010;
inline constexpr unsigned kRootTooLongText = 2025;
inline constexpr unsigned kItemsNotSavedText = 33050;
inline constexpr unsigned kListingErrorText = 312;

inline constexpr char16_t kDeviceNotInMapText[] = u"Error: the device is not found in the map.";
inline constexpr char16_t kItemNameTooLongText[] =
    u"Error: the item name cannot be longer than %lu characters.";
inline constexpr char16_t kDeviceNameFirstText[] =
    u"Error: the device name must begin with an uppercase letter.";
inline constexpr char16_t kItemNameFirstText[] = u"Error: the item name must begin with an uppercase letter.";
inline constexpr char16_t kDeviceNameInvalidText[] = u"Error: the topic name is not valid. The topic name "
                                                     u"must only contain uppercase letters, numbers and the "
                                                     u"characters \".\", \"_\" and \"-\".";
inline constexpr char16_t kItemNameInvalidText[] =
    u"Error: the item name is not valid. The item name must only contain uppercase letters, numbers and the "
    u"character \"-\".";
inline constexpr char16_t kBadTypeText[] = u"GetAppType: Bad type";
inline constexpr char16_t kItemOutsideText[] =
    u"The item %s is deleted because it was out of memory mapping of the device.\n";
inline constexpr char16_t kItemSlotGoneText[] =
    u"The item %s is deleted because it was linked to a deleted Rack Optimization connection.\n";

// The prompts of a refused number; the range prompts take the lower bound
// as insert 1 and the upper bound as insert 2.
inline constexpr unsigned kParseIntText = 61712;
inline constexpr unsigned kParseRealText = 61713;
inline constexpr unsigned kParseIntRangeText = 61714;
inline constexpr unsigned kParseRealRangeText = 61715;
inline constexpr unsigned kParseUintText = 61719;
// The checks of limits and linear processing.
inline constexpr unsigned kLimitOrderText = 2011;
inline constexpr unsigned kScaleZeroText = 2012;
inline constexpr unsigned kFormatRefusesText = 7037;
inline constexpr unsigned kLimitMissingText = 7038;
inline constexpr unsigned kScalingMissingText = 7039;
inline constexpr unsigned kItemNameExistsText = 7040;
inline constexpr unsigned kLimitBelowText = 7054;
