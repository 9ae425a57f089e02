// A Message Router reply as it comes back from a device (the originator's
// reply road), and as the application hands one to the explicit-message
// server: the data each splitter points at must stay inside the reply.

#include "DriverFuzz.h"

#include "../connections/ForwardOpenCodec.h"
#include "../objects/ExpMsgServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    const korvo::fuzz::ExactBuffer reply(data, size);
    ciplink::MessageRouterReply header{};
    if (ciplink::DecodeMessageRouterReply(reply.data(), static_cast<uint32_t>(size), header))
        reply.expectInside(header.data, header.dataLength, "reply data");
    if (size <= 0xFFFF) {
        EmsrvReplyParts parts;
        if (EMSRV_SplitReply(reply.data(), static_cast<uint16_t>(size), parts))
            reply.expectInside(parts.lpbyData, parts.wDataLength, "server reply data");
    }
    return 0;
}
