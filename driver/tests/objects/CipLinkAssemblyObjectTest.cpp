// The Assembly object and the adapter layer: points made by role and kind,
// the class's services and Set rules as a scanner meets them, and the
// adapter's connection summary.

#include "ObjectsTestSupport.h"

#include "../../objects/AssemblyAdapter.h"
#include "../../objects/AssemblyObject.h"
#include "../../objects/ExpMsgServer.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/MrRequest.h"
#include "../../network/PfFrame.h"
#include "../../os/buffers/Mail.h"
#include "../../network/StackCodes.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

namespace ciplink::test {
namespace {

// Sends encoded requests to the Assembly class and compares the complete replies, then checks the
// adapter layer that makes the points behind it. An assembly takes two steps, ADT_CreatePoint and
// ADT_ValidateAssembly, which Make does together for local slave 1. Tests of refused points call
// the steps one by one. The data-changed hook counts in gChanges, so a test can tell a Set that
// altered data from one that was refused or changed nothing.
constexpr uint8_t kGet = 0x0E;
constexpr uint8_t kSet = 0x10;

unsigned gChanges = 0;
void CountChange(uint16_t)
{
    ++gChanges;
}

class CipLinkAssemblyObject : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Needs the stack that the base fixture sets up, so it comes after it, and TearDown undoes
        // the two in the opposite order.
        ASSERT_TRUE(ADT_Init());
        // The counter is a global, so it is cleared before the hook that raises it is installed.
        gChanges = 0;
        ASS_SetDataChangedHook(CountChange);
    }
    void TearDown() override
    {
        ADT_Exit();
        ObjectsFixture::TearDown();
    }

    // A point made and validated for local slave 1 with private buffers.
    AsmConnectionPoint* Make(uint16_t instance, uint16_t role, uint16_t kind, uint16_t size)
    {
        AsmConnectionPoint* point = ADT_CreatePoint(instance, role, kind, size);
        EXPECT_NE(point, nullptr) << instance;
        if (point == nullptr)
            return nullptr;
        // Repeats the values the point was made with; the sixth field is the local slave, here 1.
        const AdtAssemblyRecord record{instance, role, kind, size, 0, 1, 0};
        EXPECT_TRUE(ADT_ValidateAssembly(record, point, true)) << instance;
        return point;
    }

    // The five instances of the table below.
    void MakeAssemblies()
    {
        Make(100, kAsmRoleInput, 0, 10);
        Make(101, kAsmRoleOutput, 0, 4);
        Make(102, kAsmRoleConfiguration, 0xFFFF, 6);
        Make(103, kAsmRoleInputOnly, 3, 0);
        Make(104, kAsmRoleInput, 0, 2);
        Make(104, kAsmRoleOutput, 0, 2);
    }
};

Bytes Data(std::initializer_list<uint8_t> bytes)
{
    return Bytes(bytes);
}

TEST_F(CipLinkAssemblyObject, RequestsAndRepliesFollowTheSetRules)
{
    MakeAssemblies();
    struct Case
    {
        const char* what;
        Bytes request;
        Bytes reply;
    };
    const Bytes ten = Data({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The rows run in order on the same assemblies, so they depend on each other: the 8 bytes
    // written by the second row are what the third reads back, with the last 2 of 10 still 0. A
    // short Set is therefore stored although its reply is an error, while the 11-byte one is
    // refused without a change. The class replies are low byte first: highest instance 104 is 104,
    // 0, and the count is 5 because 104 counts once.
    const Case cases[] = {
        {"Get of fresh input data", Request(kGet, LogicalPath(4, 100, 3)), Reply(kGet, 0, Bytes(10, 0))},
        {"8 of 10 bytes: written, then 0x13",
         Request(kSet, LogicalPath(4, 100, 3), Data({1, 2, 3, 4, 5, 6, 7, 8})), Reply(kSet, 0x13)},
        {"the 8 bytes are there", Request(kGet, LogicalPath(4, 100, 3)),
         Reply(kGet, 0, Data({1, 2, 3, 4, 5, 6, 7, 8, 0, 0}))},
        {"exactly the size", Request(kSet, LogicalPath(4, 100, 3), ten), Reply(kSet, 0)},
        {"the same bytes again", Request(kSet, LogicalPath(4, 100, 3), ten), Reply(kSet, 0)},
        {"more than the size", Request(kSet, LogicalPath(4, 100, 3), Bytes(11, 1)), Reply(kSet, 0x15)},
        {"no data", Request(kSet, LogicalPath(4, 100, 3)), Reply(kSet, 0x13)},
        {"Set of another attribute", Request(kSet, LogicalPath(4, 100, 4), ten), Reply(kSet, 0x14)},
        {"Get of another attribute", Request(kGet, LogicalPath(4, 100, 2)), Reply(kGet, 0x14)},
        {"Get without attribute", Request(kGet, LogicalPath(4, 100)), Reply(kGet, 0x04)},
        {"Set without attribute", Request(kSet, LogicalPath(4, 100), ten), Reply(kSet, 0x04)},
        {"other service", Request(0x01, LogicalPath(4, 100)), Reply(0x01, 0x08)},
        {"Set of an output assembly", Request(kSet, LogicalPath(4, 101, 3), Bytes(4, 1)), Reply(kSet, 0x0E)},
        {"Get of an output assembly", Request(kGet, LogicalPath(4, 101, 3)), Reply(kGet, 0, Bytes(4, 0))},
        {"Get of a configuration assembly", Request(kGet, LogicalPath(4, 102, 3)),
         Reply(kGet, 0, Bytes(6, 0))},
        {"Set of input-only with data", Request(kSet, LogicalPath(4, 103, 3), Data({1})), Reply(kSet, 0x0E)},
        {"Set of input-only without data", Request(kSet, LogicalPath(4, 103, 3)), Reply(kSet, 0)},
        {"Get of an input-only heartbeat", Request(kGet, LogicalPath(4, 103, 3)), Reply(kGet, 0)},
        {"input and output on one instance", Request(kGet, LogicalPath(4, 104, 3)), Reply(kGet, 0x0C)},
        {"unknown instance", Request(kGet, LogicalPath(4, 99, 3)), Reply(kGet, 0x05)},
        {"class revision", Request(kGet, LogicalPath(4, 0, 1)), Reply(kGet, 0, Data({2, 0}))},
        {"class highest instance", Request(kGet, LogicalPath(4, 0, 2)), Reply(kGet, 0, Data({104, 0}))},
        {"class instance count", Request(kGet, LogicalPath(4, 0, 3)), Reply(kGet, 0, Data({5, 0}))},
        {"class Get_Attributes_All", Request(0x01, LogicalPath(4, 0)), Reply(0x01, 0x08)},
        {"no instance segment", Request(kGet, Data({0x20, 0x04})), Reply(kGet, 0x04)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServeClass(c.request), c.reply) << c.what;
    // The 8 bytes, then the 10: two changes; the same 10 again changed
    // nothing.
    EXPECT_EQ(gChanges, 2u);
}

TEST_F(CipLinkAssemblyObject, ReadOnlyAndOversizedInstancesRefuseSet)
{
    Make(100, kAsmRoleInput, 0, 4);
    Make(101, kAsmRoleInput, 0, 510);
    // Set after the point is made. The 4 bytes sent match the size exactly, so the 0x0F can only
    // come from this flag.
    ASS_GetAssembly(100)->wReadOnly = 1;
    EXPECT_EQ(ServeClass(Request(kSet, LogicalPath(4, 100, 3), Bytes(4, 1))), Reply(kSet, 0x0F));
    // All 510 bytes are sent, so the Set is not refused for a wrong length. Get gets the same
    // 0x14, so the size of the instance is what rules out both.
    EXPECT_EQ(ServeClass(Request(kSet, LogicalPath(4, 101, 3), Bytes(510, 1))), Reply(kSet, 0x14));
    EXPECT_EQ(ServeClass(Request(kGet, LogicalPath(4, 101, 3))), Reply(kGet, 0x14));
    EXPECT_EQ(gChanges, 0u);
}

TEST_F(CipLinkAssemblyObject, AnApplicationInstanceIsAnsweredByTheApplication)
{
    // The application flag is added to an ordinary role, and with it the object hands the request
    // on instead of answering it.
    Make(100, kAsmApplicationRole | kAsmRoleConfiguration, 0xFFFF, 4);
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    PfFrame frame;
    PF_StartFrame(frame, mail);
    const Bytes request = Request(kGet, LogicalPath(4, 100, 3));
    Bytes replyData(64);
    MrRequest record;
    // The record is filled by hand, as the test needs to look at it after the call. It only points
    // at the frame, the request and the reply buffer, so these have to live as long as it is used.
    record.lpstFrame = &frame;
    record.lpbyRequest = request.data();
    record.wRequestLength = static_cast<uint16_t>(request.size());
    record.lpbyReplyData = replyData.data();
    record.wReplyCapacity = static_cast<uint16_t>(replyData.size());
    record.wMaxReplySize = 64;
    // Decoding comes first: ASS_ProcessRequest works on what it finds in the record.
    ASSERT_TRUE(MR_DecodeRequest(&record));
    EXPECT_EQ(ASS_ProcessRequest(&record), 1);
    EXPECT_TRUE(record.bReplyDeferred);
    // The request waits on the stack's own list for the application.
    uint16_t transaction = 0;
    uint16_t classId = 0;
    uint16_t flags = 0;
    uint16_t size = 0;
    uint8_t data[64];
    uint32_t status = 0;
    // The application gets the request whole, service byte and path included, so the returned
    // length and the copied bytes are compared with what was sent.
    EXPECT_EQ(EMSRV_bGetUnsolicitedMsg(&transaction, EMSRV_OwnListId(), &classId, &flags, &size, data,
                                       sizeof data, &status),
              request.size());
    EXPECT_EQ(classId, 4);
    EXPECT_EQ(Bytes(data, data + request.size()), request);
    // The frame was started on this mail, so it is freed only after the last use of the record.
    MAIL_Free(mail);
}

TEST_F(CipLinkAssemblyObject, PointsAreMadeOnlyWhereRoleKindAndStateAllow)
{
    ASSERT_NE(ADT_CreatePoint(100, kAsmRoleOutput, 0, 4), nullptr);
    EXPECT_EQ(ADT_CreatePoint(100, kAsmRoleOutput, 0, 4), nullptr) << "second output point";
    // The rule is one point per role and not per instance: a configuration point fits beside the
    // output point that a second output point was refused for.
    EXPECT_NE(ADT_CreatePoint(100, kAsmRoleConfiguration, 0xFFFF, 4), nullptr);
    EXPECT_EQ(ADT_CreatePoint(101, kAsmRoleConfiguration, 0, 4), nullptr) << "configuration of kind 0";
    EXPECT_EQ(ADT_CreatePoint(101, kAsmRoleListenOnly, 5, 4), nullptr) << "listen only of kind 5";
    EXPECT_EQ(ADT_CreatePoint(101, kAsmRoleInputOnly, 0, 4), nullptr) << "input only of kind 0";
    EXPECT_EQ(ADT_CreatePoint(101, kAsmRoleConfiguration, 5, 4), nullptr) << "kind 5 without the option";
    EXPECT_EQ(ADT_CreatePoint(101, 0x44, 0, 4), nullptr) << "a role without a slot";
    EXPECT_EQ(ADT_CreatePoint(0, kAsmRoleInput, 0, 4), nullptr) << "instance 0";
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    EXPECT_EQ(ADT_CreatePoint(102, kAsmRoleInput, 0, 4), nullptr) << "stack not in state 1";
    // Put back so that the fixture's TearDown finds the state it started from.
    AS_SetStackStateValue(MODULE_READY);
    // A refused point must not leave an empty assembly behind, which would otherwise turn up in
    // the class's instance count.
    EXPECT_EQ(ASS_GetAssembly(101), nullptr);
    EXPECT_EQ(ASS_GetAssembly(102), nullptr);
}

TEST_F(CipLinkAssemblyObject, ValidationFillsTheLocalSlaveAndTheTotals)
{
    Make(100, kAsmRoleInput, 0, 10);
    Make(101, kAsmRoleOutput, 0, 7);
    Make(102, kAsmRoleListenOnly, 3, 10);
    // 10 and not 20: the listen only point has size 10 as well, but it adds nothing to the total.
    EXPECT_EQ(ADT_InputTotal(), 10u);
    EXPECT_EQ(ADT_OutputTotal(), 7u);
    EXPECT_EQ(ASS_GetAssembly(102)->lpInput->lpbyData, nullptr) << "listen only owns no data";
    const AdtLocalSlave* slave = ADT_GetLocalSlave(1);
    ASSERT_NE(slave, nullptr);
    // Instances 100 and 102 both belong to slave 1 on the input side, and the one validated last
    // is the one noted.
    EXPECT_EQ(slave->wInput, 102);
    EXPECT_EQ(slave->wOutput, 101);
    EXPECT_EQ(ADT_AssemblyCount(), 3);

    AsmConnectionPoint* point = ADT_CreatePoint(103, kAsmRoleInput, 0, 2);
    ASSERT_NE(point, nullptr);
    // The point itself could be made; it is the local slave number in the record that validation
    // refuses.
    EXPECT_FALSE(ADT_ValidateAssembly(AdtAssemblyRecord{103, kAsmRoleInput, 0, 2, 0, 132, 0}, point, true))
        << "local slave 132";
    point = ADT_CreatePoint(104, 0x44 | kAsmApplicationRole, 0, 2);
    EXPECT_EQ(point, nullptr);

    // Clears the local slave entry along with the points, so nothing refers to a deleted assembly.
    EXPECT_TRUE(ADT_DeleteAll());
    EXPECT_EQ(ADT_AssemblyCount(), 0);
    EXPECT_EQ(ADT_GetLocalSlave(1), nullptr);
    EXPECT_EQ(ASS_GetAssembly(100), nullptr);
}

// The summary is worked out afresh from the points at each call, so the test only changes wStatus
// and wMode and asks again. A new point counts as unused until its status is set.
TEST_F(CipLinkAssemblyObject, TheSummaryFollowsTheInputPoints)
{
    EXPECT_EQ(ADT_GetConnectionSummary(), 0) << "no assemblies";
    AsmConnectionPoint* input = Make(100, kAsmRoleInput, 0, 4);
    AsmConnectionPoint* other = Make(101, kAsmRoleInput, 0, 4);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ADT_GetConnectionSummary(), 0) << "unused points";
    input->wStatus = 0;
    // The other point is still unused and has no say, so the one with status 0 decides alone.
    EXPECT_EQ(ADT_GetConnectionSummary(), 0x60);
    // Now both count: 0 beside 33 turns 0x60 into 0x20.
    other->wStatus = 33;
    EXPECT_EQ(ADT_GetConnectionSummary(), 0x20);
    input->wStatus = 53;
    other->wStatus = 53;
    EXPECT_EQ(ADT_GetConnectionSummary(), 0x70) << "both idle, both mode 0";
    // Both points keep status 53, but their modes are now 0 and 1. Without a common mode the
    // summary falls from 0x70 to 0.
    other->wMode = 1;
    EXPECT_EQ(ADT_GetConnectionSummary(), 0);
}

} // namespace
} // namespace ciplink::test
