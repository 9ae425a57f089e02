// The reply data of a successful Forward_Open (or Large_Forward_Open) as a
// device sends it.

#include "DriverFuzz.h"

#include "../connections/ForwardOpenCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    const korvo::fuzz::ExactBuffer reply(data, size);
    ciplink::ForwardOpenReply decoded{};
    if (ciplink::DecodeForwardOpenReply(reply.data(), static_cast<uint32_t>(size), decoded) &&
        ciplink::kForwardOpenReplySize + 2u * decoded.applicationReplyWords > size)
        std::abort();
    return 0;
}
