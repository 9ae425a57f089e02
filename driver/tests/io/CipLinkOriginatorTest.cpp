// The originator connections' state machine: the changes it accepts and
// refuses, the lists records move between, the status codes and counts
// each failure gives, and a device's network failure.

#include "../../connections/ScnDeviceRecord.h"
#include "../../io/IoTypes.h"
#include "../../io/OriginatorConnections.h"
#include "../../io/OriginatorRecords.h"
#include "../../io/OriginatorState.h"
#include "../../io/RackOptimisation.h"
#include "../../network/StackLayers.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Mail.h"
#include "wire/CipVocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ciplink::test {
namespace io_originator {

namespace status = korvo::cip::status;

// Exercises the originator records without a running stack: a test puts a record into a state,
// sends it an event and examines the state, list, status code and counters that result. SetUp
// creates the mail pool, the record list and the rack module in that order, and TearDown removes
// them in reverse. Error counters and scanner counters are shared by the whole process, so they
// are reset before each test. Record takes a free record and enters it under number 7; Drop takes
// it out again, so that the next case can use the same number.
class CipLinkOriginatorState : public testing::Test
{
protected:
    void SetUp() override
    {
        AS_ResetErrorCounters();
        EIP_ResetLayers();
        ASSERT_TRUE(MAIL_PoolCreate());
        ASSERT_TRUE(ORI_ListCreate());
        ASSERT_TRUE(ROS_Init());
        ORI_ScannerCounters() = OriginatorCounters{};
    }
    void TearDown() override
    {
        ROS_Exit();
        ORI_ListDestroy();
        MAIL_PoolDelete();
        EIP_ResetLayers();
    }
    // A record of connection 7 in `state`, in the list that state keeps.
    OriginatorRecord* Record(uint16_t state, ScnDevice* device = nullptr)
    {
        OriginatorRecord* record = ORI_GetFreeRecord();
        // An ASSERT cannot be used here, because it returns without a value and this function
        // returns a pointer.
        EXPECT_NE(record, nullptr);
        record->connectionNumber = 7;
        record->instance = 7;
        record->inUse = 1;
        record->device = device;
        // The state is written directly and not reached through events, so no status code or count
        // is left over from the way there.
        record->state = state;
        // Calls that take a connection number instead of a record, such as ORI_WriteOutput, can
        // now find it under 7.
        ORI_SetConnection(7, record);
        const uint8_t list = ListOf(state);
        if (list != kListNone)
            ORI_Append(list, record);
        return record;
    }
    // Serves twice: it places a new record, and it gives the list on which the state machine must
    // leave a record after a change. Disabled and non-existent records belong to no list.
    static uint8_t ListOf(uint16_t state)
    {
        switch (state) {
        case CNXN_O_STATE_TO_CONNECT:
            return kListToOpen;
        case CNXN_O_STATE_CONNECTING:
            return kListInProgress;
        case CNXN_O_STATE_CONNECTED:
            return kListPending;
        default:
            return kListNone;
        }
    }
    // The record leaves its list and its number before it becomes free, or both would still lead
    // to a record that may be handed out again. It is also called for records on no list.
    void Drop(OriginatorRecord* record)
    {
        ORI_Unlink(record);
        ORI_SetConnection(7, nullptr);
        ORI_PutFreeRecord(record);
    }
};

TEST_F(CipLinkOriginatorState, OnlyTheChangesOfTheMachineAreAccepted)
{
    struct Change
    {
        uint16_t from;
        uint16_t event;
        uint16_t to;
    };
    // Disabling a connecting or connected record aborts or closes its
    // connection: left to the live tests.
    const Change accepted[] = {
        {CNXN_O_STATE_NON_EXISTANT, CNXN_O_TRANS_INITIAL, CNXN_O_STATE_DISABLED},
        {CNXN_O_STATE_DISABLED, CNXN_O_TRANS_TO_CONNECT, CNXN_O_STATE_TO_CONNECT},
        {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_CONNECTING, CNXN_O_STATE_CONNECTING},
        {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_ERROR, CNXN_O_STATE_TO_CONNECT},
        {CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_DISABLE, CNXN_O_STATE_DISABLED},
        {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTION_REFUSED, CNXN_O_STATE_TO_CONNECT},
        {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTED, CNXN_O_STATE_CONNECTED},
        {CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_ERROR_2, CNXN_O_STATE_TO_CONNECT},
        {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_TIMEOUT, CNXN_O_STATE_TO_CONNECT},
    };
    const uint16_t states[] = {CNXN_O_STATE_NON_EXISTANT, CNXN_O_STATE_DISABLED, CNXN_O_STATE_TO_CONNECT,
                               CNXN_O_STATE_CONNECTING, CNXN_O_STATE_CONNECTED};
    const Change skipped[] = {{CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_DISABLE, 0},
                              {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_DISABLE, 0},
                              {CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_DELETE, 0}};
    for (uint16_t from : states) {
        // Events are walked as plain numbers between the two named ends, so the test relies on the
        // event values lying in that range.
        for (uint16_t event = CNXN_O_TRANS_INITIAL; event <= CNXN_O_TRANS_DISABLE; ++event) {
            bool skip = false;
            for (const Change& change : skipped)
                skip = skip || (change.from == from && change.event == event);
            if (skip)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << ORI_StateName(from) << ", event " << event);
            // -1 means that the change must be refused; an int is used because no uint16_t state
            // can equal it.
            int to = -1;
            for (const Change& change : accepted)
                if (change.from == from && change.event == event)
                    to = change.to;
            OriginatorRecord* record = Record(from);
            // A refusal is counted according to the state the record was in: counter 230 plus the
            // state's value, except that a connected record uses 234.
            const uint32_t counter = from == CNXN_O_STATE_CONNECTED ? 234u : 230u + from;
            // Refusals in one state share a counter and add up over the loop, so each pass
            // compares with the value just before its own event.
            const uint8_t before = AS_GetErrorCounter(counter);
            EXPECT_EQ(EIP_SetOriginatorCnxnState(record, event, 0, 0), to >= 0);
            if (to >= 0) {
                EXPECT_EQ(record->state, to);
                // The list must follow the state, since a record left on its old list would be
                // handled as if it had not changed.
                EXPECT_EQ(record->list, ListOf(static_cast<uint16_t>(to)));
                EXPECT_EQ(AS_GetErrorCounter(counter), before);
            } else {
                EXPECT_EQ(record->state, from) << "a refused change leaves the record as it was";
                EXPECT_EQ(record->list, ListOf(from));
                EXPECT_EQ(AS_GetErrorCounter(counter), before + 1);
            }
            Drop(record);
        }
    }
    // A null record is refused with false.
    EXPECT_FALSE(EIP_SetOriginatorCnxnState(nullptr, CNXN_O_TRANS_INITIAL, 0, 0));
}

TEST_F(CipLinkOriginatorState, EachFailureGivesItsCodeItsCountAndARetryDelay)
{
    struct Case
    {
        const char* what;
        uint16_t from;
        uint16_t event;
        uint8_t general;
        uint16_t extended;
        uint16_t code;
        // A pointer to member lets a row name its counter once and have it checked in two places,
        // the record's own counters and those of the scanner.
        uint32_t OriginatorCounters::*counter;
    };
    // The first two rows differ in the extended status alone: 0x0204 is counted as an unconnected
    // timeout, 0x0100 as a refusal, and both give kCodeRefused. The local failure passes its
    // extended status on as the code, 12 in and 12 out. When the data could not start, an open
    // error is counted while the code is kCodeConnected.
    const Case cases[] = {
        {"refused by the device", CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTION_REFUSED,
         status::kConnectionFailure, 0x0100, kCodeRefused, &OriginatorCounters::refusals},
        {"no answer from the device's connection manager", CNXN_O_STATE_CONNECTING,
         CNXN_O_TRANS_CONNECTION_REFUSED, status::kConnectionFailure, 0x0204, kCodeRefused,
         &OriginatorCounters::unconnectedTimeouts},
        {"the device's network failed", CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTION_REFUSED,
         kStatusDeviceNetwork, 10, kCodeDeviceNetwork, &OriginatorCounters::refusals},
        {"the device's session failed", CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_CONNECTION_REFUSED,
         kStatusDeviceEncapsulation, 1, kCodeDeviceEncapsulation, &OriginatorCounters::refusals},
        {"the data could not start", CNXN_O_STATE_CONNECTING, CNXN_O_TRANS_ERROR_2,
         status::kStackConnectionFailure, kDetailProductionStart, kCodeConnected,
         &OriginatorCounters::openErrors},
        {"a local failure tells its reason", CNXN_O_STATE_TO_CONNECT, CNXN_O_TRANS_ERROR, kStatusDeviceLocal,
         12, 12, &OriginatorCounters::openErrors},
        {"the data stopped", CNXN_O_STATE_CONNECTED, CNXN_O_TRANS_TIMEOUT, status::kStackConnectionFailure,
         kDetailConsumptionTimeOut, kCodeTimedOut, &OriginatorCounters::timeouts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row, because the checks below expect a scanner total of exactly 1.
        ORI_ScannerCounters() = OriginatorCounters{};
        OriginatorRecord* record = Record(c.from);
        ASSERT_TRUE(EIP_SetOriginatorCnxnState(record, c.event, c.general, c.extended));
        EXPECT_EQ(record->state, CNXN_O_STATE_TO_CONNECT);
        EXPECT_EQ(record->list, kListToOpen);
        // After a failure the record goes back to the list to be opened, but with a delay, so that
        // a device that keeps failing is not tried at every pass.
        EXPECT_EQ(record->retryDelay, kOriginatorRetryPasses);
        EXPECT_EQ(ORI_StatusCode(7), c.code);
        // Both directions carry the connection's code, so a reader of either one sees the failure.
        EXPECT_EQ(record->produced.status, c.code);
        EXPECT_EQ(record->consumed.status, c.code);
        EXPECT_EQ(record->counters.*c.counter, 1u);
        EXPECT_EQ(ORI_ScannerCounters().*c.counter, 1u);
        // Adding the four counters catches a failure that is counted in a second place as well as
        // in the expected one.
        const uint32_t total = ORI_ScannerCounters().refusals + ORI_ScannerCounters().unconnectedTimeouts +
                               ORI_ScannerCounters().openErrors + ORI_ScannerCounters().timeouts;
        EXPECT_EQ(total, 1u) << "one failure, one count";
        Drop(record);
    }

    // The successful counterpart: the code becomes kCodeConnected and the opening is counted in
    // the record.
    OriginatorRecord* record = Record(CNXN_O_STATE_CONNECTING);
    ASSERT_TRUE(EIP_SetOriginatorCnxnState(record, CNXN_O_TRANS_CONNECTED, 0, 0));
    EXPECT_EQ(ORI_StatusCode(7), kCodeConnected);
    EXPECT_EQ(record->counters.opened, 1u);
    Drop(record);
}

TEST_F(CipLinkOriginatorState, EnablingAndDisablingAskForTheRightState)
{
    OriginatorRecord* record = Record(CNXN_O_STATE_DISABLED);
    ASSERT_TRUE(EIP_OriginatorEnableConnection(record));
    EXPECT_EQ(record->state, CNXN_O_STATE_TO_CONNECT);
    // The record already waits to be opened, but the code that the application sees is still the
    // disabled one.
    EXPECT_EQ(ORI_StatusCode(7), kCodeDisabled);
    EXPECT_EQ(record->retryDelay, 0) << "an enabled connection opens at the next pass";

    // The record is now waiting to connect, so a second enable is refused and counted in 221;
    // SetUp cleared the counters, which is why an absolute 1 can be expected.
    EXPECT_FALSE(EIP_OriginatorEnableConnection(record)) << "only a disabled connection can be enabled";
    EXPECT_EQ(AS_GetErrorCounter(221), 1);

    // A waiting record has no open connection, so it is disabled at once and leaves its list.
    ASSERT_TRUE(EIP_OriginatorDisableConnection(record));
    EXPECT_EQ(record->state, CNXN_O_STATE_DISABLED);
    EXPECT_EQ(record->list, kListNone);
    EXPECT_TRUE(EIP_OriginatorDisableConnection(record)) << "disabled already";

    // Set by hand to reach the refusal; the record is on no list at this point, which suits the
    // new state as well.
    record->state = CNXN_O_STATE_NON_EXISTANT;
    EXPECT_FALSE(EIP_OriginatorDisableConnection(record));
    EXPECT_EQ(AS_GetErrorCounter(222), 1);
    Drop(record);

    OriginatorRecord* waiting = Record(CNXN_O_STATE_TO_CONNECT);
    // The call returns true although nothing is deleted: the state stays, and error counter 232
    // goes up by one.
    EXPECT_TRUE(EIP_DeleteConnection(waiting));
    EXPECT_EQ(waiting->state, CNXN_O_STATE_TO_CONNECT) << "a connection that is not up is not deleted";
    EXPECT_EQ(AS_GetErrorCounter(232), 1);
    Drop(waiting);
}

TEST_F(CipLinkOriginatorState, ADevicesNetworkFailureEndsItsConnectionsButNoOther)
{
    // Both devices are zeroed alike, so the records can be told apart by the device pointer they
    // hold and not by its contents.
    ScnDevice device{};
    ScnDevice other{};
    OriginatorRecord* connecting = Record(CNXN_O_STATE_CONNECTING, &device);
    // Built by hand because Record works with number 7, which is taken. Numbers 8 and 9 are not
    // entered with ORI_SetConnection, so these records are later unlinked and freed without Drop.
    OriginatorRecord* connected = ORI_GetFreeRecord();
    ASSERT_NE(connected, nullptr);
    connected->inUse = 1;
    connected->connectionNumber = 8;
    connected->device = &device;
    connected->state = CNXN_O_STATE_CONNECTED;
    ORI_Append(kListPending, connected);
    OriginatorRecord* elsewhere = ORI_GetFreeRecord();
    ASSERT_NE(elsewhere, nullptr);
    elsewhere->inUse = 1;
    elsewhere->connectionNumber = 9;
    elsewhere->device = &other;
    elsewhere->state = CNXN_O_STATE_CONNECTING;
    ORI_Append(kListInProgress, elsewhere);

    EIP_SetDeviceOnError(&device, 0x8300, 58); // a status 58 is no failure of the device
    // Both records that were connecting, one for each device, are still on the list.
    EXPECT_EQ(ORI_Count(kListInProgress), 2);

    // A network failure (0x8300, status 1000 + n): the connecting ones go
    // back to "To connect" with 0xFE / n; the connected ones keep their data.
    EIP_SetDeviceOnError(&device, 0x8300, 1010);
    EXPECT_EQ(connecting->state, CNXN_O_STATE_TO_CONNECT);
    EXPECT_EQ(connecting->link.wGeneralStatus, kStatusDeviceNetwork);
    EXPECT_EQ(connecting->link.wExtendedStatus, 10);
    EXPECT_EQ(ORI_StatusCode(7), kCodeDeviceNetwork);
    EXPECT_EQ(connected->state, CNXN_O_STATE_CONNECTED);
    EXPECT_EQ(elsewhere->state, CNXN_O_STATE_CONNECTING) << "another device's connection";

    // An encapsulation failure (0x8400, 4000 + n) ends the connected ones too.
    EIP_SetDeviceOnError(&device, 0x8400, 4001);
    EXPECT_EQ(connected->state, CNXN_O_STATE_TO_CONNECT);
    EXPECT_EQ(connected->link.wGeneralStatus, kStatusDeviceEncapsulation);
    EXPECT_EQ(connected->link.wExtendedStatus, 1);
    // The code can be read by number although record 8 was not entered with ORI_SetConnection.
    EXPECT_EQ(ORI_StatusCode(8), kCodeDeviceEncapsulation);
    // Losing an established connection counts as a timeout, not as a refusal or an open error.
    EXPECT_EQ(connected->counters.timeouts, 1u);
    EXPECT_EQ(elsewhere->state, CNXN_O_STATE_CONNECTING);

    Drop(connecting);
    ORI_Unlink(connected);
    ORI_PutFreeRecord(connected);
    ORI_Unlink(elsewhere);
    ORI_PutFreeRecord(elsewhere);
}

TEST_F(CipLinkOriginatorState, TheApplicationReachesTheDataByConnectionNumber)
{
    OriginatorRecord* record = Record(CNXN_O_STATE_CONNECTED);
    // 0x80 in byte 2 is the bit of slot 23: 23 / 8 gives byte 2, and 23 % 8 gives bit 7.
    uint8_t in[4] = {0x01, 0x02, 0x80, 0x00};
    uint8_t out[2] = {};
    // The record borrows these local arrays, so writes through the connection number land directly
    // in `out`.
    record->consumed.data = in;
    record->consumed.size = 4;
    record->produced.data = out;
    record->produced.size = 2;
    const uint8_t value[2] = {0x55, 0x66};
    EXPECT_EQ(ORI_WriteOutput(7, value, 2), kIoDataOk);
    EXPECT_EQ(out[1], 0x66);
    // Three bytes do not fit an output of two, while number 8 has no record at all; the two
    // mistakes give different results.
    EXPECT_EQ(ORI_WriteOutput(7, value, 3), kIoDataBadArgument);
    EXPECT_EQ(ORI_WriteOutput(8, value, 2), kIoStatusNoDescriptor);
    uint8_t read[4] = {};
    EXPECT_EQ(ORI_ReadInput(7, read, 4), 0);
    EXPECT_EQ(read[2], 0x80);

    // Starts as true, so that the false expected below must have been written by the call.
    bool inError = true;
    ASSERT_TRUE(EIP_ConnectionIsInError(7, &inError));
    EXPECT_FALSE(inError);
    // The connection is still connected, but its input has the idle status, and that is enough to
    // report it in error.
    record->consumed.status = kIoStatusIdle;
    ASSERT_TRUE(EIP_ConnectionIsInError(7, &inError));
    EXPECT_TRUE(inError);
    // A rack head's input: one bit per slot.
    ASSERT_TRUE(EIP_ConnectionIsInErrorForRackOptimization(7, 23, &inError));
    EXPECT_TRUE(inError);
    ASSERT_TRUE(EIP_ConnectionIsInErrorForRackOptimization(7, 1, &inError));
    EXPECT_FALSE(inError);
    EXPECT_FALSE(EIP_ConnectionIsInErrorForRackOptimization(7, 32, &inError)) << "beyond the head's input";
    uint16_t state = 0;
    ASSERT_TRUE(EIP_ConnectionStateGet(7, &state));
    EXPECT_EQ(state, CNXN_O_STATE_CONNECTED);
    EXPECT_FALSE(EIP_ConnectionStateGet(8, &state));
    // The arrays end with this function, so the record must not go back to the free ones still
    // pointing at them.
    record->consumed.data = nullptr;
    record->produced.data = nullptr;
    Drop(record);
}

} // namespace io_originator
} // namespace ciplink::test
