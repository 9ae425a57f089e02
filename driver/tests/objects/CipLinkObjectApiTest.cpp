// The object API: its state rule, the Unconnected Send handler, the hand-over
// to the application side and the reply's limits.

#include "ObjectsTestSupport.h"

#include "../../objects/AppTransactions.h"
#include "wire/CipVocabulary.h"
#include "../../objects/ExpMsgServer.h"
#include "../../objects/ObjectApi.h"
#include "../../os/buffers/Mail.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <cstring>

namespace ciplink::test {
namespace {

// Covers the object API where it meets the stack state, the application side and the network. The
// fixture only creates the standard objects; each test then sets the state it needs and replaces
// the outgoing calls with local functions that refuse or record. Requests enter through Serve or,
// as raw mails, through OBJ_ProcessRequest, and replies are seen in gPosted. Registrations need
// the ready state, while sending a reply needs a later one, so the order of state changes within a
// test matters.
class CipLinkObjectApi : public ObjectsFixture
{
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        CreateStandardObjects();
    }
};

bool RefuseMail(uint32_t, StackMail*)
{
    return false;
}

TEST_F(CipLinkObjectApi, ARequestTheApplicationCannotTakeLeavesNoTransactionBehind)
{
    EIP_Layers().postToApplication = RefuseMail;
    // The request is valid, but nobody takes it over: no reply bytes come back, and the
    // transaction opened for it must be released, or refused requests would use up the table.
    EXPECT_EQ(Serve(Request(korvo::cip::service::kGetAttributesAll, {0x20, 0x01, 0x24, 0x01})), Bytes{});
    EXPECT_EQ(LastResult(), 0);
    EXPECT_EQ(APP_UsedTransactions(), 0u);
}

TEST_F(CipLinkObjectApi, ConnectionManagerTakesOnlyInstance1AndTheUnconnectedSendHandler)
{
    EXPECT_TRUE(EIP_AddInstance(0x06, 1));
    EXPECT_FALSE(EIP_AddInstance(0x06, 2));
    // Adding the instance alone does not switch the server on; the handler for the Unconnected
    // Send service does.
    EXPECT_FALSE(EMSRV_UnConnSendServerOn());
    EXPECT_TRUE(
        EIP_AddInstanceService(0x06, korvo::cip::service::kUnconnectedSend,
                               [](uint16_t, const ObjRequestDescriptor&, ObjReplyDescriptor&) { return 1; }));
    EXPECT_TRUE(EMSRV_UnConnSendServerOn());
    EXPECT_FALSE(EIP_AddClassService(0x99, 0x01, nullptr)) << "no such class";
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    EXPECT_FALSE(EIP_AddInstanceAttribute(0x01, 9)) << "only while the stack is ready";
}

uint16_t gUnconnectedTransaction = 0;
Bytes gUnconnectedData;
// Records what it was given and writes the 4-byte reply header itself: service with the reply bit,
// a zero byte, status 0 and no additional status.
int AnswerUnconnectedSend(uint16_t transaction, const ObjRequestDescriptor& request,
                          ObjReplyDescriptor& reply)
{
    gUnconnectedTransaction = transaction;
    gUnconnectedData.assign(request.lpbyData, request.lpbyData + request.wDataLength);
    reply.lpbyBuffer[0] = static_cast<uint8_t>(request.byService | korvo::cip::kReplyBit);
    reply.lpbyBuffer[1] = 0;
    reply.lpbyBuffer[2] = 0;
    reply.lpbyBuffer[3] = 0;
    reply.wLength = 4;
    return 2; // any non-zero value sends it
}

Bytes gPosted;
bool CapturePosted(const uint8_t* bytes, uint32_t length)
{
    gPosted.assign(bytes, bytes + length);
    return true;
}

TEST_F(CipLinkObjectApi, UnconnectedSendRequestsGoToTheirHandler)
{
    // The handler is registered first, because registrations are refused once the stack has left
    // the ready state.
    ASSERT_TRUE(EIP_AddInstanceService(0x06, korvo::cip::service::kUnconnectedSend, AnswerUnconnectedSend));
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    OBJ_SetReplyPoster(CapturePosted);
    const Bytes embedded = Request(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 0x01}, {0xAB});
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    const uint16_t transaction = 0x9005;
    // Three little-endian words precede the request: transaction 0x9005, class 6 and the request
    // size. The class word selects the handler, although the embedded path names class 1.
    const uint8_t header[6] = {0x05, 0x90, 0x06, 0x00, static_cast<uint8_t>(embedded.size()), 0};
    std::memcpy(mail->m_lpbyData, header, sizeof header);
    std::memcpy(mail->m_lpbyData + 6, embedded.data(), embedded.size());
    mail->m_dwLen = static_cast<uint32_t>(6 + embedded.size());
    OBJ_ProcessRequest(mail);
    MAIL_Free(mail);
    EXPECT_EQ(gUnconnectedTransaction, transaction);
    // The handler sees only the data behind the path, not the service, path size or path.
    EXPECT_EQ(gUnconnectedData, Bytes{0xAB});
    // The posted bytes start with the transaction and the reply length 4; 0x8E is service 0x0E
    // with the reply bit.
    EXPECT_EQ(gPosted, (Bytes{0x05, 0x90, 4, 0, 0x8E, 0, 0, 0}));
}

TEST_F(CipLinkObjectApi, RepliesAreSentOnlyOnlineAndWithinTheLimit)
{
    OBJ_SetReplyPoster(CapturePosted);
    // One byte over the limit, so even the refused length is backed by real memory.
    uint8_t buffer[korvo::cip::kMaxReplySize + 1] = {0x81, 0, 0, 0};
    AS_SetStackStateValue(MODULE_READY);
    EXPECT_FALSE(OBJ_SendReply(0x8001, ObjReplyDescriptor{buffer, 4}));
    AS_SetStackStateValue(MODULE_STATE_IO_RUNNING);
    EXPECT_FALSE(OBJ_SendReply(0x8001, ObjReplyDescriptor{buffer, korvo::cip::kMaxReplySize + 1}));
    EXPECT_TRUE(OBJ_SendReply(0x8001, ObjReplyDescriptor{buffer, korvo::cip::kMaxReplySize}));
    // The transaction and length words in front of the reply are not counted against the limit.
    EXPECT_EQ(gPosted.size(), 4u + korvo::cip::kMaxReplySize);
}

TEST_F(CipLinkObjectApi, AMailThatDoesNotHoldItsRequestIsAnsweredWithAnError)
{
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    OBJ_SetReplyPoster(CapturePosted);
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    // Path of 3 words claimed, 2 bytes present.
    const uint8_t bytes[] = {0x01, 0x80, 0x01, 0x00, 4, 0, 0x0E, 3, 0x20, 0x01};
    std::memcpy(mail->m_lpbyData, bytes, sizeof bytes);
    mail->m_dwLen = sizeof bytes;
    // gPosted is shared by the tests and keeps its last contents, so it is emptied before each
    // call whose output is examined.
    gPosted.clear();
    OBJ_ProcessRequest(mail);
    EXPECT_EQ(gPosted, (Bytes{0x01, 0x80, 4, 0, 0x8E, 0, korvo::cip::status::kResourceUnavailable, 0}));
    // A size beyond the mail's data: nothing is read or answered.
    mail->m_dwLen = 8;
    gPosted.clear();
    OBJ_ProcessRequest(mail);
    EXPECT_TRUE(gPosted.empty());
    MAIL_Free(mail);
}

} // namespace
} // namespace ciplink::test
