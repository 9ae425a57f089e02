// Productions and consumptions: the produced frames byte for byte, when
// they go out, the application's writes, the check of every received frame
// and the time-outs.

#include "IoTestSupport.h"

#include "../../connections/LinkRecord.h"
#include "../../io/IoConsumption.h"
#include "../../io/IoDescriptor.h"
#include "../../io/IoProduction.h"
#include "../../io/IoStatistics.h"
#include "../../io/IoTables.h"
#include "../../io/IoTypes.h"
#include "../../os/buffers/Mail.h"
#include "wire/CipVocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ciplink::test {
namespace io_data {

using Bytes = std::vector<uint8_t>;

// Flags: O->T format in bits 1-3, T->O format in bits 4-6 (0 run/idle,
// 1 zero length, 2 none).
constexpr uint16_t kFlagsRunIdleBoth = 0x0000;
// Bits 1-3 of 0x0004 hold 2, so O->T is "none"; bits 4-6 stay 0, which leaves T->O at run/idle.
constexpr uint16_t kFlagsOtNone = 0x0004;
constexpr uint16_t kFlagsOtZeroLength = 0x0002;
constexpr uint8_t kClass1Cyclic = 0x01;
constexpr uint8_t kClass0Cyclic = 0x00;
// The low digit is the transport class and the high digit the production trigger: 0x01 is cyclic,
// 0x11 change of state, 0x21 application.
constexpr uint8_t kClass1ChangeOfState = 0x11;
constexpr uint8_t kClass1Application = 0x21;
// 10 ms, so ten of the 1 ms ticks make up one RPI.
constexpr uint32_t kRpiUs = 10000;

// Drives productions by hand: Start puts one on the fixture's link, Tick lets time pass and
// returns what was posted. Since the link is a shared member, a test stops one production before
// it starts the next on it.
class CipLinkIoProduction : public IoFixture
{
protected:
    // A production of the two bytes in `data` on a link of this transport
    // and these flags, with the headers its class and format ask for.
    IoProduction* Start(uint8_t transport, uint16_t flags, uint16_t header)
    {
        MakeIoLink(link, transport, flags);
        // The fifth argument is the whole connected data size, the two data bytes plus the
        // headers: a class 1 run/idle link has header 6 and so passes 8.
        return IO_StartProduction(&link, kRpiUs, data, 2, static_cast<uint16_t>(2 + header), header, &status,
                                  true, false);
    }
    // Ticks of the 1 ms step; the frames sent meanwhile.
    std::vector<PostedMail> Tick(int count)
    {
        // The posted mails are taken away with each call, so a later Tick returns just the frames
        // of its own ticks.
        for (int i = 0; i < count; ++i)
            IO_ProductionTimers();
        return TakeMails();
    }

    LinkRecord link{};
    uint8_t data[2] = {0xAA, 0xBB};
    // Starts as a value no good start leaves behind, so a 0 afterwards shows that the production
    // wrote it.
    uint16_t status = 0xFFFF;
};

// One tick after a fresh start is enough to see the complete frame for each format, in both run
// and idle mode.
TEST_F(CipLinkIoProduction, FramesCarryTheSequenceAndRunIdleHeaderAsTheirFormatAsks)
{
    struct Case
    {
        const char* name;
        uint8_t transport;
        uint16_t flags;
        // Bytes in front of the data: 2 for the class 1 sequence count, plus 4 for the run/idle
        // header. That gives 6, 2 for class 1 without the run/idle header, and 0 for class 0
        // without either.
        uint16_t header;
        bool idle;
        Bytes frame;
    };
    // The length at byte 16 follows from header plus data: 6 + 2 = 8, 0 + 2 = 2 and 2 + 2 = 4.
    // Idle shows up in two ways. With a run/idle header byte 20 turns from 1 to 0 and the data
    // still goes out; with the zero length format the data is left off and the length drops to 2.
    const Case cases[] = {
        {"class 1, run/idle, run",
         kClass1Cyclic,
         kFlagsRunIdleBoth,
         6,
         false,
         {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x11, 0x11, 0x00, 0x00, 0x01, 0x00, 0x00,
          0x00, 0xB1, 0x00, 0x08, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA, 0xBB}},
        {"class 1, run/idle, idle",
         kClass1Cyclic,
         kFlagsRunIdleBoth,
         6,
         true,
         {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x11, 0x11, 0x00, 0x00, 0x01, 0x00, 0x00,
          0x00, 0xB1, 0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAA, 0xBB}},
        {"class 0, no header", kClass0Cyclic, kFlagsOtNone, 0, false, {0x02, 0x00, 0x02, 0x80, 0x08,
                                                                       0x00, 0x11, 0x11, 0x00, 0x00,
                                                                       0x01, 0x00, 0x00, 0x00, 0xB1,
                                                                       0x00, 0x02, 0x00, 0xAA, 0xBB}},
        {"class 1, zero length, run",
         kClass1Cyclic,
         kFlagsOtZeroLength,
         2,
         false,
         {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x11, 0x11, 0x00, 0x00, 0x01,
          0x00, 0x00, 0x00, 0xB1, 0x00, 0x04, 0x00, 0x01, 0x00, 0xAA, 0xBB}},
        {"class 1, zero length, idle: the sequence count alone",
         kClass1Cyclic,
         kFlagsOtZeroLength,
         2,
         true,
         {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x11, 0x11, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0xB1, 0x00, 0x02, 0x00, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mode belongs to the whole I/O side and not to one production, so each case sets its
        // own instead of relying on what the case before left.
        if (c.idle)
            IO_SetModeIdle();
        else
            IO_SetModeRun();
        ASSERT_NE(Start(c.transport, c.flags, c.header), nullptr);
        const std::vector<PostedMail> sent = Tick(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].event, kNetEventUdpSend);
        EXPECT_EQ(sent[0].bytes, c.frame);
        // The 20 bytes of socket data kept in the link travel with the mail and tell the sender
        // where the frame goes.
        EXPECT_EQ(Bytes(sent[0].udpParameters, sent[0].udpParameters + 20),
                  Bytes(link.abyIoSocketData, link.abyIoSocketData + 20));
        EXPECT_EQ(status, 0);
        // Stopping lets the next case start on the same link. Each new production counts from 1
        // again, which is why all the expected frames carry sequence number 1.
        EXPECT_TRUE(IO_StopProduction(&link));
    }
    // The last case leaves idle mode on, so run mode is put back.
    IO_SetModeRun();
}

TEST_F(CipLinkIoProduction, CyclicFramesGoOutAtTheNextTickThenEveryRpi)
{
    IoProduction* production = Start(kClass1Cyclic, kFlagsRunIdleBoth, 6);
    ASSERT_NE(production, nullptr);
    ASSERT_EQ(Tick(1).size(), 1u);
    for (uint32_t frame = 2; frame <= 4; ++frame) {
        // 10000 / 1000 - 1 = 9 ticks must stay silent; the tenth then sends.
        EXPECT_TRUE(Tick(kRpiUs / 1000 - 1).empty()) << frame;
        const std::vector<PostedMail> sent = Tick(1);
        ASSERT_EQ(sent.size(), 1u) << frame;
        // Looking at the lowest byte of each little-endian number is enough here because the count
        // does not go past 4.
        EXPECT_EQ(sent[0].bytes[10], frame) << "the sequence number counts every frame";
        EXPECT_EQ(sent[0].bytes[18], frame) << "and so does the sequence count";
    }
    // One frame at the first tick and three in the loop; the production's own count and the
    // overall counter must agree.
    EXPECT_EQ(production->sent, 4u);
    EXPECT_EQ(IO_Counters().sent, 4u);
}

TEST_F(CipLinkIoProduction, ApplicationAndChangeOfStateProductionsWaitForNewData)
{
    IoDescriptor descriptor{};
    // The descriptor points at the buffer the production sends from, so a write through it changes
    // the next frame.
    descriptor.data = data;
    descriptor.size = 2;

    IoProduction* application = Start(kClass1Application, kFlagsRunIdleBoth, 6);
    ASSERT_NE(application, nullptr);
    // This reference is how a write finds the production to trigger. It has to be set again below
    // once another production takes the place of this one.
    descriptor.production = application;
    // 50 ticks are five RPIs, so a cyclic production would have sent several times by now.
    EXPECT_TRUE(Tick(50).empty()) << "an application-triggered production waits for the application";
    const uint8_t same[2] = {0xAA, 0xBB};
    EXPECT_EQ(IO_WriteProducedData(&descriptor, same, 2), kIoDataOk);
    EXPECT_EQ(Tick(1).size(), 1u) << "every write asks for a frame, changed or not";
    EXPECT_TRUE(Tick(50).empty());
    // Frees the link for the change-of-state production that follows.
    IO_StopProduction(&link);

    IoProduction* change = Start(kClass1ChangeOfState, kFlagsRunIdleBoth, 6);
    ASSERT_NE(change, nullptr);
    descriptor.production = change;
    ASSERT_EQ(Tick(1).size(), 1u) << "a change-of-state production starts with a frame";
    EXPECT_EQ(IO_WriteProducedData(&descriptor, same, 2), kIoDataOk);
    // Two ticks stay well inside the ten of the RPI, so a frame here could come from nothing but
    // the unchanged write.
    EXPECT_TRUE(Tick(2).empty()) << "unchanged data waits for the RPI";
    const uint8_t changed[2] = {0x01, 0x02};
    EXPECT_EQ(IO_WriteProducedData(&descriptor, changed, 2), kIoDataOk);
    const std::vector<PostedMail> sent = Tick(1);
    ASSERT_EQ(sent.size(), 1u);
    // The data sits at the end of the frame, so the last two bytes can be compared without
    // counting headers.
    EXPECT_EQ(Bytes(sent[0].bytes.end() - 2, sent[0].bytes.end()), Bytes({0x01, 0x02}));
}

// The descriptor here has no production attached: the checks of size, pointer and state and the
// copying itself work without one.
TEST_F(CipLinkIoProduction, WritesTheFrameHasNoRoomForAreRefused)
{
    uint8_t buffer[4] = {1, 2, 3, 4};
    IoDescriptor descriptor{};
    descriptor.data = buffer;
    descriptor.size = 4;
    const uint8_t longer[6] = {9, 9, 9, 9, 9, 9};
    // Six bytes do not fit a descriptor of four. The write is refused as a whole and not cut to
    // size, as the untouched buffer shows.
    EXPECT_EQ(IO_WriteProducedData(&descriptor, longer, sizeof longer), kIoDataBadArgument);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({1, 2, 3, 4})) << "nothing of a refused write is kept";
    EXPECT_EQ(IO_WriteProducedData(&descriptor, nullptr, 2), kIoDataBadArgument);
    EXPECT_EQ(IO_WriteProducedData(nullptr, longer, 2), kIoStatusNoDescriptor);
    // A shorter write is allowed and replaces just the front: 7, 8 go over 1, 2 while 3, 4 stay.
    const uint8_t shorter[2] = {7, 8};
    EXPECT_EQ(IO_WriteProducedData(&descriptor, shorter, 2), kIoDataOk);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes({7, 8, 3, 4}));
    descriptor.state = kIoDescriptorReleased;
    EXPECT_EQ(IO_WriteProducedData(&descriptor, shorter, 2), kIoDataBadState);

    uint8_t out[8] = {};
    descriptor.status = kIoStatusIdle;
    // The return value is the connection's status and not a sign that nothing was copied: with
    // idle as the status the data still arrives. The descriptor is still in its released state,
    // which stops writes but not this read.
    EXPECT_EQ(IO_ReadConsumedData(&descriptor, out, sizeof out), kIoStatusIdle);
    EXPECT_EQ(Bytes(out, out + 5), Bytes({7, 8, 3, 4, 0})) << "a read copies the descriptor's size at most";
    EXPECT_EQ(IO_DescriptorStatus(nullptr), kIoStatusNoDescriptor);
}

// Two links share one set of output data. One produces while the other waits, and the status of
// the link being closed decides what becomes of the one that waits.
TEST_F(CipLinkIoProduction, ExclusiveOwnerHandsItsProductionOverWhenClosedNormally)
{
    LinkRecord owner{};
    LinkRecord waiting{};
    MakeIoLink(owner, kClass1Cyclic, kFlagsRunIdleBoth);
    MakeIoLink(waiting, kClass1Cyclic, kFlagsRunIdleBoth);
    // Gives the second link an ID of its own, so that stopping one does not mean the other.
    waiting.dwLinkId = owner.dwLinkId + 1;
    // The last but one argument separates the two: true for the production that sends, false for
    // the one that waits behind it. The status pointer may be null.
    ASSERT_NE(IO_StartProduction(&owner, kRpiUs, data, 2, 8, 6, nullptr, true, true), nullptr);
    IoProduction* second = IO_StartProduction(&waiting, kRpiUs, data, 2, 8, 6, nullptr, false, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(Tick(1).size(), 1u) << "the waiting production sends nothing";

    // The close reason has to be in the link before the stop, because the stop goes by it: a
    // normal close hands over, a failure does not.
    owner.wExtendedStatus = kDetailClosedNormally;
    EXPECT_TRUE(IO_StopProduction(&owner));
    EXPECT_TRUE(second->active);
    EXPECT_EQ(Tick(1).size(), 1u) << "the waiting one takes over at once";

    // After a failure the waiting ones go with it.
    LinkRecord third{};
    MakeIoLink(third, kClass1Cyclic, kFlagsRunIdleBoth);
    third.dwLinkId = owner.dwLinkId + 2;
    ASSERT_NE(IO_StartProduction(&third, kRpiUs, data, 2, 8, 6, nullptr, false, true), nullptr);
    // By now this link is the one producing, with the third waiting behind it. A time-out as the
    // reason takes both away, so the count falls to 0 and the third has nothing left to stop.
    waiting.wExtendedStatus = kDetailConsumptionTimeOut;
    EXPECT_TRUE(IO_StopProduction(&waiting));
    EXPECT_EQ(IO_ProductionCount(), 0);
    EXPECT_FALSE(IO_StopProduction(&third));
}

// Sets up one consumption, fed with hand-made datagrams. Tests look at the counters, the data
// buffer, the status word and the countdown to see what became of a frame.
class CipLinkIoConsumption : public IoFixture
{
protected:
    static constexpr uint32_t kSource = 0x7F000002;
    static constexpr uint32_t kId = 0x2222;
    static constexpr uint32_t kTimeoutUs = 40000;

    void SetUp() override
    {
        IoFixture::SetUp();
        MakeIoLink(link, kClass1Cyclic, kFlagsRunIdleBoth, kSource);
        // 10 is the item length the connection expects: 4 data bytes behind 6 bytes of headers. A
        // frame of another length is turned away.
        consumption = IO_StartConsumption(&link, kTimeoutUs, data, 4, 10, 6, &status);
        ASSERT_NE(consumption, nullptr);
    }
    // A class 1 run/idle item with its sequence count and four data bytes.
    static Bytes Item(uint16_t count, bool run, uint8_t first)
    {
        // The count goes out low byte first, so 0x0102 would become 02 01. The run bit is the
        // lowest bit of the four header bytes after it, and the first data byte is the caller's
        // mark for telling frames apart.
        return {static_cast<uint8_t>(count),
                static_cast<uint8_t>(count >> 8),
                run ? uint8_t{1} : uint8_t{0},
                0,
                0,
                0,
                first,
                2,
                3,
                4};
    }

    LinkRecord link{};
    IoConsumption* consumption = nullptr;
    uint8_t data[4] = {};
    uint16_t status = 0xFFFF;
};

// The steps build on each other: each is judged against the last number accepted and leaves data
// and status for the next one.
TEST_F(CipLinkIoConsumption, EveryFrameIsCheckedBeforeItsDataIsTaken)
{
    struct Step
    {
        const char* what;
        uint32_t id;
        uint32_t source;
        uint32_t sequence;
        Bytes item;
        // A pointer to member lets the table name the counter, so one loop can serve all the kinds
        // of frame.
        uint32_t IoCounters::*counter; // the counter the frame adds to
        uint8_t firstByte;             // data[0] afterwards
        uint16_t status;
    };
    // After 0x90000001 the number 0x90000005 is accepted, so a gap is no error. The four frames
    // refused as 0x90000006 must not move the last number on: otherwise "run again", which carries
    // that same number, would count as a duplicate. Refused frames also leave data and status
    // alone, while an idle frame does deliver its data and just sets the status.
    const Step steps[] = {
        {"a first frame, whatever its number", kId, kSource, 0x90000000u, Item(1, true, 0x10),
         &IoCounters::framesAccepted, 0x10, 0},
        {"the same number again", kId, kSource, 0x90000000u, Item(1, true, 0x11), &IoCounters::duplicates,
         0x10, 0},
        {"the next one", kId, kSource, 0x90000001u, Item(2, true, 0x12), &IoCounters::framesAccepted, 0x12,
         0},
        {"an older one", kId, kSource, 0x8FFFFFFFu, Item(3, true, 0x13), &IoCounters::oldSequence, 0x12, 0},
        {"idle", kId, kSource, 0x90000005u, Item(4, false, 0x14), &IoCounters::framesAccepted, 0x14,
         kIoStatusIdle},
        {"another connection ID", kId + 1, kSource, 0x90000006u, Item(5, true, 0x15), &IoCounters::notFound,
         0x14, kIoStatusIdle},
        {"another source", kId, kSource + 1, 0x90000006u, Item(5, true, 0x16), &IoCounters::notFound, 0x14,
         kIoStatusIdle},
        {"a longer item than the connection's", kId, kSource, 0x90000006u,
         Bytes({6, 0, 1, 0, 0, 0, 0x17, 2, 3, 4, 5}), &IoCounters::sizeMismatch, 0x14, kIoStatusIdle},
        {"a shorter item than its headers", kId, kSource, 0x90000006u, Bytes({6, 0, 1, 0, 0}),
         &IoCounters::sizeMismatch, 0x14, kIoStatusIdle},
        {"run again", kId, kSource, 0x90000006u, Item(6, true, 0x18), &IoCounters::framesAccepted, 0x18, 0},
    };
    // Running totals and not per-step values, since the driver's counters go on adding up through
    // the whole table.
    IoCounters expected{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ++(expected.*step.counter);
        Receive(IoDatagram(step.id, step.sequence, step.item), step.source);
        // All five counters are compared at each step, so a frame that is counted twice or under
        // the wrong heading is noticed.
        const IoCounters& counters = IO_Counters();
        EXPECT_EQ(counters.framesAccepted, expected.framesAccepted);
        EXPECT_EQ(counters.duplicates, expected.duplicates);
        EXPECT_EQ(counters.oldSequence, expected.oldSequence);
        EXPECT_EQ(counters.notFound, expected.notFound);
        EXPECT_EQ(counters.sizeMismatch, expected.sizeMismatch);
        EXPECT_EQ(data[0], step.firstByte);
        EXPECT_EQ(status, step.status);
    }
    EXPECT_EQ(Bytes(data, data + 4), Bytes({0x18, 2, 3, 4}));
}

// A plain greater-than test would take 0 for older than 0xFFFFFFFF and drop the frames until the
// numbers caught up again.
TEST_F(CipLinkIoConsumption, SequenceNumbersWrapAround)
{
    Receive(IoDatagram(kId, 0xFFFFFFFFu, Item(1, true, 1)), kSource);
    Receive(IoDatagram(kId, 0, Item(2, true, 2)), kSource);
    Receive(IoDatagram(kId, 1, Item(3, true, 3)), kSource);
    EXPECT_EQ(IO_Counters().framesAccepted, 3u);
    EXPECT_EQ(IO_Counters().oldSequence, 0u);
    EXPECT_EQ(data[0], 3);
}

TEST_F(CipLinkIoConsumption, EveryConnectionOfOneMulticastProductionTakesItsFrames)
{
    // A listen-only connection to the same device consumes the owner's
    // multicast data: same connection ID, same source.
    LinkRecord listener{};
    // The last argument is the connection ID consumed, here the same as the first link's; the
    // 0x5555 before it belongs to this link alone.
    MakeIoLink(listener, kClass1Cyclic, kFlagsRunIdleBoth, kSource, 0x5555, kId);
    listener.dwLinkId = link.dwLinkId + 1;
    uint8_t listened[4] = {};
    IoConsumption* second = IO_StartConsumption(&listener, kTimeoutUs, listened, 4, 10, 6, nullptr);
    ASSERT_NE(second, nullptr);
    Receive(IoDatagram(kId, 7, Item(1, true, 0x42)), kSource);
    EXPECT_EQ(data[0], 0x42);
    EXPECT_EQ(listened[0], 0x42);
    EXPECT_EQ(second->countdown, kTimeoutUs + 1000) << "its time-out is reloaded too";
    // One datagram counts twice, as acceptance is counted for each consumption that takes it and
    // not for each datagram.
    EXPECT_EQ(IO_Counters().framesAccepted, 2u);
    EXPECT_EQ(IO_Counters().notFound, 0u);
}

// These fail while the datagram is being taken apart, before a connection is looked up, so they
// land in a counter apart from notFound and sizeMismatch. In the last one the item claims 0x40
// bytes but one follows.
TEST_F(CipLinkIoConsumption, DatagramsThatAreNoIoFramesAreCountedAndDropped)
{
    const Bytes notIo[] = {
        {},
        {0x02, 0x00},
        {0x01, 0x00, 0xB2, 0x00, 0x00, 0x00},                                                 // unconnected
        {0x02, 0x00, 0xA1, 0x00, 0x04, 0x00, 0x22, 0x22, 0x00, 0x00, 0xB1, 0x00, 0x00, 0x00}, // unsequenced
        {0x02, 0x00, 0x02, 0x80, 0x08, 0x00, 0x22, 0x22, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xB1, 0x00, 0x40,
         0x00, 0x01}, // the data item runs past the datagram
    };
    uint32_t count = 0;
    for (const Bytes& datagram : notIo) {
        Receive(datagram, kSource);
        EXPECT_EQ(IO_Counters().notDecoded, ++count);
    }
    EXPECT_EQ(IO_Counters().framesAccepted, 0u);
    EXPECT_EQ(data[0], 0);
}

TEST_F(CipLinkIoConsumption, TheFirstTimeOutWaitsTenSecondsThenEachFrameReloadsTheConnectionsOwn)
{
    // 40 ms is below the ten second minimum for the first frame, so the minimum wins; the reload
    // value keeps the connection's own time.
    EXPECT_EQ(consumption->countdown, 10000000u) << "a device may take that long to start producing";
    // 40000 + 1000 = 41000 us: the reload is one millisecond longer than the time-out asked for.
    EXPECT_EQ(consumption->reload, kTimeoutUs + 1000);
    Receive(IoDatagram(kId, 1, Item(1, true, 1)), kSource);
    EXPECT_EQ(consumption->countdown, kTimeoutUs + 1000);

    LinkRecord slow{};
    MakeIoLink(slow, kClass1Cyclic, kFlagsRunIdleBoth, kSource, 0x3333, 0x4444);
    slow.dwLinkId = link.dwLinkId + 1;
    // A consumption may have no data buffer; its time-out is watched all the same.
    IoConsumption* longer = IO_StartConsumption(&slow, 12000000, nullptr, 4, 10, 6, nullptr);
    ASSERT_NE(longer, nullptr);
    EXPECT_EQ(longer->countdown, 12000000u) << "a time-out above ten seconds is kept";

    // 41 ms in 4 ms steps: the eleventh step times the connection out.
    for (int step = 0; step < 10; ++step)
        IO_ConsumptionCheck();
    // Ten checks take off 40000 us of 41000, leaving 1000; the eleventh uses that up.
    EXPECT_EQ(IO_Counters().timeouts, 0u);
    IO_ConsumptionCheck();
    EXPECT_EQ(IO_Counters().timeouts, 1u);
    EXPECT_EQ(link.wGeneralStatus, korvo::cip::status::kStackConnectionFailure);
    EXPECT_EQ(link.wExtendedStatus, kDetailConsumptionTimeOut);
    EXPECT_EQ(IO_FindConsumption(&link), nullptr) << "the timed-out connection is closed";
    // The slow connection has lost just 44 ms of its twelve seconds, so closing its neighbour must
    // leave it in place.
    EXPECT_EQ(IO_FindConsumption(&slow), longer);
}

// The expected interval is given in microseconds and the ticks in milliseconds. The first tick is
// just a starting point, so five ticks give four intervals: 10, 12, 8 and 11 ms.
TEST(CipLinkIoStatistics, IntervalsAreCountedLateAndEarlyAroundTheExpectedOne)
{
    IoStatistics statistics{};
    IO_StartStatistics(statistics, 10000);
    const uint32_t ticks[] = {1000, 1010, 1022, 1030, 1041};
    for (uint32_t tick : ticks)
        IO_CountInterval(statistics, tick);
    // 11 ms is not counted as late: a difference of one millisecond from the expected 10 is let
    // pass, while two are not.
    EXPECT_EQ(statistics.late, 1);  // 12 ms
    EXPECT_EQ(statistics.early, 1); // 8 ms
    EXPECT_EQ(statistics.maxInterval, 12u);
    EXPECT_EQ(statistics.minInterval, 8u);
    EXPECT_EQ(statistics.lastInterval, 11u);

    uint8_t block[kIoStatisticsBlockSize] = {};
    // Numbers go out low byte first. The 7500 us become 7 whole milliseconds, while the expected
    // interval stays in microseconds as 0x2710. The block ends with the last tick, 1041 or 0x0411.
    IO_WriteStatisticsBlock(block, true, 7500, 10000, 0x01020304, statistics);
    const Bytes expected = {0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02,
                            0x01, 0x0B, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
                            0x10, 0x27, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x11, 0x04, 0x00, 0x00};
    EXPECT_EQ(Bytes(block, block + sizeof block), expected);
}

} // namespace io_data
} // namespace ciplink::test
