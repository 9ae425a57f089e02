// Rack optimisation: heads and modules registered, the round-robin check
// of the heads, a module in error disabled and enabled again after its
// waits, and the status report.

#include "../../io/IoControlData.h"
#include "../../io/IoTypes.h"
#include "../../io/OriginatorRecords.h"
#include "../../io/RackOptimisation.h"
#include "../../network/StackCodes.h"
#include "../../network/StackLayers.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Mail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ciplink::test {
namespace io_rack {

// Steps the rack check by calling ROS_Check directly, so that time passes in counted passes and no
// timer runs. SetUp puts two stubs into the layer table: Running reports a scanner that is up, and
// Rearm counts the requests for the check's timer. Records made by Connection are remembered, and
// TearDown releases them before the rack module and the record list go. A head must be added
// before its modules, and ROS_Configured must be called before ROS_Check visits any head.
uint16_t Running()
{
    return MODULE_STATE_IO_RUNNING;
}

// A global, because the timer hook is a plain function pointer and cannot carry the fixture with
// it.
unsigned gRearmed = 0;
// A request with another index, time or callback is accepted but not counted, so a wrong one shows
// up as a missing count.
bool Rearm(unsigned index, uint32_t microseconds, void (*callback)())
{
    if (index == 1 && microseconds == 10000 && callback == ROS_Check)
        ++gRearmed;
    return true;
}

class CipLinkRackOptimisation : public testing::Test
{
protected:
    void SetUp() override
    {
        AS_ResetErrorCounters();
        EIP_ResetLayers();
        EIP_Layers().stackState = Running;
        EIP_Layers().setSlowTimer = Rearm;
        gRearmed = 0;
        IO_ControlDataConfigure(0, 0, 0);
        ASSERT_TRUE(MAIL_PoolCreate());
        ASSERT_TRUE(ORI_ListCreate());
        ASSERT_TRUE(ROS_Init());
    }
    void TearDown() override
    {
        for (OriginatorRecord* record : records) {
            // The input belongs to a test body that has already returned, so the pointer is
            // dropped before the record is freed.
            record->consumed.data = nullptr;
            ORI_Unlink(record);
            ORI_SetConnection(record->connectionNumber, nullptr);
            ORI_PutFreeRecord(record);
        }
        ROS_Exit();
        ORI_ListDestroy();
        MAIL_PoolDelete();
        EIP_ResetLayers();
    }
    // An originator connection `number` in `state`.
    OriginatorRecord* Connection(uint16_t number, uint16_t state)
    {
        OriginatorRecord* record = ORI_GetFreeRecord();
        EXPECT_NE(record, nullptr);
        record->connectionNumber = number;
        record->instance = number;
        record->inUse = 1;
        record->state = state;
        ORI_SetConnection(number, record);
        // Of the states used here, Connected is the one whose records are kept on a list; a
        // disabled record stays off the lists.
        if (state == CNXN_O_STATE_CONNECTED)
            ORI_Append(kListPending, record);
        records.push_back(record);
        return record;
    }
    static uint8_t ModuleState(uint16_t module, uint32_t* wait = nullptr)
    {
        // Preset to a value that is not an expected state, so that a failed lookup cannot pass for
        // one.
        uint8_t state = 0xFF;
        EXPECT_TRUE(ROS_ModuleState(module, &state, wait));
        return state;
    }

    std::vector<OriginatorRecord*> records;
};

TEST_F(CipLinkRackOptimisation, HeadsAndModulesAreRegisteredOnlyWhereTheyFit)
{
    struct Case
    {
        const char* what;
        uint16_t first;
        uint16_t second;
        uint8_t type;
        bool accepted;
        // With 0 the test does not look at any counter, even for a refused row.
        uint32_t counter; // 0: none
    };
    // The rows build on each other and must keep their order: head 1, head 10 and their modules 2
    // and 11 are registered first, and the refusals below collide with them. Number 2 is a module
    // and so cannot act as a head (305), and a module must be of its head's kind (306).
    const Case cases[] = {
        {"nothing to register", 0, 0, kRosNone, true, 0},
        {"a head", 1, 0, kRosHead, true, 0},
        {"a head of the other kind", 10, 0, kRosHeadOther, true, 0},
        {"a module of the head", 1, 2, kRosModule, true, 0},
        {"a module of the other head", 10, 11, kRosModuleOther, true, 0},
        {"an unknown type", 3, 0, 5, false, 300},
        {"a head twice", 1, 0, kRosHead, false, 303},
        {"a module twice", 1, 2, kRosModule, false, 304},
        {"a module of no head", 20, 21, kRosModule, false, 0},
        {"a module of a module", 2, 22, kRosModule, false, 305},
        {"the other kind behind a head", 1, 23, kRosModuleOther, false, 306},
        {"the other kind behind the other head", 10, 24, kRosModule, false, 306},
        {"no connection number 0", 0, 0, kRosHead, false, 0},
        {"nor 129", 129, 0, kRosHead, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t before = c.counter != 0 ? AS_GetErrorCounter(c.counter) : 0;
        EXPECT_EQ(ROS_Add(c.first, c.second, c.type, 4, 20000), c.accepted);
        if (c.counter != 0) {
            EXPECT_EQ(AS_GetErrorCounter(c.counter), before + 1);
        }
    }
    // The interval is given as 20000 microseconds, 20 ms, so the wait is 2 x 20 + 1000 = 1040.
    EXPECT_EQ(ROS_HeadReopenWait(1), 1040u) << "2 x RPI + 1000 ms";
    uint32_t wait = 0;
    EXPECT_EQ(ModuleState(2, &wait), kModuleWaitCheck);
    EXPECT_EQ(wait, 1040u) << "a new module waits the head's re-open wait";
}

TEST_F(CipLinkRackOptimisation, AModuleInErrorIsDisabledThenEnabledAfterItsWaits)
{
    uint8_t headInput[4] = {0x00, 0x00, 0x00, 0x00};
    OriginatorRecord* head = Connection(1, CNXN_O_STATE_CONNECTED);
    head->consumed.data = headInput;
    head->consumed.size = sizeof headInput;
    OriginatorRecord* module = Connection(2, CNXN_O_STATE_CONNECTED);
    ASSERT_TRUE(ROS_Add(1, 0, kRosHead, 0, 20000));
    ASSERT_TRUE(ROS_Add(1, 2, kRosModule, 9, 20000));
    ROS_Configured();

    // 1040 ms of 100 ms passes before the first check.
    int passes = 0;
    // The limit of 100 passes ends the loop if the module never leaves its wait; the count check
    // below then fails.
    while (ModuleState(2) == kModuleWaitCheck && passes < 100) {
        ROS_Check();
        ++passes;
    }
    // Ten passes take 1000 of the 1040 ms and leave 40, so the eleventh ends the wait.
    EXPECT_EQ(passes, 11);
    ROS_Check();
    EXPECT_EQ(ModuleState(2), kModuleCheckStatus) << "the slot is not in error";

    // Slot 9 is bit 1 of byte 1, since 9 / 8 = 1 and 9 % 8 = 1, which gives 0x02.
    headInput[1] = 0x02; // slot 9
    ROS_Check();
    EXPECT_EQ(ModuleState(2), kModuleDisable);
    // Noticing the error and acting on it take separate passes: the one before chose the step,
    // this one disables the connection and starts the 1000 ms wait.
    ROS_Check();
    uint32_t wait = 0;
    EXPECT_EQ(ModuleState(2, &wait), kModuleWaitReopen);
    EXPECT_EQ(wait, 1000u);
    EXPECT_EQ(module->state, CNXN_O_STATE_DISABLED);

    passes = 0;
    while (ModuleState(2) == kModuleWaitReopen && passes < 100) {
        ROS_Check();
        ++passes;
    }
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(ModuleState(2), kModuleEnable);
    ROS_Check();
    // After enabling, the module waits the full 1040 ms again before its slot bit counts, although
    // that bit is still set.
    EXPECT_EQ(ModuleState(2, &wait), kModuleWaitCheck);
    EXPECT_EQ(wait, 1040u);
    EXPECT_EQ(module->state, CNXN_O_STATE_TO_CONNECT) << "enabled again: to be opened";
    // The terms follow the passes above: first wait, clean check, error seen, disabling, second
    // wait and enabling, 25 in all.
    EXPECT_EQ(gRearmed, static_cast<unsigned>(11 + 1 + 1 + 1 + 10 + 1)) << "every check re-arms its timer";

    uint8_t report[kRosReportSize] = {};
    uint32_t size = sizeof report;
    ASSERT_TRUE(ROS_GetStatus(report, &size));
    // Two bytes for the number of entries, low byte first, and two for each of the 128: connection
    // 1 is at bytes 2 and 3, connection 2 at 4 and 5.
    EXPECT_EQ(size, 258u);
    EXPECT_EQ(report[0], 128);
    EXPECT_EQ(report[1], 0);
    EXPECT_EQ(report[2], kRosHead);
    EXPECT_EQ(report[4], kRosModule);
    EXPECT_EQ(report[5], 0x40 | 0x20) << "in error, enabled, not connected";
    // The size goes in as the room available; one byte too few and the report is refused.
    uint32_t small = 257;
    EXPECT_FALSE(ROS_GetStatus(report, &small));
}

TEST_F(CipLinkRackOptimisation, EachOfThreeHeadsIsVisitedEveryThirdPass)
{
    for (uint16_t number : {4, 5, 6}) {
        Connection(number, CNXN_O_STATE_CONNECTED);
        ASSERT_TRUE(ROS_Add(number, 0, kRosHead, 0, 10000));
    }
    ROS_Check();
    EXPECT_EQ(ROS_CurrentHead(), 0) << "nothing is checked before the scanner starts";
    ROS_Configured();
    std::vector<uint16_t> visited;
    for (int pass = 0; pass < 6; ++pass) {
        ROS_Check();
        visited.push_back(ROS_CurrentHead());
    }
    // The round moves on to the next head before it checks, so it begins with 5 and reaches 4 on
    // the third pass.
    EXPECT_EQ(visited, (std::vector<uint16_t>{5, 6, 4, 5, 6, 4}));
    ROS_Unconfigured();
    ROS_Check();
    EXPECT_EQ(ROS_CurrentHead(), 0);
}

TEST_F(CipLinkRackOptimisation, ConnectionsAreEnabledAndDisabledOnlyWhileTheScannerRuns)
{
    OriginatorRecord* record = Connection(3, CNXN_O_STATE_DISABLED);
    EXPECT_TRUE(EIP_EnableConnectionFromCnxnId(3));
    EXPECT_EQ(record->state, CNXN_O_STATE_TO_CONNECT);
    EXPECT_FALSE(EIP_EnableConnectionFromCnxnId(3)) << "not disabled";
    EXPECT_EQ(AS_GetErrorCounter(221), 1);
    EXPECT_TRUE(EIP_DisableConnectionFromCnxnId(3));
    EXPECT_EQ(record->state, CNXN_O_STATE_DISABLED);
    EXPECT_TRUE(EIP_DisableConnectionFromCnxnId(99)) << "an unknown number";

    // Without a state function in the layer table the scanner counts as not running, so both
    // requests are refused and the record is left alone.
    EIP_Layers().stackState = nullptr;
    EXPECT_FALSE(EIP_EnableConnectionFromCnxnId(3));
    EXPECT_EQ(record->state, CNXN_O_STATE_DISABLED);
    EXPECT_FALSE(EIP_DisableConnectionFromCnxnId(3));
}

} // namespace io_rack
} // namespace ciplink::test
