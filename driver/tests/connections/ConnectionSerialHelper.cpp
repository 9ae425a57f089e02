// A process that opens one class 3 connection through the shared library and
// ends at once, without Forward_Close, as a crashed or killed tool does: the
// device keeps the connection. Usage: CipLinkSerialHelper LOCAL-IP DEVICE-IP.
// Exit status 0 when the device accepted the connection.

#include "CipLink.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool HostOrder(const char* text, uint32_t& ip)
{
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1)
        return false;
    ip = ntohl(address.s_addr);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t local = 0;
    uint32_t device = 0;
    if (argc != 3 || !HostOrder(argv[1], local) || !HostOrder(argv[2], device)) {
        std::fprintf(stderr, "usage: CipLinkSerialHelper LOCAL-IP DEVICE-IP\n");
        return 2;
    }
    uint32_t status = 0;
    if (CipLink_Init(local, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status) != 1) {
        std::fprintf(stderr, "CipLink_Init: 0x%08X\n", status);
        return 3;
    }
    // The same originator (vendor and serial number) in every run: only the
    // connection serial number tells two runs' connections apart.
    static const uint8_t path[] = {4, 0, 0x20, 0x02, 0x24, 0x01};
    CipLinkConnectionParams parameters{};
    parameters.byPriorityTimeTick = 6;
    parameters.byTimeOutTicks = 100;
    parameters.wVendorId = 0x0ABC;
    parameters.dwOriSerialNum = 0x12345678;
    parameters.dwRPIOT = 2000000;
    parameters.dwRPITO = 2000000;
    parameters.wNetOTConnParam = 0x43F8;
    parameters.wNetTOConnParam = 0x43F8;
    parameters.byConnTimeOutX = 2;
    parameters.byTransClass = 0xA3;
    parameters.lpConnectionPath = path;
    uint16_t handle = 0;
    if (CipLink_CreateConnection(device, &parameters, &handle, &status) != 1) {
        std::fprintf(stderr, "CipLink_CreateConnection: 0x%08X\n", status);
        return 4;
    }
    const uint8_t request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
    uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
    uint16_t length = sizeof reply;
    uint32_t extStatus = 0;
    const uint32_t done = CipLink_SendReceiveEm_Connected(handle, 5, sizeof request, request, &length, reply,
                                                          &status, &extStatus);
    std::printf("%u 0x%08X 0x%08X\n", done, status, extStatus);
    std::fflush(stdout);
    // No CipLink_Exit: the process ends as if it had crashed.
    std::_Exit(done == 1 ? 0 : 1);
}
