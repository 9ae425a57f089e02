#pragma once
// Helpers for the I/O tests: a fixture with the mail pool, the I/O tables
// and the socket task's queue (not running, so that every produced frame
// waits there to be read), a link set up as an I/O connection, and the
// frames in both directions as bytes.

#include "../../connections/LinkRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ciplink::test {

// One mail the I/O layer posted to the network.
struct PostedMail
{
    uint16_t event;
    uint8_t udpParameters[20];
    std::vector<uint8_t> bytes;
    uint32_t group;  // join and leave mails
    uint32_t linkId; // join mails
};

class IoFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A class 1 (or 0) link: peer, IDs, transport, flags, sizes (in the
    // normal network parameters, point to point both ways).
    static void MakeIoLink(LinkRecord& link, uint8_t transport, uint16_t flags, uint32_t peerIp = 0x7F000002,
                           int32_t producedId = 0x1111, int32_t consumedId = 0x2222, uint16_t otSize = 12,
                           uint16_t toSize = 12);
    // Every mail posted since the last call.
    static std::vector<PostedMail> TakeMails();
    // A received datagram (the CPF part) from sourceIp, through the frame
    // layer's receive road.
    static void Receive(const std::vector<uint8_t>& datagram, uint32_t sourceIp);
};

// The datagram of a class 0/1 frame: sequenced address, connected data.
std::vector<uint8_t> IoDatagram(uint32_t connectionId, uint32_t sequence, const std::vector<uint8_t>& item);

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

// The bytes of one connection record, as the image holds it.
std::vector<uint8_t> ConnectionRecordBytes(const ImageConnection& connection);
// A whole image: header, configuration and parameter sections, devices
// (class 3 defaults) and connections; `ioControl` the control data mode.
std::vector<uint8_t> ScannerImageBytes(const std::vector<ImageDevice>& devices,
                                       const std::vector<ImageConnection>& connections,
                                       uint16_t ioControl = 0);
// Where the image's connection records start.
constexpr uint32_t kImageConnectionsOffset = 76;

} // namespace ciplink::test
