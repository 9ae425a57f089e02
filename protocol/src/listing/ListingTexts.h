/*
 * Gives names to the numbers that the listing rules pass to ProtocolString. Some texts are bare
 * labels and others are complete formats, so a text's placeholders and the arguments at its place
 * of use have to be changed together.
 */
#pragma once
// The string ids of the listing's texts.

inline constexpr unsigned kListingInvalidDataText = 11627;
inline constexpr unsigned kListingDeviceTitleText = 11428;
inline constexpr unsigned kListingProductNameText = 11364;
inline constexpr unsigned kListingConfigurationSettingText = 11365;
inline constexpr unsigned kListingConnectionTitleText = 11366;
inline constexpr unsigned kListingTagGeneralText = 11769;
inline constexpr unsigned kListingTagText = 11770;
inline constexpr unsigned kListingTagTypeText = 11771;
inline constexpr unsigned kListingTagDataTypeText = 11772;
inline constexpr unsigned kListingTagAccessText = 11773;
inline constexpr unsigned kListingTagNameText = 11774;
inline constexpr unsigned kListingTagSizeText = 11775;
inline constexpr unsigned kListingPlacementText = 11776;
inline constexpr unsigned kListingPlacementInputText = 11777;
inline constexpr unsigned kListingPlacementOutputText = 11778;
inline constexpr unsigned kListingCommunicationText = 11779;
inline constexpr unsigned kListingSummaryText = 11780;
// A complete format that takes a double.
inline constexpr unsigned kListingChannelPacketsText = 11781;
// A bare label; the summary adds the equals sign and the number.
inline constexpr unsigned kListingChannelConnectionsText = 11782;
inline constexpr unsigned kListingChannelOutputText = 11783;
inline constexpr unsigned kListingChannelInputText = 11784;
inline constexpr unsigned kListingChannelInformationText = 11785;
// Titles both the channel's general section and the TCP/IP section.
inline constexpr unsigned kListingGeneralText = 11786;
inline constexpr unsigned kListingEthernetText = 11787;
inline constexpr unsigned kListingEthernetIpText = 11788;
inline constexpr unsigned kListingTcpIpText = 11789;
inline constexpr unsigned kListingLocalSlaveText = 11790;
inline constexpr unsigned kListingDeviceText = 11791;
inline constexpr unsigned kListingModuleText = 11792;
inline constexpr unsigned kListingDevicePacketsText = 11793;
inline constexpr unsigned kListingDeviceConnectionsText = 11794;
// This format and the next serve twice: for one connection, behind eight blanks, and for a
// device's total.
inline constexpr unsigned kListingOutputSizeText = 11795;
inline constexpr unsigned kListingInputSizeText = 11796;
inline constexpr unsigned kListingConnectionText = 11797;
// A bare label, followed by " = " and the rate.
inline constexpr unsigned kListingPacketRateText = 11798;
