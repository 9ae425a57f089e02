#pragma once
// The CIP vocabulary shared by the driver, the diagnostics client and the
// protocol library: service codes, object class ids and general status
// codes, with the values of the CIP Networks Library (Volume 1: Appendix A
// for services, the object library chapters for class ids, Appendix B for
// general status codes).

#include <cstdint>

namespace korvo::cip {

// A reply carries the request's service with this bit set.
constexpr uint8_t kReplyBit = 0x80;

// Largest Message Router reply an object may give (the reply buffer of the
// object API and of the explicit-message server).
constexpr uint16_t kMaxReplySize = 1414;

namespace service {
constexpr uint8_t kGetAttributesAll = 0x01;
constexpr uint8_t kReset = 0x05;
constexpr uint8_t kGetAttributeSingle = 0x0E;
constexpr uint8_t kSetAttributeSingle = 0x10;
constexpr uint8_t kInitiateUpload = 0x4B;
constexpr uint8_t kGetAndClear = 0x4C;
constexpr uint8_t kForwardClose = 0x4E;
constexpr uint8_t kUploadTransfer = 0x4F;
constexpr uint8_t kUnconnectedSend = 0x52;
constexpr uint8_t kForwardOpen = 0x54;
constexpr uint8_t kLargeForwardOpen = 0x5B;
// The scanner module's own services of its diagnostic classes.
constexpr uint8_t kGetOutputData = 0x61;
constexpr uint8_t kGetInputData = 0x62;
constexpr uint8_t kResetDiagnosticCounters = 0x63;
} // namespace service

namespace classid {
constexpr uint16_t kIdentity = 0x01;
constexpr uint16_t kMessageRouter = 0x02;
constexpr uint16_t kAssembly = 0x04;
constexpr uint16_t kConnectionManager = 0x06;
constexpr uint16_t kFile = 0x37;
constexpr uint16_t kQualityOfService = 0x48;
constexpr uint16_t kTcpIpInterface = 0xF5;
constexpr uint16_t kEthernetLink = 0xF6;
// The scanner module's own diagnostic classes.
constexpr uint16_t kModuleDiagnostic = 0x300;
constexpr uint16_t kScannerDiagnostic = 0x301;
constexpr uint16_t kAdapterDiagnostic = 0x302;
} // namespace classid

namespace status {
constexpr uint8_t kSuccess = 0x00;
constexpr uint8_t kConnectionFailure = 0x01;
constexpr uint8_t kResourceUnavailable = 0x02;
constexpr uint8_t kNoMoreEntries = 0x03; // used by listings that walk a table
constexpr uint8_t kInvalidParameterValue = 0x03;
constexpr uint8_t kPathSegmentError = 0x04;
constexpr uint8_t kPathDestinationUnknown = 0x05;
constexpr uint8_t kServiceNotSupported = 0x08;
constexpr uint8_t kInvalidAttributeValue = 0x09;
constexpr uint8_t kObjectStateConflict = 0x0C;
constexpr uint8_t kAttributeNotSettable = 0x0E;
constexpr uint8_t kPrivilegeViolation = 0x0F;
constexpr uint8_t kDeviceStateConflict = 0x10;
constexpr uint8_t kReplyDataTooLarge = 0x11;
constexpr uint8_t kNotEnoughData = 0x13;
constexpr uint8_t kAttributeNotSupported = 0x14;
constexpr uint8_t kTooMuchData = 0x15;
constexpr uint8_t kMissingAttributeData = 0x1C;
constexpr uint8_t kEmbeddedServiceError = 0x1E;
constexpr uint8_t kInvalidParameter = 0x20;
constexpr uint8_t kPathSizeInvalid = 0x26;
// Not a CIP code: the driver's own status of a connection it could not
// open or keep and of a request that ended without its reply (the extended
// status tells which: 0xFB01 to 0xFB0E, or 0).
constexpr uint8_t kStackConnectionFailure = 0xFB;
} // namespace status

} // namespace korvo::cip
