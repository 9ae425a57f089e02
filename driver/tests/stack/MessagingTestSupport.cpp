// The explicit-messaging fixture and its captures.

#include "MessagingTestSupport.h"

#include "CipLink.h"

#include "../../connections/ConnectionManager.h"
#include "../../connections/ConnectionManagerObject.h"
#include "../../connections/ConnectionObjects.h"
#include "../../connections/LinkTable.h"
#include "../../connections/UserConnections.h"
#include "wire/ByteOrder.h"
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

bool CaptureFrame(const CipRequestFrame& frame)
{
    if (MessagingFixture::SenderRefuses())
        return false;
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
    MessagingFixture::NetMails().push_back({mail->m_wCtrl, mail->m_wCmd, mail->lpDeviceParPtr});
    MAIL_Free(mail);
    return true;
}

bool CaptureReply(uint32_t event, StackMail* mail)
{
    ExpMsgReply reply{};
    const auto* buffer = reinterpret_cast<const uint8_t*>(mail);
    if (event == EVT_EIP_APP_RCV_RES_EM_EVENT && AS_ReadReplyRecord(buffer, reply))
        MessagingFixture::Replies().push_back({reply.deviceNumber, reply.transaction,
                                               std::vector<uint8_t>(reply.bytes, reply.bytes + reply.length),
                                               reply.status, reply.extendedStatus});
    MAIL_BufferFree(mail);
    return true;
}

} // namespace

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
    ASSERT_TRUE(MAIL_PoolCreate());
    ASSERT_TRUE(CN_TableCreate());
    ASSERT_TRUE(LNK_CreateUsedList());
    ASSERT_TRUE(SCN_TableCreate());
    ASSERT_TRUE(EM_Init());
    ASSERT_TRUE(CM_ObjectInit());
    CM_ResetTicks();
    CM_SetCidSequence(100);
    EIP_bStackConf(5000000);
    CIP_SetRequestSender(CaptureFrame);
    UM_SetNetworkMailSink(CaptureNetMail);
    EIP_Layers().postToApplication = CaptureReply;
}

void MessagingFixture::TearDown()
{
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
    if (!SCN_SetDeviceConfiguration(number, ipAddress, parameters))
        return nullptr;
    return SCN_Device(number);
}

CipReplyFrame MessagingFixture::ReplyTo(const SentFrame& request, const std::vector<uint8_t>& bytes) const
{
    CipReplyFrame frame{};
    frame.wCipType = request.cipType;
    std::memcpy(frame.abySenderContext, request.senderContext, kSenderContextSize);
    frame.lConnectionId = request.link != nullptr ? request.link->CID_Cons : 0;
    frame.wSequence = request.sequence;
    frame.lpDevice = request.device;
    frame.lpbyReply = bytes.data();
    frame.dwLength = static_cast<uint32_t>(bytes.size());
    return frame;
}

std::vector<uint8_t> MessagingFixture::ForwardOpenSuccess(const SentFrame& request, uint32_t otId) const
{
    // The request's T->O ID, serial number, vendor and originator serial
    // sit at fixed offsets behind the 6-byte header.
    const uint8_t* data = request.bytes.data() + 6;
    std::vector<uint8_t> reply(4 + 26, 0);
    reply[0] = static_cast<uint8_t>(request.bytes[0] | 0x80);
    uint8_t* body = reply.data() + 4;
    korvo::wire::StoreU32Le(body, otId);
    std::memcpy(body + 4, data + 6, 4);  // T->O ID
    std::memcpy(body + 8, data + 10, 8); // serial, vendor, originator serial
    korvo::wire::StoreU32Le(body + 16, korvo::wire::LoadU32Le(data + 22)); // the APIs: the O->T RPI
    korvo::wire::StoreU32Le(body + 20, korvo::wire::LoadU32Le(data + 22));
    return reply;
}

std::vector<uint8_t> ProductNameRequest()
{
    return {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
}

} // namespace ciplink::test
