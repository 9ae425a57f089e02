#pragma once
// Decoding of padded EPATHs (the paths of CIP requests and connection
// requests) into the fields the message router and the target side use.

#include "../os/ErrorCounters.h"

#include <cstdint>

enum TsSegmentFlag : uint16_t {
    kTsSegmentLogical = 0x0001,
    kTsSegmentPort = 0x0002,
    kTsSegmentInhibitTime = 0x0004,
    kTsSegmentSafety = 0x0008,
};

enum TsLogicalFlag : uint16_t {
    kTsLogicalClass = 0x0001,
    kTsLogicalInstance = 0x0002,
    kTsLogicalMember = 0x0004,
    kTsLogicalConnectionPoint = 0x0008,
    kTsLogicalAttribute = 0x0010,
    kTsLogicalKey = 0x0020,
};

struct TS_PathInfo
{
    uint16_t wSegmentFlags;
    uint16_t wLogicalFlags;
    uint16_t wClass;
    uint32_t dwInstance;
    uint16_t wMember;
    uint16_t wConnectionPointCount;
    uint16_t wConnectionPoint1;
    uint16_t wConnectionPoint2;
    uint16_t wAttribute;
    uint16_t wKeyVendorId;
    uint16_t wKeyDeviceType;
    uint16_t wKeyProductCode;
    uint8_t byKeyMajorRevision;
    uint8_t byKeyMinorRevision;
    uint16_t wKeyCompatibility;
    uint16_t wDataSegmentWords;
    const uint8_t* lpDataSegment;
    uint16_t wSafetySegmentWords;
    const uint8_t* lpSafetySegment;
    uint16_t wPathSize; // bytes
    uint16_t wProductionInhibitMs;
    uint32_t dwClassRepeated;
    uint16_t wClassCount;
    uint16_t wInstanceCount;
    uint16_t awClassList[3];
    uint32_t adwInstanceList[3];
};

// 1 when decoded, 0 with the CIP status of the failure.
int TS_DecodePaddedPath(TS_PathInfo* info, uint16_t sizeInWords, const uint8_t* path, CipStatusPair* status);
void TS_TracePath(const TS_PathInfo* info);
