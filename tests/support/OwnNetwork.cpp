/*
 * Moves the calling thread into a new network namespace and raises the loopback there, holding a
 * descriptor of the old namespace through which the destructor, run on the same thread, goes back.
 */
#include "OwnNetwork.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {

OwnNetwork::OwnNetwork() : m_home(open("/proc/self/ns/net", O_RDONLY))
{
    if (m_home < 0 || unshare(CLONE_NEWNET) != 0) {
        m_error = std::strerror(errno);
        return;
    }
    m_entered = true;
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    m_up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &request) == 0;
    // SIOCSIFFLAGS writes the whole flag set, so IFF_UP is added to the flags just read.
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    m_up = m_up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    if (control >= 0)
        close(control);
}

OwnNetwork::~OwnNetwork()
{
    if (m_entered)
        setns(m_home, CLONE_NEWNET);
    if (m_home >= 0)
        close(m_home);
}

} // namespace korvo::test
