#pragma once
// The API layer's entry points for the results of the stack's threads:
// finished explicit requests and decoded ListIdentity replies. The API
// registers them when the library loads; the lower layers reach them only
// through this table, never by an include of the API.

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

struct UserUpcalls
{
    // A finished request, successful or not.
    void (*emReply)(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                    uint32_t extStatus) = nullptr;
    // One detected device.
    void (*listIdentityReply)(const EpicIdentityItem* item, uint16_t itemLength) = nullptr;
};

// Sets the table (the API layer, once, when the library loads).
void USER_RegisterUpcalls(const UserUpcalls& upcalls);
// Hand a result to the registered entry point; without one it is dropped.
void USER_DeliverEmReply(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                         uint32_t extStatus);
void USER_DeliverListIdentity(const EpicIdentityItem* item, uint16_t itemLength);
