// The Ethernet Link object: attribute layouts and the rules for a new
// interface control value.

#include "ObjectsTestSupport.h"

#include "wire/CipVocabulary.h"
#include "../../objects/EthernetLinkObject.h"

namespace ciplink::test {
namespace {

// Creates the standard objects on top of the base fixture, so that requests to class 0xF6 reach
// the Ethernet Link object through the same service entry as the other classes.
class CipLinkEthernetLinkObject : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        CreateStandardObjects();
    }
};

// With no hook to supply values the object still answers with success and zeros. The size is the
// 4-byte reply header and 113 attribute bytes: 4 + 4 + 6 + 44 + 48 + 4 + 1 + 1 + 1.
TEST_F(CipLinkEthernetLinkObject, GetAttributesAllIs117BytesOfZerosWithEmptyHooks)
{
    const Bytes reply = ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF6, 1)));
    EXPECT_EQ(reply.size(), 117u);
    EXPECT_EQ(reply, Reply(korvo::cip::service::kGetAttributesAll, 0, Bytes(113, 0)));
}

// Values hook that ignores the interface number. It sets only the first interface counter and the
// last media counter, which mark the two ends of the counter area in the reply.
bool SampleValues(uint16_t, EthernetLinkValues& values)
{
    values.dwInterfaceSpeed = 100;
    values.dwInterfaceFlags = 0x0F;
    for (uint8_t i = 0; i < 6; ++i)
        values.abyPhysicalAddress[i] = static_cast<uint8_t>(0x10 + i);
    values.adwInterfaceCounters[0] = 0x01020304;
    values.adwMediaCounters[11] = 0xA0B0C0D0;
    values.wControlBits = 1;
    values.wForcedInterfaceSpeed = 0;
    values.byInterfaceType = 2;
    values.byInterfaceState = 1;
    values.byAdminState = 1;
    return true;
}

TEST_F(CipLinkEthernetLinkObject, AttributesAreLaidOutInOrder)
{
    ETH_SetUserHooks(SampleValues, nullptr);
    const Bytes reply = ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF6, 1)));
    ASSERT_EQ(reply.size(), 117u);
    // Speed and flags as 32-bit values, low byte first, then the first two bytes of the physical
    // address, which has no length in front of it.
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 14), (Bytes{100, 0, 0, 0, 0x0F, 0, 0, 0, 0x10, 0x11}));
    // The header, speed, flags and address take 4 + 4 + 4 + 6 = 18 bytes, so the interface
    // counters start here.
    EXPECT_EQ(Bytes(reply.begin() + 18, reply.begin() + 22), (Bytes{4, 3, 2, 1}));
    // Media counter 11 lies at 18 + 44 + 11 * 4 = 106. After it come the control bits, the forced
    // speed and the three single-byte attributes, up to byte 117.
    EXPECT_EQ(Bytes(reply.begin() + 106, reply.end()), (Bytes{0xD0, 0xC0, 0xB0, 0xA0, 1, 0, 0, 0, 2, 1, 1}));

    struct Case
    {
        uint16_t attribute;
        size_t length;
        uint8_t status;
    };
    // The lengths of attributes 1 to 9 add up to the 113 bytes of the full reply. Attributes 10
    // and 11 are refused and bring no data.
    const Case cases[] = {{1, 4, 0},
                          {2, 4, 0},
                          {3, 6, 0},
                          {4, 44, 0},
                          {5, 48, 0},
                          {6, 4, 0},
                          {7, 1, 0},
                          {8, 1, 0},
                          {9, 1, 0},
                          {10, 0, korvo::cip::status::kAttributeNotSupported},
                          {11, 0, korvo::cip::status::kAttributeNotSupported}};
    for (const Case& c : cases) {
        const Bytes single =
            ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF6, 1, c.attribute)));
        // The size is unsigned, so subtracting 4 from a shorter reply would wrap round to a huge
        // length.
        ASSERT_GE(single.size(), 4u);
        EXPECT_EQ(single[2], c.status) << "attribute " << c.attribute;
        EXPECT_EQ(single.size() - 4, c.length) << "attribute " << c.attribute;
    }
}

// The 11 interface counters give 44 bytes and the 12 media counters 48. The physical address,
// although readable, is refused for this service.
TEST_F(CipLinkEthernetLinkObject, GetAndClearAnswersOnlyTheCounters)
{
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAndClear, LogicalPath(0xF6, 1, 4))).size(),
              4u + 44);
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAndClear, LogicalPath(0xF6, 1, 5))).size(),
              4u + 48);
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAndClear, LogicalPath(0xF6, 1, 3))),
              Reply(korvo::cip::service::kGetAndClear, korvo::cip::status::kAttributeNotSupported));
}

// Calls the check directly with no fixture, since it needs only the two values. Bit 0 of the
// control bits is auto-negotiation and bit 1 full duplex.
TEST(CipLinkEthInterfaceControl, RulesOfAttribute6)
{
    struct Case
    {
        uint16_t controlBits;
        uint16_t speed;
        uint8_t status;
    };
    // Auto-negotiation together with a forced setting is a state conflict, while a forced setting
    // that is incomplete or out of range is an invalid value. Control bits 4 lie outside the two
    // known bits and fail even with a good speed of 10.
    const Case cases[] = {
        {1, 0, 0},                                          // auto-negotiate
        {1, 100, korvo::cip::status::kObjectStateConflict}, // auto-negotiate with a forced speed
        {3, 0, korvo::cip::status::kObjectStateConflict},   // auto-negotiate with forced duplex
        {2, 0, korvo::cip::status::kInvalidAttributeValue}, // forced duplex without a speed
        {2, 100, 0},                                        // forced full duplex at 100
        {0, 10, 0},                                         // forced half duplex at 10
        {0, 0, korvo::cip::status::kInvalidAttributeValue}, // nothing at all
        {0, 1000, korvo::cip::status::kInvalidAttributeValue},
        {4, 10, korvo::cip::status::kInvalidAttributeValue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ETH_ValidInterfaceControl(c.controlBits, c.speed), c.status)
            << "bits " << c.controlBits << " speed " << c.speed;
}

// Sends the same rules through the service. The data is the control bits and then the speed, both
// low byte first, so E8 03 is a speed of 1000.
TEST_F(CipLinkEthernetLinkObject, SetAttributeSingle)
{
    struct Case
    {
        uint16_t attribute;
        Bytes data;
        uint8_t status;
    };
    // A refused attribute is reported ahead of its length: the single byte for attribute 5, which
    // is 48 bytes long, still gives not settable and not a data error. Attributes 7 and 9 can be
    // read, yet a set answers that they are not supported.
    const Case cases[] = {
        {6, {1, 0, 0, 0}, 0},
        {6, {1, 0, 100, 0}, korvo::cip::status::kObjectStateConflict},
        {6, {2, 0, 0, 0}, korvo::cip::status::kInvalidAttributeValue},
        {6, {0, 0, 0xE8, 0x03}, korvo::cip::status::kInvalidAttributeValue},
        {6, {1, 0, 0}, korvo::cip::status::kNotEnoughData},
        {7, {1}, korvo::cip::status::kAttributeNotSupported},
        {9, {1}, korvo::cip::status::kAttributeNotSupported},
        {10, {0}, korvo::cip::status::kAttributeNotSupported},
        {1, {0, 0, 0, 0}, korvo::cip::status::kAttributeNotSettable},
        {5, {0}, korvo::cip::status::kAttributeNotSettable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServeClass(Request(korvo::cip::service::kSetAttributeSingle,
                                     LogicalPath(0xF6, 1, c.attribute), c.data)),
                  Reply(korvo::cip::service::kSetAttributeSingle, c.status))
            << "attribute " << c.attribute;
}

// Revision 3, highest instance 1 and one instance. Attribute 1 read alone must agree with the
// first word.
TEST_F(CipLinkEthernetLinkObject, ClassLevelAnswersRevision3)
{
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF6, 0))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, {3, 0, 1, 0, 1, 0}));
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF6, 0, 1))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {3, 0}));
}

} // namespace
} // namespace ciplink::test
