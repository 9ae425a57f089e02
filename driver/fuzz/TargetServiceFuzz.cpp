// A Forward Open, Large_Forward_Open or Forward_Close of another
// originator as this node's Connection Manager takes it as a target: the
// first byte chooses the service, the rest is the request data. Every
// answer must be a whole reply; nothing may be read outside the request.

#include "DriverFuzz.h"

#include "../connections/CmTarget.h"
#include "../connections/ConnectionManagerObject.h"
#include "../connections/TargetConnections.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    static const bool ready = [] {
        EIP_Layers().stackState = [] { return static_cast<uint16_t>(MODULE_STATE_IO_RUNNING); };
        return EIP_TargetTableInit();
    }();
    (void)ready;
    if (size < 1 || size > 0xFFFF)
        return 0;
    static const uint8_t kServices[] = {0x54, 0x5B, 0x4E, 0x52};
    const korvo::fuzz::ExactBuffer request(data + 1, size - 1);
    CmObjectRequest cm{kServices[data[0] % sizeof kServices], true, 1, false, 0};
    cm.data = request.data();
    cm.dataLength = static_cast<uint16_t>(size - 1);
    cm.pathBytes = 4;
    const std::vector<uint8_t> reply = CM_TargetService(cm);
    // {service | 0x80, 0, status, words, ...}
    if (reply.size() < 4 || reply[0] != (cm.service | 0x80) || reply.size() < 4u + 2u * reply[3])
        std::abort();
    return 0;
}
