#pragma once
// The floor the driver's explicit round trip is measured against: a client
// with nothing between its caller and the network. One thread, one TCP
// socket, RegisterSession once, then for each request the same SendRRData
// the driver sends (null address and unconnected data item) and a blocking
// read of its reply.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class DirectClient
{
public:
    DirectClient() = default;
    ~DirectClient();
    DirectClient(const DirectClient&) = delete;
    DirectClient& operator=(const DirectClient&) = delete;

    // Connects from localAddress to address:44818 and registers a session;
    // false when either fails.
    bool Open(uint32_t localAddress, uint32_t address);
    // Sends one message router request and reads its reply; routerReply is
    // the reply's unconnected data item. False when the exchange fails or the
    // answer is not a successful SendRRData reply.
    bool Exchange(const uint8_t* request, uint16_t length, std::vector<uint8_t>& routerReply);

private:
    int m_socket = -1;
    uint32_t m_session = 0;
    // The reply's body, kept between requests so that none allocates.
    std::vector<uint8_t> m_body;
};

} // namespace bench
