// The Identity object: value store, status word and the byte layouts of its
// answers, served through the router and the object API.

#include "ObjectsTestSupport.h"

#include "CipLink.h"

#include "wire/CipVocabulary.h"
#include "../../objects/IdentityObject.h"

#include <cstring>

namespace ciplink::test {
namespace {

// Exercises the Identity object from both ends: requests go through Serve and are compared byte
// for byte with Reply, while the ID_ calls write and read the store directly. The fixture creates
// the standard objects and then stores this sample, so most tests start from known contents. Hooks
// and status bits are changed on top of that sample. The last test runs without the fixture, fills
// the same store through CipLink_SetIdentity and has to clear it itself.
IdentityFields SampleIdentity()
{
    IdentityFields fields;
    fields.wVendorId = 0x1234;
    fields.wDeviceType = 0x000C;
    fields.wProductCode = 0x0042;
    fields.byMajorRevision = 3;
    fields.byMinorRevision = 7;
    fields.wStatus = 0x0030;
    fields.dwSerialNumber = 0x89ABCDEF;
    const char name[] = "TZ46KMD27";
    // The terminating zero is left out, so the stored length is 9 and the name goes on the wire
    // without a terminator.
    fields.byNameLength = sizeof name - 1;
    std::memcpy(fields.abyName, name, fields.byNameLength);
    return fields;
}

// Words are little-endian: vendor 0x1234 gives 34 12 and serial 0x89ABCDEF gives EF CD AB 89. The
// two revision bytes sit between product code and status, and the name follows its length byte
// without padding, 24 bytes in all.
const Bytes kSampleAll = {0x34, 0x12, 0x0C, 0x00, 0x42, 0x00, 0x03, 0x07, 0x30, 0x00, 0xEF, 0xCD,
                          0xAB, 0x89, 0x09, 'T',  'Z',  '4',  '6',  'K',  'M',  'D',  '2',  '7'};

class CipLinkIdentityObject : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        CreateStandardObjects();
        ID_SetIdentityFields(SampleIdentity());
    }
};

TEST_F(CipLinkIdentityObject, GetAttributesAllAnswersTheStoredIdentity)
{
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(1, 1))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, kSampleAll));
}

TEST_F(CipLinkIdentityObject, GetAttributeSingleAnswersEachAttribute)
{
    struct Case
    {
        uint16_t attribute;
        Bytes data;
        uint8_t status;
    };
    // Attributes 1 to 7 are slices of kSampleAll in the same order. Attribute 4 carries both
    // revision bytes, attribute 7 includes the length byte, and 8 is the first number past the
    // end.
    const Case cases[] = {
        {1, {0x34, 0x12}, 0},
        {2, {0x0C, 0x00}, 0},
        {3, {0x42, 0x00}, 0},
        {4, {0x03, 0x07}, 0},
        {5, {0x30, 0x00}, 0},
        {6, {0xEF, 0xCD, 0xAB, 0x89}, 0},
        {7, {0x09, 'T', 'Z', '4', '6', 'K', 'M', 'D', '2', '7'}, 0},
        {8, {}, korvo::cip::status::kAttributeNotSupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 1, c.attribute))),
                  Reply(korvo::cip::service::kGetAttributeSingle, c.status, c.data))
            << "attribute " << c.attribute;
}

TEST_F(CipLinkIdentityObject, ClassLevelAnswersItsFixedValues)
{
    // Instance 0 in the path addresses the class itself. The answer is four words, 1, 1, 0 and 0,
    // and attribute 2 alone returns the second of them.
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(1, 0))),
              Reply(korvo::cip::service::kGetAttributesAll, 0, {1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 0, 2))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {1, 0}));
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 0, 4))),
              Reply(korvo::cip::service::kGetAttributeSingle, korvo::cip::status::kAttributeNotSupported));
    // Without an attribute the class level still answers (with 0x04).
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 0))),
              Reply(korvo::cip::service::kGetAttributeSingle, korvo::cip::status::kPathSegmentError));
}

TEST_F(CipLinkIdentityObject, ALongStoredNameIsAnsweredWithItsFirst32Bytes)
{
    uint8_t store[kIdentityValuesSize] = {};
    // The raw store takes a length above the 32 bytes that an answer may carry, so the limit has
    // to be applied when the attribute is read.
    store[kIdentityNameLengthOffset] = 40;
    // The letters cycle, so a shifted or shortened copy shows: offset 0 is 'a', 25 is 'z', 26 is
    // 'a' again and 31, the last byte answered, is 'f'.
    for (uint32_t i = kIdentityNameOffset; i < kIdentityValuesSize; ++i)
        store[i] = static_cast<uint8_t>('a' + (i - kIdentityNameOffset) % 26);
    ID_SetIdentityValues(store);
    const Bytes reply = Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 1, 7)));
    // Four bytes of reply header, the length byte and 32 name bytes. The length byte is cut to 32
    // as well, otherwise a peer would expect 40 bytes.
    ASSERT_EQ(reply.size(), 4u + 1 + 32);
    EXPECT_EQ(reply[4], 32);
    EXPECT_EQ(Bytes(reply.begin() + 5, reply.end()),
              Bytes(store + kIdentityNameOffset, store + kIdentityNameOffset + 32));
}

TEST_F(CipLinkIdentityObject, RunIdleSummaryReplacesBits4To7BeforeEveryRead)
{
    // The sample status is 0x0030. Replacing bits 4 to 7 gives 0x60, whereas merging the summary
    // in with OR would give 0x70.
    SetSummary(0x60);
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 1, 5))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {0x60, 0}));
    // No connection at all (0) leaves the bits as they are.
    SetSummary(0);
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributeSingle, LogicalPath(1, 1, 5))),
              Reply(korvo::cip::service::kGetAttributeSingle, 0, {0x60, 0}));
    // With false as the second argument the read is refused as a whole, with an error status and
    // no identity data.
    SetSummary(0, false);
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(1, 1))),
              Reply(korvo::cip::service::kGetAttributesAll, korvo::cip::status::kEmbeddedServiceError));
}

TEST_F(CipLinkIdentityObject, StatusBitsAreSetUnderTheMaskOrCleared)
{
    ID_SetStatusBits(0xFFFF, 0x0031, true);
    // Only value bits under the mask are taken, and masked bits missing from the value are
    // dropped: 0x0031 without 0x00F0 is 0x0001, 0x0025 under 0x00F0 is 0x0020, together 0x0021.
    ID_SetStatusBits(0x00F0, 0x0025, true);
    EXPECT_EQ(ID_GetIdentityFields().wStatus, 0x0021);
    // Clearing takes bit 0, which only the mask names, and bit 5, which only the value names, so
    // 0x0021 becomes 0.
    ID_SetStatusBits(0x000F, 0x0020, false);
    EXPECT_EQ(ID_GetIdentityFields().wStatus, 0x0000);
}

bool RefuseReset(uint8_t)
{
    return false;
}

// Starts at a value that neither request passes, so a hook that was not called cannot look like
// type 0 or 1.
uint8_t gResetType = 0xFF;
bool RecordReset(uint8_t type)
{
    gResetType = type;
    return true;
}

TEST_F(CipLinkIdentityObject, ResetHandsTheOptionalTypeToTheHook)
{
    ID_SetUserHooks(nullptr, RecordReset);
    EXPECT_EQ(Serve(Request(korvo::cip::service::kReset, LogicalPath(1, 1), {0x01})),
              Reply(korvo::cip::service::kReset, 0));
    EXPECT_EQ(gResetType, 1);
    // A reset without data reaches the hook as type 0. The 1 left by the previous request makes
    // sure that the hook really ran again.
    EXPECT_EQ(Serve(Request(korvo::cip::service::kReset, LogicalPath(1, 1))),
              Reply(korvo::cip::service::kReset, 0));
    EXPECT_EQ(gResetType, 0);
    // The hook's return value decides the answer: false turns the reset into an error reply.
    ID_SetUserHooks(nullptr, RefuseReset);
    EXPECT_EQ(Serve(Request(korvo::cip::service::kReset, LogicalPath(1, 1))),
              Reply(korvo::cip::service::kReset, korvo::cip::status::kEmbeddedServiceError));
}

TEST_F(CipLinkIdentityObject, DeletingTheObjectClearsTheStore)
{
    // Two effects are checked: the stored bytes become zero, and the class is no longer reachable,
    // so the request fails on its path and not on its service.
    ASSERT_TRUE(ID_Exit());
    uint8_t store[kIdentityValuesSize];
    ID_GetIdentityValues(store);
    EXPECT_EQ(Bytes(store, store + kIdentityValuesSize), Bytes(kIdentityValuesSize, 0));
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributesAll, LogicalPath(1, 1))),
              Reply(korvo::cip::service::kGetAttributesAll, korvo::cip::status::kPathDestinationUnknown));
}

TEST(CipLinkSetIdentity, FillsTheIdentityStoreWithTheNameCappedAt32)
{
    CipLinkIdentity identity{};
    identity.wVendorId = 0x0A0B;
    identity.wDeviceType = 0x0C;
    identity.wProductCode = 0x0D0E;
    identity.byMajorRevision = 4;
    identity.byMinorRevision = 2;
    identity.wStatus = 0x0001;
    identity.dwSerialNumber = 0xCAFEF00D;
    identity.byReserved = 0xEE;
    // Longer than the store's 32 name bytes; the call still succeeds and the stored length becomes
    // 32.
    identity.byProductNameLength = 40;
    std::memset(identity.szProductName, 'n', sizeof identity.szProductName);
    // Preset to a non-zero value so that the 0 checked below must have been written by the call.
    uint32_t status = 1;
    ASSERT_EQ(CipLink_SetIdentity(&identity, &status), 1u);
    EXPECT_EQ(status, 0u);
    uint8_t store[kIdentityValuesSize];
    ID_GetIdentityValues(store);
    // The 0xEE of byReserved appears nowhere in the store. The fifteenth byte is the capped
    // length, then come 32 name bytes, and the rest of the store is zero.
    Bytes expected = {0x0B, 0x0A, 0x0C, 0x00, 0x0E, 0x0D, 4, 2, 0x01, 0x00, 0x0D, 0xF0, 0xFE, 0xCA, 32};
    expected.resize(kIdentityNameOffset + 32, 'n');
    expected.resize(kIdentityValuesSize, 0);
    EXPECT_EQ(Bytes(store, store + kIdentityValuesSize), expected);
    // No fixture cleans up after this test, and the store would otherwise keep this identity for
    // whatever runs next.
    ID_ClearIdentityValues();
}

} // namespace
} // namespace ciplink::test
