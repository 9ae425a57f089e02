// A tiny library for the tests that exports a version query as the common
// control libraries do: a 20-byte record of size, major, minor, build and
// platform.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t DllGetVersion(std::uint32_t* info)
{
    if (!info || info[0] != 20)
        return -1;
    info[1] = 5;       // major
    info[2] = 0x10082; // minor: only its low 16 bits count
    info[3] = 1234;    // build
    info[4] = 2;       // platform
    return 0;
}
