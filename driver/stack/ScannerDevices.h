#pragma once
// The stack's device table: every peer is a numbered device (0..256) with
// its standard record, its encapsulation parameters, its class 3
// connection request record and three links. Devices are made and unmade
// here; the application task keeps its explicit-message devices 129..256.

#include "../connections/ScnDeviceRecord.h"

#include <cstdint>

struct CipLinkConnectionParams;

// The encapsulation parameters of a configured device, or null.
ScnEncapParameters* SCN_Encap(const ScnDevice* device);
// The device whose standard record this is (null when none).
ScnDevice* SCN_DeviceOfRecord(const void* standardRecord);

constexpr uint16_t kEncapsulationPort = 44818;
// Largest O->T size a large Forward Open of an explicit device may ask for.
constexpr uint32_t kMaxExplicitSize = 1414;
// Request time-out byte and flag of a new device.
constexpr uint8_t kDefaultTimeOutByte = 10;

// The table (EIP_StackInit); link ids are fixed here.
bool SCN_TableCreate();
void SCN_TableDestroy();
bool SCN_TableExists();
ScnDevice* SCN_Device(uint16_t deviceNumber);
// Link 1..3 of a device.
LinkRecord* SCN_DeviceLink(uint16_t deviceNumber, uint32_t link);
uint16_t SCN_DeviceNumberOf(const ScnDevice* device);

// Makes the device: standard record, encapsulation parameters and class 3
// request record from the parameters (the path record: u16 byte count,
// then the bytes). False (nothing kept) when refused.
bool SCN_SetDeviceConfiguration(uint16_t deviceNumber, uint32_t ipAddress,
                                const CipLinkConnectionParams& parameters);
// 0 for a device above 256, 1 when not configured or cleared.
bool SCN_ClearDeviceConfiguration(uint16_t deviceNumber);

// Device state report: u16 257, then for devices 0..256 one byte, 1 when
// the device is configured, 0 when its number is free (all 0 while there
// is no table). Needs kDeviceStateReportSize bytes of room, else false.
constexpr uint32_t kDeviceStateReportSize = 2 + kLastDeviceNumber + 1;
bool SCN_DeviceStateReport(uint8_t* buffer, uint32_t capacity, uint32_t& length);

// The device whose peer has this address (host order) and is configured,
// searching from the given device number on; null when none.
ScnDevice* SCN_FindDeviceByIp(uint32_t ipAddress, uint16_t fromDevice = 0);

// The class 3 request record of explicit-message devices from the
// driver's parameters; the path bytes are the caller's (copied by the
// caller). The vendor ID and originator serial come from the parameters.
void SCN_FillExplicitRecord(CcoConnectionRecord& record, const CipLinkConnectionParams& parameters,
                            const uint8_t* pathBytes, uint16_t pathLength);
