#pragma once
// Helpers for the I/O tests: a fixture with the mail pool, the I/O tables
// and the socket task's queue (not running, so that every produced frame
// waits there to be read), a link set up as an I/O connection, and the
// frames in both directions as bytes.

#include "IoImageBytes.h"

#include "../../connections/LinkRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace ciplink::test
