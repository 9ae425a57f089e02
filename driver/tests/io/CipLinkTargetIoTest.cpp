// Class 0/1 connections a scanner opens to the adapter side, in process:
// an exclusive owner with its socket address items, frames and codes; an
// input-only and a listen-only connection sharing the owner's multicast
// production, the owner's Forward_Close handing the production over; a
// silent originator timing out; the refused opens of the sharing rules;
// the stop of every I/O target that keeps the class 3 ones in order; and
// the disabling by connection ID.

#include "IoTestSupport.h"

#include "../../connections/CmTarget.h"
#include "../../connections/ConnectionManager.h"
#include "../../connections/ConnectionManagerObject.h"
#include "../../connections/ConnectionObjects.h"
#include "../../connections/ForwardOpenCodec.h"
#include "../../connections/LinkTable.h"
#include "../../connections/TargetConnections.h"
#include "../../io/IoConsumption.h"
#include "../../io/IoControlData.h"
#include "../../io/IoProduction.h"
#include "../../io/IoTables.h"
#include "../../io/RackOptimisation.h"
#include "../../io/TargetIo.h"
#include "../../network/Ntw.h"
#include "../../network/StackCodes.h"
#include "../../objects/AssemblyAdapter.h"
#include "../../objects/AssemblyConnections.h"
#include "../../objects/AssemblyObject.h"
#include "../../objects/DiagCounters.h"
#include "../../objects/IdentityObject.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/ObjectManager.h"
#include "../../os/ErrorCounters.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackState.h"
#include "wire/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ciplink::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPeer = 0x7F000002;
// Assemblies: an input of 8 bytes (modeless), an output of 4 (run/idle
// header), an empty configuration, the input-only and listen-only
// heartbeats.
constexpr uint16_t kInput = 100;
constexpr uint16_t kOutput = 150;
constexpr uint16_t kConfiguration = 151;
constexpr uint16_t kInputOnly = 198;
constexpr uint16_t kListenOnly = 199;
// Class 4, the configuration instance, then two connection points: the O->T one first, the T->O
// one second. The segments are 8-bit, so an instance number must stay below 256.
const Bytes kOwnerPath = {0x20, 0x04, 0x24, kConfiguration, 0x2C, kOutput, 0x2C, kInput};
const Bytes kInputOnlyPath = {0x20, 0x04, 0x24, kConfiguration, 0x2C, kInputOnly, 0x2C, kInput};
const Bytes kListenOnlyPath = {0x20, 0x04, 0x24, kConfiguration, 0x2C, kListenOnly, 0x2C, kInput};
// Connection parameters: point to point or multicast, with the size.
constexpr uint32_t kP2p = 0x4000;
// The low bits carry the size, sequence count included: kP2p | 10 is 0x400A, a ten-byte
// point-to-point connection.
constexpr uint32_t kMulticast = 0x2000;

// Fills a valid class 1 open that a test then alters in one field. The RPIs are in microseconds,
// so 10000 is 10 ms, and multiplier 0 means four RPIs without a frame before the time-out.
ForwardOpenFields IoFields(uint16_t serial, uint32_t ot, uint32_t to)
{
    ForwardOpenFields fields{};
    fields.timePerTick = 0x07;
    fields.timeOutTicks = 0xE9;
    fields.otConnectionId = 0;
    // The serial goes into the T->O ID as well, so connections opened with different serials offer
    // different IDs: serial 0x0010 gives 0x00330010.
    fields.toConnectionId = 0x00330000u + serial;
    fields.connectionSerial = serial;
    // Vendor and originator serial are the same for every open here. Close and RecordOf repeat
    // them, and a change in one place only would leave them looking for a triad that was never
    // opened.
    fields.originatorVendorId = 0x1234;
    fields.originatorSerial = 0x89ABCDEF;
    fields.timeoutMultiplier = 0;
    fields.otRpi = 10000;
    fields.otNetworkParameters = ot;
    fields.toRpi = 10000;
    fields.toNetworkParameters = to;
    fields.transportTrigger = 0x01; // class 1, cyclic
    return fields;
}

class CipLinkTargetIo : public IoFixture
{
protected:
    // Builds the adapter side from the object manager up, with the state at MODULE_READY, and
    // enters MODULE_STATE_IO_RUNNING only once the assemblies exist. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        IoFixture::SetUp();
        AS_SetStackStateValue(MODULE_READY);
        EIP_SetAdapterSide(true);
        ASSERT_TRUE(OM_Init());
        ASSERT_TRUE(MR_Init());
        ASSERT_TRUE(DIAG_Init());
        ASSERT_TRUE(CN_TableCreate());
        ASSERT_TRUE(LNK_CreateUsedList());
        ASSERT_TRUE(CM_ObjectInit());
        ASSERT_TRUE(EIP_TargetTableInit());
        ASSERT_TRUE(ADT_Init());
        ASSERT_TRUE(CMO_Init());
        TGT_InstallHooks();
        IO_ControlDataConfigure(0, 1, 128);
        // The third value tells the formats apart: 2 modeless, 0 with a run/idle header, 3
        // heartbeat. The sixth is the local slave: the owner's three assemblies share slave 1,
        // input-only has 2 and listen-only 3, the numbers later passed to
        // EIP_GetTargetIOConnection and DIAG_StatusIn.
        for (const AdtAssemblyRecord& record :
             {AdtAssemblyRecord{kInput, kAsmRoleInput, 2, 8, 1, 1, 0},
              AdtAssemblyRecord{kOutput, kAsmRoleOutput, 0, 4, 1, 1, 0},
              AdtAssemblyRecord{kConfiguration, kAsmRoleConfiguration, 0xFFFF, 0, 1, 1, 0},
              AdtAssemblyRecord{kInputOnly, kAsmRoleInputOnly, 3, 0, 1, 2, 0},
              AdtAssemblyRecord{kListenOnly, kAsmRoleListenOnly, 3, 0, 1, 3, 0}}) {
            AsmConnectionPoint* point =
                ADT_CreatePoint(record.wInstance, record.wRoleType, record.wKind, record.wDataSize);
            ASSERT_NE(point, nullptr) << record.wInstance;
            ASSERT_TRUE(ADT_ValidateAssembly(record, point, true)) << record.wInstance;
        }
        // Eight distinct bytes, so a shifted or truncated copy shows up in the produced frame.
        const uint8_t input[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(ASS_GetAssembly(kInput)->lpInput->lpbyData, input, sizeof input);
        // Makes the target's connection IDs predictable. The first open takes 0x0301 for the upper
        // half and its serial for the lower: 0x83010010 as the O->T ID of serial 0x0010,
        // 0x03010030 as the multicast production of serial 0x0030.
        CM_SetCidSequence(0x0300);
        AS_SetStackStateValue(MODULE_STATE_IO_RUNNING);
    }
    void TearDown() override
    {
        // Connections end first, while the tables holding their links, records and assemblies
        // still exist. The exits below then run in the reverse order of SetUp.
        EIP_StopAllAdapterIoCnxn();
        EIP_StopTargetExplicitConnections();
        AS_SetStackStateValue(MODULE_READY);
        CMO_Exit();
        ADT_Exit();
        EIP_TargetTableExit();
        CM_ObjectExit();
        LNK_DeleteUsedList();
        CN_TableDestroy();
        DIAG_Exit();
        MR_Exit();
        OM_Exit();
        EIP_SetAdapterSide(false);
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        IoFixture::TearDown();
    }

    // The Message Router reply of a target service, the reply's socket
    // address items in `items`.
    static Bytes Serve(uint8_t service, const Bytes& data, Bytes* items = nullptr, uint32_t peer = kPeer)
    {
        CmObjectRequest request{service, true, 1, false, 0};
        // The request only points into the caller's vector, which therefore has to live until
        // CM_TargetService returns.
        request.data = data.data();
        request.dataLength = static_cast<uint16_t>(data.size());
        request.pathBytes = 4;
        request.peerIp = peer;
        // Zeroed, so the count starts at none. Each item takes 20 bytes: a 4-byte header and a
        // 16-byte socket address.
        CmReplyItems replyItems{};
        request.replyItems = &replyItems;
        Bytes reply = CM_TargetService(request);
        if (items != nullptr)
            items->assign(replyItems.bytes, replyItems.bytes + 20u * replyItems.count);
        return reply;
    }
    // Sends a Forward_Open and returns the raw reply, which the tests index directly: byte 2 is
    // the general status and byte 3 the number of extended status words. From byte 4 on, a refusal
    // has its extended status, a success the O->T ID and then, at byte 8, the T->O ID.
    static Bytes Open(const ForwardOpenFields& fields, const Bytes& path, Bytes* items = nullptr)
    {
        return Serve(0x54, EncodeForwardOpenData(fields, path), items);
    }
    static Bytes Close(uint16_t serial, const Bytes& path)
    {
        const ForwardCloseFields fields{0x07, 0xE9, serial, 0x1234, 0x89ABCDEF};
        return Serve(0x4E, EncodeForwardCloseData(fields, path));
    }
    // Goes from the triad to the link and from the link to its record. The tests take a null
    // result as proof that the connection has gone.
    static TargetRecord* RecordOf(uint16_t serial)
    {
        return EIP_TargetRecordOfLink(LNK_FindServerLinkWithTriad(serial, 0x1234, 0x89ABCDEF));
    }
    // Every produced frame of the next `ticks` milliseconds.
    static std::vector<PostedMail> Tick(uint32_t ticks)
    {
        for (uint32_t i = 0; i < ticks; ++i)
            IO_ProductionTimers();
        // The mails are gathered once, after the last tick, so the result says how many frames
        // were produced but not when. A test that cares about the moment splits the time, as in
        // Tick(1), Tick(9), Tick(1). Mails without bytes are no frames and are dropped.
        std::vector<PostedMail> frames;
        for (PostedMail& mail : TakeMails())
            if (!mail.bytes.empty())
                frames.push_back(mail);
        return frames;
    }
    // The consumption's 4 ms checks until it times out (at least 10 s
    // before the first frame).
    static void CheckUntilTimeOut(uint32_t checks)
    {
        for (uint32_t i = 0; i < checks; ++i)
            IO_ConsumptionCheck();
    }
};

uint32_t IdOfFrame(const PostedMail& mail)
{
    // The ID follows the item count, the address item's type and its length, two bytes each, hence
    // offset 6.
    return korvo::wire::LoadU32Le(mail.bytes.data() + 6);
}

// {0xD4, 0, 0, 0} then the 26 bytes of a successful reply.
Bytes Opened(uint32_t otId, uint32_t toId, uint16_t serial, uint32_t otApi, uint32_t toApi)
{
    // 0xD4 is the request's service 0x54 with the reply bit 0x80 set.
    Bytes reply = {0xD4, 0, 0, 0};
    // Low byte first; u32 builds on it by sending the low half before the high one, so 0x1234
    // becomes 34 12.
    auto u16 = [&](uint16_t v) { reply.insert(reply.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    };
    u32(otId);
    u32(toId);
    u16(serial);
    u16(0x1234);
    u32(0x89ABCDEF);
    u32(otApi);
    u32(toApi);
    reply.insert(reply.end(), {0, 0});
    return reply;
}

// A socket address item: type, 16, family 2, port, address (big-endian),
// eight zeros.
Bytes SocketItem(uint16_t type, uint32_t address)
{
    // Two byte orders meet here: type and length are little-endian, while family, port and address
    // are big-endian. 0x08 0xAE is port 2222.
    Bytes item = {uint8_t(type), uint8_t(type >> 8), 16, 0, 0, 2, 0x08, 0xAE};
    for (int shift = 24; shift >= 0; shift -= 8)
        item.push_back(uint8_t(address >> shift));
    item.insert(item.end(), 8, 0);
    return item;
}

// Follows one owner through its whole life: the reply and its items, the record and the ownership
// of both assemblies, frames each way, then the close and everything it must release. The frame
// counters checked near the end depend on the exact ticks run before them.
TEST_F(CipLinkTargetIo, AnExclusiveOwnerExchangesDataBothWaysAndEndsWithItsCode)
{
    Bytes items;
    // O->T: 4 data bytes, run/idle header and sequence count; T->O: 8
    // bytes and the sequence count; both point to point.
    const Bytes reply = Open(IoFields(0x0010, kP2p | 10, kP2p | 10), kOwnerPath, &items);
    // With point to point each receiver names its own direction: the target chose the O->T ID, and
    // the T->O ID is the one the originator sent.
    EXPECT_EQ(reply, Opened(0x83010010, 0x00330010, 0x0010, 10000, 10000));
    Bytes expectedItems = SocketItem(0x8000, NTW_LocalIp());
    const Bytes toItem = SocketItem(0x8001, 0);
    expectedItems.insert(expectedItems.end(), toItem.begin(), toItem.end());
    EXPECT_EQ(items, expectedItems) << "receive here; T->O goes to the originator";

    TargetRecord* record = RecordOf(0x0010);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->wKind, kTargetKindExclusiveOwner);
    EXPECT_EQ(record->wFlags, 0x21) << "target, O->T run/idle, T->O modeless";
    EXPECT_EQ(EIP_GetTargetIOConnection(1), record) << "bound to the O->T assembly's local slave";
    EXPECT_EQ(EIP_TargetListFirst(), record);
    EXPECT_TRUE(LNK_IsUsedLink(&record->stLink));
    // One record owns both assemblies. This is what refuses a second owner until the close clears
    // it.
    EXPECT_EQ(ASS_GetAssembly(kOutput)->lpOutput->lpOwner, record);
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->lpOwner, record);
    EXPECT_EQ(DIAG_StatusIn(1), kTargetCodeConnected);
    EXPECT_EQ(DIAG_StatusOut(1), kTargetCodeConnected);

    // T->O frames: sequenced address with the originator's T->O ID, the
    // sequence count, the input assembly's data.
    const std::vector<PostedMail> frames = Tick(1);
    ASSERT_EQ(frames.size(), 1u);
    // Two items: 0x8002 with 8 bytes, the ID 0x00330010 and frame number 1; then 0x00B1 with 10
    // bytes, the sequence count 1 and the eight input bytes.
    const Bytes expectedFrame = {2,    0, 0x02, 0x80, 8,    0, 0x10, 0x00, 0x33, 0x00, 1, 0, 0, 0,
                                 0xB1, 0, 10,   0,    0x01, 0, 1,    2,    3,    4,    5, 6, 7, 8};
    EXPECT_EQ(frames[0].bytes, expectedFrame);
    EXPECT_EQ(korvo::wire::LoadU32Be(frames[0].udpParameters + 8), kPeer);
    // The first frame left on tick 1, so the next is due on tick 11: nine silent ticks, then one
    // frame.
    EXPECT_EQ(Tick(9).size(), 0u);
    EXPECT_EQ(Tick(1).size(), 1u) << "every RPI";

    // O->T frames land in the output assembly.
    Receive(IoDatagram(0x83010010, 1, {0x01, 0, 0x01, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD}), kPeer);
    // Of the ten bytes received, two are the sequence count and four the run/idle header with its
    // run bit set. Only the last four reach the assembly.
    const uint8_t* output = ASS_GetAssembly(kOutput)->lpOutput->lpbyData;
    EXPECT_EQ(Bytes(output, output + 4), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(ASS_GetAssembly(kOutput)->lpOutput->wStatus, 0) << "running";
    EXPECT_EQ(ADT_GetConnectionSummary(), 0x60);
    EXPECT_EQ(DIAG_AdtGetLocalSlaveST_DIAG_CNT(1)->dwFramesConsumed, 1u);
    // Two frames in the eleven ticks run so far.
    EXPECT_EQ(DIAG_AdtGetLocalSlaveST_DIAG_CNT(1)->dwFramesProduced, 2u);

    // Forward_Close: event 50, nobody left on the input: code 54.
    EXPECT_EQ(Close(0x0010, kOwnerPath)[2], 0);
    EXPECT_EQ(RecordOf(0x0010), nullptr);
    EXPECT_EQ(EIP_GetTargetIOConnection(1), nullptr);
    EXPECT_EQ(EIP_TargetConnectionsInUse(), 0);
    EXPECT_EQ(LNK_UsedLinkCount(), 0u);
    EXPECT_EQ(IO_ProductionCount(), 0);
    EXPECT_EQ(IO_ConsumptionCount(), 0);
    // The input status depends on who remains. With nobody left it reads kTargetCodeConnected,
    // while the owner's close in the sharing test, where an input-only connection stays, gives
    // kTargetCodeStopped.
    EXPECT_EQ(DIAG_StatusIn(1), kTargetCodeConnected);
    EXPECT_EQ(ASS_GetAssembly(kOutput)->lpOutput->lpOwner, nullptr);
    EXPECT_FALSE(ASS_GetAssembly(kOutput)->lpOutput->bInUse);
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->byGeneralStatus, 0xFB);
    // The extended status tells how the connection ended: 0xFB0C for a Forward_Close, 0xFB0B for a
    // time-out, 0xFB0E for a stop of the adapter's I/O.
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wExtendedStatus, 0xFB0C);
    // Twenty ticks cover two RPIs, so a production left behind would show.
    EXPECT_EQ(Tick(20).size(), 0u);
    EXPECT_EQ(Open(IoFields(0x0011, kP2p | 10, kP2p | 10), kOwnerPath)[2], 0) << "the output is free again";
}

TEST_F(CipLinkTargetIo, ASilentOriginatorTimesOutWithEventFortyAndCode33)
{
    // A frame has to arrive after this open: until the first one the consumption waits at least 10
    // s, and the few checks below would find nothing expired.
    ASSERT_EQ(Open(IoFields(0x0020, kP2p | 10, kP2p | 10), kOwnerPath)[2], 0);
    Receive(IoDatagram(0x83010020, 1, {0x01, 0, 0x01, 0, 0, 0, 1, 2, 3, 4}), kPeer);
    // 10 ms x 4 + 1 ms after the frame.
    CheckUntilTimeOut(10);
    // Ten checks make 40 ms, just short of the 41 ms allowed. Two more make 48 ms and cross the
    // limit.
    EXPECT_NE(RecordOf(0x0020), nullptr);
    CheckUntilTimeOut(2);
    EXPECT_EQ(RecordOf(0x0020), nullptr);
    EXPECT_EQ(DIAG_StatusIn(1), kTargetCodeStopped);
    EXPECT_EQ(DIAG_StatusOut(1), kTargetCodeStopped);
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wExtendedStatus, 0xFB0B);
    EXPECT_EQ(DIAG_AdtGetLocalSlaveST_DIAG_CNT(1)->wConnectionErrors, 1);
    EXPECT_EQ(CM_Counter(kCmConnectionTimeouts), 1);
    EXPECT_EQ(ADT_GetConnectionSummary(), 0x20) << "faulted";
    // A time-out must give back the link and the connection entry just as a close does.
    EXPECT_EQ(LNK_UsedLinkCount(), 0u);
    EXPECT_EQ(CN_InUseCount(), 0);
}

// Opens owner, input-only and listen-only in that order, since each later one relies on the
// production already there, then closes the first two in turn to see who carries it on.
TEST_F(CipLinkTargetIo, InputOnlyAndListenOnlyShareTheOwnersMulticastProduction)
{
    Bytes items;
    ASSERT_EQ(Open(IoFields(0x0030, kP2p | 10, kMulticast | 10), kOwnerPath, &items)[2], 0);
    // The input assembly is the first of the adapter list: the base group.
    const uint32_t group = NTW_MulticastAddress(NTW_LocalIp(), NTW_Mask());
    // Two items of 20 bytes. The T->O one comes second, so it starts at byte 20.
    ASSERT_EQ(items.size(), 40u);
    EXPECT_EQ(Bytes(items.begin() + 20, items.end()), SocketItem(0x8001, group));
    // For multicast the target, as producer, chooses the T->O ID, so the 0x00330030 the originator
    // proposed is not used. The later openers must be given this same ID.
    const int32_t produced = RecordOf(0x0030)->stLink.CID_Prod;
    EXPECT_EQ(produced, 0x03010030) << "a new production";

    // The heartbeats: no data, the sequence count alone.
    const Bytes inputOnly = Open(IoFields(0x0031, kP2p | 2, kMulticast | 10), kInputOnlyPath, &items);
    ASSERT_EQ(inputOnly[2], 0);
    EXPECT_EQ(korvo::wire::LoadU32Le(inputOnly.data() + 8), static_cast<uint32_t>(produced));
    const Bytes listenOnly = Open(IoFields(0x0032, kP2p | 2, kMulticast | 10), kListenOnlyPath);
    ASSERT_EQ(listenOnly[2], 0);
    EXPECT_EQ(korvo::wire::LoadU32Le(listenOnly.data() + 8), static_cast<uint32_t>(produced));
    // Each sharer points to the connection opened just before it, which makes a chain from 0x0032
    // to 0x0031 to 0x0030.
    EXPECT_EQ(RecordOf(0x0031)->lpShared, RecordOf(0x0030));
    EXPECT_EQ(RecordOf(0x0032)->lpShared, RecordOf(0x0031)) << "the newest connection feeding the input";
    // Only the input-only connection is counted: the value is 0 with an owner alone, 1 here with
    // all three open, and 0 again once the input-only one closes.
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wConnections, 1);
    EXPECT_EQ(EIP_GetTargetIOConnection(2), RecordOf(0x0031));
    EXPECT_EQ(EIP_GetTargetIOConnection(3), RecordOf(0x0032));
    // The listen-only connection adds no production. The input-only one does, but it stays
    // inactive while the owner's sends; otherwise each RPI would bring two frames.
    ASSERT_EQ(IO_ProductionCount(), 2) << "the owner's, and the input-only one waiting";
    ASSERT_EQ(IO_ConsumptionCount(), 3) << "every O->T direction, heartbeats included";

    std::vector<PostedMail> frames = Tick(1);
    ASSERT_EQ(frames.size(), 1u) << "one production for the three";
    EXPECT_EQ(IdOfFrame(frames[0]), static_cast<uint32_t>(produced));
    EXPECT_EQ(korvo::wire::LoadU32Be(frames[0].udpParameters + 8), group);

    // The owner closes: its production hands over to the waiting one, and
    // the listen-only connection keeps receiving the same ID.
    EXPECT_EQ(Close(0x0030, kOwnerPath)[2], 0);
    EXPECT_EQ(DIAG_StatusIn(1), kTargetCodeStopped) << "an input-only one still uses the input";
    ASSERT_EQ(IO_ProductionCount(), 1);
    EXPECT_TRUE(IO_ActiveProduction(0)->active);
    // The remaining production belongs to the input-only record, yet it must keep the old ID,
    // because the listen-only originator knows no other.
    EXPECT_EQ(IO_ActiveProduction(0)->link, &RecordOf(0x0031)->stLink);
    // Ten ticks are one full RPI, so exactly one frame is due wherever in the interval the
    // handover fell.
    frames = Tick(10);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(IdOfFrame(frames[0]), static_cast<uint32_t>(produced));
    EXPECT_NE(RecordOf(0x0032), nullptr);

    // The input-only one closes too: the listen-only one is left alone.
    EXPECT_EQ(Close(0x0031, kInputOnlyPath)[2], 0);
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wConnections, 0);
    EXPECT_EQ(DIAG_StatusIn(2), kTargetCodeConnected);
    // The listen-only connection cannot feed the input itself, so production ends with the last
    // connection that could.
    EXPECT_EQ(IO_ProductionCount(), 0);
}

// Tries listen-only with nothing to listen to, then opens an owner and sends requests that each
// break one rule. The final open shows that the refusals left nothing reserved.
TEST_F(CipLinkTargetIo, SharingRulesRefuseWhatCannotShare)
{
    // A listen-only connection before any owner.
    EXPECT_EQ(Open(IoFields(0x0040, kP2p | 2, kMulticast | 10), kListenOnlyPath)[3], 1);
    // The same request again, serial included: the first refusal must not have kept the triad.
    EXPECT_EQ(
        korvo::wire::LoadU16Le(Open(IoFields(0x0040, kP2p | 2, kMulticast | 10), kListenOnlyPath).data() + 4),
        0x0119);
    ASSERT_EQ(Open(IoFields(0x0041, kP2p | 10, kMulticast | 10), kOwnerPath)[2], 0);
    struct Case
    {
        const char* what;
        ForwardOpenFields fields;
        Bytes path;
        uint16_t extended;
    };
    // Takes the fields by value, so a change stays within its own case and `io` remains usable for
    // the last open.
    auto with = [](ForwardOpenFields fields, auto change) {
        change(fields);
        return fields;
    };
    // A correct input-only request. As it succeeds at the end of the test, each input-only refusal
    // built from it comes from the single changed field.
    const ForwardOpenFields io = IoFields(0x0042, kP2p | 2, kMulticast | 10);
    // The owner runs at 10000 us, cyclic, size 10. A different RPI gives 0x0111 for both sharing
    // kinds, but different T->O parameters give 0x0108 for input-only and 0x0119 for listen-only.
    // In the last case size 4 leaves two data bytes after the sequence count, and the heartbeat
    // has room for none.
    const Case cases[] = {
        {"a second owner of the output", IoFields(0x0042, kP2p | 10, kMulticast | 10), kOwnerPath, 0x0100},
        {"input only at another RPI", with(io, [](ForwardOpenFields& f) { f.toRpi = 20000; }), kInputOnlyPath,
         0x0111},
        {"input only, change of state", with(io, [](ForwardOpenFields& f) { f.transportTrigger = 0x11; }),
         kInputOnlyPath, 0x0103},
        {"input only, another priority",
         with(io, [](ForwardOpenFields& f) { f.toNetworkParameters |= 0x0400; }), kInputOnlyPath, 0x0108},
        {"listen only, other T->O parameters",
         with(io, [](ForwardOpenFields& f) { f.toNetworkParameters = kMulticast | 9; }), kListenOnlyPath,
         0x0119},
        {"listen only at another RPI", with(io, [](ForwardOpenFields& f) { f.toRpi = 20000; }),
         kListenOnlyPath, 0x0111},
        {"the input-only heartbeat asked with data", IoFields(0x0042, kP2p | 4, kMulticast | 10),
         kInputOnlyPath, 0x0109},
    };
    for (const Case& c : cases) {
        const Bytes reply = Open(c.fields, c.path);
        // Bytes 4 and 5 are read below, so a shorter reply ends the test here.
        ASSERT_GE(reply.size(), 6u) << c.what;
        EXPECT_EQ(reply[2], 0x01) << c.what;
        EXPECT_EQ(korvo::wire::LoadU16Le(reply.data() + 4), c.extended) << c.what;
    }
    EXPECT_EQ(EIP_TargetConnectionsInUse(), 1) << "no refused open keeps a record";
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wConnections, 0) << "nor a count";
    // A heartbeat point left in use by a refused open would block the valid one below.
    EXPECT_FALSE(ASS_GetAssembly(kInputOnly)->lpInput->bInUse);
    EXPECT_EQ(IO_ProductionCount(), 1);
    EXPECT_EQ(Open(io, kInputOnlyPath)[2], 0) << "the same input-only open, as it should be";
}

// The I/O connection is opened between two class 3 ones, so stopping it takes a record out of the
// middle of the list and its neighbours have to be joined again.
TEST_F(CipLinkTargetIo, StoppingTheScannerEndsTheIoTargetsAndKeepsTheOthersInOrder)
{
    // 0x43F4 is point to point with a variable size of up to 500 bytes; trigger 0xA3 makes it
    // class 3, and the RPI is 500 ms.
    ForwardOpenFields explicitOne = IoFields(0x0050, 0x43F4, 0x43F4);
    explicitOne.transportTrigger = 0xA3;
    explicitOne.otRpi = explicitOne.toRpi = 500000;
    const Bytes routerPath = {0x20, 0x02, 0x24, 0x01};
    ASSERT_EQ(Open(explicitOne, routerPath)[2], 0);
    ASSERT_EQ(Open(IoFields(0x0051, kP2p | 10, kP2p | 10), kOwnerPath)[2], 0);
    // A new serial alone makes a new triad, hence a second connection to the same router path.
    explicitOne.connectionSerial = 0x0052;
    ASSERT_EQ(Open(explicitOne, routerPath)[2], 0);
    EIP_StopAllAdapterIoCnxn();
    EXPECT_EQ(RecordOf(0x0051), nullptr);
    EXPECT_EQ(ASS_GetAssembly(kInput)->lpInput->wExtendedStatus, 0xFB0E);
    // The list was 0x0052, 0x0051, 0x0050 before the stop.
    ASSERT_EQ(EIP_TargetListFirst(), RecordOf(0x0052)) << "newest first, as before";
    EXPECT_EQ(EIP_TargetListFirst()->lpNext, RecordOf(0x0050));
    EXPECT_EQ(EIP_TargetListFirst()->lpNext->lpNext, nullptr);
    EXPECT_EQ(IO_ProductionCount(), 0);
    EIP_StopTargetExplicitConnections();
    EXPECT_EQ(EIP_TargetListFirst(), nullptr);
    EXPECT_EQ(EIP_TargetConnectionsInUse(), 0);
    EXPECT_EQ(LNK_UsedLinkCount(), 0u);
}

TEST_F(CipLinkTargetIo, ConnectionIdsDisableAndTheControlDataRefuses)
{
    ASSERT_EQ(Open(IoFields(0x0060, kP2p | 10, kP2p | 10), kOwnerPath)[2], 0);
    // The call returns true although it enables nothing; the refusal shows only in error counter
    // 336.
    EXPECT_TRUE(EIP_EnableConnectionFromCnxnId(1));
    EXPECT_EQ(AS_GetErrorCounter(336), 1u) << "a target cannot be enabled by ID";
    EXPECT_TRUE(EIP_DisableConnectionFromCnxnId(1));
    EXPECT_EQ(RecordOf(0x0060), nullptr);
    EXPECT_EQ(DIAG_StatusIn(1), kTargetCodeStopped);
    EXPECT_FALSE(EIP_TargetDisableConnection(nullptr));

    // The application's control data disables local slave 1.
    IO_ControlDataConfigure(1, 1, 128);
    IO_ControlDataConfigured();
    // The refusal in full: general status 1 with one extended word, 0x0107, then the connection
    // serial, the vendor and the originator serial. The 4 is the path size in words, as the owner
    // path has 8 bytes.
    EXPECT_EQ(Open(IoFields(0x0061, kP2p | 10, kP2p | 10), kOwnerPath),
              (Bytes{0xD4, 0, 0x01, 1, 0x07, 0x01, 0x61, 0x00, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 4, 0}));
    EXPECT_EQ(EIP_TargetConnectionsInUse(), 0);
    // The refused open must leave the output free for a later owner.
    EXPECT_FALSE(ASS_GetAssembly(kOutput)->lpOutput->bInUse);
}

// Trigger 0x21 is class 1 produced on the application's request, so a frame follows a signalled
// write and not the RPI.
TEST_F(CipLinkTargetIo, NewInputDataIsProducedAtOnceOnApplicationTrigger)
{
    ForwardOpenFields fields = IoFields(0x0070, kP2p | 10, kP2p | 10);
    fields.transportTrigger = 0x21;
    ASSERT_EQ(Open(fields, kOwnerPath)[2], 0);
    // Three RPIs pass without a frame. SetUp did fill the input, but by copying into the buffer,
    // which signals nothing.
    EXPECT_EQ(Tick(30).size(), 0u) << "nothing written yet";
    EXPECT_NE(ASS_GetAssembly(kInput)->lpInput->lpProducer, nullptr);
    ASS_GetAssembly(kInput)->lpInput->lpbyData[0] = 0x55;
    // Changing the buffer is not enough: this call tells the producer there is new data, and the
    // next tick sends it.
    IO_ProducedDataWritten(ASS_GetAssembly(kInput)->lpInput->lpProducer, true);
    const std::vector<PostedMail> frames = Tick(1);
    ASSERT_EQ(frames.size(), 1u);
    // Offset 20 is the first data byte: 2 for the item count, 12 for the address item, 4 for the
    // data item's header and 2 for the sequence count.
    EXPECT_EQ(frames[0].bytes[20], 0x55);
}

} // namespace
} // namespace ciplink::test
