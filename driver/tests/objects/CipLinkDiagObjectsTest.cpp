// The diagnostic counters and the scanner and adapter diagnostic objects,
// in process through their service entries: blocks byte for byte, I/O data
// replies against the room a request leaves, the checking switch, the
// counter reset and the health bits.

#include "ObjectsTestSupport.h"

#include "../../objects/AssemblyAdapter.h"
#include "../../objects/AssemblyObject.h"
#include "../../objects/DiagCounters.h"
#include "../../objects/DiagExplicit.h"
#include "../../objects/DiagObjects.h"
#include "../../io/OriginatorRecords.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ciplink::test {
namespace {

// Written by the hook that SetUp installs. It sits at namespace scope because that lambda captures
// nothing and so cannot reach a fixture member.
bool gSwitch = false;
// FakeScannerData hands out a pointer into this buffer, so it must not be resized while a request
// is being served.
Bytes gInputData;

// Stands in for the scanner's I/O data. Only connection 5 has any. Both directions share the same
// bytes, so only the header word tells a test which direction was asked for.
bool FakeScannerData(uint16_t connection, bool output, DiagIoData& data)
{
    if (connection != 5)
        return false;
    data.wHeader = output ? 0x0102 : 0x0304;
    data.lpbyData = gInputData.data();
    data.dwLength = static_cast<uint32_t>(gInputData.size());
    return true;
}

// Brings up the assembly, diagnostic, scanner, adapter and explicit-message layers for each test,
// and resets the hook flag and the sample data so that no test sees what another left behind.
class CipLinkDiagObjects : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        ASSERT_TRUE(ADT_Init());
        ASSERT_TRUE(DIAG_Init());
        ASSERT_TRUE(SD_bInit());
        ASSERT_TRUE(AD_bInit());
        ASSERT_TRUE(EMD_Init());
        ASSERT_TRUE(EMDL_Init());
        gSwitch = false;
        // The hook must be in place before a test sets attribute 1, since gSwitch is the only
        // trace of the call to the module.
        DIAG_SetSwitchHook([](bool on) { gSwitch = on; });
        gInputData.resize(300);
        // The pattern restarts after 256 bytes: index 255 holds 255, index 256 holds 0 and the
        // last, index 299, holds 43.
        for (size_t i = 0; i < gInputData.size(); ++i)
            gInputData[i] = static_cast<uint8_t>(i);
    }
    void TearDown() override
    {
        // The layers go down in the reverse order of SetUp, and the base fixture last, since it
        // was set up first.
        EMDL_Exit();
        EMD_Exit();
        AD_Exit();
        SD_Exit();
        DIAG_Exit();
        ADT_Exit();
        EIP_ResetLayers();
        ObjectsFixture::TearDown();
    }

    // Local slave 3: input 100 (4 bytes), output 150 (2), configuration
    // 151 (2).
    void MakeLocalSlave()
    {
        // The ASSERT macros below leave only this helper when they fail; the calling test carries
        // on with an incomplete local slave.
        const AdtAssemblyRecord records[] = {{100, kAsmRoleInput, 0, 4, 0, 3, 0},
                                             {150, kAsmRoleOutput, 0, 2, 0, 3, 0},
                                             {151, kAsmRoleConfiguration, 0xFFFF, 2, 0, 3, 0}};
        for (const AdtAssemblyRecord& record : records) {
            AsmConnectionPoint* point =
                ADT_CreatePoint(record.wInstance, record.wRoleType, record.wKind, record.wDataSize);
            ASSERT_NE(point, nullptr);
            ASSERT_TRUE(ADT_ValidateAssembly(record, point, true));
        }
        // No byte value occurs twice across the three assemblies, so a reply shows which one its
        // data came from and in what order.
        std::memcpy(ASS_GetAssembly(100)->lpInput->lpbyData, "\x11\x22\x33\x44", 4);
        std::memcpy(ASS_GetAssembly(150)->lpOutput->lpbyData, "\x55\x66", 2);
        std::memcpy(ASS_GetAssembly(151)->lpConfiguration->lpbyData, "\x77\x88", 2);
    }
};

// Low byte first, as the diagnostic block stores its counters: 0x01020304 becomes 04 03 02 01.
Bytes U32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Fills the counters and the input point with distinct values, builds the expected block by hand
// and compares the whole reply, so a field that moves or changes width shows up. The data and
// reset services are then tried on the same slave.
TEST_F(CipLinkDiagObjects, TheLocalSlaveBlockIsLaidOutByteForByte)
{
    MakeLocalSlave();
    ST_DIAG_CNT* counters = DIAG_AdtGetLocalSlaveST_DIAG_CNT(3);
    ASSERT_NE(counters, nullptr);
    counters->wConnectionErrors = 2;
    counters->wOpenTimedOut = 1;
    counters->wOpenRefused = 4;
    counters->dwFramesProduced = 0x01020304;
    counters->dwFramesConsumed = 5;
    counters->dwBytesProduced = 6;
    counters->dwBytesConsumed = 7;
    AsmConnectionPoint* input = ASS_GetAssembly(100)->lpInput;
    // Only the input point is given a status. The output point keeps what it had after creation,
    // which the block and the output data reply both show as 0xFFFF.
    input->wStatus = 33;
    input->byGeneralStatus = 0xFB;
    input->wExtendedStatus = 0x0203;
    // Four words: a zero, then the connection errors, the timed out opens and the refused opens.
    // The four 32-bit counters follow from offset 8 to 24.
    Bytes block = {0, 0, 2, 0, 1, 0, 4, 0};
    for (uint32_t value : {0x01020304u, 5u, 6u, 7u}) {
        const Bytes bytes = U32(value);
        block.insert(block.end(), bytes.begin(), bytes.end());
    }
    block.insert(block.end(), {33, 0, 0xFF, 0xFF}); // input point 33, output point unused
    // The zeros run from offset 28 to 180. The general and extended status of the input point then
    // take the last four bytes, 180 to 184.
    block.insert(block.end(), 152, 0);
    block.insert(block.end(), {0xFB, 0, 0x03, 0x02});
    ASSERT_EQ(block.size(), kDiagBlockSize);
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x302, 3))), Reply(0x01, 0, block));
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x302, 4))), Reply(0x01, 0x05)) << "no such local slave";

    // Its data: output assembly; configuration followed by input.
    EXPECT_EQ(ServeClass(Request(0x61, LogicalPath(0x302, 3))), Reply(0x61, 0, {0xFF, 0xFF, 0x55, 0x66}));
    // The leading word is the status of the input point, 33. The two configuration bytes come
    // before the four input bytes.
    EXPECT_EQ(ServeClass(Request(0x62, LogicalPath(0x302, 3))),
              Reply(0x62, 0, {33, 0, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(ServeClass(Request(0x63, LogicalPath(0x302, 3))), Reply(0x63, 0));
    // The counters are fetched again after service 0x63, so the zero is read from the live record
    // and not from the reply.
    EXPECT_EQ(DIAG_AdtGetLocalSlaveST_DIAG_CNT(3)->wConnectionErrors, 0);
}

// Takes a connection from unknown to served. The same request is refused with 0x05 before
// SD_AddConnection and answered afterwards, which shows that adding the connection is what creates
// the instance.
TEST_F(CipLinkDiagObjects, AScannerConnectionServesItsBlockAndData)
{
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x301, 5))), Reply(0x01, 0x05)) << "no connection record";
    ASSERT_TRUE(SD_AddConnection(5));
    ST_DIAG_CNT* counters = DIAG_ScnGetIOCnxST_DIAG_CNT(5);
    counters->wOpenRefused = 9;
    counters->dwBytesConsumed = 0x0A0B0C0D;
    // Without an originator record behind it the block is its counters.
    Bytes block = {0, 0, 0, 0, 0, 0, 9, 0};
    // Eight bytes of words and twelve zeros put the consumed byte counter at offset 20, the last
    // of the four 32-bit counters.
    block.insert(block.end(), 12, 0);
    block.insert(block.end(), {0x0D, 0x0C, 0x0B, 0x0A});
    // Both arguments are worked out before the insert, so the 24 bytes present are filled up to
    // exactly kDiagBlockSize.
    block.insert(block.end(), kDiagBlockSize - block.size(), 0);
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x301, 5))), Reply(0x01, 0, block));
    EXPECT_EQ(ServeClass(Request(0x63, LogicalPath(0x301, 5))), Reply(0x63, 0));
    EXPECT_EQ(DIAG_ScnGetIOCnxST_DIAG_CNT(5)->wOpenRefused, 0);
    // Service 0x4B belongs to the snapshots of class 0x304; here it is answered with 0x08, service
    // not supported.
    EXPECT_EQ(ServeClass(Request(0x4B, LogicalPath(0x301, 5))), Reply(0x4B, 0x08));
    // The path is written out by hand: a 16-bit class segment for 0x301 and nothing after it.
    EXPECT_EQ(ServeClass(Request(0x01, Bytes{0x21, 0x00, 0x01, 0x03})), Reply(0x01, 0x04)) << "no instance";
    EXPECT_EQ(ServeClass(Request(0x0E, LogicalPath(0x301, 0, 1))), Reply(0x0E, 0, {2, 0})) << "revision";
    // Revision 2, highest instance 5 and one instance. The last two differ because the only
    // connection is number 5.
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x301, 0))), Reply(0x01, 0, {2, 0, 5, 0, 1, 0}));
}

// Ties an originator record to connection 9 and checks that its statuses reach the block. The four
// values differ, so swapped fields would be noticed.
TEST_F(CipLinkDiagObjects, AScannerBlockCarriesItsRecordsStatusesAndLink)
{
    ASSERT_TRUE(ORI_ListCreate());
    OriginatorRecord* record = ORI_GetFreeRecord();
    ASSERT_NE(record, nullptr);
    record->consumed.status = 54;
    record->produced.status = 0x0021;
    record->link.wGeneralStatus = 0x01;
    record->link.wExtendedStatus = 0x0204;
    ASSERT_TRUE(ORI_SetConnection(9, record));
    ASSERT_TRUE(SD_AddConnection(9));
    const Bytes reply = ServeClass(Request(0x01, LogicalPath(0x301, 9)));
    // Must stop the test if it fails, because the slice below would run past the end of a shorter
    // reply.
    ASSERT_EQ(reply.size(), 4u + kDiagBlockSize);
    // Input and output statuses, then the link's general and extended status.
    EXPECT_EQ(Bytes(reply.begin() + 4 + 24, reply.begin() + 4 + 32),
              (Bytes{54, 0, 0x21, 0, 0x01, 0, 0x04, 0x02}));
    // The connection lets go of the record before the record returns to the free ones, and the
    // list goes last, so nothing refers to a record already given back.
    ORI_SetConnection(9, nullptr);
    ORI_PutFreeRecord(record);
    ORI_ListDestroy();
}

// Runs one request with different amounts of room. The reply needs 4 bytes of header and 2 of
// header word before any data, so room 100 leaves 94 data bytes, and 306 is the least that takes
// all 300.
TEST_F(CipLinkDiagObjects, IoDataRepliesKeepToTheRoomOfTheRequest)
{
    ASSERT_TRUE(SD_AddConnection(5));
    SD_SetDataSource(FakeScannerData, nullptr);
    const Bytes request = Request(0x62, LogicalPath(0x301, 5));
    struct Case
    {
        uint16_t room;
        size_t dataBytes; // after the header word; SIZE_MAX: no data at all
    };
    // The cases sit on both sides of each limit: 305 loses one byte, 1000 is bounded by the data,
    // 6 leaves the header word alone, and from 5 down to 0 the reply is a bare success with no
    // header word.
    const Case cases[] = {{100, 94},     {306, 300},    {305, 299},    {1000, 300},
                          {6, 0},        {7, 1},        {0, SIZE_MAX}, {1, SIZE_MAX},
                          {2, SIZE_MAX}, {3, SIZE_MAX}, {4, SIZE_MAX}, {5, SIZE_MAX}};
    for (const Case& c : cases) {
        Bytes expected = Reply(0x62, 0);
        // SIZE_MAX is a marker and not a length, so it must be caught before it is added to an
        // iterator.
        if (c.dataBytes != SIZE_MAX) {
            expected.insert(expected.end(), {0x04, 0x03});
            expected.insert(expected.end(), gInputData.begin(), gInputData.begin() + c.dataBytes);
        }
        EXPECT_EQ(ServeClassWithRoom(request, c.room), expected) << "room " << c.room;
    }
    // Room 8 less the 6 fixed bytes leaves two, so the output header 0x0102 is followed by data
    // bytes 0 and 1.
    EXPECT_EQ(ServeClassWithRoom(Request(0x61, LogicalPath(0x301, 5)), 8),
              Reply(0x61, 0, {0x02, 0x01, 0, 1}));
    EXPECT_EQ(ServeClassWithRoom(Request(0x62, LogicalPath(0x301, 6)), 100), Reply(0x62, 0x05));
    // Takes the fake source out again so that it does not outlast this test.
    SD_SetDataSource(nullptr, nullptr);
}

// The switch is turned on through a scanner connection and off through a local slave, which shows
// that both classes act on one shared value. The remaining requests are refused.
TEST_F(CipLinkDiagObjects, AttributeOneSwitchesTheCheckingForTheWholeModule)
{
    MakeLocalSlave();
    ASSERT_TRUE(SD_AddConnection(7));
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7, 1), {1, 0})), Reply(0x10, 0));
    EXPECT_TRUE(gSwitch);
    EXPECT_EQ(DIAG_CheckingSwitch(), 1);
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x302, 3, 1), {0, 0})), Reply(0x10, 0));
    EXPECT_FALSE(gSwitch);
    // One byte is too short for the 16-bit value and gives 0x13, not enough data.
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7, 1), {1})), Reply(0x10, 0x13));
    // Attributes 2 and 9 exist but cannot be set, 0x0E. Attribute 10 is not known at all, 0x14,
    // and a path without an attribute gives 0x04.
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7, 2), {1, 0})), Reply(0x10, 0x0E));
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7, 9), {1, 0})), Reply(0x10, 0x0E));
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7, 10), {1, 0})), Reply(0x10, 0x14));
    EXPECT_EQ(ServeClass(Request(0x10, LogicalPath(0x301, 7), {1, 0})), Reply(0x10, 0x04));
}

// A health bit needs status 0 on both the consumed and the produced side. Connection 5 has bit 5
// of byte 0, mask 0x20, and a status of 33 on one side is enough to clear it again.
TEST_F(CipLinkDiagObjects, StatusesSetTheHealthBitsAndTheTimeOutOfALocalSlave)
{
    EXPECT_EQ(DIAG_StatusIn(5), kDiagStatusUnknown);
    DIAG_SetStatusIn(5, 0);
    EXPECT_EQ(DIAG_HealthTable()[0] & 0x20, 0) << "the produced side is not healthy yet";
    DIAG_SetStatusOut(5, 0);
    EXPECT_EQ(DIAG_HealthTable()[0] & 0x20, 0x20);
    DIAG_SetStatusIn(5, 33);
    EXPECT_EQ(DIAG_HealthTable()[0] & 0x20, 0);
    DIAG_SetStatusIn(130, 0);
    DIAG_SetStatusOut(130, 0);
    // Bit 130 would fall in byte 16 (130 / 8 = 16, remainder 2), so that byte staying 0 shows that
    // nothing was written for it.
    EXPECT_EQ(DIAG_HealthTable()[16], 0) << "no health bit above connection 128";

    MakeLocalSlave();
    AsmConnectionPoint* input = ASS_GetAssembly(100)->lpInput;
    // The connection status stays 54 and the general status 0xFB throughout; only the extended
    // status decides between a time-out, 0xFB01, and a close, 0xFB0C.
    DIAG_SetStatusIn(3, 54);
    input->byGeneralStatus = 0xFB;
    input->wExtendedStatus = 0xFB01;
    EXPECT_TRUE(DIAG_LocalSlaveTimedOut(3));
    input->wExtendedStatus = 0xFB0C;
    EXPECT_FALSE(DIAG_LocalSlaveTimedOut(3)) << "closed by Forward Close";
    EXPECT_FALSE(DIAG_LocalSlaveTimedOut(4));
}

// {service | 0x80, 0, status, 1, extended} and the data.
Bytes ReplyWithExtended(uint8_t service, uint16_t extended, const Bytes& data)
{
    // The fourth byte counts the 16-bit status words that follow, low byte first: extended 0x8001
    // is sent as 01 80.
    Bytes reply = {static_cast<uint8_t>(service | 0x80), 0, 0, 1, static_cast<uint8_t>(extended),
                   static_cast<uint8_t>(extended >> 8)};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// Follows a snapshot through its life: created, read in pages, made out of date by a new device,
// deleted and created again. The steps build on one another, so their order matters.
TEST_F(CipLinkDiagObjects, ExplicitMessageRecordsAreReadThroughSnapshots)
{
    for (uint16_t i = 0; i < 30; ++i)
        DIAG_EmRequestSent(static_cast<uint16_t>(kEmDiagFirstDevice + i), false, 0x7F000001, 0x7F000100u + i);
    // Only the first device gets a response, which is what fills in its received count, last
    // status and originator port.
    DIAG_EmResponseReceived(kEmDiagFirstDevice, 0, 0, 0x08, 0, 0xC001);
    // The first record byte for byte: in use, client, unconnected, no ID,
    // originator 127.0.0.1:0xC001, target 127.0.1.0:44818, 1 sent, 1
    // received, last status 0x08.
    const Bytes first = {1, 0, 1, 0,    0,    0,    0, 0, 0, 0, 1, 0, 0, 0x7F, 0x01, 0xC0, 0, 0, 0, 0,
                         0, 1, 0, 0x7F, 0x12, 0xAF, 1, 0, 0, 0, 1, 0, 0, 0,    8,    0,    0, 0, 0, 0};
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x303, 1))), Reply(0x01, 0, first));
    EXPECT_EQ(ServeClass(Request(0x01, LogicalPath(0x303, 181))), Reply(0x01, 0x05));

    EXPECT_EQ(ServeClass(Request(0x08, LogicalPath(0x304, 0))), Reply(0x08, 0, {1, 0}));
    EXPECT_EQ(ServeClass(Request(0x08, LogicalPath(0x304, 0))), Reply(0x08, 0, {2, 0}));
    EXPECT_EQ(ServeClass(Request(0x08, LogicalPath(0x304, 0))), Reply(0x08, 0x02)) << "a third snapshot";

    // Start and count go out as words with a zero high byte, enough for the values up to 30 used
    // here. A count of 0 asks for as many records as fit.
    auto read = [this](uint16_t start, uint16_t count) {
        return ServeClass(Request(0x4B, LogicalPath(0x304, 1),
                                  {static_cast<uint8_t>(start), 0, static_cast<uint8_t>(count), 0}));
    };
    const Bytes page = read(0, 0);
    // A 4-byte header, one extended status word, the count word and 12 entries. An entry is a
    // 2-byte instance number and a 40-byte record, so the whole is 512 bytes.
    ASSERT_EQ(page.size(), 6u + 2 + 12 * 42);
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 8), ReplyWithExtended(0x4B, 1, {12, 0})) << "12 of 30, more";
    Bytes entry = {1, 0};
    entry.insert(entry.end(), first.begin(), first.end());
    EXPECT_EQ(Bytes(page.begin() + 8, page.begin() + 50), entry) << "instance 1 and its record";
    const Bytes last = read(24, 0);
    // At the end the extended status is 0: the reply carries no status word.
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 6), Reply(0x4B, 0, {6, 0})) << "the end";
    EXPECT_EQ(last.size(), 6u + 6 * 42);
    EXPECT_EQ(read(30, 0), Reply(0x4B, 0x03)) << "start at the end";
    // 20 + 11 = 31 goes beyond the 30 records and is refused as a whole, not shortened. The next
    // request, 28 + 2 = 30, ends exactly at the last record and is served.
    EXPECT_EQ(read(20, 11), Reply(0x4B, 0x03)) << "past the end";
    EXPECT_EQ(read(28, 2).size(), 6u + 2 * 42);

    DIAG_EmRequestSent(kEmDiagFirstDevice + 30, true, 0, 0);
    // The old snapshot is still readable and still ends at record 30, so 6 remain from 24.
    // Extended status 0x8000 marks it as out of date.
    const Bytes stale = read(24, 0);
    EXPECT_EQ(Bytes(stale.begin(), stale.begin() + 8), ReplyWithExtended(0x4B, 0x8000, {6, 0}))
        << "a new device makes the snapshot out of date";
    const Bytes staleFirst = read(0, 0);
    // The out-of-date mark is combined with the mark for more records: 0x8000 and 1 give 0x8001.
    EXPECT_EQ(Bytes(staleFirst.begin(), staleFirst.begin() + 6), ReplyWithExtended(0x4B, 0x8001, {}));

    EXPECT_EQ(ServeClass(Request(0x09, LogicalPath(0x304, 1))), Reply(0x09, 0));
    EXPECT_EQ(read(0, 0), Reply(0x4B, 0x05));
    // Snapshot 2 was never deleted, so number 1 is the one to be given out again.
    EXPECT_EQ(ServeClass(Request(0x08, LogicalPath(0x304, 0))), Reply(0x08, 0, {1, 0})) << "the lower free";
    const Bytes fresh = read(24, 0);
    EXPECT_EQ(Bytes(fresh.begin(), fresh.begin() + 6), Reply(0x4B, 0, {7, 0}))
        << "a fresh snapshot holds the 31 records";
}

} // namespace
} // namespace ciplink::test
