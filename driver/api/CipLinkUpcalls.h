#pragma once
// The two calls by which the stack's threads hand results to the API layer:
// finished explicit requests and decoded ListIdentity replies. They never
// block: what cannot be queued is reported on the standard output and
// dropped.

#include <cstdint>

// One decoded ListIdentity reply item, host byte order.
struct EpicIdentityItem
{
    uint16_t wEncapsulationVersion;
    uint16_t wSocketFamily;
    uint16_t wSocketPort;
    uint32_t dwSocketIpAddress;
    uint8_t abySocketZero[8];
    uint16_t wVendorId;
    uint16_t wDeviceType;
    uint16_t wProductCode;
    uint8_t byMajorRevision;
    uint8_t byMinorRevision;
    uint16_t wStatus;
    uint32_t dwSerialNumber;
    uint8_t byProductNameLength;
    uint8_t byState;
    // The name bytes, valid only during the call.
    const uint8_t* pbyProductName;
};

// A finished request, successful or not; at most 1414 reply bytes are kept.
void USER_EM_ReceiveRes(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                        uint32_t extStatus);
// Queues one detected-device record; items whose address is 0 are dropped.
void USER_SCN_ReceiveListIdentityRes(const EpicIdentityItem* item, uint16_t itemLength);
