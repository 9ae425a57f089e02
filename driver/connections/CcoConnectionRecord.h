#pragma once
// The parameter record of one connection, laid out as an instance of the
// connection configuration object: what a Forward Open sends, what the
// stack builds for each explicit-message device, and its default values.

#include <cstdint>

struct CcoConnectionRecord
{
    uint8_t byGeneralStatus;
    uint8_t byReserved1;
    uint16_t wExtendedStatus;
    uint16_t wConnectionFlags;
    uint16_t wVendorId;
    uint16_t wProductType;
    uint16_t wProductCode;
    uint8_t byMajorRevision;
    uint8_t byMinorRevision;
    uint32_t dwCsDataIndex; // sent as the originator serial number
    uint8_t byTimeoutMultiplier;
    uint8_t byTransportTrigger;
    uint32_t dwRpiOT;
    uint16_t wNetParamOT;
    uint32_t dwRpiTO;
    uint16_t wNetParamTO;
    uint8_t byPathSizeWords;
    uint8_t byReserved2;
    const uint8_t* lpbyPath;
    uint16_t wConfig1Size;
    const uint8_t* lpbyConfig1;
    uint8_t byNameLength;
    uint8_t byReserved3;
    const uint16_t* lpwName;
    uint16_t wImplementationType;
    uint16_t wImplementationSize;
    const void* lpImplementationData;
    uint16_t wConfig2Size;
    const uint8_t* lpbyConfig2;
    uint16_t wProxyVendorId;
    uint16_t wProxyProductType;
    uint16_t wProxyProductCode;
    uint8_t byProxyMajorRevision;
    uint8_t byProxyMinorRevision;
    uint8_t byAttributeSelection; // 1 = Large_Forward_Open
    uint8_t byLargeTimeoutMultiplier;
    uint8_t byLargeTransportTrigger;
    uint32_t dwLargeRpiOT;
    uint32_t dwLargeNetParamOT;
    uint32_t dwLargeRpiTO;
    uint32_t dwLargeNetParamTO;
};

// Values of the records built for explicit-message devices.
constexpr uint16_t kCcoExplicitConnectionFlags = 18;
constexpr uint16_t kCcoExplicitImplementationType = 112;
// This implementation type drops a leading port segment from the path.
constexpr uint16_t kCcoPathWithoutPortType = 101;
