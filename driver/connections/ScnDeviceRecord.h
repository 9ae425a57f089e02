#pragma once
// The entry of the stack's device table (stack/ScannerDevices.h), as the
// connection layer sees it through the layer table: the device's records
// and its three links.

#include "CcoConnectionRecord.h"
#include "LinkRecord.h"

#include "../network/EpicLayer.h"

#include <cstdint>

// Per device, what the encapsulation layer needs: the peer address in
// network order and the request time-out.
struct ScnEncapParameters
{
    uint32_t dwIpNetOrder;
    uint8_t byTimeOut; // unit 0.5 s
    uint8_t bUseGeneralTimeOut;
    void* lpSession; // the encapsulation session, set by that layer
};

// The standard record of a device: what the encapsulation layer knows of
// it (its parameters, number, address and port). Network mails name a
// device by this record.
using ScnStdRecord = EpicDeviceRecord;

constexpr uint32_t kDeviceLinkCount = 3;
constexpr uint32_t kMaxDevicePathBytes = 510;

// The records live inside the entry, so that a network mail still on its
// way when the device is cleared never points at freed memory.
struct ScnDevice
{
    uint16_t wConfigured;
    ScnStdRecord* lpStd;          // &stStd while configured, else null
    CcoConnectionRecord* lpCcoEM; // &stCco while configured, else null
    uint32_t dwOne;
    LinkRecord links[kDeviceLinkCount];
    uint32_t dwErrorCount;
    ScnStdRecord stStd;
    ScnEncapParameters stEncap;
    CcoConnectionRecord stCco;
    uint8_t abyPath[kMaxDevicePathBytes + 2];
};

constexpr uint16_t kDeviceCount = 257;
constexpr uint16_t kLastDeviceNumber = 256;
