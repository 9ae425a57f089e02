// UDP sockets over POSIX.

#include "UdpSocket.h"

#include "OsNetwork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ciplink {

namespace {

// Wraps one IPv4 datagram socket whose descriptor is -1 whenever it is closed. Open replaces any
// earlier socket and leaves the object closed if a step fails, so the other calls need only test
// the descriptor. Addresses and ports are in host order at the interface and are converted where a
// sockaddr_in is filled or read.
sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl(address);
    socketAddress.sin_port = htons(port);
    return socketAddress;
}

} // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

bool UdpSocket::Open(uint32_t address, uint16_t port, bool reuseAddress, bool broadcast)
{
    Close();
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    const int on = 1;
    // Address reuse has to be set before bind, which is where the kernel checks for a conflict.
    if ((reuseAddress && setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        (broadcast && setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)) {
        Close();
        return false;
    }
    const sockaddr_in local = MakeAddress(address, port);
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    return true;
}

void UdpSocket::Close()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

uint16_t UdpSocket::LocalPort() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // Asks the kernel, since a socket opened with port 0 learns its real port only from bind.
    if (m_socket < 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

long UdpSocket::SendTo(const void* bytes, size_t length, uint32_t address, uint16_t port)
{
    if (m_socket < 0)
        return -1;
    const sockaddr_in peer = MakeAddress(address, port);
    return sendto(m_socket, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer),
                  sizeof peer);
}

long UdpSocket::ReceiveFrom(void* buffer, size_t size, uint32_t timeoutMs, uint32_t* fromAddress,
                            uint16_t* fromPort)
{
    if (m_socket < 0 || !WaitReadable(m_socket, timeoutMs))
        return -1;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // The kernel may drop a datagram after reporting it readable, for instance on a bad checksum;
    // MSG_DONTWAIT then returns -1 instead of blocking past the time-out. An empty datagram gives
    // 0, which is not a failure.
    const long received =
        recvfrom(m_socket, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&peer), &peerLength);
    if (received >= 0) {
        if (fromAddress != nullptr)
            *fromAddress = ntohl(peer.sin_addr.s_addr);
        if (fromPort != nullptr)
            *fromPort = ntohs(peer.sin_port);
    }
    return received;
}

} // namespace ciplink
