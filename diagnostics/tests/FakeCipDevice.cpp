// The scripted device of the tests.

#include "FakeCipDevice.h"

#include "CipLink.h"
#include "CipLinkCalls.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace cipprobe::test {

namespace {

// Puts a scripted device in place of the driver by installing a table of static functions. Those
// functions have no object of their own, so they reach the live device through this pointer, which
// the constructor sets and the destructor clears. Paths and requests are still encoded by the real
// CipLink functions unless a failure is scripted; only the exchange itself is played from the
// queue.
FakeCipDevice* g_device = nullptr;

} // namespace

ByteWriter& ByteWriter::u8(uint32_t value)
{
    // The cast keeps the low 8 bits, which u16 and u32 rely on when they pass a wider value.
    m_bytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

ByteWriter& ByteWriter::u16(uint32_t value)
{
    // Low byte first, the CIP byte order: 0xBEEF becomes EF BE.
    return u8(value).u8(value >> 8);
}

ByteWriter& ByteWriter::u32(uint32_t value)
{
    return u16(value).u16(value >> 16);
}

ByteWriter& ByteWriter::bytes(const Bytes& value)
{
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

ByteWriter& ByteWriter::text(const std::string& value)
{
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

ByteWriter& ByteWriter::fill(size_t count, uint8_t value)
{
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

Bytes cipReply(uint8_t requestService, uint8_t generalStatus, const Bytes& data,
               const std::vector<uint16_t>& extendedStatus)
{
    ByteWriter writer;
    // The reply header is the service with its top bit set, a zero byte, the general status and
    // the number of extended status words. Service 0x0E with status 0x05 gives 8E 00 05 00.
    writer.u8(requestService | 0x80u)
        .u8(0)
        .u8(generalStatus)
        .u8(static_cast<uint32_t>(extendedStatus.size()));
    for (uint16_t word : extendedStatus)
        writer.u16(word);
    writer.bytes(data);
    return writer.take();
}

std::string hex(const Bytes& bytes)
{
    std::string text;
    // Two digits, a space and the terminating zero fill the array exactly.
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", byte);
        text += digits;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

FakeCipDevice::FakeCipDevice()
{
    // Checked before anything is changed, so a second device throws and leaves the first one
    // installed.
    if (g_device != nullptr)
        throw std::logic_error("one fake device at a time");
    g_device = this;
    // Static storage keeps the table alive after the constructor returns, since its address is
    // handed over.
    static const CipLinkCalls kFakeCalls = {&FakeCipDevice::setLogicalSegmentPath, &FakeCipDevice::setEmReq,
                                            &FakeCipDevice::sendReceive};
    setCipLinkCalls(&kFakeCalls);
}

FakeCipDevice::~FakeCipDevice()
{
    // The table is withdrawn before the pointer is cleared, because the static functions use
    // g_device without checking it.
    setCipLinkCalls(nullptr);
    g_device = nullptr;
}

void FakeCipDevice::answer(const Bytes& reply)
{
    // This reply is played back byte for byte; its service byte is not adjusted to the request.
    m_answers.push_back(Answer{reply, false, 0});
}

void FakeCipDevice::answerData(const Bytes& data)
{
    // The service is not known yet, so 0 stands in and sendReceive later writes the real one.
    m_answers.push_back(Answer{cipReply(0, 0, data), true, 0});
}

void FakeCipDevice::answerStatus(uint8_t generalStatus)
{
    m_answers.push_back(Answer{cipReply(0, generalStatus), true, 0});
}

void FakeCipDevice::failExchange(uint32_t driverStatus)
{
    m_answers.push_back(Answer{{}, false, driverStatus});
}

uint32_t FakeCipDevice::setLogicalSegmentPath(uint32_t classId, uint32_t instance, uint32_t attribute,
                                              uint16_t* len, uint8_t* path, uint32_t* status)
{
    // Each scripted failure is used up by one call, after which the real encoder takes over again.
    if (!g_device->m_pathFailures.empty()) {
        *status = g_device->m_pathFailures.front();
        g_device->m_pathFailures.pop_front();
        return 0;
    }
    return CipLink_SetLogicalSegmentPath(classId, instance, attribute, len, path, status);
}

uint32_t FakeCipDevice::setEmReq(uint8_t service, uint16_t pathLen, const uint8_t* path, uint16_t dataLen,
                                 const uint8_t* data, uint16_t* len, uint8_t* out, uint32_t* status)
{
    if (!g_device->m_requestFailures.empty()) {
        *status = g_device->m_requestFailures.front();
        g_device->m_requestFailures.pop_front();
        return 0;
    }
    return CipLink_SetEmReq(service, pathLen, path, dataLen, data, len, out, status);
}

// Behaves as the driver's send-and-receive: the reply is copied up to the
// caller's room; a longer one is cut with status -2.
uint32_t FakeCipDevice::sendReceive(uint32_t ip, uint32_t timeoutSec, uint16_t len, const uint8_t* request,
                                    uint16_t* replyLen, uint8_t* reply, uint32_t* status, uint32_t* extStatus)
{
    FakeCipDevice& device = *g_device;
    // Logged before an answer is chosen, so failed exchanges count as sent too. The reply room is
    // saved now because *replyLen is overwritten below.
    device.m_sent.push_back(SentRequest{ip, timeoutSec, Bytes(request, request + len), *replyLen});
    *extStatus = 0;
    // An exchange the test did not script fails like a driver error instead of reading an empty
    // queue.
    if (device.m_answers.empty()) {
        *status = CIPLINK_STATUS_SYSTEM_FAILURE;
        return 0;
    }
    Answer answer = device.m_answers.front();
    device.m_answers.pop_front();
    // A scripted driver failure leaves the reply buffer and its length untouched.
    if (answer.driverStatus != 0) {
        *status = answer.driverStatus;
        return 0;
    }
    // Sets the service of the actual request with its top bit, so 0x0E is answered as 0x8E.
    if (answer.echoService && len > 0)
        answer.reply[0] = static_cast<uint8_t>(request[0] | 0x80u);
    const size_t room = *replyLen;
    const size_t length = answer.reply.size();
    // Only what fits is copied, but the length reported next is that of the whole reply, so it can
    // exceed the caller's room.
    std::memcpy(reply, answer.reply.data(), length < room ? length : room);
    *replyLen = static_cast<uint16_t>(length);
    if (length > room) {
        *status = CIPLINK_STATUS_BUFFER_TOO_SMALL;
        return 0;
    }
    *status = CIPLINK_STATUS_OK;
    return 1;
}

} // namespace cipprobe::test
