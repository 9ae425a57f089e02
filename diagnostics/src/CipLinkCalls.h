#pragma once
// The three driver calls that every request of the diagnostics client goes
// through, gathered in one replaceable table: the library uses the driver's
// own exports, and the tests stand a scripted device in for them.

#include <cstdint>

namespace cipprobe {

struct CipLinkCalls
{
    uint32_t (*setLogicalSegmentPath)(uint32_t classId, uint32_t instance, uint32_t attribute, uint16_t* len,
                                      uint8_t* path, uint32_t* status);
    uint32_t (*setEmReq)(uint8_t service, uint16_t pathLen, const uint8_t* path, uint16_t dataLen,
                         const uint8_t* data, uint16_t* len, uint8_t* out, uint32_t* status);
    uint32_t (*sendReceiveUnconnected)(uint32_t ip, uint32_t timeoutSec, uint16_t len, const uint8_t* request,
                                       uint16_t* replyLen, uint8_t* reply, uint32_t* status,
                                       uint32_t* extStatus);
};

// The table in use.
const CipLinkCalls& cipLinkCalls();

// The table of the driver's own exports.
const CipLinkCalls& driverCipLinkCalls();

// Makes `calls` the table in use (it must outlive its use); nullptr restores
// the driver's own exports.
void setCipLinkCalls(const CipLinkCalls* calls);

} // namespace cipprobe
