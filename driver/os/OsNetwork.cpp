// Address text, poll() on one descriptor and the adapter list over POSIX.

#include "OsNetwork.h"

#include <cerrno>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>

namespace ciplink {

namespace {

// Parses dotted text, waits for one descriptor and lists the host's IPv4 addresses, with each
// address turned by ntohl into host order. The functions share no state and report failure by
// returning false. A time-out too large for poll's int becomes -1, which waits without limit.
int PollTimeout(uint32_t timeoutMs)
{
    return timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
}

} // namespace

bool ParseIpv4(const char* text, uint32_t& address)
{
    in_addr parsed{};
    if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

bool WaitReadable(int descriptor, uint32_t timeoutMs)
{
    pollfd entry{};
    entry.fd = descriptor;
    entry.events = POLLIN;
    int result = 0;
    do {
        result = poll(&entry, 1, PollTimeout(timeoutMs));
    } while (result < 0 && errno == EINTR);
    // An error or hang-up alone ends the wait too, but gives false.
    return result > 0 && (entry.revents & POLLIN) != 0;
}

bool ListInterfaceAddresses(std::vector<InterfaceAddress>& addresses)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // The system may list an adapter without an address, so the null test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        InterfaceAddress address;
        address.name = entry->ifa_name != nullptr ? entry->ifa_name : "";
        address.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if (entry->ifa_netmask != nullptr)
            address.netmask =
                ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        // Appended: entries already in the vector stay.
        addresses.push_back(address);
    }
    freeifaddrs(list);
    return true;
}

} // namespace ciplink
