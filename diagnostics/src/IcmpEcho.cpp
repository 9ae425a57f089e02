// ICMP echo over an ICMP datagram socket or a raw ICMP socket.

#include "IcmpEcho.h"

#include "CipProbe.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cipprobe {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinimumIpHeaderSize = 20;

std::atomic<uint16_t> g_nextSequence{1};

uint16_t internetChecksum(const uint8_t* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>((bytes[i] << 8) | bytes[i + 1]);
    if (size % 2 != 0)
        sum += static_cast<uint32_t>(bytes[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

uint16_t getU16Be(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The echo status code for an ICMP error message about our request.
uint32_t statusOfIcmpError(uint8_t type, uint8_t code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return CIPPROBE_PING_DESTINATION_NET_UNREACHABLE;
        case ICMP_PROT_UNREACH:
            return CIPPROBE_PING_DESTINATION_PROTOCOL_UNREACHABLE;
        case ICMP_PORT_UNREACH:
            return CIPPROBE_PING_DESTINATION_PORT_UNREACHABLE;
        case ICMP_FRAG_NEEDED:
            return CIPPROBE_PING_PACKET_TOO_BIG;
        case ICMP_SR_FAILED:
            return CIPPROBE_PING_BAD_ROUTE;
        default:
            return CIPPROBE_PING_DESTINATION_HOST_UNREACHABLE;
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? CIPPROBE_PING_TTL_EXPIRED_REASSEMBLY
                                         : CIPPROBE_PING_TTL_EXPIRED_TRANSIT;
    case ICMP_PARAMETERPROB:
        return CIPPROBE_PING_PARAMETER_PROBLEM;
    case ICMP_SOURCE_QUENCH:
        return CIPPROBE_PING_SOURCE_QUENCH;
    default:
        return 0;
    }
}

bool isIcmpError(uint8_t type)
{
    return statusOfIcmpError(type, 0) != 0;
}

// The echo status code for a failed send; otherwise the errno itself.
uint32_t statusOfSendError(int error)
{
    switch (error) {
    case ENETUNREACH:
        return CIPPROBE_PING_DESTINATION_NET_UNREACHABLE;
    case EHOSTUNREACH:
        return CIPPROBE_PING_DESTINATION_HOST_UNREACHABLE;
    case EMSGSIZE:
        return CIPPROBE_PING_PACKET_TOO_BIG;
    case ENOBUFS:
    case ENOMEM:
        return CIPPROBE_PING_NO_RESOURCES;
    default:
        return static_cast<uint32_t>(error);
    }
}

struct EchoRequest
{
    uint16_t identifier;
    uint16_t sequence;
    const uint8_t* payload;
    size_t payloadSize;
    uint32_t destination; // network order
};

bool isOurEchoReply(const uint8_t* icmp, size_t size, const EchoRequest& request, bool checkIdentifier)
{
    if (size < kIcmpHeaderSize + request.payloadSize || icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0)
        return false;
    if (checkIdentifier && getU16Be(icmp + 4) != request.identifier)
        return false;
    return getU16Be(icmp + 6) == request.sequence &&
           std::memcmp(icmp + kIcmpHeaderSize, request.payload, request.payloadSize) == 0;
}

// Result of looking at one received datagram.
enum class Verdict { NotOurs, Reply, Error };

// A raw socket sees every ICMP message of the host, IP header included:
// our echo reply, or an error message quoting our request.
Verdict judgeRawPacket(const uint8_t* bytes, size_t size, const EchoRequest& request, EchoOutcome& outcome)
{
    if (size < kMinimumIpHeaderSize)
        return Verdict::NotOurs;
    const size_t headerSize = static_cast<size_t>(bytes[0] & 0x0F) * 4;
    if (headerSize < kMinimumIpHeaderSize || size < headerSize + kIcmpHeaderSize)
        return Verdict::NotOurs;
    const uint8_t* icmp = bytes + headerSize;
    const size_t icmpSize = size - headerSize;
    uint32_t source = 0;
    std::memcpy(&source, bytes + 12, sizeof(source));
    if (source == request.destination && isOurEchoReply(icmp, icmpSize, request, true)) {
        outcome.ttl = bytes[8];
        return Verdict::Reply;
    }
    if (!isIcmpError(icmp[0]))
        return Verdict::NotOurs;
    // The error quotes the IP header and the first 8 bytes of our request.
    const uint8_t* quoted = icmp + kIcmpHeaderSize;
    const size_t quotedSize = icmpSize - kIcmpHeaderSize;
    if (quotedSize < kMinimumIpHeaderSize)
        return Verdict::NotOurs;
    const size_t quotedHeaderSize = static_cast<size_t>(quoted[0] & 0x0F) * 4;
    if (quotedHeaderSize < kMinimumIpHeaderSize || quotedSize < quotedHeaderSize + kIcmpHeaderSize)
        return Verdict::NotOurs;
    const uint8_t* quotedIcmp = quoted + quotedHeaderSize;
    uint32_t quotedDestination = 0;
    std::memcpy(&quotedDestination, quoted + 16, sizeof(quotedDestination));
    if (quotedIcmp[0] != ICMP_ECHO || getU16Be(quotedIcmp + 4) != request.identifier ||
        getU16Be(quotedIcmp + 6) != request.sequence || quotedDestination != request.destination)
        return Verdict::NotOurs;
    outcome.status = statusOfIcmpError(icmp[0], icmp[1]);
    return Verdict::Error;
}

// A datagram socket gets only its own echo replies, without IP header; the
// TTL comes as control data.
Verdict judgeDatagram(const uint8_t* bytes, size_t size, const msghdr& message, const sockaddr_in& from,
                      const EchoRequest& request, EchoOutcome& outcome)
{
    if (from.sin_addr.s_addr != request.destination || !isOurEchoReply(bytes, size, request, false))
        return Verdict::NotOurs;
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr;
         control = CMSG_NXTHDR(const_cast<msghdr*>(&message), control)) {
        if (control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_TTL) {
            int ttl = 0;
            std::memcpy(&ttl, CMSG_DATA(control), sizeof(ttl));
            outcome.ttl = static_cast<uint8_t>(ttl);
        }
    }
    return Verdict::Reply;
}

// The receive description of one datagram: sender, data, control data.
msghdr receiveMessage(sockaddr_in& from, iovec& vector, uint8_t* control, size_t controlSize)
{
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = controlSize;
    return message;
}

// Reads an ICMP error that the kernel queued on a datagram socket.
bool readQueuedError(int socketHandle, EchoOutcome& outcome)
{
    uint8_t quoted[64];
    alignas(cmsghdr) uint8_t controlBuffer[512];
    iovec vector{quoted, sizeof(quoted)};
    sockaddr_in from{};
    msghdr message = receiveMessage(from, vector, controlBuffer, sizeof(controlBuffer));
    if (recvmsg(socketHandle, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return false;
    for (cmsghdr* control = CMSG_FIRSTHDR(&message); control != nullptr;
         control = CMSG_NXTHDR(&message, control)) {
        if (control->cmsg_level != IPPROTO_IP || control->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(control), sizeof(error));
        if (error.ee_origin == SO_EE_ORIGIN_ICMP)
            outcome.status = statusOfIcmpError(error.ee_type, error.ee_code);
        else
            outcome.status = statusOfSendError(static_cast<int>(error.ee_errno));
        return outcome.status != 0;
    }
    return false;
}

uint32_t elapsedMs(Clock::time_point start)
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

IcmpEcho::IcmpEcho()
{
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_socket >= 0) {
        const int on = 1;
        setsockopt(m_socket, IPPROTO_IP, IP_RECVTTL, &on, sizeof(on));
        setsockopt(m_socket, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
        return;
    }
    // Unprivileged echo sockets are switched off here (ping_group_range):
    // a raw socket needs the right to open it.
    m_socket = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_raw = m_socket >= 0;
}

IcmpEcho::~IcmpEcho()
{
    if (m_socket >= 0)
        close(m_socket);
}

EchoOutcome IcmpEcho::send(uint32_t networkOrderIp, const uint8_t* payload, size_t payloadSize,
                           uint32_t timeoutMs, uint8_t* replyBuffer, size_t replyBufferSize)
{
    EchoOutcome outcome;
    const EchoRequest request{static_cast<uint16_t>(getpid()), g_nextSequence.fetch_add(1), payload,
                              payloadSize, networkOrderIp};

    std::vector<uint8_t> packet(kIcmpHeaderSize + payloadSize, 0);
    packet[0] = ICMP_ECHO;
    packet[4] = static_cast<uint8_t>(request.identifier >> 8);
    packet[5] = static_cast<uint8_t>(request.identifier);
    packet[6] = static_cast<uint8_t>(request.sequence >> 8);
    packet[7] = static_cast<uint8_t>(request.sequence);
    std::memcpy(packet.data() + kIcmpHeaderSize, payload, payloadSize);
    const uint16_t checksum = internetChecksum(packet.data(), packet.size());
    packet[2] = static_cast<uint8_t>(checksum >> 8);
    packet[3] = static_cast<uint8_t>(checksum);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = networkOrderIp;
    const Clock::time_point start = Clock::now();
    if (sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
               sizeof(destination)) < 0) {
        outcome.status = statusOfSendError(errno);
        return outcome;
    }

    for (;;) {
        const uint32_t elapsed = elapsedMs(start);
        if (elapsed >= timeoutMs) {
            outcome.status = CIPPROBE_PING_REQUEST_TIMED_OUT;
            return outcome;
        }
        pollfd watched{m_socket, POLLIN, 0};
        const int ready = poll(&watched, 1, static_cast<int>(timeoutMs - elapsed));
        if (ready < 0 && errno != EINTR) {
            outcome.status = static_cast<uint32_t>(errno);
            return outcome;
        }
        if (ready <= 0)
            continue;
        if ((watched.revents & POLLERR) != 0 && !m_raw && readQueuedError(m_socket, outcome))
            return outcome;
        if ((watched.revents & POLLIN) == 0)
            continue;

        alignas(cmsghdr) uint8_t controlBuffer[128];
        iovec vector{replyBuffer, replyBufferSize};
        sockaddr_in from{};
        msghdr message = receiveMessage(from, vector, controlBuffer, sizeof(controlBuffer));
        const ssize_t received = recvmsg(m_socket, &message, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            outcome.status = statusOfSendError(errno);
            return outcome;
        }
        const size_t size =
            static_cast<size_t>(received) < replyBufferSize ? static_cast<size_t>(received) : replyBufferSize;
        const Verdict verdict = m_raw ? judgeRawPacket(replyBuffer, size, request, outcome)
                                      : judgeDatagram(replyBuffer, size, message, from, request, outcome);
        if (verdict == Verdict::NotOurs)
            continue;
        if (verdict == Verdict::Reply) {
            outcome.status = 0;
            outcome.roundTripMs = elapsedMs(start);
        }
        return outcome;
    }
}

} // namespace cipprobe
