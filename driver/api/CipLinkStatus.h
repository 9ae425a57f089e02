#pragma once
// How the exported calls report: the status word is written and the call
// returns 1 on success, 0 on failure.

#include <cstdint>

namespace ciplink {

inline uint32_t Fail(uint32_t* status, uint32_t code)
{
    *status = code;
    return 0;
}

inline uint32_t Succeed(uint32_t* status)
{
    *status = 0;
    return 1;
}

// Tick exponent and tick count of an Unconnected Send time-out: the smallest
// exponent i in 0..16 with timeoutMs < 255 x 2^i, and timeoutMs / 2^i.
// False when the time-out cannot be encoded.
bool EncodeUnconnectedSendTimeout(uint32_t timeoutMs, uint8_t& tickExponent, uint8_t& ticks);

} // namespace ciplink
