// The TCP/IP Interface object: attribute layouts, the IP configuration check
// and the length checks of the values it is given.

#include "ObjectsTestSupport.h"

#include "wire/CipVocabulary.h"
#include "../../objects/TcpIpObject.h"

#include <cstring>

namespace ciplink::test {
namespace {

// Checks what the TCP/IP Interface object, class 0xF5, answers to explicit requests. Requests are
// built as bytes with Request and LogicalPath, handed by ServeClass straight to the class's
// service function without the message router, and the whole reply is compared with the bytes
// Reply builds. Values enter and leave the object through the hooks given to TCP_SetUserHooks,
// which the fixture's TearDown removes again. TCP_ValidIPAdress needs no fixture and is called
// directly.
class CipLinkTcpIpObject : public ObjectsFixture
{
protected:
    // The base set-up has to run first: it initializes the object manager and the mail pool before
    // the objects are created on top of them.
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        CreateStandardObjects();
    }
};

// Four bytes with the low byte first, as the object's replies carry them: 0xC0A8010A becomes 0A 01
// A8 C0.
Bytes U32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Attribute 5 as set: ip, mask, gateway, two name servers, domain name.
Bytes Configuration(uint32_t ip, uint32_t mask, uint32_t gateway, uint16_t domainLength,
                    const Bytes& name = {})
{
    // The fixed part is 5 * 4 + 2 = 22 bytes. The length field is written as given and never taken
    // from the name, so a case can claim more bytes than it supplies.
    return Concat({U32(ip),
                   U32(mask),
                   U32(gateway),
                   U32(0),
                   U32(0),
                   {static_cast<uint8_t>(domainLength), static_cast<uint8_t>(domainLength >> 8)},
                   name});
}

// Takes its own copy, so the caller's bytes stay whole. A length beyond the current size would
// append zeros instead of cutting.
Bytes Cut(Bytes bytes, size_t length)
{
    bytes.resize(length);
    return bytes;
}

// Each refused case breaks one rule, except the last, which breaks two to show which check comes
// first: address 0 and domain length 49 together give the address's status, not kTooMuchData.
TEST(CipLinkTcpValidIPAdress, ChecksInTheirOrder)
{
    struct Case
    {
        uint32_t ip, mask, gateway, nameServer, nameServer2;
        uint16_t domainLength;
        uint8_t status;
        const char* what;
    };
    // Addresses are plain numbers with the first octet on top, so 0xC0A8010A is 192.168.1.10. With
    // mask 0xFFFFFF00 its network is 0xC0A80100; gateway 0xC0A80201 masks to 0xC0A80200 and is
    // refused, while with mask 0 the same gateway passes. A gateway or name server of 0 counts as
    // not set. The domain length is accepted up to 48.
    const Case cases[] = {
        {0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 0, 0, 0, 0, "valid"},
        {0xC0A8010A, 0xFFFFFF00, 0, 0x08080808, 0, 48, 0, "valid without gateway"},
        {0, 0xFFFFFF00, 0, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue, "zero address"},
        {0xE0000001, 0xFFFFFF00, 0, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue, "multicast"},
        {0x7F000001, 0xFF000000, 0, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue, "loopback"},
        {0xC0A80100, 0xFFFFFF00, 0, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue, "host part zero"},
        {0xC0A801FF, 0xFFFFFF00, 0, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "broadcast host part"},
        {0xC0A8010A, 0xFFFFFF00, 0xE0000001, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "multicast gateway"},
        {0xC0A8010A, 0xFFFFFF00, 0x7F000001, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "loopback gateway"},
        {0xC0A8010A, 0xFFFFFF00, 0xC0A8010A, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "gateway is the address"},
        {0xC0A8010A, 0xFFFFFF00, 0xC0A80201, 0, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "gateway in another subnet"},
        {0xC0A8010A, 0, 0xC0A80201, 0, 0, 0, 0, "no mask: any gateway"},
        {0xC0A8010A, 0xFFFFFF00, 0, 0xF0000000, 0, 0, korvo::cip::status::kInvalidAttributeValue,
         "name server 1"},
        {0xC0A8010A, 0xFFFFFF00, 0, 0, 0xFF000001, 0, korvo::cip::status::kInvalidAttributeValue,
         "name server 2"},
        {0xC0A8010A, 0xFFFFFF00, 0, 0, 0, 49, korvo::cip::status::kTooMuchData, "domain name too long"},
        {0, 0xFFFFFF00, 0, 0, 0, 49, korvo::cip::status::kInvalidAttributeValue,
         "address checked before the length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCP_ValidIPAdress(c.ip, c.mask, c.gateway, c.nameServer, c.nameServer2, c.domainLength),
                  c.status)
            << c.what;
}

// The 38 bytes are three 4-byte values (12), the path size word (2), five 4-byte addresses (20)
// and the two name lengths (2 + 2). Empty path and names add nothing.
TEST_F(CipLinkTcpIpObject, GetAttributesAllOfEmptyValuesIs38ZeroBytes)
{
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF5, 1))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, Bytes(38, 0)));
}

// Get hook: fills the values the object then encodes. The name servers are left alone, and the
// expected reply shows them as zero. One name has an odd length and the other an even one, so both
// padding cases occur.
bool SampleValues(uint16_t, TcpIpValues& values)
{
    values.dwStatus = 1;
    values.dwConfigurationCapability = 0x14;
    values.dwConfigurationControl = 2;
    // Counted in 16-bit words: 2 words are the 4 path bytes below.
    values.wPathWords = 2;
    const uint8_t path[] = {0x20, 0xF6, 0x24, 0x01};
    std::memcpy(values.abyPath, path, sizeof path);
    values.dwIpAddress = 0xC0A8010A;
    values.dwNetworkMask = 0xFFFFFF00;
    values.dwGateway = 0xC0A80101;
    values.wDomainNameLength = 3;
    std::memcpy(values.abyDomainName, "abc", 3);
    values.wHostNameLength = 2;
    std::memcpy(values.abyHostName, "pl", 2);
    return true;
}

TEST_F(CipLinkTcpIpObject, GetAttributesAllPadsOddNames)
{
    TCP_SetUserHooks(SampleValues, nullptr);
    // The 3-byte domain name is followed by a zero byte that its length does not count, which
    // keeps the host name length on an even offset. The 2-byte host name gets no padding.
    const Bytes expected = Concat({U32(1),
                                   U32(0x14),
                                   U32(2),
                                   {2, 0, 0x20, 0xF6, 0x24, 0x01},
                                   U32(0xC0A8010A),
                                   U32(0xFFFFFF00),
                                   U32(0xC0A80101),
                                   U32(0),
                                   U32(0),
                                   {3, 0, 'a', 'b', 'c', 0},
                                   {2, 0, 'p', 'l'}});
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF5, 1))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, expected));
    // Read one by one, attributes 4 and 6 have the same layout as their part of the full reply.
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF5, 1, 4))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {2, 0, 0x20, 0xF6, 0x24, 0x01}));
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF5, 1, 6))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {2, 0, 'p', 'l'}));
    // Attribute 7 exists only with the stack's option bit.
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF5, 1, 7))),
              Reply(korvo::cip::service::kGetAttributeSingle, korvo::cip::status::kAttributeNotSupported));
}

// No set hook is installed here, so the statuses come from the object's own checks. The cases tell
// apart values that are wrong, too long, too short, read-only or unknown.
TEST_F(CipLinkTcpIpObject, SetAttributeSingleChecksValueAndLength)
{
    struct Case
    {
        uint16_t attribute;
        Bytes data;
        uint8_t status;
        const char* what;
    };
    // Which status wins depends on the attribute. Domain length 49 comes without any name bytes
    // yet gives kTooMuchData, so the limit is checked before the bytes present; host name length
    // 200 with one byte gives kNotEnoughData. The oversized cases pass their limits by one byte:
    // 22 + 48 + 3 = 73 against 72, and 2 + 65 = 67 against 66. Attribute 3 answers a wrong size
    // with kInvalidAttributeValue, not with a length status.
    const Case cases[] = {
        {5, Configuration(0xC0A8010A, 0xFFFFFF00, 0xC0A80201, 0), korvo::cip::status::kInvalidAttributeValue,
         "gateway elsewhere"},
        {5, Configuration(0xC0A8010A, 0xFFFFFF00, 0, 49), korvo::cip::status::kTooMuchData,
         "domain length 49"},
        {5, Configuration(0xC0A8010A, 0xFFFFFF00, 0xC0A80101, 3, {'a', 'b', 'c', 0}), 0, "valid"},
        {5, Concat({Configuration(0xC0A8010A, 0xFFFFFF00, 0, 48, Bytes(48, 'x')), Bytes(3, 0)}),
         korvo::cip::status::kTooMuchData, "more than 72 bytes"},
        {5, Cut(Configuration(0xC0A8010A, 0xFFFFFF00, 0, 0), 21), korvo::cip::status::kNotEnoughData,
         "cut inside the domain length"},
        {5, Configuration(0xC0A8010A, 0xFFFFFF00, 0, 10, {'a', 'b'}), korvo::cip::status::kNotEnoughData,
         "name shorter than claimed"},
        {6, {4, 0, 'h', 'o', 's', 't'}, 0, "host name"},
        {6, {200, 0, 'h'}, korvo::cip::status::kNotEnoughData, "host name shorter than claimed"},
        {6, {5}, korvo::cip::status::kNotEnoughData, "no host name length"},
        {6, Concat({{64, 0}, Bytes(65, 'h')}), korvo::cip::status::kTooMuchData, "more than 66 bytes"},
        {3, {1, 0, 0, 0}, 0, "configuration control"},
        {3, {1, 0, 0}, korvo::cip::status::kInvalidAttributeValue, "control of 3 bytes"},
        {1, {0, 0, 0, 0}, korvo::cip::status::kAttributeNotSettable, "status"},
        {4, {0, 0}, korvo::cip::status::kAttributeNotSettable, "physical link"},
        {9, {0}, korvo::cip::status::kAttributeNotSupported, "not an attribute"},
    };
    // Success and refusal alike are expected as a bare four-byte header, since a set returns no
    // data.
    for (const Case& c : cases)
        EXPECT_EQ(ServeClass(Request(korvo::cip::service::kSetAttributeSingle,
                                     LogicalPath(0xF5, 1, c.attribute), c.data)),
                  Reply(korvo::cip::service::kSetAttributeSingle, c.status))
            << c.what;
}

// Keeps a copy of what the set hook received, because the test looks at it after the request has
// been served.
TcpIpValues gSetValues;
bool RecordSet(uint16_t, TcpIpValues& values)
{
    gSetValues = values;
    return true;
}

// Returning false refuses a value that the object's own checks have already let through.
bool RefuseSet(uint16_t, TcpIpValues&)
{
    return false;
}

TEST_F(CipLinkTcpIpObject, AnAcceptedValueGoesToTheHookAndARefusalIsReported)
{
    TCP_SetUserHooks(nullptr, RecordSet);
    ASSERT_EQ(ServeClass(Request(korvo::cip::service::kSetAttributeSingle, LogicalPath(0xF5, 1, 5),
                                 Configuration(0x0A000005, 0xFF000000, 0x0A000001, 2, {'d', 'e'}))),
              Reply(korvo::cip::service::kSetAttributeSingle, 0));
    EXPECT_EQ(gSetValues.dwIpAddress, 0x0A000005u);
    EXPECT_EQ(gSetValues.dwGateway, 0x0A000001u);
    EXPECT_EQ(gSetValues.wDomainNameLength, 2);
    EXPECT_EQ(std::memcmp(gSetValues.abyDomainName, "de", 2), 0);
    TCP_SetUserHooks(nullptr, RefuseSet);
    // Four bytes are the right size for attribute 3, so the error can only come from the hook's
    // refusal, reported as kEmbeddedServiceError.
    EXPECT_EQ(
        ServeClass(Request(korvo::cip::service::kSetAttributeSingle, LogicalPath(0xF5, 1, 3), {0, 0, 0, 0})),
        Reply(korvo::cip::service::kSetAttributeSingle, korvo::cip::status::kEmbeddedServiceError));
}

// Instance 0 addresses the class itself. Its full reply is three 16-bit ones, and attribute 3 read
// alone is one of them.
TEST_F(CipLinkTcpIpObject, ClassLevelAnswersOnesOnly)
{
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(0xF5, 0))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, {1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(ServeClass(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(0xF5, 0, 3))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {1, 0}));
}

} // namespace
} // namespace ciplink::test
