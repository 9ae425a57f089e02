// The explicit-messaging fixture and its captures.

#include "MessagingTestSupport.h"

#include "CipLink.h"

#include "../../connections/ConnectionManager.h"
#include "../../connections/ConnectionManagerObject.h"
#include "../../connections/ConnectionObjects.h"
#include "../../connections/LinkTable.h"
#include "../../connections/UserConnections.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/AppMail.h"
#include "../../stack/AppTask.h"
#include "../../stack/EmBlocks.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/ScannerDevices.h"
#include "../../network/StackLayers.h"

#include <cstring>

namespace ciplink::test {
namespace {

// Gives the messaging tests a stack without a network: SetUp creates the tables and then installs
// three capture functions where frames, network mails and application replies would leave. Each
// capture copies what it is handed into a static list that the tests read. From a captured
// request, ReplyTo and ForwardOpenSuccess build the matching answer for a test to feed back in.
// TearDown clears the devices, removes the hooks and destroys the tables in the reverse order of
// their creation.
bool CaptureFrame(const CipRequestFrame& frame)
{
    if (MessagingFixture::SenderRefuses())
        return false;
    // The request bytes are copied into a vector, so the record stays valid whatever becomes of
    // the frame's buffer after the call.
    SentFrame sent{frame.lpDevice,
                   frame.lpLink,
                   frame.wCipType,
                   {},
                   frame.lConnectionId,
                   frame.wSequence,
                   std::vector<uint8_t>(frame.lpbyRequest, frame.lpbyRequest + frame.dwLength)};
    std::memcpy(sent.senderContext, frame.abySenderContext, kSenderContextSize);
    MessagingFixture::Sent().push_back(sent);
    return true;
}

bool CaptureNetMail(StackMail* mail)
{
    // The fields are copied out first because the sink owns the mail and frees it on the next
    // line.
    MessagingFixture::NetMails().push_back({mail->m_wCtrl, mail->m_wCmd, mail->lpDeviceParPtr});
    MAIL_Free(mail);
    return true;
}

bool CaptureReply(uint32_t event, StackMail* mail)
{
    ExpMsgReply reply{};
    const auto* buffer = reinterpret_cast<const uint8_t*>(mail);
    // Other events, and buffers that do not read as a reply record, are dropped without an entry;
    // the buffer is freed in either case.
    if (event == EVT_EIP_APP_RCV_RES_EM_EVENT && AS_ReadReplyRecord(buffer, reply))
        MessagingFixture::Replies().push_back({reply.deviceNumber, reply.transaction,
                                               std::vector<uint8_t>(reply.bytes, reply.bytes + reply.length),
                                               reply.status, reply.extendedStatus});
    MAIL_BufferFree(mail);
    return true;
}

} // namespace

// Static because the capture functions are plain functions with no fixture object to reach; SetUp
// empties the list for each test.
std::vector<SentFrame>& MessagingFixture::Sent()
{
    static std::vector<SentFrame> sent;
    return sent;
}

std::vector<CapturedReply>& MessagingFixture::Replies()
{
    static std::vector<CapturedReply> replies;
    return replies;
}

std::vector<CapturedNetMail>& MessagingFixture::NetMails()
{
    static std::vector<CapturedNetMail> mails;
    return mails;
}

// Returned by reference so that a test can assign to it; while it is true, CaptureFrame reports
// failure and records nothing.
bool& MessagingFixture::SenderRefuses()
{
    static bool refuses = false;
    return refuses;
}

void MessagingFixture::SetUp()
{
    Sent().clear();
    Replies().clear();
    NetMails().clear();
    SenderRefuses() = false;
    AS_ResetErrorCounters();
    // A failed assertion ends SetUp here, and GoogleTest then skips the test body but still calls
    // TearDown.
    ASSERT_TRUE(MAIL_PoolCreate());
    ASSERT_TRUE(CN_TableCreate());
    ASSERT_TRUE(LNK_CreateUsedList());
    ASSERT_TRUE(SCN_TableCreate());
    ASSERT_TRUE(EM_Init());
    ASSERT_TRUE(CM_ObjectInit());
    CM_ResetTicks();
    // A fixed start makes the connection IDs the same in each test, whatever ran before it.
    CM_SetCidSequence(100);
    EIP_bStackConf(5000000);
    CIP_SetRequestSender(CaptureFrame);
    UM_SetNetworkMailSink(CaptureNetMail);
    EIP_Layers().postToApplication = CaptureReply;
}

void MessagingFixture::TearDown()
{
    // The devices are cleared while the tables, the mail pool and the capture hooks still exist;
    // the lines below take those away.
    for (uint16_t device = 0; device <= kLastDeviceNumber; ++device)
        if (SCN_Device(device) != nullptr && SCN_Device(device)->wConfigured)
            SCN_ClearDeviceConfiguration(device);
    EIP_ResetLayers();
    UM_SetNetworkMailSink(nullptr);
    CIP_SetRequestSender(nullptr);
    CM_ObjectExit();
    EM_Exit();
    SCN_TableDestroy();
    LNK_DeleteUsedList();
    CN_TableDestroy();
    MAIL_PoolDelete();
    CM_ResetTicks();
}

ScnDevice* MessagingFixture::MakeDevice(uint16_t number, uint32_t ipAddress)
{
    return MakeDevice(number, ipAddress, EIP_DefaultConnectionParams());
}

ScnDevice* MessagingFixture::MakeDevice(uint16_t number, uint32_t ipAddress,
                                        const CipLinkConnectionParams& parameters)
{
    // A refused configuration gives a null pointer, so a test should check the result before using
    // the device.
    if (!SCN_SetDeviceConfiguration(number, ipAddress, parameters))
        return nullptr;
    return SCN_Device(number);
}

CipReplyFrame MessagingFixture::ReplyTo(const SentFrame& request, const std::vector<uint8_t>& bytes) const
{
    CipReplyFrame frame{};
    frame.wCipType = request.cipType;
    // The sender context, sequence and device are echoed from the request, which is what ties the
    // answer to it.
    std::memcpy(frame.abySenderContext, request.senderContext, kSenderContextSize);
    // The link is read now, not when the request was captured, so it must still exist; a request
    // without a link gets ID 0.
    frame.lConnectionId = request.link != nullptr ? request.link->CID_Cons : 0;
    frame.wSequence = request.sequence;
    frame.lpDevice = request.device;
    // Points into the caller's vector without copying it, so the bytes must outlive the returned
    // frame.
    frame.lpbyReply = bytes.data();
    frame.dwLength = static_cast<uint32_t>(bytes.size());
    return frame;
}

// Needs a captured request of at least 32 bytes: 12 are skipped, the T->O ID is at 12, the serials
// at 16 and the O->T RPI at 28. The reply comes to 30 bytes.
std::vector<uint8_t> MessagingFixture::ForwardOpenSuccess(const SentFrame& request, uint32_t otId) const
{
    // The request's T->O ID, serial number, vendor, originator serial and
    // O->T RPI, behind its 6-byte header, the ticks and the O->T ID.
    korvo::wire::ByteReader open(request.bytes.data(), request.bytes.size());
    open.skip(6 + 2 + 4);
    uint8_t toId[4] = {};
    open.bytes(toId, sizeof toId);
    uint8_t serials[8] = {}; // serial, vendor, originator serial
    open.bytes(serials, sizeof serials);
    open.skip(4);
    const uint32_t otRpi = open.u32();
    std::vector<uint8_t> reply;
    korvo::wire::ByteWriter out(reply);
    // Bit 0x80 marks a reply to the request's own service code, 0x54 becoming 0xD4; the zeros
    // after it include the general status, 0 for success.
    out.u8(static_cast<uint8_t>(request.bytes[0] | 0x80));
    out.zeros(3);
    out.u32(otId);
    // The ID and the serials are copied as raw bytes, so they return exactly as sent, without a
    // byte order conversion.
    out.bytes(toId, sizeof toId);
    out.bytes(serials, sizeof serials);
    out.u32(otRpi); // the APIs: the O->T RPI
    out.u32(otRpi);
    out.zeros(2);
    return reply;
}

std::vector<uint8_t> ProductNameRequest()
{
    // The second byte counts the path in 16-bit words: 3 words are the six bytes that follow,
    // naming class 1, instance 1 and attribute 7.
    return {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
}

} // namespace ciplink::test
