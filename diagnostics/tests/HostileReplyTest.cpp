// Hostile and broken replies: each one fails with its status, and nothing is
// written past the record the caller handed in (guard bytes after it stay).

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace cipprobe::test;

namespace {

// Runs a table of malformed device replies through the diagnostics exports and checks each time
// that the call returns 0, that the status is the expected one and that the memory behind the
// caller's record is untouched. Each case pairs a script, which queues replies in the fake device,
// with a small wrapper that lays the record at the start of a guarded buffer and calls one export.
// The device has to exist and be scripted before the wrapper runs, and the guard can be checked
// only after the wrapper has prepared the buffer.
constexpr uint32_t kHostileReplyDeviceIp = 0xC0A8010A;
// No scripted reply below contains this value, so a reply byte copied past the record always
// differs from the guard.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardSize = 64;

// Room for any record, followed by guard bytes.
struct GuardedBuffer
{
    // The 8-byte alignment lets the start of the array serve as any of the record types. A record
    // may take at most 1024 bytes, or the 64 guard bytes behind it would no longer fit.
    alignas(8) std::array<uint8_t, 1024 + kGuardSize> bytes{};
    size_t recordSize = 0;

    template <typename Record> Record* prepare()
    {
        recordSize = sizeof(Record);
        // The whole array becomes guard first and the record's part is zeroed afterwards. In the
        // other order the fill would overwrite the zeros, and the export would start from a record
        // full of guard bytes.
        bytes.fill(kGuard);
        std::memset(bytes.data(), 0, recordSize);
        return reinterpret_cast<Record*>(bytes.data());
    }

    bool guardIntact() const
    {
        // Looks only at the 64 bytes right after the record. Without an earlier prepare the size
        // is 0 and the array is all zeros, so the check fails rather than passing by accident.
        for (size_t i = recordSize; i < recordSize + kGuardSize; ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
};

struct HostileCase
{
    std::string name;
    // Must queue the replies in the order in which the export sends its requests, because each
    // exchange takes the next one.
    std::function<void(FakeCipDevice&)> script;
    // Calls the export with a record in the guarded buffer; returns its result.
    std::function<uint32_t(GuardedBuffer&, uint32_t&)> call;
    uint32_t expectedStatus;
};

// Shared by the wrappers only because the exports want a place for the CIP status; no case
// compares it.
uint8_t g_cipStatus = 0;

uint32_t callIdentity(GuardedBuffer& buffer, uint32_t& status)
{
    // Passes the full room, since a smaller size is refused as a bad argument before any reply is
    // read.
    uint16_t size = sizeof(CipProbeIdentity);
    return CipProbe_GetIdentity(kHostileReplyDeviceIp, buffer.prepare<CipProbeIdentity>(), &size,
                                &g_cipStatus, &status);
}

uint32_t callModuleInfo(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_GetModuleInfo(kHostileReplyDeviceIp, buffer.prepare<CipProbeModuleInfo>(), &g_cipStatus,
                                  &status);
}

uint32_t callConnectionManager(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_GetClassConnectionManager(kHostileReplyDeviceIp,
                                              buffer.prepare<CipProbeConnectionManagerClass>(),
                                              sizeof(CipProbeConnectionManagerClass), &g_cipStatus, &status);
}

uint32_t callStat(GuardedBuffer& buffer, uint32_t& status)
{
    // Starts at 0, yet the case using it expects a device error and not a bad argument, so this
    // size does not act as the room of the record.
    uint16_t size = 0;
    return CipProbe_GetIOCnxStat(kHostileReplyDeviceIp, 1, buffer.prepare<CipProbeDiagStat>(), &size,
                                 &g_cipStatus, &status);
}

uint32_t callEthernetLink(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_GetClassEthernetLink(kHostileReplyDeviceIp, 1,
                                         buffer.prepare<CipProbeEthernetLinkClass>(),
                                         sizeof(CipProbeEthernetLinkClass), &g_cipStatus, &status);
}

uint32_t callTcpIp(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_GetClassTcpIp(kHostileReplyDeviceIp, buffer.prepare<CipProbeTcpIpClass>(),
                                  sizeof(CipProbeTcpIpClass), &g_cipStatus, &status);
}

uint32_t callQualityOfService(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_GetQualityOfService(kHostileReplyDeviceIp, buffer.prepare<CipProbeQualityOfService>(),
                                        sizeof(CipProbeQualityOfService), &g_cipStatus, &status);
}

// The I/O data buffer itself is the guarded record: 16 bytes of room.
uint32_t callIoData(GuardedBuffer& buffer, uint32_t& status)
{
    // Sets up the buffer by hand instead of through prepare, because the record here is a plain
    // run of 16 bytes. Those bytes also start as guard values, but the check begins at byte 16.
    buffer.recordSize = 16;
    buffer.bytes.fill(kGuard);
    CipProbeDiagInOut inOut{0, 16, 0, buffer.bytes.data()};
    return CipProbe_GetInputIOCnx(kHostileReplyDeviceIp, 1, &inOut, &g_cipStatus, &status);
}

uint32_t callFileSize(GuardedBuffer& buffer, uint32_t& status)
{
    return EIP_File_GetEDSFileSize(kHostileReplyDeviceIp, buffer.prepare<uint32_t>(), &g_cipStatus, &status);
}

// An upload into a 32-byte file buffer.
uint32_t callUpload(GuardedBuffer& buffer, uint32_t& status)
{
    using File = std::array<uint8_t, 32>;
    // The size argument and the guarded record are both 32 bytes, so the first byte written past
    // the announced file size already hits the guard.
    return EIP_File_GetEDSFile(kHostileReplyDeviceIp, 32, buffer.prepare<File>()->data(), &g_cipStatus,
                               &status);
}

uint32_t callRevision(GuardedBuffer& buffer, uint32_t& status)
{
    return CipProbe_TestDiagObjVersion(kHostileReplyDeviceIp, 0x300, buffer.prepare<uint16_t>(), &g_cipStatus,
                                       &status);
}

// Module information up to its tables: 21 parameters, version and id.
ByteWriter moduleInfoHead()
{
    // The count word 2 matches the two parameters that follow, each a length byte, the name and a
    // 32-bit value. The head takes 18 + 9 + 10 + 6 = 43 bytes, so a case only has to append its
    // tables to break exactly one of them.
    ByteWriter data;
    data.u16(3).u16(3).u32(0).u32(0).u32(0x46).u16(2);
    data.u8(4).text("NAME").u32(1).u8(5).text("OTHER").u32(2);
    data.u16(0x300).u32(7);
    return data;
}

ByteWriter connectionCounters(uint16_t entries)
{
    // Eight 16-bit counters and the entry count make 18 bytes; the caller appends the connection
    // bits. The count is taken as given, so it can promise more than is appended.
    ByteWriter data;
    for (int i = 0; i < 8; ++i)
        data.u16(1);
    data.u16(entries);
    return data;
}

std::vector<HostileCase> hostileCases()
{
    // Announces a 32-byte file and grants packets of up to 255 bytes. The lambdas capture it by
    // value because the cases outlive this function.
    const Bytes onePacketHeader = ByteWriter().u32(32).u8(255).take();
    return {
        {"extended status beyond the reply",
         [](FakeCipDevice& d) {
             // Built with answer, since answerData can only produce a well-formed header. The
             // fourth byte promises 10 extended-status words, 20 bytes, but only 2 bytes follow.
             d.answer({0x81, 0, 0, 10, 1, 2});
         },
         &callIdentity, CIPPROBE_STATUS_DEVICE_ERROR},
        {"identity name beyond the reply",
         [](FakeCipDevice& d) { d.answerData(ByteWriter().fill(14, 1).u8(200).fill(10, 'n').take()); },
         &callIdentity, CIPPROBE_STATUS_DEVICE_ERROR},
        {"identity shorter than its fixed part",
         [](FakeCipDevice& d) { d.answerData(ByteWriter().fill(10, 1).take()); }, &callIdentity,
         CIPPROBE_STATUS_DEVICE_ERROR},
        {"health table of 200 bytes",
         [](FakeCipDevice& d) {
             // All 200 bytes are really there and a valid second table follows, so only the room
             // in the record, 33 bytes per table, can make this fail.
             d.answerData(moduleInfoHead().u16(200).fill(200, 0xFF).u16(17).fill(17, 1).take());
         },
         &callModuleInfo, CIPPROBE_STATUS_DEVICE_ERROR},
        {"control table of 34 bytes",
         [](FakeCipDevice& d) {
             // The first table is valid and the second is one byte longer than its 33 bytes of
             // room, which catches a limit that is off by one.
             d.answerData(moduleInfoHead().u16(17).fill(17, 1).u16(34).fill(34, 2).take());
         },
         &callModuleInfo, CIPPROBE_STATUS_DEVICE_ERROR},
        {"health table beyond the reply",
         [](FakeCipDevice& d) { d.answerData(moduleInfoHead().u16(30).fill(5, 1).take()); }, &callModuleInfo,
         CIPPROBE_STATUS_DEVICE_ERROR},
        {"parameter name beyond the reply",
         [](FakeCipDevice& d) {
             // One parameter is announced with a 250-byte name, but a single character follows.
             d.answerData(ByteWriter().u16(3).u16(3).u32(0).u32(0).u32(0x46).u16(1).u8(250).text("X").take());
         },
         &callModuleInfo, CIPPROBE_STATUS_DEVICE_ERROR},
        {"60000 connection entries",
         [](FakeCipDevice& d) { d.answerData(connectionCounters(60000).fill(400, 0xFF).take()); },
         &callConnectionManager, CIPPROBE_STATUS_DEVICE_ERROR},
        {"connection bits beyond the reply",
         [](FakeCipDevice& d) { d.answerData(connectionCounters(64).fill(3, 0xFF).take()); },
         &callConnectionManager, CIPPROBE_STATUS_DEVICE_ERROR},
        {"60000 connection entries attribute by attribute",
         [](FakeCipDevice& d) {
             // Refusing the first request makes the client fall back to reading single attributes.
             // Eight counters and then the oversized entry list answer those reads, so this case
             // needs ten answers in all.
             d.answerStatus(0x08);
             for (int i = 0; i < 8; ++i)
                 d.answerData(ByteWriter().u16(1).take());
             d.answerData(ByteWriter().u16(60000).fill(400, 0xFF).take());
         },
         &callConnectionManager, CIPPROBE_STATUS_DEVICE_ERROR},
        {"diagnostic block of 100 bytes", [](FakeCipDevice& d) { d.answerData(Bytes(100, 0x11)); }, &callStat,
         CIPPROBE_STATUS_DEVICE_ERROR},
        {"I/O data without its header word", [](FakeCipDevice& d) { d.answerData({0x01}); }, &callIoData,
         CIPPROBE_STATUS_DEVICE_ERROR},
        {"I/O data beyond the room", [](FakeCipDevice& d) { d.answerData(Bytes(2 + 17, 0x33)); }, &callIoData,
         CIPPROBE_STATUS_BAD_ARGUMENT},
        {"interface label beyond the reply",
         [](FakeCipDevice& d) {
             ByteWriter data;
             // The label claims 60 characters after 113 fixed bytes, and only the 4 of "eth0" are
             // present.
             data.fill(113, 0).u8(60).text("eth0");
             d.answerData(data.take());
         },
         &callEthernetLink, CIPPROBE_STATUS_DEVICE_ERROR},
        {"Ethernet Link without its speed",
         [](FakeCipDevice& d) {
             d.answerData({1, 2});
         },
         &callEthernetLink, CIPPROBE_STATUS_DEVICE_ERROR},
        {"TCP/IP path beyond the reply",
         [](FakeCipDevice& d) {
             // The path size of 5 exceeds the 3 bytes that follow, whether it is counted in bytes
             // or in words.
             d.answerData(ByteWriter().u32(0).u32(0).u32(0).u16(5).fill(3, 0x20).take());
         },
         &callTcpIp, CIPPROBE_STATUS_DEVICE_ERROR},
        {"TCP/IP addresses cut short",
         [](FakeCipDevice& d) { d.answerData(ByteWriter().u32(0).u32(0).u32(0).u16(0).u32(1).take()); },
         &callTcpIp, CIPPROBE_STATUS_DEVICE_ERROR},
        {"Quality of Service value missing", [](FakeCipDevice& d) { d.answerData({}); },
         &callQualityOfService, CIPPROBE_STATUS_DEVICE_ERROR},
        {"class revision of one byte", [](FakeCipDevice& d) { d.answerData({3}); }, &callRevision,
         CIPPROBE_STATUS_DEVICE_ERROR},
        {"EDS file of 4 GiB", [](FakeCipDevice& d) { d.answerData(ByteWriter().u32(0xFFFFFFFF).take()); },
         &callFileSize, CIPPROBE_STATUS_DEVICE_ERROR},
        {"EDS packet beyond the announced size",
         [onePacketHeader](FakeCipDevice& d) {
             d.answerData(onePacketHeader);
             // A packet is its number, a kind byte and the data. These 30 bytes still fit into the
             // 32-byte file; the next 30 would bring the total to 60.
             d.answerData(ByteWriter().u8(0).u8(0).fill(30, 1).take());
             d.answerData(ByteWriter().u8(1).u8(2).fill(30, 1).u16(0).take());
         },
         &callUpload, CIPPROBE_STATUS_TRANSFER_REFUSED},
        {"EDS packet beyond the granted size",
         [](FakeCipDevice& d) {
             // Grants only 16 bytes per packet. The 20 that arrive would fit into the 32-byte
             // file, so only the check against the granted size can refuse them.
             d.answerData(ByteWriter().u32(32).u8(16).take());
             d.answerData(ByteWriter().u8(0).u8(0).fill(20, 1).take());
         },
         &callUpload, CIPPROBE_STATUS_TRANSFER_REFUSED},
        {"EDS packet beyond the transfer buffer",
         [](FakeCipDevice& d) {
             d.answerData(ByteWriter().u32(32).u8(255).take());
             // 300 data bytes exceed the largest grant a single byte can express, 255, as well as
             // the file itself.
             d.answerData(ByteWriter().u8(0).u8(4).fill(300, 1).u16(0).take());
         },
         &callUpload, CIPPROBE_STATUS_TRANSFER_REFUSED},
        {"EDS file shorter than announced",
         [onePacketHeader](FakeCipDevice& d) {
             d.answerData(onePacketHeader);
             // The checksum is right for the data: ten bytes of 1 add up to 10, and 0 - 10 in 16
             // bits is 0xFFF6. The refusal therefore has to come from the length, 10 instead of
             // 32.
             d.answerData(ByteWriter().u8(0).u8(4).fill(10, 1).u16(static_cast<uint16_t>(0u - 10u)).take());
         },
         &callUpload, CIPPROBE_STATUS_TRANSFER_REFUSED},
        {"EDS bad checksum",
         [onePacketHeader](FakeCipDevice& d) {
             d.answerData(onePacketHeader);
             // Length and kind are correct, and 32 bytes of 1 would need the checksum 0xFFE0. This
             // is the only upload case that expects the mismatch status.
             d.answerData(ByteWriter().u8(0).u8(4).fill(32, 1).u16(0x1234).take());
         },
         &callUpload, CIPPROBE_STATUS_CHECKSUM_MISMATCH},
        {"EDS last packet failed",
         [onePacketHeader](FakeCipDevice& d) {
             d.answerData(onePacketHeader);
             // Kind 5 replaces the 4 of a good single packet. The checksum 0 does not match
             // either, so the expected status also fixes that the kind is judged first.
             d.answerData(ByteWriter().u8(0).u8(5).fill(32, 1).u16(0).take());
         },
         &callUpload, CIPPROBE_STATUS_TRANSFER_REFUSED},
    };
}

TEST(CipProbeHostileReplies, EachFailsWithItsStatusAndWritesNothingPastTheRecord)
{
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.name);
        // Created anew in each round and destroyed at its end, because only one fake device may be
        // installed at a time and no answer may leak into the next case.
        FakeCipDevice device;
        c.script(device);
        GuardedBuffer buffer;
        // A value no case expects, so an export that leaves the status unwritten is noticed.
        uint32_t status = 0xEEEE;
        ::testing::internal::CaptureStdout();
        // Stays an EXPECT: an ASSERT would leave the test with the output capture still open and
        // skip the remaining cases.
        EXPECT_EQ(0u, c.call(buffer, status));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.expectedStatus, status);
        EXPECT_TRUE(buffer.guardIntact());
        // Leftover answers would mean that the client gave up before it reached the broken reply.
        EXPECT_EQ(0u, device.unusedAnswers());
    }
}

} // namespace
