// I/O data, diagnostic blocks, counter resets and checking-time settings of
// the scanner module's connections and local slaves.

#include "CipProbe.h"
#include "FakeCipDevice.h"
#include "wire/ByteReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace cipprobe::test;

namespace {

// Runs the connection and local slave exports against a scripted FakeCipDevice instead of a
// network. A test queues the device's replies, calls an export, then compares the recorded request
// with hand-written hex and checks the returned record and status. Replies are used up in the
// order they were queued, so they must be queued before the call that needs them. The I/O data
// tests share a fixture, while the statistics and command tests build their own device.
constexpr uint32_t kModuleIp = 0xC0A80101;

using IoExport = uint32_t (*)(uint32_t, uint16_t, CipProbeDiagInOut*, uint8_t*, uint32_t*);

// GoogleTest builds a new fixture for each test, so the reply queue, the request log and the
// record start fresh. The device member also takes the single slot the fake allows, so a test here
// must not create a second one.
class CipProbeIoData : public ::testing::Test
{
protected:
    // A record as the diagnostic page prepares it: 1400 bytes of room.
    void prepare(uint16_t room)
    {
        // Zeroing comes first so that a byte the call did not write can be told from copied data.
        buffer.fill(0);
        // The room goes in through the size field, and a successful call replaces it with the
        // length of the data, so the record has to be prepared again before a call that needs the
        // full room.
        inOut = CipProbeDiagInOut{0, room, 0, buffer.data()};
    }

    uint32_t call(IoExport function, uint16_t id)
    {
        return function(kModuleIp, id, &inOut, &cipStatus, &status);
    }

    FakeCipDevice device;
    // The buffer is 100 bytes larger than the largest room used, so buffer[1400] can be read to
    // detect a write past the end.
    std::array<uint8_t, 1500> buffer{};
    CipProbeDiagInOut inOut{};
    uint8_t cipStatus = 0xEE;
    // Starts nonzero, so a test that expects 0 proves that the call wrote it.
    uint32_t status = 0xEEEE;
};

// Gives 1, 8, 15, 22 and so on. The factor 7 is odd, so values repeat only after 256 bytes and
// data shifted by a few bytes does not compare equal.
Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

// The identifiers cover both path forms. Number 5 fits the 8-bit instance segment, 24 05, with a
// path of 3 words. Number 384 is 0x0180 and needs the 16-bit form, 25 00 80 01, which makes the
// path 4 words.
TEST_F(CipProbeIoData, EachExportSendsItsServiceToItsClass)
{
    struct Case
    {
        IoExport function;
        uint16_t id;
        const char* request;
    };
    const Case cases[] = {
        {&CipProbe_GetInputIOCnx, 5, "62 03 21 00 01 03 24 05"},
        {&CipProbe_GetOutputIOCnx, 384, "61 04 21 00 01 03 25 00 80 01"},
        {&CipProbe_GetInputLocalSlave, 1, "62 03 21 00 02 03 24 01"},
        {&CipProbe_GetOutputLocalSlave, 256, "61 04 21 00 02 03 25 00 00 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        prepare(1400);
        // The request log grows over the whole loop, so each case checks for one more entry than
        // before.
        const size_t before = device.sent().size();
        // The first word goes to wHeader and is not counted in wSize: 12 bytes of reply data give
        // a size of 10.
        device.answerData(ByteWriter().u16(0xBEEF).bytes(pattern(10)).take());
        ASSERT_EQ(1u, call(c.function, c.id));
        EXPECT_EQ(0u, status);
        ASSERT_EQ(before + 1, device.sent().size());
        EXPECT_EQ(c.request, hex(device.sent().back().bytes));
        EXPECT_EQ(1414u, device.sent().back().replyCapacity);
        EXPECT_EQ(0xBEEF, valueOf(inOut.wHeader));
        EXPECT_EQ(10u, valueOf(inOut.wSize));
        EXPECT_EQ(0u, valueOf(inOut.dwTruncated));
        EXPECT_EQ(hex(pattern(10)), hex(Bytes(buffer.begin(), buffer.begin() + 10)));
        EXPECT_EQ(0, buffer[10]);
    }
}

// When 300 bytes meet a room of 100 the call fails instead of cutting the data. The output export
// reports the needed 300 in wSize, whereas the input export leaves the caller's 100 there.
TEST_F(CipProbeIoData, DataBeyondTheRoomFailsTellingTheOutputCallerItsLength)
{
    prepare(100);
    device.answerData(ByteWriter().u16(1).bytes(pattern(300)).take());
    EXPECT_EQ(0u, call(&CipProbe_GetOutputIOCnx, 1));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ(300u, valueOf(inOut.wSize));
    // The pattern begins with 1, so a zero here shows that nothing was copied.
    EXPECT_EQ(0, buffer[0]);

    prepare(100);
    device.answerData(ByteWriter().u16(1).bytes(pattern(300)).take());
    EXPECT_EQ(0u, call(&CipProbe_GetInputIOCnx, 1));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ(100u, valueOf(inOut.wSize));
}

TEST_F(CipProbeIoData, MoreThan1400BytesAreCutAndFlagged)
{
    // The largest reply the 1414-byte buffer takes: 1408 bytes of data.
    prepare(1400);
    // The reply header of 4 bytes, the header word of 2 and 1408 bytes of data add up to exactly
    // 1414.
    device.answerData(ByteWriter().u16(7).bytes(pattern(1408)).take());
    ASSERT_EQ(1u, call(&CipProbe_GetInputLocalSlave, 3));
    EXPECT_EQ(1u, valueOf(inOut.dwTruncated));
    EXPECT_EQ(1400u, valueOf(inOut.wSize));
    EXPECT_EQ(hex(pattern(1400)), hex(Bytes(buffer.begin(), buffer.begin() + 1400)));
    EXPECT_EQ(0, buffer[1400]);

    // The flag is never cleared by the call.
    device.answerData(ByteWriter().u16(7).bytes(pattern(4)).take());
    // The record is deliberately not prepared again: the room is the 1400 left by the first call,
    // and dwTruncated still holds 1. A caller has to zero the flag itself before each call.
    ASSERT_EQ(1u, call(&CipProbe_GetInputLocalSlave, 3));
    EXPECT_EQ(1u, valueOf(inOut.dwTruncated));
    EXPECT_EQ(4u, valueOf(inOut.wSize));
}

// Tries zero and the first number above each limit, 385 for connections and 257 for local slaves.
// The null buffer cases use a valid identifier, and their line names CipProbe_GetInput or
// CipProbe_GetOutput rather than the export that was called.
TEST_F(CipProbeIoData, BadIdentifiersAndBuffersAreRefusedBeforeAnyRequest)
{
    struct Case
    {
        IoExport function;
        uint16_t id;
        bool nullBuffer;
        const char* line;
    };
    const Case cases[] = {
        {&CipProbe_GetInputIOCnx, 0, false,
         "CipProbe_GetInputIOCnx Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n"},
        {&CipProbe_GetOutputIOCnx, 385, false,
         "CipProbe_GetOutputIOCnx Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n"},
        {&CipProbe_GetInputLocalSlave, 257, false,
         "CipProbe_GetInputLocalSlave Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n"},
        {&CipProbe_GetOutputLocalSlave, 0, false,
         "CipProbe_GetOutputLocalSlave Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n"},
        {&CipProbe_GetInputIOCnx, 1, true, "CipProbe_GetInput Failed pstDiagInOut->pyBuffer == APP_NULL !\n"},
        {&CipProbe_GetOutputLocalSlave, 1, true,
         "CipProbe_GetOutput Failed pstDiagInOut->pyBuffer == APP_NULL !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        prepare(1400);
        // Has to follow prepare, which stores the buffer pointer again for each case.
        if (c.nullBuffer)
            inOut.pyBuffer = nullptr;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(0u, call(c.function, c.id));
        EXPECT_EQ(c.line, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    }
    EXPECT_TRUE(device.sent().empty());
}

// A diagnostic block as the module sends it: the checking word, then 182
// bytes whose values tell every field apart.
Bytes diagnosticBlock()
{
    ByteWriter block;
    block.u16(1); // checking switch
    block.bytes(pattern(182));
    return block.take();
}

// Comparing the record as raw bytes proves the copy but not the layout of the structure, so some
// named fields are also read back at their offsets in the block.
TEST(CipProbeDiagStatTest, BlockAfterTheCheckingWordFillsTheRecord)
{
    FakeCipDevice device;
    CipProbeDiagStat stat{};
    uint16_t size = 0;
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
    device.answerData(diagnosticBlock());
    ASSERT_EQ(1u, CipProbe_GetIOCnxStat(kModuleIp, 17, &stat, &size, &cipStatus, &status));
    EXPECT_EQ("01 03 21 00 01 03 24 11", hex(device.sent()[0].bytes));
    // The block is 184 bytes long; without the 2-byte checking word 182 remain.
    EXPECT_EQ(182u, size);
    EXPECT_EQ(hex(pattern(182)), hex(recordBytes(stat)));
    // Spot checks that the fields sit where the block puts them.
    EXPECT_EQ(0x0801u, valueOf(stat.wConnectionErrors));
    const Bytes bytes = pattern(182);
    korvo::wire::ByteReader in(bytes.data(), bytes.size());
    in.seek(30);
    EXPECT_EQ(in.u32(), valueOf(stat.dwOTConnectionId));
    in.seek(102);
    EXPECT_EQ(in.u16(), valueOf(stat.stProduced.wInUse));
    // Offset 180 is the last word of the 182 bytes, so a field of the wrong size anywhere before
    // it would show here.
    in.seek(180);
    EXPECT_EQ(in.u16(), valueOf(stat.wConfigWord));

    device.answerData(diagnosticBlock());
    ASSERT_EQ(1u, CipProbe_GetLocalSlaveStat(kModuleIp, 256, &stat, &size, &cipStatus, &status));
    EXPECT_EQ("01 04 21 00 02 03 25 00 00 01", hex(device.sent()[1].bytes));
}

// Three calls are refused but only two lines are expected, because a zero IP address is refused
// without printing.
TEST(CipProbeDiagStatTest, IdentifierOutOfRangePrintsItsLine)
{
    FakeCipDevice device;
    CipProbeDiagStat stat{};
    uint16_t size = 0;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIOCnxStat(kModuleIp, 385, &stat, &size, &cipStatus, &status));
    EXPECT_EQ(0u, CipProbe_GetLocalSlaveStat(kModuleIp, 0, &stat, &size, &cipStatus, &status));
    EXPECT_EQ(0u, CipProbe_GetLocalSlaveStat(0, 1, &stat, &size, &cipStatus, &status));
    EXPECT_EQ("CipProbe_GetIOCnxStat Failed wIDConnection == 0 or wIDConnection > CNF_MAX_NB_CONNECTION!\n"
              "CipProbe_GetLocalSlaveStat Failed wLocalSlaveID == 0 or wLocalSlaveID > 256!\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_TRUE(device.sent().empty());
}

TEST(CipProbeCommands, CounterResetsAndCheckingTimesSendTheirRequests)
{
    FakeCipDevice device;
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
    // One empty success reply for each of the four calls that follow.
    for (int i = 0; i < 4; ++i)
        device.answerData({});
    EXPECT_EQ(1u, CipProbe_SetIOCnxDiagCounters(kModuleIp, 7, &cipStatus, &status));
    EXPECT_EQ(1u, CipProbe_SetLocalSlaveDiagCounters(kModuleIp, 2, &cipStatus, &status));
    EXPECT_EQ(1u, CipProbe_SetIOCnxCheckingTime(kModuleIp, 3, 1, &cipStatus, &status));
    EXPECT_EQ(1u, CipProbe_SetLocalSlaveCheckingTime(kModuleIp, 1, 0x0102, &cipStatus, &status));
    ASSERT_EQ(4u, device.sent().size());
    // A counter reset carries no data; the request ends with the instance.
    EXPECT_EQ("63 03 21 00 01 03 24 07", hex(device.sent()[0].bytes));
    EXPECT_EQ("63 03 21 00 02 03 24 02", hex(device.sent()[1].bytes));
    // A checking time is written to attribute 1 as a 16-bit value, low byte first, so 0x0102
    // travels as 02 01.
    EXPECT_EQ("10 04 21 00 01 03 24 03 30 01 01 00", hex(device.sent()[2].bytes));
    EXPECT_EQ("10 04 21 00 02 03 24 01 30 01 02 01", hex(device.sent()[3].bytes));

    // A refusal by the device shows up twice: its own general status in cipStatus and the
    // library's device error in status.
    device.answerStatus(0x05);
    EXPECT_EQ(0u, CipProbe_SetIOCnxDiagCounters(kModuleIp, 7, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x05, cipStatus);
}

// Unlike the read exports above, these commands print nothing when they refuse an identifier. A
// zero IP address and a null CIP status pointer are refused as well, and no request is sent.
TEST(CipProbeCommands, BadArgumentsAreRefusedSilently)
{
    FakeCipDevice device;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_SetIOCnxDiagCounters(kModuleIp, 385, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ(0u, CipProbe_SetLocalSlaveCheckingTime(kModuleIp, 257, 1, &cipStatus, &status));
    EXPECT_EQ(0u, CipProbe_SetIOCnxCheckingTime(0, 1, 1, &cipStatus, &status));
    EXPECT_EQ(0u, CipProbe_SetLocalSlaveDiagCounters(kModuleIp, 1, nullptr, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(device.sent().empty());
}

} // namespace
