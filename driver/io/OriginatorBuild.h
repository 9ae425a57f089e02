#pragma once
// The originator connections built from the connection configuration
// object's instances when the scanner starts, their data buffers, and
// their release when it stops.

#include <cstdint>

struct OriginatorRecord;

// The implementation-defined data of a connection loaded from an image:
// nine u16 values (little-endian).
enum ImplementationField : uint16_t {
    kImplConnectionNumber = 0,
    kImplDeviceNumber = 1,
    kImplInputOffset = 2,
    kImplInputSize = 3,
    kImplOutputOffset = 4,
    kImplIndexValue = 5,
    kImplOutputSize = 6,
    kImplRackType = 7,
    kImplHeadAndSlot = 8, // head connection in the high byte, slot in the low one
    kImplFieldCount = 9,
};
constexpr uint16_t kImplementationDataSize = 2 * kImplFieldCount;

// Every instance 1..maximum: targets and class 3 connections get status
// 0xD0 / 1, class 0 and 1 connections a record with its buffers. False
// when a record or its buffers could not be had.
bool EIP_IsConfigurationValid();
// Stack state 2 and the connection configuration object complete.
bool EIP_CanStartScanner();
// The record's data and connection number let go; back to the pool.
void ORI_ReleaseRecord(OriginatorRecord* record);
