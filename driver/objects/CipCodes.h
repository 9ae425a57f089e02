#pragma once
// CIP general status codes and service codes used by the stack's own
// objects (values from the CIP standard, Volume 1, Appendix B and the
// common services table).

#include <cstdint>

enum CipGeneralStatus : uint8_t {
    kCipSuccess = 0x00,
    kCipResourceUnavailable = 0x02,
    kCipNoMoreEntries = 0x03, // used by listings that walk a table
    kCipPathSegmentError = 0x04,
    kCipPathDestinationUnknown = 0x05,
    kCipServiceNotSupported = 0x08,
    kCipInvalidAttributeValue = 0x09,
    kCipObjectStateConflict = 0x0C,
    kCipAttributeNotSettable = 0x0E,
    kCipPrivilegeViolation = 0x0F,
    kCipReplyDataTooLarge = 0x11,
    kCipNotEnoughData = 0x13,
    kCipAttributeNotSupported = 0x14,
    kCipTooMuchData = 0x15,
    kCipEmbeddedServiceError = 0x1E,
    kCipPathSizeInvalid = 0x26,
};

enum CipService : uint8_t {
    kCipGetAttributesAll = 0x01,
    kCipReset = 0x05,
    kCipGetAttributeSingle = 0x0E,
    kCipSetAttributeSingle = 0x10,
    kCipGetAndClear = 0x4C,
    kCipUnconnectedSend = 0x52,
};

// A reply carries the request's service with this bit set.
constexpr uint8_t kCipReplyBit = 0x80;

enum CipClass : uint16_t {
    kCipClassIdentity = 0x01,
    kCipClassMessageRouter = 0x02,
    kCipClassAssembly = 0x04,
    kCipClassConnectionManager = 0x06,
    kCipClassTcpIpInterface = 0xF5,
    kCipClassEthernetLink = 0xF6,
};

// Largest Message Router reply an object may give (the reply buffer of the
// object API and of the explicit-message server).
constexpr uint16_t kCipMaxReplySize = 1414;
