// EDS file upload through the File object: request bytes, packet sequences,
// transfer numbers, the checksum and the refusals.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace cipprobe::test;

namespace {

// Plays a device that hands out its EDS file and checks the upload against it. An upload is one
// initiate request, whose answer gives the file size and packet size, followed by transfer
// requests numbered from 0. Each packet echoes its number and carries a type, and the final one
// ends with a checksum over the whole file. The fixture can script a complete sequence; the
// failure tests queue single damaged packets by hand.
constexpr uint32_t kEdsFileUploadDeviceIp = 0xC0A8010A;

uint16_t checksumOf(const Bytes& file)
{
    // The checksum is the 16-bit two's complement of the byte sum, so sum and checksum add up to
    // 0. For the bytes 5 and 18 the sum is 23 and the checksum 0xFFE9.
    uint16_t sum = 0;
    for (uint8_t byte : file)
        sum = static_cast<uint16_t>(sum + byte);
    return static_cast<uint16_t>(0u - sum);
}

Bytes fileOf(size_t size)
{
    Bytes file(size);
    for (size_t i = 0; i < size; ++i)
        file[i] = static_cast<uint8_t>(i * 13 + 5);
    return file;
}

class CipProbeEdsUpload : public ::testing::Test
{
protected:
    // Scripts the initiate answer and the transfer packets of `file` cut in
    // pieces of `packetSize` bytes.
    void scriptUpload(const Bytes& file, uint8_t packetSize)
    {
        device.answerData(ByteWriter().u32(static_cast<uint32_t>(file.size())).u8(packetSize).take());
        size_t offset = 0;
        uint8_t transfer = 0;
        // The body runs at least once, so that an empty file would still get its one packet.
        do {
            const size_t length = std::min<size_t>(packetSize, file.size() - offset);
            const bool first = offset == 0;
            const bool last = offset + length == file.size();
            // Type 4 is a packet that is both first and last, 0 the first, 1 a middle one and 2
            // the last. A file of 600 bytes in pieces of 150 gives 0, 1, 1, 2.
            const uint8_t type = first && last ? 4 : first ? 0 : last ? 2 : 1;
            ByteWriter packet;
            // The counter is 8 bits wide and goes from 255 back to 0, as the request numbers must.
            packet.u8(transfer++)
                .u8(type)
                .bytes(Bytes(file.begin() + offset, file.begin() + offset + length));
            if (last)
                packet.u16(checksumOf(file));
            device.answerData(packet.take());
            offset += length;
        } while (offset < file.size());
    }

    uint32_t upload(uint32_t fileSize)
    {
        // The 16 extra bytes reveal a write past the file, and they give an upload of size 0 a
        // real buffer address.
        buffer.assign(fileSize + 16, 0xA5);
        return EIP_File_GetEDSFile(kEdsFileUploadDeviceIp, fileSize, buffer.data(), &cipStatus, &status);
    }

    FakeCipDevice device;
    std::vector<uint8_t> buffer;
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

TEST_F(CipProbeEdsUpload, FileSizeReadsAttributeSix)
{
    device.answerData(ByteWriter().u32(12345).take());
    uint32_t size = 0;
    ASSERT_EQ(1u, EIP_File_GetEDSFileSize(kEdsFileUploadDeviceIp, &size, &cipStatus, &status));
    EXPECT_EQ(12345u, size);
    EXPECT_EQ("0E 03 20 37 24 C8 30 06", hex(device.sent()[0].bytes));

    device.answerStatus(0x14);
    EXPECT_EQ(0u, EIP_File_GetEDSFileSize(kEdsFileUploadDeviceIp, &size, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x14, cipStatus);
}

// Five requests are expected: the initiate and one transfer for each 150 bytes.
TEST_F(CipProbeEdsUpload, SixHundredBytesInFourPackets)
{
    const Bytes file = fileOf(600);
    scriptUpload(file, 150);
    ASSERT_EQ(1u, upload(600));
    EXPECT_EQ(0u, status);
    ASSERT_EQ(5u, device.sent().size());
    // The request ends in FF, while the packets have the 150 bytes announced in the device's
    // answer.
    EXPECT_EQ("4B 02 20 37 24 C8 FF", hex(device.sent()[0].bytes));
    for (size_t t = 0; t < 4; ++t)
        EXPECT_EQ("4F 02 20 37 24 C8 0" + std::to_string(t), hex(device.sent()[t + 1].bytes));
    EXPECT_EQ(hex(file), hex(Bytes(buffer.begin(), buffer.begin() + 600)));
    EXPECT_EQ(0xA5, buffer[600]);
}

// The packet holds only its number, type 4 and the checksum, which is 0 for an empty sum.
TEST_F(CipProbeEdsUpload, EmptyFileInOnePacket)
{
    device.answerData(ByteWriter().u32(0).u8(255).take());
    device.answerData(ByteWriter().u8(0).u8(4).u16(0).take());
    ASSERT_EQ(1u, upload(0));
    EXPECT_EQ(0u, status);
}

// Pieces of 2 bytes make 300 packets. Log entry 0 is the initiate, so entry n carries number n -
// 1: entry 256 has 255, entry 257 starts again at 0, and entry 300 has 299 - 256 = 43, or 0x2B.
TEST_F(CipProbeEdsUpload, TransferNumberWrapsAfter255)
{
    const Bytes file = fileOf(600);
    scriptUpload(file, 2);
    ASSERT_EQ(1u, upload(600));
    ASSERT_EQ(301u, device.sent().size());
    EXPECT_EQ(0xFF, device.sent()[256].bytes.back());
    EXPECT_EQ(0x00, device.sent()[257].bytes.back());
    EXPECT_EQ(0x2B, device.sent()[300].bytes.back());
    EXPECT_EQ(hex(file), hex(Bytes(buffer.begin(), buffer.begin() + 600)));
}

TEST_F(CipProbeEdsUpload, WrongEchoEndsTheUpload)
{
    device.answerData(ByteWriter().u32(10).u8(255).take());
    // Number 1 answers the request for number 0. The upload stops there without asking for another
    // packet.
    device.answerData(ByteWriter().u8(1).u8(4).fill(10, 1).u16(0).take());
    EXPECT_EQ(0u, upload(10));
    EXPECT_EQ(CIPPROBE_STATUS_TRANSFER_REFUSED, status);
    EXPECT_EQ(2u, device.sent().size());
}

// The checksum can be judged only after the last packet is stored, so the buffer already holds the
// file when the call fails. Callers must go by the return value, not by the contents.
TEST_F(CipProbeEdsUpload, WrongChecksumLeavesTheWholeFileAndFails)
{
    const Bytes file = fileOf(20);
    device.answerData(ByteWriter().u32(20).u8(255).take());
    device.answerData(ByteWriter().u8(0).u8(4).bytes(file).u16(checksumOf(file) ^ 1u).take());
    EXPECT_EQ(0u, upload(20));
    EXPECT_EQ(CIPPROBE_STATUS_CHECKSUM_MISMATCH, status);
    EXPECT_EQ(hex(file), hex(Bytes(buffer.begin(), buffer.begin() + 20)));
}

TEST_F(CipProbeEdsUpload, RefusedAndFailedPacketTypesAreFailures)
{
    for (uint8_t type : {3, 5, 6, 255}) {
        SCOPED_TRACE(static_cast<int>(type));
        device.answerData(ByteWriter().u32(4).u8(255).take());
        // The checksum is wrong too, as four nines add up to 36. Expecting the refusal status
        // shows that the type is judged before the checksum.
        device.answerData(ByteWriter().u8(0).u8(type).fill(4, 9).u16(0).take());
        EXPECT_EQ(0u, upload(4));
        EXPECT_EQ(CIPPROBE_STATUS_TRANSFER_REFUSED, status);
    }
}

TEST_F(CipProbeEdsUpload, DeviceErrorsAndShortRepliesAreStatusFour)
{
    device.answerStatus(0x0C);
    EXPECT_EQ(0u, upload(4));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x0C, cipStatus);

    device.answerData(ByteWriter().u32(4).take()); // no transfer size
    EXPECT_EQ(0u, upload(4));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);

    device.answerData(ByteWriter().u32(4).u8(255).take());
    // Number, type and checksum take 4 bytes even without data, and this packet has 3.
    device.answerData(ByteWriter().u8(0).u8(4).u8(0).take()); // shorter than D + 4
    EXPECT_EQ(0u, upload(4));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
}

TEST_F(CipProbeEdsUpload, DriverFailurePrintsNothing)
{
    // The driver's own status reaches the caller unchanged, unlike a refusal by the device, which
    // becomes the library's device error.
    device.failExchange(CIPLINK_STATUS_TIMEOUT);
    uint32_t size = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, EIP_File_GetEDSFileSize(kEdsFileUploadDeviceIp, &size, &cipStatus, &status));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPLINK_STATUS_TIMEOUT, status);
}

TEST_F(CipProbeEdsUpload, MissingArgumentsPrintTheirLines)
{
    uint32_t size = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, EIP_File_GetEDSFileSize(0, &size, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    buffer.assign(4, 0);
    // The missing CIP status pointer is reported under the name EIP_File_InitiateUpload, not under
    // that of the function called.
    EXPECT_EQ(0u, EIP_File_GetEDSFile(kEdsFileUploadDeviceIp, 4, buffer.data(), nullptr, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ("EIP_File_GetEDSFileSize Failed: pointer in argument or IP address is NULL.\n"
              "EIP_File_InitiateUpload Failed: pointer in argument or IP address is NULL.\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(device.sent().empty());
}

} // namespace
