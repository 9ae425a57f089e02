// Class 6 of the stack: the counters of instance 1 and their services.

#include "ConnectionManagerObject.h"

#include "ConnectionManager.h"
#include "ForwardOpenCodec.h"

#include "wire/ByteOrder.h"
#include "wire/CipVocabulary.h"
#include "../os/Trace.h"

#include <atomic>
#include <cstring>

namespace {

// Answers class 6 requests with complete Message Router replies and keeps the connection counters
// behind instance 1. CM_ObjectRequest sends instance 0 to the class record and other instances to
// the counter services, which refuse until CM_ObjectInit has run. Open and close services go to
// the registered target handler, whose reply is passed back unchanged. The counters are atomic,
// while the created flag and the handler pointer are plain variables.
constexpr uint16_t kClassRevision = 1;
constexpr uint16_t kHighestClassAttribute = 7;
constexpr uint16_t kHighestInstanceAttribute = 13;

std::atomic<uint16_t> gCounters[kCmCounterCount];
bool gCreated = false;
CmTargetServiceHandler gTargetHandler = nullptr;

std::vector<uint8_t> Reply(uint8_t service, uint8_t status, const uint8_t* data = nullptr,
                           uint32_t length = 0)
{
    // Six bytes hold the longest header; the resize cuts the buffer to the 4 bytes written for
    // extended status 0, so that the data follows the header directly.
    std::vector<uint8_t> out(6);
    out.resize(MR_BuildReplyHeader(service, out.data(), status, 0));
    if (data != nullptr)
        out.insert(out.end(), data, data + length);
    return out;
}

std::vector<uint8_t> ClassService(const CmObjectRequest& request)
{
    TRACE_Detail(" Request to Connection Manager Class - Service (%X)", request.service);
    uint8_t record[22];
    CM_GetClassRecord(record);
    // Fourteen bytes are the seven 2-byte class attributes; the last 8 bytes of the record are not
    // sent.
    if (request.service == korvo::cip::service::kGetAttributesAll)
        return Reply(request.service, 0, record, 14);
    if (request.service == korvo::cip::service::kGetAttributeSingle) {
        // Class attributes 1 (revision) to 7 as the object layer keeps them.
        if (!request.hasAttribute)
            return Reply(request.service, korvo::cip::status::kPathSegmentError);
        if (request.attribute < 1 || request.attribute > kHighestClassAttribute)
            return Reply(request.service, korvo::cip::status::kAttributeNotSupported);
        // Attribute n lies at offset 2 x (n - 1): attribute 7 reads bytes 12 and 13, the highest
        // instance attribute.
        return Reply(request.service, 0, record + 2 * (request.attribute - 1), 2);
    }
    return Reply(request.service, korvo::cip::status::kServiceNotSupported);
}

std::vector<uint8_t> InstanceService(const CmObjectRequest& request)
{
    if (request.instance != 1 || !gCreated)
        return Reply(request.service, korvo::cip::status::kPathDestinationUnknown);
    switch (request.service) {
    case korvo::cip::service::kGetAttributesAll: {
        uint8_t data[2 * kCmCounterCount];
        for (unsigned i = 0; i < kCmCounterCount; ++i)
            korvo::wire::StoreU16Le(data + 2 * i, gCounters[i].load());
        return Reply(request.service, 0, data, sizeof data);
    }
    case korvo::cip::service::kGetAttributeSingle: {
        if (!request.hasAttribute)
            return Reply(request.service, korvo::cip::status::kPathSegmentError);
        if (request.attribute < 1 || request.attribute > kCmCounterCount)
            return Reply(request.service, korvo::cip::status::kAttributeNotSupported);
        uint8_t data[2];
        korvo::wire::StoreU16Le(data, gCounters[request.attribute - 1].load());
        return Reply(request.service, 0, data, sizeof data);
    }
    case korvo::cip::service::kForwardClose:
    case korvo::cip::service::kUnconnectedSend:
    case korvo::cip::service::kForwardOpen:
    case korvo::cip::service::kLargeForwardOpen:
        // The handler is reached only for instance 1 of a created object and must return the whole
        // reply, header included.
        if (gTargetHandler != nullptr)
            return gTargetHandler(request);
        return Reply(request.service, korvo::cip::status::kServiceNotSupported);
    default:
        return Reply(request.service, korvo::cip::status::kServiceNotSupported);
    }
}

} // namespace

bool CM_ObjectInit()
{
    CM_SeedCidSequence();
    for (auto& counter : gCounters)
        counter.store(0);
    // Set last, so that instance requests are refused until the counters are zero.
    gCreated = true;
    TRACE_Detail(" - Connection Manager Object -> Initialization OK");
    return true;
}

void CM_ObjectExit()
{
    // Only the flag goes down: class requests are still answered, and the counters keep their
    // values until the next CM_ObjectInit.
    gCreated = false;
}

bool CM_ObjectCreated()
{
    return gCreated;
}

std::vector<uint8_t> CM_ObjectRequest(const CmObjectRequest& request)
{
    if (!request.hasInstance)
        return Reply(request.service, korvo::cip::status::kPathSegmentError);
    if (request.instance == 0)
        return ClassService(request);
    return InstanceService(request);
}

void CM_SetTargetServiceHandler(CmTargetServiceHandler handler)
{
    gTargetHandler = handler;
}

void CM_CountUp(CmCounter counter)
{
    // The check keeps kCmCounterCount itself from indexing past the array. A counter at 65535
    // wraps to 0.
    if (counter < kCmCounterCount)
        gCounters[counter].fetch_add(1);
}

uint16_t CM_Counter(CmCounter counter)
{
    return counter < kCmCounterCount ? gCounters[counter].load() : 0;
}

void CM_GetRejectCounters(uint16_t out[2])
{
    // The sum is cut to 16 bits: 40000 + 20000 + 10000 gives 4464. The three loads are separate,
    // so the sum is no snapshot of one moment.
    out[0] = static_cast<uint16_t>(gCounters[kCmOpenFormatRejects].load() +
                                   gCounters[kCmOpenResourceRejects].load() +
                                   gCounters[kCmOpenOtherRejects].load());
    out[1] = gCounters[kCmConnectionTimeouts].load();
}

void CM_GetClassRecord(uint8_t out22[22])
{
    std::memset(out22, 0, 22);
    korvo::wire::StoreU16Le(out22, kClassRevision);
    korvo::wire::StoreU16Le(out22 + 10, kHighestClassAttribute);
    korvo::wire::StoreU16Le(out22 + 12, kHighestInstanceAttribute);
}

uint32_t MR_BuildReplyHeader(uint8_t service, uint8_t* out, uint8_t generalStatus, uint16_t extendedStatus)
{
    // Service 0x0E is answered as 0x8E. Byte 3 counts the 16-bit words of extended status, so out
    // needs room for 6 bytes when that status is not 0.
    out[0] = static_cast<uint8_t>(service | 0x80);
    out[1] = 0;
    out[2] = generalStatus;
    if (extendedStatus == 0) {
        out[3] = 0;
        return 4;
    }
    out[3] = 1;
    korvo::wire::StoreU16Le(out + 4, extendedStatus);
    return 6;
}
