#pragma once
// The seam between the exported calls and the stack behind them. The API
// layer only calls these operations; the stack (start-up, tasks, network,
// connections) implements them and answers through the upcalls of
// CipLinkUpcalls.h. The stack built into the library is used unless a test
// installs another.

#include "CipLinkTypes.h"

#include <cstdint>

namespace ciplink {

// The local identity given before start; switches the adapter side on.
struct IdentityValues
{
    uint16_t vendorId;
    uint16_t deviceType;
    uint16_t productCode;
    uint8_t majorRevision;
    uint8_t minorRevision;
    uint16_t status;
    uint32_t serialNumber;
    uint8_t productNameLength; // at most 32
    char productName[32];
};

struct StackParameters
{
    uint32_t ipAddress;  // host order
    uint32_t subnetMask; // host order
    uint32_t gateway;    // host order
    // General explicit-message time-out: how long a request waits for its
    // reply when it does not give a time-out of its own.
    uint64_t generalEmTimeoutUs;
    // Null: no identity was given and the adapter side stays closed.
    const IdentityValues* identity;
};

// One explicit request handed to the application task.
struct EmRequest
{
    uint32_t ipAddress;   // host order
    uint16_t deviceSlot;  // 0 unconnected, else the connection's slot
    uint16_t transaction; // the API's transaction number
    uint32_t timeoutSec;  // 0: the general time-out
    const uint8_t* bytes; // the Message Router request
    uint16_t length;
};

class CipLinkStack
{
public:
    virtual ~CipLinkStack() = default;

    // Starts the stack on the parameters (init, configure without an image,
    // online, start); on failure it has released everything it made.
    virtual bool Start(const StackParameters& parameters) = 0;
    // Stops, takes offline and removes the stack, running every step
    // whatever the others give; false when a step failed.
    virtual bool Stop() = 0;
    // Sends one ListIdentity request to the address; false when the stack
    // does not accept it (state) or cannot send it.
    virtual bool StartDetection(uint32_t ipAddress) = 0;
    // Posts the request without waiting: 0, or 32 (IP 0, no bytes), 4 (state)
    // or 66 (no mail buffer, full queue).
    virtual uint32_t PostEmRequest(const EmRequest& request) = 0;
    // Copies class 3 parameters (and their path) into a free device slot.
    virtual bool AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot) = 0;
    // Releases the slot and removes the stack device bound to it, waiting at
    // most timeoutMs for the application task's answer.
    virtual bool RemoveDevice(uint16_t slot, uint32_t timeoutMs) = 0;
    // Aborts the stack device that carries this API transaction; an unknown
    // transaction is ignored.
    virtual void AbortPendingDevice(uint16_t transaction) = 0;
};

// The stack the exported calls use.
CipLinkStack& CipLinkCurrentStack();
// Installs a stack (null: back to the built-in one). Only while the driver is stopped.
void CipLinkInstallStack(CipLinkStack* stack);

} // namespace ciplink
