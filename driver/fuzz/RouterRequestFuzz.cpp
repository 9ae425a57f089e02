// A Message Router request of another originator, as the stack's router
// takes it apart: service, path (decoded) and data must stay inside it.

#include "DriverFuzz.h"

#include "../objects/MessageRouter.h"
#include "../objects/MrRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    if (size > 0xFFFF)
        return 0;
    const korvo::fuzz::ExactBuffer request(data, size);
    MrRequest decoded;
    decoded.lpbyRequest = request.data();
    decoded.wRequestLength = static_cast<uint16_t>(size);
    if (!MR_DecodeRequest(&decoded))
        return 0;
    request.expectInside(decoded.lpbyPath, 2u * decoded.byPathWords, "path");
    request.expectInside(decoded.lpbyData, decoded.wDataLength, "request data");
    request.expectInside(decoded.stPath.lpDataSegment, 2u * decoded.stPath.wDataSegmentWords, "data segment");
    request.expectInside(decoded.stPath.lpSafetySegment, 2u * decoded.stPath.wSafetySegmentWords,
                         "safety segment");
    return 0;
}
