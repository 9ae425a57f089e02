// Upload of the EDS file that a device keeps in its File object (class 0x37,
// instance 0xC8), with the File object's Initiate_Upload and Upload_Transfer
// services.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ExportSupport.h"

#include <array>
#include <cstring>

using namespace cipprobe;

namespace {

constexpr uint32_t kEdsFileInstance = 0xC8;
constexpr uint32_t kFileSizeAttribute = 6;
constexpr uint8_t kWantedTransferSize = 255;
// Room for the data of one transfer packet.
constexpr size_t kTransferBufferSize = 256;

// Initiate_Upload reply: u32 file size, u8 transfer size granted.
constexpr size_t kInitiateReplySize = 5;
// Upload_Transfer reply: u8 transfer number, u8 packet type, data, and for
// the last packet a u16 checksum as its final two bytes.
constexpr size_t kTransferHeaderSize = 2;
constexpr size_t kChecksumSize = 2;

namespace packet {
constexpr uint8_t kFirst = 0;
constexpr uint8_t kMiddle = 1;
constexpr uint8_t kLast = 2;
constexpr uint8_t kAbort = 3;
constexpr uint8_t kFirstAndLast = 4;
// Accepted by the transfer step, but the upload ends as a failure.
constexpr uint8_t kLastFailed = 5;
} // namespace packet

bool isLastPacket(uint8_t type)
{
    return type == packet::kLast || type == packet::kFirstAndLast;
}

// One File object request with the diagnostics client's road; CipLink
// failures leave the driver's status and print nothing.
Outcome sendFileRequest(uint32_t ip, const CipRequest& request, CipReply& reply, uint8_t& cipStatus,
                        uint32_t& status)
{
    return RequestRoad(ip, cipStatus, status, FailureLines::Silent).send(request, kReplyCapacity, reply);
}

// Starts the upload: the device answers with its file size and the
// transfer size it grants (in: the size wanted).
uint32_t EIP_File_InitiateUpload(uint32_t ip, uint8_t* transferSize, uint32_t* fileSize, uint8_t* cipStatus,
                                 uint32_t* status)
{
    *status = CIPPROBE_STATUS_OK;
    if (ip == 0 || transferSize == nullptr || fileSize == nullptr || cipStatus == nullptr) {
        printLine("EIP_File_InitiateUpload Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    CipReply reply;
    const CipRequest request{korvo::cip::service::kInitiateUpload,
                             korvo::cip::classid::kFile,
                             kEdsFileInstance,
                             0,
                             transferSize,
                             1};
    if (sendFileRequest(ip, request, reply, *cipStatus, *status) != Outcome::Success)
        return 0;
    const ReplyData data = reply.data();
    if (!data.has(0, kInitiateReplySize))
        return refuseReply(*status);
    *fileSize = data.u32(0);
    *transferSize = data.u8(4);
    return succeed(status);
}

// Fetches one packet: its type, its data (into a buffer of 256 bytes) and,
// for the last packet, the file checksum.
uint32_t EIP_File_TransferUpload(uint32_t ip, uint8_t transferNumber, uint8_t* packetType, uint8_t* data,
                                 uint32_t* dataLength, uint16_t* checksum, uint8_t* cipStatus,
                                 uint32_t* status)
{
    *status = CIPPROBE_STATUS_OK;
    if (ip == 0 || packetType == nullptr || data == nullptr || dataLength == nullptr || checksum == nullptr ||
        cipStatus == nullptr) {
        printLine("EIP_File_TransferUpload Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    CipReply reply;
    const CipRequest request{korvo::cip::service::kUploadTransfer,
                             korvo::cip::classid::kFile,
                             kEdsFileInstance,
                             0,
                             &transferNumber,
                             1};
    if (sendFileRequest(ip, request, reply, *cipStatus, *status) != Outcome::Success)
        return 0;
    const ReplyData replyData = reply.data();
    if (!replyData.has(0, kTransferHeaderSize + kChecksumSize))
        return refuseReply(*status);
    if (replyData.u8(0) != transferNumber)
        return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);
    const uint8_t type = replyData.u8(1);
    if (type == packet::kAbort || type > packet::kLastFailed)
        return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);

    size_t length = replyData.size() - kTransferHeaderSize;
    if (isLastPacket(type)) {
        length -= kChecksumSize;
        *checksum = replyData.u16(replyData.size() - kChecksumSize);
    }
    // A packet larger than the transfer buffer is not a packet of this file.
    if (length > kTransferBufferSize)
        return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);
    replyData.copy(kTransferHeaderSize, length, data);
    *dataLength = static_cast<uint32_t>(length);
    *packetType = type;
    return succeed(status);
}

// The negated 16-bit byte sum that the File object sends as the checksum.
uint16_t fileChecksum(const uint8_t* bytes, uint32_t size)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum = static_cast<uint16_t>(sum + bytes[i]);
    return static_cast<uint16_t>(0u - sum);
}

} // namespace

extern "C" {

uint32_t EIP_File_GetEDSFileSize(uint32_t ip, uint32_t* fileSize, uint8_t* cipStatus, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    *status = CIPPROBE_STATUS_OK;
    if (ip == 0 || fileSize == nullptr || cipStatus == nullptr) {
        printLine("EIP_File_GetEDSFileSize Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    CipReply reply;
    const CipRequest request{korvo::cip::service::kGetAttributeSingle, korvo::cip::classid::kFile,
                             kEdsFileInstance, kFileSizeAttribute};
    if (sendFileRequest(ip, request, reply, *cipStatus, *status) != Outcome::Success)
        return 0;
    const ReplyData data = reply.data();
    if (!data.has(0, 4))
        return refuseReply(*status);
    // The caller allocates what is announced here: an absurd size is refused.
    const uint32_t announced = data.u32(0);
    if (announced > CIPPROBE_MAX_EDS_FILE_SIZE)
        return refuseReply(*status);
    *fileSize = announced;
    return succeed(status);
}

uint32_t EIP_File_GetEDSFile(uint32_t ip, uint32_t fileSize, uint8_t* buffer, uint8_t* cipStatus,
                             uint32_t* status)
{
    if (status == nullptr)
        return 0;
    *status = CIPPROBE_STATUS_OK;
    if (buffer == nullptr || fileSize > CIPPROBE_MAX_EDS_FILE_SIZE)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);

    uint8_t grantedSize = kWantedTransferSize;
    uint32_t deviceFileSize = 0;
    if (!EIP_File_InitiateUpload(ip, &grantedSize, &deviceFileSize, cipStatus, status))
        return 0;

    uint8_t transferNumber = 0;
    uint32_t written = 0;
    std::array<uint8_t, kTransferBufferSize> packetData{};
    for (;;) {
        uint8_t type = 0;
        uint32_t length = 0;
        uint16_t checksum = 0;
        if (!EIP_File_TransferUpload(ip, transferNumber, &type, packetData.data(), &length, &checksum,
                                     cipStatus, status))
            return 0;
        ++transferNumber; // wraps from 255 to 0
        if (type == packet::kLastFailed)
            return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);
        // Every packet must fit the granted size and the announced file (a
        // first or middle packet carries at least two bytes, so the upload
        // ends within the file).
        const bool last = isLastPacket(type);
        if (length > grantedSize || length > fileSize - written)
            return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);
        if (length != 0)
            std::memcpy(buffer + written, packetData.data(), length);
        written += length;
        if (!last)
            continue;
        if (written != fileSize)
            return fail(status, CIPPROBE_STATUS_TRANSFER_REFUSED);
        if (fileChecksum(buffer, fileSize) != checksum)
            return fail(status, CIPPROBE_STATUS_CHECKSUM_MISMATCH);
        return succeed(status);
    }
}

} // extern "C"
