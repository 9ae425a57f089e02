// The CPF part of a received SendRRData or SendUnitData: the frame layer
// unpacks it down to its CIP data and reads the socket address items of an
// unconnected frame; every pointer it keeps must stay inside the part.

#include "DriverFuzz.h"

#include "../network/PfFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    const korvo::fuzz::ExactBuffer cpf(data, size);
    PfFrame frame;
    PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(size));
    if (!PF_UnEncapsuleFrame(frame))
        return 0;
    if (frame.lpBufEndItemPtr < frame.lpBufCurrentPtr)
        std::abort();
    cpf.expectInside(frame.lpBufCurrentPtr,
                     static_cast<size_t>(frame.lpBufEndItemPtr - frame.lpBufCurrentPtr), "CIP data");
    cpf.expectInside(frame.extraItems, frame.wExtraItemsSize, "socket address items");
    uint32_t ipOT = 0;
    uint32_t ipTO = 0;
    uint16_t portOT = 0;
    uint16_t portTO = 0;
    PF_GetSocketAddrInfoItem(frame, &ipOT, &portOT, &ipTO, &portTO);
    return 0;
}
