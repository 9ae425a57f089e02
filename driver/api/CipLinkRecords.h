#pragma once
// Records the API layer keeps in its queues: replies, pending requests and
// the items the stack's threads post to the receive thread. They stay inside
// the process and are copied whole; nothing here goes on the wire.

#include "CipLink.h"

#include <cstdint>

namespace ciplink {

class OsEvent;

// A finished request as the stack hands it back.
struct CipLinkResponse
{
    uint16_t transaction;
    uint16_t reserved;
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t replyLength;
    uint32_t status;    // 0, or the error of the request
    uint32_t extStatus; // general error in the high half, its detail low
};

// A request whose reply has not been fetched yet.
struct CipLinkPendingRequest
{
    uint16_t transaction;
    OsEvent* event;     // receive mode 1; null in mode 0
    uint16_t connected; // 1 connected, 0 unconnected
    uint32_t ipAddress; // host order
    uint16_t handle;    // 0 for unconnected requests
    // How long a receive that waits "without limit" waits at most for this
    // request's reply.
    uint32_t replyWaitMs;
};

enum class UpcallType : uint32_t { Stop = 0, Reply = 1, DetectedDevice = 2 };

// What the stack's threads post to the receive thread: a heap record and
// its type.
struct UpcallItem
{
    void* record;
    UpcallType type;
};

} // namespace ciplink
