// The ICMP socket over the POSIX socket calls.

#include "IcmpSocket.h"

#include <cerrno>
#include <cstring>
#include <ctime> // before the error queue header, which uses timespec

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::icmp {

namespace {

// The receive description of one datagram: sender, data, control data.
msghdr receiveMessage(sockaddr_in& from, iovec& vector, uint8_t* control, size_t controlSize)
{
    // The header only points at the sender, the vector and the control buffer, so these must be
    // the caller's own variables and outlive the recvmsg call.
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = controlSize;
    return message;
}

// Gives -1 when the datagram carries no TTL among its control data.
int ttlOf(msghdr& message)
{
    int ttl = -1;
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr;
         control = CMSG_NXTHDR(&message, control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_TTL)
            std::memcpy(&ttl, CMSG_DATA(control), sizeof(ttl));
    }
    return ttl;
}

} // namespace

// Tries the unprivileged echo socket first and the raw one second. If both fail, m_socket stays
// negative, which the destructor checks before closing.
IcmpSocket::IcmpSocket()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_socket >= 0) {
        const int on = 1;
        // These two options feed the rest of the class: the first attaches the TTL that ttlOf
        // looks for, the second queues the ICMP errors that takeQueuedError fetches.
        setsockopt(m_socket, IPPROTO_IP, IP_RECVTTL, &on, sizeof(on));
        setsockopt(m_socket, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
        return;
    }
    // Unprivileged echo sockets are switched off here (ping_group_range):
    // a raw socket needs the right to open it.
    m_socket = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    // The distinction matters to whoever parses a datagram: a raw IPv4 socket delivers the IP
    // header ahead of the ICMP message, an echo socket does not.
    m_raw = m_socket >= 0;
}

IcmpSocket::~IcmpSocket()
{
    if (m_socket >= 0)
        close(m_socket);
}

// Returns 0 or the errno of the failed send. The address is already in network order and goes in
// unswapped; the port stays 0, as ICMP has none.
int IcmpSocket::sendTo(uint32_t networkOrderIp, const uint8_t* message, size_t size)
{
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = networkOrderIp;
    if (sendto(m_socket, message, size, 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof(destination)) < 0)
        return errno;
    return 0;
}

Readiness IcmpSocket::wait(uint32_t timeoutMs)
{
    Readiness readiness;
    // Only POLLIN is asked for, because poll reports POLLERR unasked.
    pollfd watched{m_socket, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(timeoutMs));
    // A wait cut short by a signal looks like a time-out to the caller, with nothing ready and no
    // error, and may return before the time has passed.
    if (ready < 0 && errno != EINTR)
        readiness.error = errno;
    if (ready <= 0)
        return readiness;
    // Both flags can be set by one wait: queued errors are fetched with takeQueuedError, datagrams
    // with receive.
    readiness.errorQueued = (watched.revents & POLLERR) != 0;
    readiness.readable = (watched.revents & POLLIN) != 0;
    return readiness;
}

int IcmpSocket::receive(uint8_t* buffer, size_t capacity, Datagram& datagram)
{
    alignas(cmsghdr) uint8_t controlBuffer[128];
    iovec vector{buffer, capacity};
    sockaddr_in from{};
    msghdr message = receiveMessage(from, vector, controlBuffer, sizeof(controlBuffer));
    // Does not block even if the datagram that wait announced is gone; the caller then gets
    // EAGAIN.
    const ssize_t received = recvmsg(m_socket, &message, MSG_DONTWAIT);
    if (received < 0)
        return errno;
    datagram.size = static_cast<size_t>(received) < capacity ? static_cast<size_t>(received) : capacity;
    datagram.sourceIp = from.sin_addr.s_addr;
    datagram.ttl = ttlOf(message);
    return 0;
}

// Each call takes one entry off the socket's error queue and returns false at once when the queue
// is empty.
bool IcmpSocket::takeQueuedError(QueuedError& queued)
{
    // Takes the start of the packet that caused the error. Its content is not used, so a cut at 64
    // bytes does no harm.
    uint8_t quoted[64];
    alignas(cmsghdr) uint8_t controlBuffer[512];
    iovec vector{quoted, sizeof(quoted)};
    sockaddr_in from{};
    msghdr message = receiveMessage(from, vector, controlBuffer, sizeof(controlBuffer));
    if (recvmsg(m_socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr;
         control = CMSG_NXTHDR(&message, control)) {
        // Other control data, such as the TTL, can come with the same entry and is passed over.
        if (control->cmsg_level != IPPROTO_IP || control->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(control), sizeof(error));
        // The type and code are ICMP's own only when this is true; an error raised on this host
        // has another origin.
        queued.fromIcmp = error.ee_origin == SO_EE_ORIGIN_ICMP;
        queued.type = error.ee_type;
        queued.code = error.ee_code;
        queued.error = static_cast<int>(error.ee_errno);
        return true;
    }
    return false;
}

} // namespace korvo::icmp
