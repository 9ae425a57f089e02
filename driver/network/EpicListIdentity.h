#pragma once
// ListIdentity on the wire: the strict reader of a device's reply, which
// yields the identity item handed to the API, and the writer of this
// stack's own reply when its adapter side answers a detection.

#include "UserUpcalls.h"

#include <cstdint>

enum class ListIdentityVerdict : uint8_t {
    Accepted,
    TooShort,      // under the header, or no item head
    BadLength,     // declared length is not the bytes received after the header
    TooLong,       // declared length above 1390
    BadItemCount,  // no item, or items that do not fill the data exactly
    BadItemType,   // first item is not a CIP identity item
    BadItemLength, // the identity item does not hold its fields and name exactly
    BadNameLength, // product name longer than 32
    NoAddress,     // the device claims address 0.0.0.0 (not configured)
};

struct ListIdentityReply
{
    EpicIdentityItem item{}; // the product name points into the packet
    uint16_t itemLength = 0;
    // The address in the reply's socket address item (host order); the
    // item's address is always the one the reply came from.
    uint32_t claimedIp = 0;
    bool claimedOtherAddress = false;
};

// Reads a reply of `received` bytes that came from sourceIp (host order).
ListIdentityVerdict EPIC_DecodeListIdentityReply(const uint8_t* packet, uint32_t received, uint32_t sourceIp,
                                                 ListIdentityReply& reply);

// The 52-byte identity values of the stack's Identity object.
constexpr uint32_t kIdentityValuesSize = 52;
constexpr uint32_t kMaxListIdentityReply = 24 + 2 + 4 + 34 + 32;

// Writes this stack's ListIdentity reply (name cut to 32 bytes); returns its size.
uint32_t EPIC_WriteListIdentityReply(uint8_t* out, const uint8_t* context, uint32_t localIp,
                                     const uint8_t* identityValues);
