// The explicit-message server's lists, the application transactions and the
// taking apart of the application's replies.

#include "ObjectsTestSupport.h"

#include "../../objects/AppTransactions.h"
#include "wire/CipVocabulary.h"
#include "../../objects/ExpMsgServer.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/MrRequest.h"
#include "../../objects/ObjectManager.h"

namespace ciplink::test {
namespace {

// Sends requests through the server's own entries without a network. The tests queue messages,
// fetch them as an application would and answer them by transaction ID.
class CipLinkExpMsgServer : public ObjectsFixture
{
protected:
    // Queues one request of class 0x64 on the stack's own list: the
    // request's general status (0 when queued).
    uint8_t Queue(uint8_t tag)
    {
        // The tag becomes the attribute number in the path, so a message fetched later can be told
        // from the others.
        const Bytes request = Request(0x0E, LogicalPath(0x64, 1, tag));
        uint8_t reply[8];
        MrRequest record;
        record.lpbyRequest = request.data();
        record.wRequestLength = static_cast<uint16_t>(request.size());
        record.lpbyReplyData = reply;
        record.wReplyCapacity = sizeof reply;
        record.wMaxReplySize = 20;
        // Decoding comes first, because the two calls after it work on the decoded record.
        EXPECT_TRUE(MR_DecodeRequest(&record));
        EXPECT_TRUE(EMSRV_SetListParams(&record));
        // The return value is 1 for a refused request too; the refusal shows only in the general
        // status. The request bytes are local to this call, so the list has to keep its own copy
        // for a later fetch.
        EXPECT_EQ(EMSRV_ProcessRequest(&record), 1);
        return record.byGeneralStatus;
    }
};

// Fills the list to its limit of 16 and sends one more. The refused request leaves a mark that the
// next fetch reports as a lost message, while the 16 queued ones stay in order.
TEST_F(CipLinkExpMsgServer, TheSeventeenthRequestIsRefusedAndTheLossReported)
{
    uint32_t status = 1;
    ASSERT_TRUE(EMSRV_bRegisterClass(0x64, EMSRV_OwnListId(), EMSRV_ProcessRequest, &status));
    ASSERT_EQ(status, kEmsrvDone);
    for (uint8_t i = 1; i <= kEmsrvMessagesPerList; ++i)
        ASSERT_EQ(Queue(i), 0) << "request " << int(i);
    EXPECT_EQ(Queue(17), korvo::cip::status::kResourceUnavailable);

    uint8_t data[64];
    uint16_t transaction = 0;
    uint16_t classId = 0;
    uint16_t flags = 0;
    uint16_t size = 0;
    // The return value is the message length: service, path size and three 2-byte path segments
    // make 8.
    EXPECT_EQ(EMSRV_bGetUnsolicitedMsg(&transaction, EMSRV_OwnListId(), &classId, &flags, &size, data,
                                       sizeof data, &status),
              8);
    EXPECT_EQ(status, kEmsrvDone);
    EXPECT_EQ(classId, 0x64);
    EXPECT_EQ(flags, kEmsrvFlagMessageLost | kEmsrvFlagMoreWaiting);
    EXPECT_EQ(Bytes(data, data + size), Request(0x0E, LogicalPath(0x64, 1, 1)));
    EXPECT_EQ(transaction, 0x8001);
    // The loss is told once.
    EMSRV_bGetUnsolicitedMsg(&transaction, EMSRV_OwnListId(), &classId, &flags, &size, data, sizeof data,
                             &status);
    EXPECT_EQ(flags, kEmsrvFlagMoreWaiting);
    EXPECT_EQ(transaction, 0x8002);
}

// A list cannot be freed while a class is registered on it; the attempt reports kEmsrvEmpty and
// leaves the list in place. Once the class is gone the free succeeds, and repeating either call
// reports that its target is no longer found.
TEST_F(CipLinkExpMsgServer, AListWithARegisteredClassIsKept)
{
    uint32_t listId = 0;
    uint32_t status = 1;
    ASSERT_TRUE(EMSRV_bCreateUnSolList(&listId, &status));
    ASSERT_EQ(status, kEmsrvDone);
    ASSERT_TRUE(EMSRV_bRegisterClass(0x70, listId, EMSRV_ProcessRequest, &status));
    EXPECT_TRUE(EMSRV_IsClassOnList(listId, 0x70));
    EMSRV_bFreeUnSolList(listId, &status);
    EXPECT_EQ(status, kEmsrvEmpty);
    EMSRV_bUnRegisterClass(0x70, &status);
    EXPECT_EQ(status, kEmsrvDone);
    EMSRV_bFreeUnSolList(listId, &status);
    EXPECT_EQ(status, kEmsrvDone);
    EMSRV_bFreeUnSolList(listId, &status);
    EXPECT_EQ(status, kEmsrvListNotFound);
    EMSRV_bUnRegisterClass(0x70, &status);
    EXPECT_EQ(status, kEmsrvApplicationNotFound);
}

// Words beyond the tenth are dropped but still skipped over: the data starts after all 12, at 4 +
// 12 * 2 = 28, and not after the 10 that are kept.
TEST(CipLinkEmsrvSplitReply, SendsAtMostTenStatusWords)
{
    Bytes reply = {0x8E, 0, 0x1F, 12};
    for (uint8_t i = 0; i < 12; ++i)
        reply.insert(reply.end(), {i, 0});
    reply.insert(reply.end(), {0xAA, 0xBB});
    EmsrvReplyParts parts;
    ASSERT_TRUE(EMSRV_SplitReply(reply.data(), static_cast<uint16_t>(reply.size()), parts));
    EXPECT_EQ(parts.byWordCount, 10);
    EXPECT_EQ(parts.awWords[9], 9);
    EXPECT_EQ(Bytes(parts.lpbyData, parts.lpbyData + parts.wDataLength), (Bytes{0xAA, 0xBB}));
}

TEST(CipLinkEmsrvSplitReply, ChecksTheReplyAgainstItsOwnLength)
{
    EmsrvReplyParts parts;
    const Bytes shortHeader = {0x8E, 0, 0};
    EXPECT_FALSE(EMSRV_SplitReply(shortHeader.data(), 3, parts));
    // Announces two status words, which takes 4 + 2 * 2 = 8 bytes, but holds only 6.
    const Bytes missingWords = {0x8E, 0, 0x1F, 2, 1, 0};
    EXPECT_FALSE(EMSRV_SplitReply(missingWords.data(), 6, parts));
    const Bytes success = {0x8E, 0, 0, 0, 5, 6};
    ASSERT_TRUE(EMSRV_SplitReply(success.data(), 6, parts));
    EXPECT_EQ(parts.byWordCount, 0);
    EXPECT_EQ(parts.wDataLength, 2);
}

// An answer is accepted only for a reserved transaction and only within its size limit. The reply
// is 6 bytes long, so a limit of 5 refuses it and 6 just lets it through.
TEST_F(CipLinkExpMsgServer, RepliesNeedTheirTransactionAndFitTheLimit)
{
    uint32_t status = 0;
    const Bytes reply = Reply(0x0E, 0, {1, 2});
    EMSRV_DispatchReply(0x8123, reply.data(), static_cast<uint16_t>(reply.size()), &status);
    EXPECT_EQ(status, kEmsrvApplicationNotFound);

    AppTransaction* transaction = APP_ReserveTransaction();
    ASSERT_NE(transaction, nullptr);
    transaction->wMaxReplySize = 5;
    // Kept apart because the accepted reply releases the record, after which it must not be read
    // through the pointer.
    const uint16_t id = transaction->wTransactionId;
    EMSRV_DispatchReply(id, reply.data(), static_cast<uint16_t>(reply.size()), &status);
    EXPECT_EQ(status, kEmsrvReplyTooLarge);
    transaction->wMaxReplySize = 6;
    // The same ID still works, so a reply that was too large does not use up the transaction.
    EMSRV_DispatchReply(id, reply.data(), static_cast<uint16_t>(reply.size()), &status);
    EXPECT_EQ(status, kEmsrvDone);
    EXPECT_EQ(APP_FindTransaction(id), nullptr) << "released once answered";
}

// Plain IDs end at 0x9000, so adding 0x1000 moves 0x8001 to 0x9001, outside their range. The
// dispatcher must take the offset off again to find the reserved record.
TEST_F(CipLinkExpMsgServer, UnconnectedSendRepliesComeBackLess0x1000)
{
    AppTransaction* transaction = APP_ReserveTransaction();
    ASSERT_NE(transaction, nullptr);
    transaction->wMaxReplySize = 100;
    uint32_t status = 1;
    const Bytes reply = Reply(0x52, 0);
    EMSRV_DispatchReply(static_cast<uint16_t>(transaction->wTransactionId + kUnconnectedSendOffset),
                        reply.data(), static_cast<uint16_t>(reply.size()), &status);
    EXPECT_EQ(status, kEmsrvDone);
}

// This list has the same limit of 16 and the same loss mark as the class lists, but the caller
// supplies the transaction IDs.
TEST_F(CipLinkExpMsgServer, UnconnectedSendListHoldsSixteen)
{
    uint32_t status = 1;
    EXPECT_FALSE(EMSRV_UnConnSendServerOn());
    EMSRV_EnableUnConnSendServer(&status);
    EXPECT_TRUE(EMSRV_UnConnSendServerOn());
    const Bytes request = Request(0x0E, LogicalPath(1, 1, 1));
    for (uint16_t i = 0; i < kEmsrvMessagesPerList; ++i)
        ASSERT_TRUE(EMSVR_ReceiveUnconnectedSendRequest(request.data(), static_cast<uint16_t>(request.size()),
                                                        static_cast<uint16_t>(0x8001 + i), 7));
    EXPECT_FALSE(EMSVR_ReceiveUnconnectedSendRequest(request.data(), static_cast<uint16_t>(request.size()),
                                                     0x9000, 7));
    uint8_t data[32];
    uint16_t transaction = 0;
    uint16_t flags = 0;
    uint16_t size = 0;
    EXPECT_EQ(EMSRV_bGetUnConnSendMsg(&transaction, &flags, &size, data, sizeof data, &status),
              request.size());
    EXPECT_EQ(transaction, 0x8001);
    EXPECT_EQ(flags, kEmsrvFlagMessageLost | kEmsrvFlagMoreWaiting);
    // A buffer too small for the message is refused, not overrun.
    EXPECT_EQ(EMSRV_bGetUnConnSendMsg(&transaction, &flags, &size, data, 2, &status), 0);
    EXPECT_EQ(status, kEmsrvInternalError);
}

// A record is released before the next is reserved, so the number of records never limits the run
// and only the ID counter moves on. Its last value, 0x1000, gives 0x9000, and the next starts
// again at 1.
TEST(CipLinkAppTransactions, IdsRunFrom0x8001To0x9000AndWrap)
{
    APP_InitTransactions();
    for (uint32_t i = 1; i <= kAppTransactionCounterMax; ++i) {
        AppTransaction* transaction = APP_ReserveTransaction();
        ASSERT_NE(transaction, nullptr);
        ASSERT_EQ(transaction->wTransactionId, static_cast<uint16_t>(0x8000 | i));
        APP_ReleaseTransaction(transaction);
    }
    AppTransaction* wrapped = APP_ReserveTransaction();
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->wTransactionId, 0x8001);
}

TEST(CipLinkAppTransactions, AllRecordsCanBeTakenAndNoMore)
{
    APP_InitTransactions();
    for (uint32_t i = 0; i < kAppTransactionCount; ++i)
        ASSERT_NE(APP_ReserveTransaction(), nullptr);
    EXPECT_EQ(APP_ReserveTransaction(), nullptr);
    EXPECT_EQ(APP_UsedTransactions(), kAppTransactionCount);
    // The records taken above were not released, so the table is cleared here to leave it free for
    // other tests.
    APP_InitTransactions();
}

} // namespace
} // namespace ciplink::test
