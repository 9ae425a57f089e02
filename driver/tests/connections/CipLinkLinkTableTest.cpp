// The used-link list, the link image and the matching of replies to links.

#include "../stack/MessagingTestSupport.h"

#include "../../connections/CipFrame.h"
#include "../../connections/LinkRecord.h"
#include "../../connections/LinkTable.h"
#include "wire/ByteReader.h"
#include "../../os/ErrorCounters.h"
#include "../../stack/ScannerDevices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ciplink::test {
namespace {

using CipLinkLinkTable = MessagingFixture;

// The number is device * 3 + link, with links counted from 1: 256 * 3 + 3 = 771. Devices run from
// 0 to 256, and a device or link beyond the range gives null instead of a neighbour's record.
// Replies find their link by this number, so it has to be unique.
TEST_F(CipLinkLinkTable, DeviceLinksAreNumberedInTableOrder)
{
    EXPECT_EQ(SCN_DeviceLink(0, 1)->dwLinkId, 1u);
    EXPECT_EQ(SCN_DeviceLink(0, 3)->dwLinkId, 3u);
    EXPECT_EQ(SCN_DeviceLink(256, 3)->dwLinkId, 771u);
    EXPECT_EQ(SCN_DeviceLink(256, 4), nullptr);
    EXPECT_EQ(SCN_DeviceLink(257, 1), nullptr);
}

// The list refers to the caller's records and does not own them. Entries come out in the order
// they were added.
TEST_F(CipLinkLinkTable, MembershipAndSnapshot)
{
    LinkRecord* first = SCN_DeviceLink(1, 1);
    LinkRecord* second = SCN_DeviceLink(1, 2);
    first->wUsedBy = USEDBY_EM_REQUEST;
    first->dwLinkTTL = 5000;
    ASSERT_TRUE(LNK_AddUsedLink(first));
    ASSERT_TRUE(LNK_AddUsedLink(second));
    std::vector<UsedLinkEntry> entries(kUsedLinkCapacity);
    // The count is passed both ways: the room in the array goes in, the number of entries comes
    // out. Room for less than the full capacity is refused, even though only two links are in use.
    uint32_t count = kUsedLinkCapacity - 1;
    EXPECT_FALSE(LNK_GetUsedLinks(entries.data(), &count));
    count = kUsedLinkCapacity;
    ASSERT_TRUE(LNK_GetUsedLinks(entries.data(), &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(entries[0].lpLink, first);
    EXPECT_EQ(entries[0].dwLinkTTL, 5000u);
    EXPECT_EQ(entries[0].dwUsedBy, 6u);

    // Removal also resets the link's state to free. A second removal changes nothing in the list
    // but is counted as an error, and the other link stays a member.
    EXPECT_TRUE(LNK_RemoveUsedLink(first));
    EXPECT_EQ(first->wUsedBy, USEDBY_FREE);
    EXPECT_FALSE(LNK_RemoveUsedLink(first));
    EXPECT_EQ(AS_GetErrorCounter(42), 1);
    EXPECT_EQ(LNK_UsedLinkCount(), 1u);
}

// The link beyond the capacity is refused and counted. The records are local to this test and the
// list keeps pointers to them, so they must be removed before the vector is destroyed.
TEST_F(CipLinkLinkTable, ListHoldsAtMostItsCapacity)
{
    std::vector<LinkRecord> links(kUsedLinkCapacity + 1);
    for (uint32_t i = 0; i < kUsedLinkCapacity; ++i)
        ASSERT_TRUE(LNK_AddUsedLink(&links[i]));
    EXPECT_FALSE(LNK_AddUsedLink(&links[kUsedLinkCapacity]));
    EXPECT_EQ(AS_GetErrorCounter(41), 1);
    for (uint32_t i = 0; i < kUsedLinkCapacity; ++i)
        LNK_RemoveUsedLink(&links[i]);
}

// Fixes the layout of the image, in which some fields are wider or in another order than in the
// record.
TEST_F(CipLinkLinkTable, LinkImageIsByteExact)
{
    LinkRecord link{};
    link.wGeneralStatus = 0x01;
    link.wExtendedStatus = 0x0100;
    link.CID_Prod = 0x11223344;
    link.CID_Cons = 0x40650098;
    link.O_to_T_API = 1;
    link.T_to_O_API = 2;
    link.dwRpiOT = 3;
    link.dwRpiTO = 4;
    link.wNetParamOT = 0x43FF;
    link.wNetParamTO = 0x4200;
    link.wTriadSerial = 0x98;
    link.wOriginatorVendorId = 0x1234;
    link.dwOriginatorSerial = 0xA1B2C3D4;
    std::memcpy(link.abyIoData, "\x01\x02\x03\x04\x05", 5);
    link.dwForeignIp = 0x0A000001;
    link.wForeignPort = 2222;
    link.dwLocalIp = 0xEFC00101;
    link.wLocalPort = 2223;
    // Each byte holds 0xA0 plus its own offset, so a value read from the image tells which part of
    // the socket data it came from.
    for (uint32_t i = 0; i < kLinkIoSocketDataSize; ++i)
        link.abyIoSocketData[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t image[kLinkImageSize] = {};
    uint32_t size = 0;
    ASSERT_TRUE(LNK_GetLinkInfo(&link, image, &size));
    ASSERT_EQ(size, kLinkImageSize);
    korvo::wire::ByteReader in(image, size);
    EXPECT_EQ(in.u16(), 0x01);
    EXPECT_EQ(in.u16(), 0x0100);
    EXPECT_EQ(in.u32(), 0x11223344u);
    // Skips the consumer ID, both actual and both requested intervals: 8 + 5 * 4 = 28. The 16-bit
    // network parameters behind them take 32 bits each in the image.
    in.seek(28);
    EXPECT_EQ(in.u32(), 0x43FFu);
    EXPECT_EQ(in.u32(), 0x4200u);
    EXPECT_EQ(in.u16(), 0x98);
    in.skip(2);
    EXPECT_EQ(in.u32(), 0xA1B2C3D4u);
    // The first four bytes of the I/O data read as one little-endian number; the fifth does not
    // appear in the image.
    EXPECT_EQ(in.u32(), 0x04030201u);
    EXPECT_EQ(in.u32(), 0x0A000001u);
    EXPECT_EQ(in.u16(), 2222);
    EXPECT_EQ(in.u32(), 0xEFC00101u);
    EXPECT_EQ(in.u16(), 2223);
    EXPECT_EQ(in.u32(), 0xA3A2A1A0u); // socket data from byte 0
    EXPECT_EQ(in.u32(), 0xABAAA9A8u); // from its 9th byte
    EXPECT_EQ(in.u16(), 0xADACu);     // from its 13th
    EXPECT_EQ(in.u32(), 0xB3B2B1B0u); // from its 17th
    // Bytes 14 and 15 come after bytes 16 to 19, and bytes 4 to 7 are left out, so this part
    // cannot be copied as one block.
    EXPECT_EQ(in.u16(), 0xAFAEu);     // from its 15th
    EXPECT_TRUE(in.ok());
    EXPECT_FALSE(LNK_GetLinkInfo(nullptr, image, &size));
}

// The type is in bits 13 and 14 of the 16-bit parameters and in bits 29 and 30 of the 32-bit ones.
// The size is in the low nine or the low sixteen bits, so 0x0586 gives 1414. The 16-bit fields
// keep their values when the flag is set, and the second half proves that they are then ignored.
TEST_F(CipLinkLinkTable, ConnectionTypesAndSizesFollowTheLargeFlag)
{
    LinkRecord link{};
    link.wNetParamOT = 0x43FF; // point-to-point, 511
    link.wNetParamTO = 0x2000; // multicast, 0
    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(&link, &ot, &to);
    EXPECT_EQ(ot, kLinkConnectionPointToPoint);
    EXPECT_EQ(to, kLinkConnectionMulticast);
    LNK_GetConnectionSizes(&link, &ot, &to);
    EXPECT_EQ(ot, 511);
    link.dwLarge = 1;
    link.dwLargeNetParamOT = 0x42000586;
    link.dwLargeNetParamTO = 0x22000010;
    LNK_GetConnectionTypes(&link, &ot, &to);
    EXPECT_EQ(ot, kLinkConnectionPointToPoint);
    EXPECT_EQ(to, kLinkConnectionMulticast);
    LNK_GetConnectionSizes(&link, &ot, &to);
    EXPECT_EQ(ot, 1414);
    EXPECT_EQ(to, 16);
}

// Puts one pending request, transaction 77 on device 129's link 2, into the used list and then
// offers it frames that differ from the right one in a single point. The second device exists only
// as a wrong sender.
class CipLinkReplyMatching : public MessagingFixture
{
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        first = MakeDevice(129, 0x7F0D0101);
        second = MakeDevice(130, 0x7F0D0102);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        link = SCN_DeviceLink(129, 2);
        link->wTransactionNumber = 77;
        link->wUsedBy = USEDBY_EM_REQUEST;
        ASSERT_TRUE(LNK_AddUsedLink(link));
    }

    // Builds a frame that matches the pending request when given 77, the link's number and the
    // first device.
    CipReplyFrame Frame(uint16_t transaction, uint32_t linkId, const ScnDevice* from) const
    {
        CipReplyFrame frame{};
        frame.wCipType = kCipUnconnected;
        LNK_PutSenderContext(frame.abySenderContext, transaction, 5, linkId);
        frame.lpDevice = from;
        return frame;
    }

    ScnDevice* first = nullptr;
    ScnDevice* second = nullptr;
    LinkRecord* link = nullptr;
};

// Both parts of the context must fit. A stale transaction on an existing link and a number that no
// link has (999 is above the highest, 771) are refused and counted separately.
TEST_F(CipLinkReplyMatching, SenderContextNamesTheLinkAndTransaction)
{
    EXPECT_EQ(LNK_ResearchLink(Frame(77, link->dwLinkId, first)), link);
    EXPECT_EQ(LNK_ResearchLink(Frame(78, link->dwLinkId, first)), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorLinkBadTransaction), 1);
    EXPECT_EQ(LNK_ResearchLink(Frame(77, 999, first)), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorLinkNotFound), 1);
}

// A correct context is not enough: the frame must also come from the device that owns the link.
// The refusals leave the link in the list, so the last frame still finds it.
TEST_F(CipLinkReplyMatching, AnotherDeviceCannotAnswer)
{
    EXPECT_EQ(LNK_ResearchLink(Frame(77, link->dwLinkId, second)), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorLinkWrongDevice), 1);
    // Without the session's device the peer address decides.
    CipReplyFrame byAddress = Frame(77, link->dwLinkId, nullptr);
    byAddress.dwPeerIp = 0x7F0D0102;
    EXPECT_EQ(LNK_ResearchLink(byAddress), nullptr);
    byAddress.dwPeerIp = 0x7F0D0101;
    EXPECT_EQ(LNK_ResearchLink(byAddress), link);
}

// Context and device are right here, so the frame type alone causes the refusal.
TEST_F(CipLinkReplyMatching, UnknownFrameTypeIsCounted)
{
    CipReplyFrame frame = Frame(77, link->dwLinkId, first);
    frame.wCipType = 9;
    EXPECT_EQ(LNK_ResearchLink(frame), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(kErrorLinkUnknownType), 1);
}

} // namespace
} // namespace ciplink::test
