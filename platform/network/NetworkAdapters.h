#pragma once
// The IPv4 addresses of the host's network adapters, in the order the
// system reports them: one entry per address, so an adapter with two
// addresses gives two entries. The loopback adapter is listed like any
// other.

#include <cstdint>
#include <string>
#include <vector>

namespace korvo::platform {

struct AdapterAddress
{
    // Network byte order: the first octet in the lowest-addressed byte.
    std::uint32_t address = 0;
    // The adapter's name as the system gives it ("lo", "eth0").
    std::string name;
};

// False (and the list untouched) when the system gives no list; the error
// then holds the system's reason.
bool listAdapterAddresses(std::vector<AdapterAddress>& addresses, std::string* error = nullptr);

} // namespace korvo::platform
