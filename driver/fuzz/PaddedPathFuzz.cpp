// A padded EPATH of a request or a connection request, its size in words
// being the input's size (an odd last byte is left out).

#include "DriverFuzz.h"

#include "../connections/TsPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DriverFuzzStart();
    const size_t words = (size / 2) > 0xFFFF ? 0xFFFF : size / 2;
    const korvo::fuzz::ExactBuffer path(data, 2 * words);
    TS_PathInfo info{};
    CipStatusPair status{};
    if (TS_DecodePaddedPath(&info, static_cast<uint16_t>(words), path.data(), &status) == 0)
        return 0;
    path.expectInside(info.lpDataSegment, 2u * info.wDataSegmentWords, "data segment");
    path.expectInside(info.lpSafetySegment, 2u * info.wSafetySegmentWords, "safety segment");
    TS_TracePath(&info);
    return 0;
}
