// Reading ListIdentity replies: what a device sends, what is refused, and
// the address a detected device gets; and this stack's own reply.

#include "EpicTestSupport.h"

#include "../../network/EpicListIdentity.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ciplink::test {
namespace {

// Handed to the decoder as the address a reply came from. It equals the address inside kReply, so
// the undamaged reply claims no other address.
constexpr uint32_t kSource = 0x7F0A0105; // 127.10.1.5

// A reply as a device writes it: "Test Adapter 1" from 127.10.1.5.
const char* const kReply =
    "6300 3000 00000000 00000000 0000000000000000 00000000" // header, length 48
    "0100 0c00 2a00"                                        // one identity item of 42 bytes
    "0100 0002 af12 7f0a0105 0000000000000000"              // version 1, socket address 127.10.1.5:44818
    "0100 0c00 0500 0302 3000 c0b0a000" // vendor 1, type 12, product 5, rev 3.2, status, serial
    "08 41646170746572 31 03";          // name "Adapter1", state 3

// Gives each caller its own 72 bytes to damage. The tests patch by offset: declared data length at
// 2, item count at 24, item type at 26, item length at 28, item from 30 on. Within the item the
// address is at 6, the name length at 32, and the state byte follows the name.
std::vector<uint8_t> Reply()
{
    return Hex(kReply);
}

TEST(CipLinkListIdentity, DecodesADeviceReply)
{
    const std::vector<uint8_t> packet = Reply();
    ListIdentityReply reply;
    ASSERT_EQ(EPIC_DecodeListIdentityReply(packet.data(), packet.size(), kSource, reply),
              ListIdentityVerdict::Accepted);
    const EpicIdentityItem& item = reply.item;
    EXPECT_EQ(item.wEncapsulationVersion, 1);
    EXPECT_EQ(item.wSocketFamily, 2);
    // The socket address is big-endian, unlike the fields around it: bytes af 12 read as 0xAF12,
    // which is 44818.
    EXPECT_EQ(item.wSocketPort, 44818);
    EXPECT_EQ(item.dwSocketIpAddress, kSource);
    EXPECT_EQ(item.wVendorId, 1);
    EXPECT_EQ(item.wDeviceType, 12);
    EXPECT_EQ(item.wProductCode, 5);
    EXPECT_EQ(item.byMajorRevision, 3);
    EXPECT_EQ(item.byMinorRevision, 2);
    EXPECT_EQ(item.wStatus, 0x0030);
    // Little-endian: bytes c0 b0 a0 00 give 0x00A0B0C0.
    EXPECT_EQ(item.dwSerialNumber, 0x00A0B0C0u);
    EXPECT_EQ(item.byProductNameLength, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.pbyProductName), 8), "Adapter1");
    EXPECT_EQ(item.byState, 3);
    // 33 bytes up to and including the name length, 8 of name and 1 of state.
    EXPECT_EQ(reply.itemLength, 42);
    EXPECT_FALSE(reply.claimedOtherAddress);
}

TEST(CipLinkListIdentity, AnotherClaimedAddressKeepsTheSource)
{
    std::vector<uint8_t> packet = Reply();
    packet[24 + 2 + 4 + 6 + 3] = 0x09; // claims 127.10.1.9
    ListIdentityReply reply;
    ASSERT_EQ(EPIC_DecodeListIdentityReply(packet.data(), packet.size(), kSource, reply),
              ListIdentityVerdict::Accepted);
    EXPECT_TRUE(reply.claimedOtherAddress);
    EXPECT_EQ(reply.claimedIp, 0x7F0A0109u);
    // The address used for the device stays the packet's source; the differing claim is only
    // reported beside it.
    EXPECT_EQ(reply.item.dwSocketIpAddress, kSource);
}

// One way to spoil a good reply and the verdict it must get. damage is a plain function pointer,
// so the table's lambdas cannot capture anything.
struct BadReply
{
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
    ListIdentityVerdict verdict;
};

// Stores low byte first, as the encapsulation header and item head expect: 1391 (0x056F) becomes
// 6F 05. Both bytes must already exist, since the index is not checked.
void SetU16(std::vector<uint8_t>& packet, size_t at, uint16_t value)
{
    packet[at] = static_cast<uint8_t>(value);
    packet[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Several entries break more than one rule, so the verdicts also fix the order of the checks.
// Declaring 1391 on a 72-byte packet gives TooLong, not BadLength, and an item length of 43 or 41
// against 42 bytes of data counts as BadItemCount, not BadItemLength.
const BadReply kBadReplies[] = {
    {"header only", [](std::vector<uint8_t>& p) { p.resize(20); }, ListIdentityVerdict::TooShort},
    {"cut after 50 bytes", [](std::vector<uint8_t>& p) { p.resize(50); }, ListIdentityVerdict::BadLength},
    {"one byte more than declared", [](std::vector<uint8_t>& p) { p.push_back(0); },
     ListIdentityVerdict::BadLength},
    {"declares 1391", [](std::vector<uint8_t>& p) { SetU16(p, 2, 1391); }, ListIdentityVerdict::TooLong},
    {"declares 1406 (oversized)",
     [](std::vector<uint8_t>& p) {
         // Declared and real length agree here, so only the size limit can refuse the packet.
         SetU16(p, 2, 1406);
         p.resize(24 + 1406);
     },
     ListIdentityVerdict::TooLong},
    {"no item head",
     [](std::vector<uint8_t>& p) {
         p.resize(28);
         // The 4 declared bytes hold the item count and type but no item length.
         SetU16(p, 2, 4);
     },
     ListIdentityVerdict::TooShort},
    {"item count 0", [](std::vector<uint8_t>& p) { SetU16(p, 24, 0); }, ListIdentityVerdict::BadItemCount},
    {"item count 2 with one item", [](std::vector<uint8_t>& p) { SetU16(p, 24, 2); },
     ListIdentityVerdict::BadItemCount},
    {"item longer than the data", [](std::vector<uint8_t>& p) { SetU16(p, 28, 43); },
     ListIdentityVerdict::BadItemCount},
    {"item shorter than the data", [](std::vector<uint8_t>& p) { SetU16(p, 28, 41); },
     ListIdentityVerdict::BadItemCount},
    {"not an identity item", [](std::vector<uint8_t>& p) { SetU16(p, 26, 0x0086); },
     ListIdentityVerdict::BadItemType},
    {"name runs past the item", [](std::vector<uint8_t>& p) { p[30 + 32] = 9; },
     ListIdentityVerdict::BadItemLength},
    {"name shorter than the item", [](std::vector<uint8_t>& p) { p[30 + 32] = 7; },
     ListIdentityVerdict::BadItemLength},
    {"item without its fixed fields",
     [](std::vector<uint8_t>& p) {
         // Header and item length are both corrected to match the 50 bytes left, so the refusal
         // comes from the item being too small for its fixed fields.
         p.resize(30 + 20);
         SetU16(p, 2, 26);
         SetU16(p, 28, 20);
     },
     ListIdentityVerdict::BadItemLength},
    {"name of 33 bytes",
     [](std::vector<uint8_t>& p) {
         // Rebuilds the tail from the name length on: 33, the name, the state. The item is 34 + 33
         // = 67 bytes and the data 73, all consistent, which leaves the name limit as the only
         // broken rule.
         p.resize(30 + 33);
         p[30 + 32] = 33;
         p.insert(p.end(), 33, 'x');
         p.push_back(3);
         SetU16(p, 2, static_cast<uint16_t>(p.size() - 24));
         SetU16(p, 28, 34 + 33);
     },
     ListIdentityVerdict::BadNameLength},
    {"claims 0.0.0.0", [](std::vector<uint8_t>& p) { std::memset(p.data() + 30 + 6, 0, 4); },
     ListIdentityVerdict::NoAddress},
};

TEST(CipLinkListIdentity, RefusesRepliesWhoseLengthsDoNotHold)
{
    for (const BadReply& bad : kBadReplies) {
        // A fresh copy per entry keeps one entry's damage out of the next.
        std::vector<uint8_t> packet = Reply();
        bad.damage(packet);
        ListIdentityReply reply;
        EXPECT_EQ(EPIC_DecodeListIdentityReply(packet.data(), packet.size(), kSource, reply), bad.verdict)
            << bad.what;
    }
}

// The longest name taken, the counterpart of the 33-byte entry in kBadReplies.
TEST(CipLinkListIdentity, NameOf32BytesIsAccepted)
{
    std::vector<uint8_t> packet = Reply();
    packet.resize(30 + 32);
    packet.push_back(32);
    packet.insert(packet.end(), 32, 'n');
    packet.push_back(0x07);
    // 96 - 24 = 72 fits the low byte, and the high byte is already 0 in kReply; the item length of
    // 66 below works the same way.
    packet[2] = static_cast<uint8_t>(packet.size() - 24);
    packet[28] = 34 + 32;
    ListIdentityReply reply;
    ASSERT_EQ(EPIC_DecodeListIdentityReply(packet.data(), packet.size(), kSource, reply),
              ListIdentityVerdict::Accepted);
    EXPECT_EQ(reply.item.byProductNameLength, 32);
    EXPECT_EQ(reply.item.byState, 0x07);
}

TEST(CipLinkListIdentity, OwnReplyIsWhatTheReaderAccepts)
{
    // The writer's input is packed as in the item from the vendor on: 14 bytes of fixed fields,
    // the name length at 14, the name from 15.
    uint8_t values[kIdentityValuesSize] = {};
    const uint8_t fields[] = {0x01, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x03, 0x02,
                              0x30, 0x00, 0xC0, 0xB0, 0xA0, 0x00, 0x08};
    std::memcpy(values, fields, sizeof fields);
    std::memcpy(values + 15, "Adapter1", 8);
    const uint8_t context[8] = {};
    uint8_t out[kMaxListIdentityReply];
    const uint32_t size = EPIC_WriteListIdentityReply(out, context, kSource, values);
    // The same identity, address and zero sender context as kReply, so the two packets may differ
    // only in the last byte, the state.
    std::vector<uint8_t> expected = Reply();
    expected.back() = 0xFF; // this stack answers state "unknown"
    EXPECT_EQ(std::vector<uint8_t>(out, out + size), expected);
}

TEST(CipLinkListIdentity, OwnReplyCutsTheNameTo32)
{
    uint8_t values[kIdentityValuesSize] = {};
    // A length byte far above the limit, with only 32 name bytes filled in.
    values[14] = 200;
    std::memset(values + 15, 'z', 32);
    uint8_t out[kMaxListIdentityReply];
    const uint32_t size = EPIC_WriteListIdentityReply(out, nullptr, kSource, values);
    // A name cut to 32 fills the largest reply exactly: 24 header, 6 item count and head, 34
    // fixed, 32 name, 96 bytes in all.
    EXPECT_EQ(size, kMaxListIdentityReply);
    ListIdentityReply reply;
    // Acceptance shows that the written name length was cut too, since a leftover 200 would not
    // match the item.
    EXPECT_EQ(EPIC_DecodeListIdentityReply(out, size, kSource, reply), ListIdentityVerdict::Accepted);
}

} // namespace
} // namespace ciplink::test
