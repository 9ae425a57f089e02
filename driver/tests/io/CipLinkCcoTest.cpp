// The connection configuration object through its class's services: the
// access switch, the change session and its watchdog, full and incremental
// changes, the status list and the attributes, each as request and reply
// bytes.

#include "../objects/ObjectsTestSupport.h"

#include "../../connections/CcoConnectionRecord.h"
#include "../../io/CcoObject.h"
#include "../../io/OriginatorRecords.h"
#include "../../network/StackCodes.h"
#include "../../network/StackLayers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ciplink::test {
namespace io_cco {

// Sends requests for class 0xF3 to the connection configuration object and compares the reply
// bytes. The fixture replaces two hooks of the layer table: one reports the stack as ready, the
// other records the slow timer's arguments in gArmed, so a test can play the watchdog by calling
// the recorded callback. Changes go through a session: it is started, edited by Create, Delete and
// Restore, and then completed as a full or an incremental change. CCO_Instance and
// CCO_InstanceCount show what was applied.
constexpr uint8_t kGetAll = 0x01;
constexpr uint8_t kCreate = 0x08;
constexpr uint8_t kDelete = 0x09;
constexpr uint8_t kGetSingle = 0x0E;
constexpr uint8_t kRestore = 0x15;
constexpr uint8_t kKickTimer = 0x4B;
constexpr uint8_t kChangeStart = 0x4F;
constexpr uint8_t kGetStatus = 0x50;
constexpr uint8_t kChangeComplete = 0x51;

uint16_t Ready()
{
    return MODULE_READY;
}

// Holds the latest call of the slow timer hook. The index starts at 99 so that a check for the
// watchdog's index 0 cannot pass before the hook was called.
struct Armed
{
    unsigned index = 99;
    uint32_t microseconds = 0;
    void (*callback)() = nullptr;
};
Armed gArmed;

// Starts no timer. A call with a null callback, which stops the watchdog, replaces the record like
// any other.
bool Arm(unsigned index, uint32_t microseconds, void (*callback)())
{
    gArmed = Armed{index, microseconds, callback};
    return true;
}

class CipLinkCco : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The hooks go in before COCO_Init and the first request, so that no request asks the real
        // stack for its state or arms a real timer.
        EIP_Layers().stackState = Ready;
        EIP_Layers().setSlowTimer = Arm;
        gArmed = Armed{};
        ASSERT_TRUE(ORI_ListCreate());
        ASSERT_TRUE(COCO_Init());
        COCO_SetAccess(true);
    }
    void TearDown() override
    {
        COCO_SetAccess(false);
        COCO_Exit();
        ORI_ListDestroy();
        ObjectsFixture::TearDown();
    }
    Bytes Class(uint8_t service, const Bytes& data = {}, uint16_t attribute = 0)
    {
        // Instance 0 in the path addresses the class itself.
        return ServeClass(Request(service, LogicalPath(0xF3, 0, attribute), data));
    }
    Bytes Instance(uint8_t service, uint32_t instance, const Bytes& data = {}, uint16_t attribute = 0)
    {
        return ServeClass(Request(service, LogicalPath(0xF3, instance, attribute), data));
    }
    // A Create with the connection flags and no attribute.
    Bytes Create() { return Class(kCreate, {0x12, 0x00, 0x00, 0x00}); }
    // `count` applied instances, made in one full change.
    void MakeInstances(uint16_t count)
    {
        ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
        // Instance numbers are given from 1 upward in order of creation. The expected reply
        // carries the number in its low byte under a fixed zero high byte, so count must not
        // exceed 255.
        for (uint16_t instance = 1; instance <= count; ++instance)
            ASSERT_EQ(Create(), Reply(kCreate, 0, {static_cast<uint8_t>(instance), 0x00}));
        // The two data bytes are the type of change, low byte first: 0 is a full change, 1 an
        // incremental one.
        ASSERT_EQ(Class(kChangeComplete, {0x00, 0x00}), Reply(kChangeComplete, 0));
    }
};

TEST_F(CipLinkCco, EveryRequestIsRefusedWhileAccessIsOff)
{
    COCO_SetAccess(false);
    EXPECT_EQ(Class(kGetAll), Reply(kGetAll, 0x05));
    EXPECT_EQ(Class(kChangeStart), Reply(kChangeStart, 0x05));
    EXPECT_EQ(COCO_State(), kCcoStateComplete) << "nothing was started";
    COCO_SetAccess(true);
    EXPECT_EQ(Class(kGetAll),
              Reply(kGetAll, 0, {0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CipLinkCco, ChangesNeedASessionThatTheWatchdogEnds)
{
    EXPECT_EQ(Create(), Reply(kCreate, 0x0C)) << "no change session";
    ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
    EXPECT_EQ(gArmed.index, 0u);
    EXPECT_EQ(gArmed.microseconds, 60000000u);
    EXPECT_EQ(Class(kChangeStart), Reply(kChangeStart, 0x0C)) << "one session at a time";
    EXPECT_EQ(Create(), Reply(kCreate, 0, {0x01, 0x00}));
    // Cleared so that the 60 s checked below can only come from the kick, not from the start of
    // the session.
    gArmed = Armed{};
    EXPECT_EQ(Class(kKickTimer), Reply(kKickTimer, 0));
    EXPECT_EQ(gArmed.microseconds, 60000000u) << "the kick starts the 60 s again";

    // The session is left open: the watchdog gives it up.
    ASSERT_NE(gArmed.callback, nullptr);
    // Calling the recorded callback plays the expiry without waiting 60 s. The instance created
    // above is dropped with the session.
    gArmed.callback();
    EXPECT_EQ(COCO_State(), kCcoStateComplete);
    EXPECT_EQ(Class(kChangeComplete, {0x00, 0x00}), Reply(kChangeComplete, 0x0C));
    EXPECT_EQ(CCO_Instance(1), nullptr) << "nothing of the session was applied";
}

TEST_F(CipLinkCco, ChangeCompleteChecksItsData)
{
    ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
    // Three bytes where two belong give 0x13, and the undefined type 2 gives 0x03. Neither ends
    // the session, so the correct request below still succeeds.
    EXPECT_EQ(Class(kChangeComplete, {0x00, 0x00, 0x00}), Reply(kChangeComplete, 0x13));
    EXPECT_EQ(Class(kChangeComplete, {0x02, 0x00}), Reply(kChangeComplete, 0x03));
    EXPECT_EQ(COCO_State(), kCcoStateChanging);
    EXPECT_EQ(Class(kChangeComplete, {0x00, 0x00}), Reply(kChangeComplete, 0));
    // Starting the session had left a callback in gArmed, so a null one here shows that the hook
    // was called again to stop the timer.
    EXPECT_EQ(gArmed.callback, nullptr) << "the watchdog is stopped";
}

TEST_F(CipLinkCco, GetStatusListsSixtyFourInstancesAtATime)
{
    MakeInstances(70);
    EXPECT_EQ(CCO_InstanceCount(), 70);
    const Bytes first = Class(kGetStatus, {0x01, 0x00, 0x00, 0x00});
    // A 4-byte reply header, then a 2-byte "last part" flag and a 2-byte count, then 8 bytes for
    // each instance.
    ASSERT_EQ(first.size(), 4u + 4u + 64u * 8u);
    EXPECT_EQ(Bytes(first.begin() + 4, first.begin() + 8), Bytes({0x00, 0x00, 64, 0x00})) << "more to come";
    EXPECT_EQ(Bytes(first.begin() + 8, first.begin() + 16), Bytes({0x01, 0, 0, 0, 0xD0, 0, 0x01, 0x00}))
        << "instance 1, its general status, its extended status";
    // The request names the first instance to list: from 65 on, 70 instances leave 65 to 70, which
    // is 6 entries.
    const Bytes rest = Class(kGetStatus, {65, 0x00, 0x00, 0x00});
    ASSERT_EQ(rest.size(), 4u + 4u + 6u * 8u);
    EXPECT_EQ(Bytes(rest.begin() + 4, rest.begin() + 8), Bytes({0x01, 0x00, 6, 0x00})) << "the last part";
    EXPECT_EQ(rest[8], 65);
    EXPECT_EQ(Class(kGetStatus, {0x81, 0x00, 0x00, 0x00}), Reply(kGetStatus, 0x03));
    EXPECT_EQ(Class(kGetStatus, {0x01}), Reply(kGetStatus, 0x13));
}

TEST_F(CipLinkCco, AttributesOfAnInstance)
{
    MakeInstances(1);
    EXPECT_EQ(Instance(kGetSingle, 1, {}, 12), Reply(kGetSingle, 0x14));
    const Bytes large = Instance(kGetSingle, 1, {}, 19);
    ASSERT_EQ(large.size(), 4u + 18u);
    EXPECT_EQ(Instance(kGetSingle, 2, {}, 1), Reply(kGetSingle, 0x05)) << "no instance 2";
    EXPECT_EQ(Class(kGetSingle, {}, 3), Reply(kGetSingle, 0, {0x01, 0x00, 0x00, 0x00})) << "one instance";
}

TEST_F(CipLinkCco, IncrementalChangesKeepWhatTheyDoNotTouch)
{
    MakeInstances(3);
    ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
    EXPECT_EQ(Instance(kDelete, 2, {}), Reply(kDelete, 0));
    // An incremental change applies the deletion of 2 and leaves 1 and 3, which the session never
    // touched.
    ASSERT_EQ(Class(kChangeComplete, {0x01, 0x00}), Reply(kChangeComplete, 0));
    EXPECT_NE(CCO_Instance(1), nullptr);
    EXPECT_EQ(CCO_Instance(2), nullptr);
    EXPECT_NE(CCO_Instance(3), nullptr);
    EXPECT_EQ(CCO_InstanceCount(), 2);

    // A deletion given back by Restore before the change is applied.
    ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
    EXPECT_EQ(Instance(kDelete, 3, {}), Reply(kDelete, 0));
    EXPECT_EQ(Instance(kRestore, 3, {}), Reply(kRestore, 0));
    EXPECT_EQ(Instance(kRestore, 2, {}), Reply(kRestore, 0x05)) << "nothing applied to give back";
    // Even as a full change this keeps both instances: the session still holds 1, which it never
    // touched, and 3, which Restore gave back.
    ASSERT_EQ(Class(kChangeComplete, {0x00, 0x00}), Reply(kChangeComplete, 0));
    EXPECT_NE(CCO_Instance(3), nullptr);
    EXPECT_EQ(CCO_InstanceCount(), 2);

    // A full change keeps only what the session holds.
    ASSERT_EQ(Class(kChangeStart), Reply(kChangeStart, 0));
    EXPECT_EQ(Class(kDelete), Reply(kDelete, 0)) << "every instance of the session";
    ASSERT_EQ(Class(kChangeComplete, {0x00, 0x00}), Reply(kChangeComplete, 0));
    EXPECT_EQ(CCO_InstanceCount(), 0);
}

} // namespace io_cco
} // namespace ciplink::test
