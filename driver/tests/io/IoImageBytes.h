#pragma once
// The bytes of a scanner configuration image with devices and class 0/1
// connection records, for the I/O tests and the I/O benchmark.

#include <cstdint>
#include <string>
#include <vector>

namespace ciplink::test {

// A connection record of a scanner configuration image: by default a
// class 1 cyclic exclusive owner at 10 ms both ways, point to point, O->T
// with a run/idle header and 4 data bytes, T->O without header and 8.
struct ImageConnection
{
    uint16_t number = 1;
    uint16_t device = 1;
    uint16_t flags = 0x0020; // O->T run/idle, T->O no header
    uint32_t originatorSerial = 0x4B4F5256;
    uint8_t multiplier = 0;
    uint8_t transport = 0x01;
    uint32_t rpiOT = 10000;
    uint16_t netOT = 0x4000 | 10;
    uint32_t rpiTO = 10000;
    uint16_t netTO = 0x4000 | 10;
    std::vector<uint8_t> path = {0x20, 0x04, 0x24, 0x01, 0x2C, 150, 0x2C, 100};
    std::u16string name = u"Drive";
    uint16_t inputOffset = 0;
    uint16_t inputSize = 8;
    uint16_t outputOffset = 0;
    uint16_t outputSize = 4;
    uint16_t rackType = 0;
    uint16_t headAndSlot = 0;
};

struct ImageDevice
{
    uint16_t number;
    uint32_t ip;
};

// An assembly record of the adapter side: instance, role type, kind
// (real-time format), data size, pairing, local slave, shared offset.
struct ImageAssembly
{
    uint16_t instance;
    uint16_t roleType;
    uint16_t kind;
    uint16_t size;
    uint16_t pairing;
    uint16_t localSlave;
    uint16_t offset;
};

// The bytes of one connection record, as the image holds it.
std::vector<uint8_t> ConnectionRecordBytes(const ImageConnection& connection);
// A whole image: header, configuration and parameter sections, devices
// (class 3 defaults) and connections; `ioControl` the control data mode.
std::vector<uint8_t> ScannerImageBytes(const std::vector<ImageDevice>& devices,
                                       const std::vector<ImageConnection>& connections,
                                       uint16_t ioControl = 0,
                                       const std::vector<ImageAssembly>& assemblies = {});
// Where the image's connection records start.
constexpr uint32_t kImageConnectionsOffset = 76;

} // namespace ciplink::test
