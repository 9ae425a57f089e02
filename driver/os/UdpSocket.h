#pragma once
// A UDP socket as the driver uses it; addresses are IPv4 in host order.

#include <cstddef>
#include <cstdint>

namespace ciplink {

class UdpSocket
{
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to address:port (0 for any address, 0 for a port the system
    // picks).
    bool Open(uint32_t address, uint16_t port, bool reuseAddress, bool broadcast);
    void Close();
    bool IsOpen() const { return m_socket >= 0; }
    int Handle() const { return m_socket; }
    uint16_t LocalPort() const;

    // Bytes sent, or -1.
    long SendTo(const void* bytes, size_t length, uint32_t address, uint16_t port);
    // Waits at most timeoutMs for one datagram; its length, or -1 (nothing
    // came or the receive failed).
    long ReceiveFrom(void* buffer, size_t size, uint32_t timeoutMs, uint32_t* fromAddress = nullptr,
                     uint16_t* fromPort = nullptr);

private:
    int m_socket = -1;
};

} // namespace ciplink
