// The request record on the stack's side: the client block holds the
// request's own mail from its start to its reply, writes the reply into it
// and hands that same mail back; a start that fails leaves the mail to its
// caller, and the stack's end gives held mails back.

#include "MessagingTestSupport.h"
#include "StackTestSupport.h"

#include "../../connections/CipFrame.h"
#include "../../connections/ConnectionManager.h"
#include "../../connections/UserConnections.h"
#include "../../network/StackLayers.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Mail.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/AppMail.h"
#include "../../stack/EmBlocks.h"
#include "../../stack/EipStack.h"
#include "../../stack/ScannerDevices.h"

#include "CipLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ciplink::test {
namespace {

// Sets up a scanner device, starts requests through AS_StartExpMsg or AS_ExpMsgMail, and follows
// who owns each mail by comparing pointers and the pool's MailsInUse count. Control leaves the
// stack through the postToApplication hook, which the fixture replaces so that reply mails gather
// in PostedMails instead of reaching an application. A test either feeds a reply frame in or runs
// the link timers, then reads the record from the gathered mail. The counts are absolute, so a
// mail left over from elsewhere would upset them.
constexpr uint32_t kRequestRecordDeviceIp = 0x7F0D0301;
// Nine bytes in all; the 4 is the length of the text behind it. The reply test expects exactly
// these bytes and this length back.
const std::vector<uint8_t> kRequestRecordNameReply = {0x8E, 0, 0, 0, 4, 'N', 'a', 'm', 'e'};

// A function-local static outlives a single test, so the fixture clears it at both ends.
std::vector<void*>& PostedMails()
{
    static std::vector<void*> mails;
    return mails;
}

// Stands in for the application and takes over each mail it is given. Reply mails are kept for the
// test to look at; others are freed at once, so that they don't show up in MailsInUse.
bool KeepPostedMail(uint32_t event, StackMail* mail)
{
    if (event == EVT_EIP_APP_RCV_RES_EM_EVENT)
        PostedMails().push_back(mail);
    else
        MAIL_BufferFree(mail);
    return true;
}

class CipLinkRequestRecord : public MessagingFixture
{
protected:
    void SetUp() override
    {
        MessagingFixture::SetUp();
        PostedMails().clear();
        // Set after the base SetUp and before the device is made, so that mails posted from then
        // on come to the hook.
        EIP_Layers().postToApplication = KeepPostedMail;
        ASSERT_NE(MakeDevice(129, kRequestRecordDeviceIp), nullptr);
    }
    void TearDown() override
    {
        // Kept mails belong to the test by now, so they go back to the pool here, before the base
        // fixture takes its own parts down.
        for (void* mail : PostedMails())
            MAIL_BufferFree(mail);
        PostedMails().clear();
        MessagingFixture::TearDown();
    }

    // A request record as the application task hands it to the stack task.
    EmMailRecord* NewRequest(uint16_t transaction)
    {
        // The caller owns the returned mail until AS_StartExpMsg answers 0; after that the block
        // holds it, and the caller must not free it.
        auto* record = static_cast<EmMailRecord*>(MAIL_BufferAlloc());
        if (record == nullptr)
            return nullptr;
        // A pool mail may carry old contents, so fields that are not set below start as zero.
        std::memset(record, 0, sizeof *record);
        record->ipAddress = kRequestRecordDeviceIp;
        record->deviceNumber = 129;
        record->transaction = transaction;
        const std::vector<uint8_t> request = ProductNameRequest();
        std::memcpy(record->bytes, request.data(), request.size());
        record->length = static_cast<uint16_t>(request.size());
        return record;
    }
};

TEST_F(CipLinkRequestRecord, ReplyComesBackInTheRequestsOwnMail)
{
    EmMailRecord* record = NewRequest(41);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(AS_StartExpMsg(*record, 0), 0u);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].bytes, ProductNameRequest()) << "sent from the record's bytes";
    EXPECT_EQ(MailsInUse(), 1u) << "the block holds the request's mail, no copy of it";

    // The reply is built from the frame that was sent, so it can be matched to the waiting
    // request.
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[0], kRequestRecordNameReply)));
    ASSERT_EQ(PostedMails().size(), 1u);
    EXPECT_EQ(PostedMails()[0], static_cast<void*>(record)) << "the same mail goes back";
    EXPECT_EQ(MailsInUse(), 1u) << "no second mail for the reply";
    ExpMsgReply reply{};
    ASSERT_TRUE(AS_ReadReplyRecord(static_cast<const uint8_t*>(PostedMails()[0]), reply));
    EXPECT_EQ(reply.deviceNumber, 129);
    EXPECT_EQ(reply.transaction, 41);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_EQ(std::vector<uint8_t>(reply.bytes, reply.bytes + reply.length), kRequestRecordNameReply);
    // The block is free again although the test still holds the mail: the two are released apart
    // from each other.
    EXPECT_EQ(EM_BlocksInUse(), 0u);
}

TEST_F(CipLinkRequestRecord, TimedOutRequestAnswersInItsOwnMail)
{
    EmMailRecord* record = NewRequest(42);
    ASSERT_NE(record, nullptr);
    // With the general time-out switched off, the device's own byTimeOut counts for this request.
    SCN_Encap(SCN_Device(129))->bUseGeneralTimeOut = 0;
    SCN_Encap(SCN_Device(129))->byTimeOut = 1; // half a second
    ASSERT_EQ(AS_StartExpMsg(*record, 0), 0u);
    // Stops at the first posted mail. The limit of 99 passes turns a time-out that never comes
    // into a failed assertion instead of an endless loop.
    for (int pass = 0; pass < 99 && PostedMails().empty(); ++pass)
        LNK_UsedLinkTimers();
    ASSERT_EQ(PostedMails().size(), 1u);
    EXPECT_EQ(PostedMails()[0], static_cast<void*>(record));
    ExpMsgReply reply{};
    ASSERT_TRUE(AS_ReadReplyRecord(static_cast<const uint8_t*>(PostedMails()[0]), reply));
    EXPECT_EQ(reply.status, 33u);
    // The request's bytes were in this same record, so its length has to be set back to 0 for an
    // answer without data.
    EXPECT_EQ(reply.length, 0u) << "no request bytes left as a reply";
}

TEST_F(CipLinkRequestRecord, StartThatFailsLeavesTheMailToItsCaller)
{
    EmMailRecord* first = NewRequest(43);
    EmMailRecord* second = NewRequest(44);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(AS_StartExpMsg(*first, 0), 0u);
    EXPECT_EQ(AS_StartExpMsg(*second, 0), CIPLINK_STATUS_BAD_STACK_STATE) << "the link is busy";
    EXPECT_EQ(second->transaction, 44) << "the record is untouched";
    // One mail is held by the first request's block, the other still belongs to the test. Freeing
    // the second brings the count to 1; the first must not be freed here.
    EXPECT_EQ(MailsInUse(), 2u);
    MAIL_BufferFree(second);
    EXPECT_EQ(MailsInUse(), 1u);
}

TEST_F(CipLinkRequestRecord, RefusedBytesStartNothingAndHoldNoMail)
{
    const std::vector<uint8_t> tooLong(kEmMaxBytes + 1, 0x0E);
    // Three ways to be refused: a null pointer with a length of 8, a valid pointer with length 0,
    // and one byte more than kEmMaxBytes.
    const EmStartRequest refused[] = {
        {129, 0, 46, nullptr, 8},
        {129, 0, 47, tooLong.data(), 0},
        {129, 0, 48, tooLong.data(), static_cast<uint32_t>(tooLong.size())},
    };
    for (const EmStartRequest& request : refused) {
        SCOPED_TRACE(request.transaction);
        // Reset on each pass, so a count of 1 belongs to this refusal and not to the ones before
        // it.
        AS_ResetErrorCounters();
        EXPECT_EQ(AS_ExpMsgMail(request), CIPLINK_STATUS_SYSTEM_FAILURE);
        EXPECT_EQ(AS_GetErrorCounter(81), 1);
        EXPECT_EQ(MailsInUse(), 0u);
        EXPECT_EQ(EM_BlocksInUse(), 0u);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CipLinkRequestRecord, EndOfTheBlocksGivesHeldMailsBack)
{
    EmMailRecord* record = NewRequest(45);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(AS_StartExpMsg(*record, 0), 0u);
    ASSERT_EQ(MailsInUse(), 1u);
    // Ends the blocks while the request still waits for its reply. The record pointer is dead
    // afterwards, so the test neither reads nor frees it.
    EM_Exit();
    EXPECT_EQ(MailsInUse(), 0u);
    ASSERT_TRUE(EM_Init()); // for the fixture's own end
}

} // namespace
} // namespace ciplink::test
