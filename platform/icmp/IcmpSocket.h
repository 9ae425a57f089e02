#pragma once
// The host's ICMP socket for echo requests: an unprivileged ICMP datagram
// socket where the system allows it, else a raw ICMP socket (which needs
// the right to open it). The caller builds and judges the ICMP messages;
// this class only moves them and tells what the kernel reported.

#include <cstddef>
#include <cstdint>

namespace korvo::icmp {

// One datagram received.
struct Datagram
{
    size_t size = 0;       // bytes stored (at most the buffer's capacity)
    uint32_t sourceIp = 0; // network order
    int ttl = -1;          // the IP time to live where the kernel told it
};

// An error the kernel queued for a datagram socket: an ICMP error message
// about one of our requests, or a local failure to send.
struct QueuedError
{
    bool fromIcmp = false;
    uint8_t type = 0; // ICMP type and code, when fromIcmp
    uint8_t code = 0;
    int error = 0; // errno of a local failure
};

// What waiting on the socket found.
struct Readiness
{
    bool readable = false;
    bool errorQueued = false;
    int error = 0; // errno when the wait itself failed (EINTR excluded)
};

class IcmpSocket
{
public:
    IcmpSocket();
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    bool isOpen() const { return m_socket >= 0; }
    // A raw socket sees every ICMP message of the host with its IP header;
    // a datagram socket only its own echo replies, without IP header.
    bool isRaw() const { return m_raw; }

    // 0 when the message left, else the errno of the failure.
    int sendTo(uint32_t networkOrderIp, const uint8_t* message, size_t size);
    // Waits at most `timeoutMs` for a datagram or a queued error.
    Readiness wait(uint32_t timeoutMs);
    // Receives one datagram without blocking; 0, or the errno (EAGAIN when
    // nothing is there).
    int receive(uint8_t* buffer, size_t capacity, Datagram& datagram);
    // Takes the next queued error of a datagram socket; false when none.
    bool takeQueuedError(QueuedError& error);

private:
    int m_socket = -1;
    bool m_raw = false;
};

} // namespace korvo::icmp
