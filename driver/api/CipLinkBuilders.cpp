// The request builders of the driver interface: padded logical paths,
// Message Router requests and Unconnected Send requests, encoded byte by byte.

#include "CipLink.h"
#include "CipLinkStatus.h"

#include "wire/ByteOrder.h"
#include "wire/CipVocabulary.h"

#include <cstring>

namespace {

// CIP logical segment types (CIP Vol. 1, padded EPATH): 8-bit forms carry the
// value in the next byte, 16- and 32-bit forms after one pad byte.
constexpr uint8_t kClass8 = 0x20;
constexpr uint8_t kClass16 = 0x21;
constexpr uint8_t kInstance8 = 0x24;
constexpr uint8_t kInstance16 = 0x25;
constexpr uint8_t kInstance32 = 0x26;
constexpr uint8_t kAttribute8 = 0x30;
constexpr uint8_t kAttribute16 = 0x31;

// Path of the Connection Manager object: class 6, instance 1.
constexpr uint8_t kConnectionManagerPath[] = {0x02, 0x20, 0x06, 0x24, 0x01};
constexpr uint32_t kMaxTickExponent = 16;
constexpr uint32_t kMaxTicks = 255;

// The longest path is a 4-byte class, a 6-byte instance and a 4-byte attribute segment: 4 + 6 + 4
// = 14.
constexpr size_t kMaxLogicalPath = 14;

// Takes the shortest form for each value: class 0x6B, instance 300, attribute 1 gives 20 6B 25 00
// 2C 01 30 01, eight bytes. Each segment is 2, 4 or 6 bytes long, so the result is even and needs
// no pad at its end. The caller must provide kMaxLogicalPath bytes and keep class and attribute
// below 65536, since both are cut to 16 bits here.
size_t EncodeLogicalPath(uint32_t classId, uint32_t instance, uint32_t attribute, uint8_t* out)
{
    size_t length = 0;
    if (classId < 256) {
        out[length++] = kClass8;
        out[length++] = static_cast<uint8_t>(classId);
    } else {
        out[length++] = kClass16;
        out[length++] = 0;
        korvo::wire::StoreU16Le(out + length, static_cast<uint16_t>(classId));
        length += 2;
    }
    if (instance < 256) {
        out[length++] = kInstance8;
        out[length++] = static_cast<uint8_t>(instance);
    } else if (instance < 65536) {
        out[length++] = kInstance16;
        out[length++] = 0;
        korvo::wire::StoreU16Le(out + length, static_cast<uint16_t>(instance));
        length += 2;
    } else {
        out[length++] = kInstance32;
        out[length++] = 0;
        korvo::wire::StoreU32Le(out + length, instance);
        length += 4;
    }
    // Attribute 0 means that the path ends at the instance, so no segment is written for it.
    if (attribute != 0 && attribute < 256) {
        out[length++] = kAttribute8;
        out[length++] = static_cast<uint8_t>(attribute);
    } else if (attribute != 0) {
        out[length++] = kAttribute16;
        out[length++] = 0;
        korvo::wire::StoreU16Le(out + length, static_cast<uint16_t>(attribute));
        length += 2;
    }
    return length;
}

// Rounds up to an even count, since the request formats measure paths in 16-bit words: 5 becomes
// 6, 6 stays 6.
size_t PaddedLength(size_t length)
{
    return length + (length & 1u);
}

// Writes the bytes and the zero pad byte an odd count needs; returns the
// number of bytes written.
size_t PutPadded(uint8_t* out, const uint8_t* bytes, size_t length)
{
    if (length != 0)
        std::memcpy(out, bytes, length);
    if (length & 1u)
        out[length] = 0;
    return PaddedLength(length);
}

} // namespace

namespace ciplink {

// Finds the smallest exponent at which the time fits in one byte of ticks of 2^exponent ms. For
// 1000 ms the limits 255 and 510 are too low and 1020 fits, giving exponent 2 and 1000 >> 2 = 250
// ticks. The shift rounds down, so 255 ms becomes 127 ticks of 2 ms, or 254 ms. When no exponent
// fits, both outputs are left as they were.
bool EncodeUnconnectedSendTimeout(uint32_t timeoutMs, uint8_t& tickExponent, uint8_t& ticks)
{
    for (uint32_t exponent = 0; exponent <= kMaxTickExponent; ++exponent) {
        const uint64_t limit = static_cast<uint64_t>(kMaxTicks) << exponent;
        if (timeoutMs < limit) {
            tickExponent = static_cast<uint8_t>(exponent);
            ticks = static_cast<uint8_t>(timeoutMs >> exponent);
            return true;
        }
    }
    return false;
}

} // namespace ciplink

extern "C" {

uint32_t CipLink_SetLogicalSegmentPath(uint32_t classId, uint32_t instance, uint32_t attribute, uint16_t* len,
                                       uint8_t* path, uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    if (len == nullptr || path == nullptr || classId >= 65536 || attribute > 65535)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    uint8_t encoded[kMaxLogicalPath];
    const size_t length = EncodeLogicalPath(classId, instance, attribute, encoded);
    // The caller gets the bytes that fit and the full length in *len, so it can call again with
    // enough room: with *len 4 and an 8-byte path, 4 bytes are copied and *len becomes 8.
    if (*len < length) {
        std::memcpy(path, encoded, *len);
        *len = static_cast<uint16_t>(length);
        return Fail(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    }
    std::memcpy(path, encoded, length);
    *len = static_cast<uint16_t>(length);
    return Succeed(status);
}

uint32_t CipLink_SetEmReq(uint8_t service, uint16_t pathLen, const uint8_t* path, uint16_t dataLen,
                          const uint8_t* data, uint16_t* len, uint8_t* out, uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    if (path == nullptr || data == nullptr || len == nullptr || out == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // A 5-byte path and 3 data bytes need 2 + 6 + 3 = 11 bytes. When they do not fit, neither out
    // nor *len is changed, unlike in CipLink_SetLogicalSegmentPath.
    const size_t needed = 2 + PaddedLength(pathLen) + dataLen;
    if (*len < needed)
        return Fail(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    size_t length = 0;
    out[length++] = service;
    // The path size counts 16-bit words, pad byte included: 5 bytes give 3.
    out[length++] = static_cast<uint8_t>(PaddedLength(pathLen) / 2);
    length += PutPadded(out + length, path, pathLen);
    if (dataLen != 0)
        std::memcpy(out + length, data, dataLen);
    length += dataLen;
    *len = static_cast<uint16_t>(length);
    return Succeed(status);
}

uint32_t CipLink_SetUnConnectedSendReq(uint32_t timeoutMs, uint16_t msgLen, const uint8_t* msg,
                                       uint16_t routeLen, const uint8_t* route, uint16_t* len, uint8_t* out,
                                       uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    if (msg == nullptr || route == nullptr || len == nullptr || out == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // The fixed 12 bytes are the service, 5 bytes of Connection Manager path, tick exponent,
    // ticks, 2 bytes of message length, route size and a reserved byte.
    const size_t needed = 12 + PaddedLength(msgLen) + PaddedLength(routeLen);
    if (*len < needed)
        return Fail(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    uint8_t tickExponent = 0;
    uint8_t ticks = 0;
    // Converted before the first byte is written, so a time too long to encode leaves the buffer
    // untouched.
    if (!EncodeUnconnectedSendTimeout(timeoutMs, tickExponent, ticks))
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    size_t length = 0;
    out[length++] = korvo::cip::service::kUnconnectedSend;
    std::memcpy(out + length, kConnectionManagerPath, sizeof kConnectionManagerPath);
    length += sizeof kConnectionManagerPath;
    out[length++] = tickExponent;
    out[length++] = ticks;
    // The length field holds the message's real length; the pad byte after an odd message is not
    // counted in it.
    korvo::wire::StoreU16Le(out + length, msgLen);
    length += 2;
    length += PutPadded(out + length, msg, msgLen);
    out[length++] = static_cast<uint8_t>(PaddedLength(routeLen) / 2);
    out[length++] = 0;
    length += PutPadded(out + length, route, routeLen);
    *len = static_cast<uint16_t>(length);
    return Succeed(status);
}

} // extern "C"
