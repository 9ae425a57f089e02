#pragma once
// A minimal EtherNet/IP target for the explicit-messaging benchmark, written
// so that its own answer time is a few microseconds: it registers sessions and
// answers every SendRRData Get_Attribute_Single of the Identity's product name
// (anything else with a CIP error), one thread per TCP connection. Beside it a
// 64-byte TCP echo gives the raw round trip of the same machine.

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace bench {

struct ResponderTarget
{
    uint32_t address;        // host order, answered on port 44818
    std::string productName; // the Identity's attribute 7
};

// Opens the targets' listeners and the echo's (echoAddress:echoPort) and serves
// them on threads of their own until the process ends; false, with a message on
// stderr, when a listener cannot open.
bool OpenResponders(const std::vector<ResponderTarget>& targets, uint32_t echoAddress, uint16_t echoPort);

// Blocking reads and writes of exactly the given bytes; false when the
// connection fails or closes first.
bool ReadExactly(int peer, uint8_t* out, size_t count);
bool WriteAll(int peer, const uint8_t* bytes, size_t size);

// The socket address of a host-order IPv4 address and port.
sockaddr_in Ipv4SocketAddress(uint32_t address, uint16_t port);

// A listener on a host-order address and port (-1, with a message on
// stderr, when it cannot open).
int Listen(uint32_t address, uint16_t port);

} // namespace bench
