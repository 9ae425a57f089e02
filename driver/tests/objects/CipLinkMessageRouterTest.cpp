// The message router's answers and the object API's checks, as a table of
// requests and the replies a peer gets.

#include "ObjectsTestSupport.h"

#include "wire/CipVocabulary.h"
#include "../../objects/IdentityObject.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/MrRequest.h"
#include "../../objects/ObjectApi.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackState.h"

namespace ciplink::test {
namespace {

// Checks how the router turns a request into a reply and which registrations the object API
// accepts. The fixture creates the standard objects and stores a minimal identity with vendor
// 0x0102 and the name X. Most routing tests pass raw request bytes to Serve and compare the whole
// reply; the connected case calls MR_DispatchRequest with its own record. The remaining tests call
// the API directly, to fill the class and service tables to their limits and to read the object
// list, which follows the order of creation.
class CipLinkMessageRouter : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        CreateStandardObjects();
        IdentityFields fields;
        fields.wVendorId = 0x0102;
        fields.byNameLength = 1;
        fields.abyName[0] = 'X';
        ID_SetIdentityFields(fields);
    }
};

TEST_F(CipLinkMessageRouter, AnswersByClassInstanceAttributeAndService)
{
    struct Case
    {
        const char* what;
        Bytes request;
        Bytes reply;
    };
    // The fields the fixture did not set answer as 12 zero bytes between the vendor word and the
    // name length, 16 bytes in all.
    const Bytes identityAll = {0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'X'};
    // The second request byte counts the path in 16-bit words: 3 words need 6 bytes where 4 are
    // present, and 200 words need 400 where 10 are. Instance 0x100 must be compared as a full
    // word, since its low byte alone would be 0, the class level. A path that fits its count but
    // breaks inside a segment is a segment error, not a size error. A one-byte request still has
    // its service code echoed.
    const Case cases[] = {
        {"identity all", Request(0x01, LogicalPath(1, 1)), Reply(0x01, 0, identityAll)},
        {"identity vendor", Request(0x0E, LogicalPath(1, 1, 1)), Reply(0x0E, 0, {0x02, 0x01})},
        {"identity 16-bit instance", Request(0x0E, LogicalPath(1, 0x100, 1)),
         Reply(0x0E, korvo::cip::status::kPathDestinationUnknown)},
        {"identity instance 2", Request(0x01, LogicalPath(1, 2)),
         Reply(0x01, korvo::cip::status::kPathDestinationUnknown)},
        {"identity attribute 8", Request(0x0E, LogicalPath(1, 1, 8)),
         Reply(0x0E, korvo::cip::status::kAttributeNotSupported)},
        {"identity single without attribute", Request(0x0E, LogicalPath(1, 1)),
         Reply(0x0E, korvo::cip::status::kPathSegmentError)},
        {"identity set", Request(0x10, LogicalPath(1, 1, 1), {0, 0}),
         Reply(0x10, korvo::cip::status::kServiceNotSupported)},
        {"identity class service 0x4C", Request(0x4C, LogicalPath(1, 0)),
         Reply(0x4C, korvo::cip::status::kServiceNotSupported)},
        {"identity class attribute 4", Request(0x0E, LogicalPath(1, 0, 4)),
         Reply(0x0E, korvo::cip::status::kAttributeNotSupported)},
        {"tcp/ip is not routed", Request(0x01, LogicalPath(0xF5, 1)),
         Reply(0x01, korvo::cip::status::kPathDestinationUnknown)},
        {"ethernet link is not routed", Request(0x0E, LogicalPath(0xF6, 1, 1)),
         Reply(0x0E, korvo::cip::status::kPathDestinationUnknown)},
        {"message router", Request(0x01, LogicalPath(2, 1)),
         Reply(0x01, korvo::cip::status::kPathDestinationUnknown)},
        {"class 0x300", Request(0x0E, LogicalPath(0x300, 1, 1)),
         Reply(0x0E, korvo::cip::status::kPathDestinationUnknown)},
        {"no path", Request(0x01, {}), Reply(0x01, korvo::cip::status::kPathDestinationUnknown)},
        {"path of 200 words, 10 data bytes", Bytes{0x0E, 200, 0x20, 0x01, 0x24, 0x01, 0x30, 0x01, 0, 0, 0, 0},
         Reply(0x0E, korvo::cip::status::kPathSizeInvalid)},
        {"path longer than the request", Bytes{0x0E, 3, 0x20, 0x01, 0x24, 0x01},
         Reply(0x0E, korvo::cip::status::kPathSizeInvalid)},
        {"request of one byte", Bytes{0x0E}, Reply(0x0E, korvo::cip::status::kNotEnoughData)},
        {"two port segments", Request(0x01, {0x01, 0x00, 0x01, 0x00, 0x20, 0x01, 0x24, 0x01}),
         Reply(0x01, korvo::cip::status::kPathSegmentError)},
        {"path cut inside a 16-bit instance", Request(0x01, {0x20, 0x01, 0x25, 0x00}),
         Reply(0x01, korvo::cip::status::kPathSegmentError)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Serve(c.request), c.reply) << c.what;
}

TEST_F(CipLinkMessageRouter, AnEmptyRequestIsAnsweredNotRead)
{
    // There is no service byte to echo, so the reply carries service 0x00 with the not-enough-data
    // status.
    EXPECT_EQ(Serve({}), Reply(0x00, korvo::cip::status::kNotEnoughData));
}

TEST_F(CipLinkMessageRouter, WithoutAnIdentityEveryRequestGets05)
{
    // The identity from the fixture is still stored, but with the adapter side off a valid request
    // to it gets the unknown-destination status. That answer comes at once and is not deferred.
    EIP_SetAdapterSide(false);
    EXPECT_EQ(Serve(Request(0x01, LogicalPath(1, 1))),
              Reply(0x01, korvo::cip::status::kPathDestinationUnknown));
    EXPECT_FALSE(LastDeferred());
}

TEST_F(CipLinkMessageRouter, AConnectedRequestWithoutConnectionGetsNoReply)
{
    const Bytes request = Request(0x01, LogicalPath(1, 1));
    uint8_t reply[16];
    MrRequest record;
    // The record is built by hand because it must be marked as connected and carry an identifier
    // for which no connection was opened.
    record.bConnected = true;
    record.dwConnectionId = 0x12345678;
    record.lpbyRequest = request.data();
    record.wRequestLength = static_cast<uint16_t>(request.size());
    record.lpbyReplyData = reply;
    record.wReplyCapacity = sizeof reply;
    // The counter is compared with its earlier value, so the test does not depend on what was
    // counted before.
    const uint32_t before = MR_UnknownConnectionCount();
    // The result -1 means that no reply is to be sent. The dropped request shows only in the
    // counter, and the record must not be left marked as deferred.
    EXPECT_EQ(MR_DispatchRequest(&record), -1);
    EXPECT_EQ(MR_UnknownConnectionCount(), before + 1);
    EXPECT_FALSE(record.bReplyDeferred);
}

TEST_F(CipLinkMessageRouter, CreateObjectRefusesATakenClassAndAcceptsTheStacksOwn)
{
    AS_SetStackStateValue(MODULE_READY);
    // Class 0x01 already exists from the fixture's standard objects.
    EXPECT_FALSE(EIP_CreateObject(0x01));
    EXPECT_TRUE(EIP_CreateObject(0x06));
    EXPECT_TRUE(EIP_CreateObject(0x02));
    // A class number is free until it is created, so the same call succeeds once and is then
    // refused.
    EXPECT_TRUE(EIP_CreateObject(0x64));
    EXPECT_FALSE(EIP_CreateObject(0x64));
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    // 0x65 has not been created before, so only the stack state can be the reason for the refusal.
    EXPECT_FALSE(EIP_CreateObject(0x65)) << "only while the stack is ready";
}

// Only registered here, never called; it supplies a handler that is not null.
int AnswerNothing(uint16_t, const ObjRequestDescriptor&, ObjReplyDescriptor&)
{
    return 1;
}

TEST_F(CipLinkMessageRouter, ASeventeenthServiceIsRefused)
{
    ASSERT_TRUE(EIP_CreateObject(0x64));
    for (uint8_t service = 0; service < NB_SERVICE; ++service)
        ASSERT_TRUE(EIP_AddClassService(0x64, service, AnswerNothing));
    // Service 0x40 is not among the codes added by the loop, so it is refused for lack of room and
    // not as a duplicate.
    EXPECT_FALSE(EIP_AddClassService(0x64, 0x40, AnswerNothing));
    // Class and instance services have separate tables: the instance table still takes its full
    // number after the class table is full.
    for (uint8_t service = 0; service < NB_SERVICE; ++service)
        ASSERT_TRUE(EIP_AddInstanceService(0x64, service, AnswerNothing));
    EXPECT_FALSE(EIP_AddInstanceService(0x64, 0x40, AnswerNothing));
}

TEST_F(CipLinkMessageRouter, ObjectListDescribesTheTable)
{
    uint8_t buffer[1024];
    uint16_t length = 0;
    // The outputs start at values the call should not leave behind, so the zeros checked below
    // must have been written.
    uint8_t status = 0xFF;
    uint16_t more = 0xFFFF;
    // Entries in creation order: TCP/IP (0), Ethernet Link (1), Identity (2).
    ASSERT_TRUE(OBJ_GetObjectList(2, buffer, sizeof buffer, &length, &status, &more));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(more, 0);
    // After index and class come the capacities as words: 256, 16, 256, 256 and 16, where 16 is
    // the service limit. Each list then opens with a two-byte count; attribute numbers take two
    // bytes each, service codes one.
    const Bytes expected = {2, 0, 1,    0,    0,   1, 16, 0, 0, 1, 0, 1, 16, 0, // index, class, capacities
                            1, 0, 1,    0,    0,   0,                           // one instance: 1
                            3, 0, 1,    0,    2,   0, 3,  0,                    // class attributes
                            7, 0, 1,    0,    2,   0, 3,  0, 4, 0, 5, 0, 6,  0, 7, 0, // instance attributes
                            2, 0, 0x01, 0x0E,                                         // class services
                            3, 0, 0x01, 0x0E, 0x05};                                  // instance services
    EXPECT_EQ(Bytes(buffer, buffer + length), expected);
    ASSERT_TRUE(OBJ_GetObjectList(0, buffer, sizeof buffer, &length, &status, &more));
    // Two more entries follow index 0, while index 2 was the last and reported none.
    EXPECT_EQ(more, 1);
    // Three entries exist, so index 3 is the first past the end. The call itself still returns
    // true; the end of the list is reported only through the status.
    ASSERT_TRUE(OBJ_GetObjectList(3, buffer, sizeof buffer, &length, &status, &more));
    EXPECT_EQ(status, korvo::cip::status::kNoMoreEntries);
    ASSERT_TRUE(OBJ_GetObjectList(17, buffer, sizeof buffer, &length, &status, &more));
    EXPECT_EQ(status, korvo::cip::status::kNoMoreEntries);
}

} // namespace
} // namespace ciplink::test
