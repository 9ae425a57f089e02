// The network switching on and off, on the socket task: the stack's common
// online and offline steps and their reports to the stack task.

#include "NetworkSwitch.h"

#include "EipStack.h"
#include "StackState.h"

#include "wire/ByteOrder.h"
#include "../os/ErrorCounters.h"

namespace {

constexpr uint32_t kErrorOnlineStep = 332;
constexpr uint32_t kErrorOfflineStep = 333;
constexpr uint32_t kErrorOnlinePost = 370;
constexpr uint32_t kErrorOfflinePost = 371;
constexpr uint32_t kNetworkDataSize = 8;

} // namespace

void EIP_NetworkOnline()
{
    uint8_t report[4 + kNetworkDataSize] = {};
    const uint32_t result = EIP_CommonOnline(report + 4) ? 1 : 0;
    if (result != 1)
        AS_CountError(kErrorOnlineStep);
    korvo::wire::StoreU32Le(report, result);
    if (!EIP_PostCommandBytes(kCmdOnlineReport, report, sizeof report))
        AS_CountError(kErrorOnlinePost);
}

void EIP_NetworkOffline()
{
    const uint32_t result = EIP_CommonOffline() ? 1 : 0;
    if (result != 1)
        AS_CountError(kErrorOfflineStep);
    uint8_t report[4];
    korvo::wire::StoreU32Le(report, result);
    if (!EIP_PostCommandBytes(kCmdOfflineReport, report, sizeof report))
        AS_CountError(kErrorOfflinePost);
}
