#pragma once
// One explicit request of the diagnostics client: the logical path and the
// Message Router request are built, exchanged with the device through the
// driver, and the reply header (general status, extended-status words) is
// checked before any decoder looks at the reply data.

#include "CipProbe.h"
#include "ReplyData.h"

#include "wire/CipVocabulary.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace cipprobe {

// Room of the path and request working buffers.
constexpr uint16_t kBuilderCapacity = 511;
// Room of the reply buffer: most requests, the module information, I/O data.
constexpr uint16_t kReplyCapacity = 511;
constexpr uint16_t kModuleInfoReplyCapacity = 600;
constexpr uint16_t kIoDataReplyCapacity = 1414;

struct CipRequest
{
    uint8_t service = 0;
    uint32_t classId = 0;
    uint32_t instance = 0;
    uint32_t attribute = 0; // 0: no attribute segment
    const uint8_t* data = nullptr;
    uint16_t dataLength = 0;
};

enum class Outcome {
    Success,        // general status 0; the data is in CipReply::data()
    BuildFailed,    // the path or request builder failed; status is the driver's
    ExchangeFailed, // the exchange failed; status is the driver's
    DeviceError,    // non-zero general status (in cipStatus); status 4
    MalformedReply, // the reply is shorter than its own header; status 4
};

// Whether a failed driver call prints its line on standard output.
enum class FailureLines { Print, Silent };

class CipReply
{
public:
    // The reply data, from D = 4 + 2 x (extended-status words) to the end.
    ReplyData data() const { return ReplyData(m_bytes.data() + m_dataOffset, m_length - m_dataOffset); }
    uint8_t generalStatus() const { return m_generalStatus; }
    uint16_t length() const { return m_length; }

private:
    friend class RequestRoad;

    std::array<uint8_t, kIoDataReplyCapacity> m_bytes{};
    uint16_t m_length = 0;
    size_t m_dataOffset = 0;
    uint8_t m_generalStatus = 0;
};

class RequestRoad
{
public:
    RequestRoad(uint32_t ip, uint8_t& cipStatus, uint32_t& status, FailureLines lines = FailureLines::Print)
        : m_ip(ip), m_cipStatus(cipStatus), m_status(status), m_lines(lines)
    {
    }

    // Builds, sends and checks one request; status and cipStatus are reset
    // first and hold the result afterwards.
    Outcome send(const CipRequest& request, uint16_t replyCapacity, CipReply& reply);
    // The same for request bytes prepared by the caller.
    Outcome sendPrepared(const uint8_t* request, uint16_t length, uint16_t replyCapacity, CipReply& reply);

private:
    Outcome linkFailed(Outcome outcome, const char* function, uint32_t driverStatus);

    uint32_t m_ip;
    uint8_t& m_cipStatus;
    uint32_t& m_status;
    FailureLines m_lines;
};

// Marks a reply whose content cannot be used: status 4, failure.
inline uint32_t refuseReply(uint32_t& status)
{
    status = CIPPROBE_STATUS_DEVICE_ERROR;
    return 0;
}

} // namespace cipprobe
