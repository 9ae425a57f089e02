#pragma once
// One ICMP echo over the platform's ICMP socket: the request is built, the
// replies and error messages are judged, and the outcome is told with the
// echo status codes the rest of the tool knows.

#include "IcmpSocket.h"

#include <cstddef>
#include <cstdint>

namespace cipprobe {

struct EchoOutcome
{
    uint32_t status = 0; // 0 when a matching echo reply came back
    uint32_t roundTripMs = 0;
    uint8_t ttl = 0;
};

class IcmpEcho
{
public:
    IcmpEcho();
    ~IcmpEcho();
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    // False when no ICMP socket could be opened.
    bool isOpen() const { return m_socket.isOpen(); }
    // Sends one echo request with `payload` to `networkOrderIp` (first octet
    // in the lowest-addressed byte) and waits at most `timeoutMs` for its
    // reply, received into `replyBuffer`.
    EchoOutcome send(uint32_t networkOrderIp, const uint8_t* payload, size_t payloadSize, uint32_t timeoutMs,
                     uint8_t* replyBuffer, size_t replyBufferSize);

private:
    korvo::icmp::IcmpSocket m_socket;
};

} // namespace cipprobe
