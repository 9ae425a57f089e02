// The ping export: one ICMP echo with a fixed payload and time-out.

#include "CipProbe.h"
#include "ExportSupport.h"
#include "IcmpEcho.h"

#include <memory>
#include <new>

using namespace cipprobe;

namespace {

// Sends one echo request of 32 letters and hands out the round-trip time and TTL only when the
// outcome's status is 0. Otherwise the caller's status takes the echo's own code and those two
// results stay untouched.
constexpr unsigned char kPayload[] = "abcdefghijklmnopqrstuvwabcdefghi";
// The literal ends in a zero that is not sent: 33 bytes less 1 must match the announced size.
static_assert(sizeof(kPayload) - 1 == CIPPROBE_PING_PAYLOAD_SIZE);
constexpr size_t kReplyBufferSize = 256;

} // namespace

extern "C" uint32_t CipProbe_Ping(uint32_t ip, uint32_t* roundTripMs, uint8_t* ttl, uint8_t* bytesSent,
                                  uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (roundTripMs == nullptr || ttl == nullptr || bytesSent == nullptr || ip == 0)
        return fail(status, CIPPROBE_STATUS_PING_BAD_ARGUMENT);

    IcmpEcho echo;
    if (!echo.isOpen())
        return fail(status, CIPPROBE_STATUS_ICMP_OPEN_FAILED);
    *bytesSent = static_cast<uint8_t>(CIPPROBE_PING_PAYLOAD_SIZE);
    // The nothrow form turns a failed allocation into a status, so no exception crosses the C
    // interface.
    std::unique_ptr<uint8_t[]> replyBuffer(new (std::nothrow) uint8_t[kReplyBufferSize]);
    if (!replyBuffer)
        return fail(status, CIPPROBE_STATUS_NO_MEMORY);

    const EchoOutcome outcome = echo.send(ip, kPayload, CIPPROBE_PING_PAYLOAD_SIZE, CIPPROBE_PING_TIMEOUT_MS,
                                          replyBuffer.get(), kReplyBufferSize);
    *status = outcome.status;
    if (outcome.status != 0)
        return 0;
    *ttl = outcome.ttl;
    *roundTripMs = outcome.roundTripMs;
    return 1;
}
