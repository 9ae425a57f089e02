// Round-trip time of CipLink_SendReceiveEm_UnConnected (Get_Attribute_Single
// of the Identity's product name) against the test device, beside the raw
// loopback TCP round trip of one byte measured in the same run.
// Usage: ExplicitBench <device address> <local address> <count>

#include "CipLink.h"

#include "../../driver/network/EpicLayer.h"
#include "../../driver/stack/AppTask.h"
#include "../../driver/stack/StackLayers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MedianUs(std::vector<double>& samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// One byte there and back over a loopback TCP connection, count times.
bool RawTcpRoundTrips(int count, std::vector<double>& samples)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    std::thread echo([listener, count] {
        const int peer = accept(listener, nullptr, nullptr);
        const int on = 1;
        setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char byte = 0;
        for (int i = 0; i < count && recv(peer, &byte, 1, 0) == 1; ++i)
            send(peer, &byte, 1, 0);
        close(peer);
    });
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool ok = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    for (int i = 0; ok && i < count; ++i) {
        char byte = 'x';
        const auto start = Clock::now();
        ok = send(client, &byte, 1, 0) == 1 && recv(client, &byte, 1, 0) == 1;
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    close(client);
    echo.join();
    close(listener);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <device address> <local address> <count>\n", argv[0]);
        return 2;
    }
    const uint32_t device = ntohl(inet_addr(argv[1]));
    const uint32_t local = ntohl(inet_addr(argv[2]));
    const int count = std::atoi(argv[3]);
    // The explicit-messaging layers, where the build's layer table lacks them.
    if (EIP_Layers().postEmRequest == nullptr) {
        EPIC_FillLayers(EIP_Layers());
        MSG_FillLayers(EIP_Layers());
    }
    uint32_t status = 0;
    if (CipLink_Init(local, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status) != 1) {
        std::fprintf(stderr, "CipLink_Init failed, status %u\n", status);
        return 1;
    }
    const uint8_t request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
    std::vector<double> driver;
    driver.reserve(count);
    int failures = 0;
    for (int i = 0; i < count + 50; ++i) {
        uint8_t reply[CIPLINK_MAX_EM_BYTES];
        uint16_t length = sizeof reply;
        uint32_t extStatus = 0;
        const auto start = Clock::now();
        const uint32_t result = CipLink_SendReceiveEm_UnConnected(device, 2, sizeof request, request, &length,
                                                                  reply, &status, &extStatus);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (result != 1)
            ++failures;
        else if (i >= 50) // the first ones open the session
            driver.push_back(us);
    }
    CipLink_Exit(&status);
    std::vector<double> raw;
    if (!RawTcpRoundTrips(count, raw) || driver.empty()) {
        std::fprintf(stderr, "measurement failed (%d driver failures)\n", failures);
        return 1;
    }
    std::printf(
        "explicit round trip (CipLink_SendReceiveEm_UnConnected, Get_Attribute_Single product name)\n");
    std::printf("  samples %zu, failures %d\n", driver.size(), failures);
    const double driverMedian = MedianUs(driver);
    const double rawMedian = MedianUs(raw);
    std::printf("  driver median      %9.1f us\n", driverMedian);
    std::printf("  raw TCP loopback   %9.1f us (1 byte there and back, median of %zu)\n", rawMedian,
                raw.size());
    std::printf("  ratio              %9.1f x\n", driverMedian / rawMedian);
    return failures == 0 ? 0 : 1;
}
