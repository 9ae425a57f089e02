#pragma once
// Address text, waiting for a readable descriptor, and the list of the
// host's IPv4 addresses (host order).

#include <cstdint>
#include <string>
#include <vector>

namespace ciplink {

// Dotted text to a host-order address; false for anything else.
bool ParseIpv4(const char* text, uint32_t& address);

// Waits at most timeoutMs until the descriptor can be read.
bool WaitReadable(int descriptor, uint32_t timeoutMs);

struct InterfaceAddress
{
    std::string name;
    uint32_t address = 0; // host order
    uint32_t netmask = 0; // host order
};

// Every IPv4 address of every adapter in the system's order, loopback
// adapters left out as the adapter lists of other platforms do; false when
// the system list cannot be read.
bool ListInterfaceAddresses(std::vector<InterfaceAddress>& addresses);

} // namespace ciplink
