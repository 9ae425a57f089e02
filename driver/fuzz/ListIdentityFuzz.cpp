// A ListIdentity reply as a device (or anything on the network) sends it:
// an accepted reply names its product by a pointer into the packet, which
// must stay inside it.

#include "DriverFuzz.h"

#include "../network/EpicListIdentity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    const korvo::fuzz::ExactBuffer packet(data, size);
    ListIdentityReply reply;
    const ListIdentityVerdict verdict =
        EPIC_DecodeListIdentityReply(packet.data(), static_cast<uint32_t>(size), 0x7F000001u, reply);
    if (verdict == ListIdentityVerdict::Accepted || verdict == ListIdentityVerdict::NoAddress) {
        packet.expectInside(reply.item.pbyProductName, reply.item.byProductNameLength, "product name");
        if (reply.itemLength + 30u > size)
            std::abort();
    }
    return 0;
}
