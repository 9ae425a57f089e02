// Detection of many responders: time from the ListIdentity request until
// every responder is listed, and the process's CPU time over that span.
// Arguments: local address, fan-out address, responder count.

#include "CipLink.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sys/resource.h>
#include <thread>

namespace {

// Gives the address in host order, first octet in the top byte, and ends the program with 2 on
// text it cannot parse, so callers use the result unchecked.
uint32_t HostOrder(const char* text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1) {
        std::fprintf(stderr, "not an address: %s\n", text);
        std::exit(2);
    }
    return ntohl(address.s_addr);
}

// User and system time of all threads of the process together, so work on the driver's own threads
// counts too; only the difference of two calls is used.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: DetectionBench LOCAL FANOUT COUNT\n");
        return 2;
    }
    const uint32_t local = HostOrder(argv[1]);
    const uint32_t fanOut = HostOrder(argv[2]);
    const size_t count = std::strtoul(argv[3], nullptr, 10);
    uint32_t status = 0;
    if (CipLink_Init(local, 5000, 0, &status) != 1) {
        std::fprintf(stderr, "CipLink_Init failed, status %u\n", status);
        return 1;
    }
    // Keyed by address, so a responder reported twice counts once towards the goal, while records
    // goes up with each report.
    std::set<uint32_t> listed;
    uint32_t records = 0;
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (CipLink_StartDetection(fanOut, &status) != 1) {
        std::fprintf(stderr, "CipLink_StartDetection failed, status %u\n", status);
        CipLink_Exit(&status);
        return 1;
    }
    const auto limit = start + std::chrono::seconds(20);
    while (listed.size() < count && std::chrono::steady_clock::now() < limit) {
        CipLinkDetectedDevice device{};
        if (CipLink_GetDeviceDetected(&device, &status) == 1) {
            listed.insert(device.dwIpAddress);
            ++records;
        } else {
            // Sleeping when nothing is waiting keeps the polling from filling the CPU time being
            // measured, at the price of seeing a device some 200 microseconds late.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Taken before CipLink_Exit(), so shutting the driver down is not part of the figure.
    const double cpuMs = (CpuSeconds() - cpuBefore) * 1000.0;
    CipLink_Exit(&status);
    std::printf("responders listed: %zu of %zu (%u records)\n", listed.size(), count, records);
    std::printf("time until all listed: %.1f ms\n", elapsedMs);
    std::printf("CPU time of the driver process: %.1f ms\n", cpuMs);
    // Also reached when the 20 seconds ran out: the figures are still printed, and the exit code
    // tells the cases apart.
    return listed.size() == count ? 0 : 1;
}
