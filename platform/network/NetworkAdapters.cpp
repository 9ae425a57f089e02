/*
 * Walks the system's interface list once, copies the address and name of each IPv4 entry into a
 * local vector, and appends that vector to the caller's list after the system's list is freed.
 * Entries the caller already holds stay in front.
 */
#include "NetworkAdapters.h"

#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <netinet/in.h>

namespace korvo::platform {

bool listAdapterAddresses(std::vector<AdapterAddress>& addresses, std::string* error)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    std::vector<AdapterAddress> found;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        found.push_back({address.sin_addr.s_addr, entry->ifa_name != nullptr ? entry->ifa_name : ""});
    }
    freeifaddrs(list);
    addresses.insert(addresses.end(), found.begin(), found.end());
    return true;
}

} // namespace korvo::platform
