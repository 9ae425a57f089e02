#pragma once
// A scripted device that stands in for the driver's exchange in the tests:
// every request the diagnostics client sends is recorded byte for byte and
// answered with the next prepared reply or driver failure. The path and
// request builders stay the driver's own, unless a test makes one fail.

#include "CipLink.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace cipprobe::test {

using Bytes = std::vector<uint8_t>;

// Little-endian byte-string builder for replies and expected records.
class ByteWriter
{
public:
    ByteWriter& u8(uint32_t value);
    ByteWriter& u16(uint32_t value);
    ByteWriter& u32(uint32_t value);
    ByteWriter& bytes(const Bytes& value);
    ByteWriter& text(const std::string& value);
    ByteWriter& fill(size_t count, uint8_t value);
    const Bytes& take() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    Bytes m_bytes;
};

// A Message Router reply: service | 0x80, reserved, general status, the
// extended-status words, then the data.
Bytes cipReply(uint8_t requestService, uint8_t generalStatus, const Bytes& data = {},
               const std::vector<uint16_t>& extendedStatus = {});

struct SentRequest
{
    uint32_t ip = 0;
    uint32_t timeoutSec = 0;
    Bytes bytes;
    uint16_t replyCapacity = 0;
};

class FakeCipDevice
{
public:
    // Installs itself in place of the driver's calls; one at a time.
    FakeCipDevice();
    ~FakeCipDevice();
    FakeCipDevice(const FakeCipDevice&) = delete;
    FakeCipDevice& operator=(const FakeCipDevice&) = delete;

    // The next exchange returns these reply bytes.
    void answer(const Bytes& reply);
    // The next exchange succeeds with general status 0 and this data for
    // the service of the request it answers.
    void answerData(const Bytes& data);
    // The next exchange answers with this general status and no data.
    void answerStatus(uint8_t generalStatus);
    // The next exchange fails in the driver with this status.
    void failExchange(uint32_t driverStatus);
    // The next path (request) build fails with this status.
    void failPathBuilder(uint32_t driverStatus) { m_pathFailures.push_back(driverStatus); }
    void failRequestBuilder(uint32_t driverStatus) { m_requestFailures.push_back(driverStatus); }

    const std::vector<SentRequest>& sent() const { return m_sent; }
    size_t unusedAnswers() const { return m_answers.size(); }

private:
    struct Answer
    {
        Bytes reply;
        bool echoService = false; // reply byte 0 from the request's service
        uint32_t driverStatus = 0;
    };

    static uint32_t setLogicalSegmentPath(uint32_t classId, uint32_t instance, uint32_t attribute,
                                          uint16_t* len, uint8_t* path, uint32_t* status);
    static uint32_t setEmReq(uint8_t service, uint16_t pathLen, const uint8_t* path, uint16_t dataLen,
                             const uint8_t* data, uint16_t* len, uint8_t* out, uint32_t* status);
    static uint32_t sendReceive(uint32_t ip, uint32_t timeoutSec, uint16_t len, const uint8_t* request,
                                uint16_t* replyLen, uint8_t* reply, uint32_t* status, uint32_t* extStatus);

    std::deque<Answer> m_answers;
    std::deque<uint32_t> m_pathFailures;
    std::deque<uint32_t> m_requestFailures;
    std::vector<SentRequest> m_sent;
};

// A copy of a value, so that a field of a packed record can be compared
// without binding a reference to its unaligned place.
template <typename T> T valueOf(T value)
{
    return value;
}

// Hex dump for readable failures ("0E 03 20 ...").
std::string hex(const Bytes& bytes);

// The bytes of a record as it lies in memory.
template <typename Record> Bytes recordBytes(const Record& record)
{
    const auto* first = reinterpret_cast<const uint8_t*>(&record);
    return Bytes(first, first + sizeof(Record));
}

} // namespace cipprobe::test
