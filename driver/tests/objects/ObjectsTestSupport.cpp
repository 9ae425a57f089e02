// The objects fixture: the registry, router, server and object API over
// captured mails instead of the stack's tasks.

#include "ObjectsTestSupport.h"

#include "../../network/PfFrame.h"
#include "../../objects/AppTransactions.h"
#include "wire/CipVocabulary.h"
#include "../../objects/EthernetLinkObject.h"
#include "../../objects/ExpMsgServer.h"
#include "../../objects/IdentityObject.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/MrRequest.h"
#include "../../objects/ObjectApi.h"
#include "../../objects/ObjectManager.h"
#include "../../objects/TcpIpObject.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/EipStack.h"
#include "../../os/buffers/Mail.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <cstring>

namespace ciplink::test {

namespace {

// Runs explicit requests through the object code in a single thread and returns the reply as
// bytes. SetUp replaces the outgoing paths with capture functions that store into the variables
// here, and ServeRecord reads them back. A request answered at once is turned into bytes from its
// record; a deferred one is carried by hand from the captured application mail through
// OBJ_ProcessRequest and OBJ_StackUserReply to the captured reply. These variables and the
// installed hooks outlive a test, so SetUp clears and TearDown removes them.
std::vector<StackMail*> gApplicationMails;
Bytes gReplyMail;
Bytes gSentReply;
bool gReplySent = false;
uint16_t gSummary = 0;
bool gSummaryAnswered = true;

bool CaptureApplicationMail(uint32_t event, StackMail* mail)
{
    // Other events are turned down, so their mails are not kept here.
    if (event != EVT_EIP_APP_OBJ_REQUEST)
        return false;
    // The list now holds the mail, which must go back through MAIL_Free: ServeRecord does so after
    // serving it, TearDown for those left.
    gApplicationMails.push_back(mail);
    return true;
}

bool CaptureReplyMail(const uint8_t* bytes, uint32_t length)
{
    gReplyMail.assign(bytes, bytes + length);
    return true;
}

bool CaptureSentReply(const AppTransaction&, const EmsrvReplyParts& parts)
{
    // Same layout as Reply builds, so tests compare direct and deferred answers alike: service, 0,
    // status, word count, the words low byte first, then the data. The service byte is taken as it
    // comes, without adding the reply bit.
    gSentReply = {parts.byService, 0, parts.byGeneralStatus, parts.byWordCount};
    for (uint8_t i = 0; i < parts.byWordCount; ++i) {
        gSentReply.push_back(static_cast<uint8_t>(parts.awWords[i]));
        gSentReply.push_back(static_cast<uint8_t>(parts.awWords[i] >> 8));
    }
    gSentReply.insert(gSentReply.end(), parts.lpbyData, parts.lpbyData + parts.wDataLength);
    gReplySent = true;
    return true;
}

bool FakeSummary(uint16_t& summary)
{
    // The summary is written even when the query reports that it has no answer.
    summary = gSummary;
    return gSummaryAnswered;
}

} // namespace

void ObjectsFixture::SetUp()
{
    gApplicationMails.clear();
    gReplyMail.clear();
    gSentReply.clear();
    gReplySent = false;
    SetSummary(0);
    // Reset comes before the assignment below, so it cannot undo the capture hook.
    EIP_ResetLayers();
    EIP_Layers().postToApplication = CaptureApplicationMail;
    OBJ_SetReplyPoster(CaptureReplyMail);
    EMSRV_SetReplySender(CaptureSentReply);
    ID_SetSummaryQuery(FakeSummary);
    // From here a failed step ends SetUp. GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(MAIL_PoolCreate());
    AS_SetStackStateValue(MODULE_READY);
    EIP_SetAdapterSide(true);
    ASSERT_TRUE(OM_Init());
    APP_InitTransactions();
    ASSERT_TRUE(EMSRV_Init());
    ASSERT_TRUE(OBJ_Init());
    ASSERT_TRUE(MR_Init());
}

void ObjectsFixture::TearDown()
{
    // ServeRecord leaves the state at MODULE_STATE_STANDBY, so it is set back to the value SetUp
    // initialized under before the modules exit.
    AS_SetStackStateValue(MODULE_READY);
    OBJ_Exit();
    MR_Exit();
    EMSRV_Exit();
    OM_Exit();
    ID_ClearIdentityValues();
    ID_SetUserHooks(nullptr, nullptr);
    TCP_SetUserHooks(nullptr, nullptr);
    ETH_SetUserHooks(nullptr, nullptr);
    ID_SetSummaryQuery(nullptr);
    OBJ_SetReplyPoster(nullptr);
    EMSRV_SetReplySender(nullptr);
    EIP_SetAdapterSide(false);
    AS_SetStackStateValue(MODULE_NONEXISTENT);
    // Has to happen while the pool still exists, so before MAIL_PoolDelete.
    for (StackMail* mail : gApplicationMails)
        MAIL_Free(mail);
    gApplicationMails.clear();
    MAIL_PoolDelete();
    EIP_ResetLayers();
}

void ObjectsFixture::CreateStandardObjects()
{
    ASSERT_TRUE(TCP_bInit());
    ASSERT_TRUE(ETH_bInit());
    ASSERT_TRUE(ID_bInit());
}

void ObjectsFixture::SetSummary(uint16_t summary, bool answered)
{
    gSummary = summary;
    gSummaryAnswered = answered;
}

Bytes ObjectsFixture::Serve(const Bytes& request)
{
    return ServeRecord(request, true, korvo::cip::kMaxReplySize);
}

Bytes ObjectsFixture::ServeClass(const Bytes& request)
{
    return ServeRecord(request, false, korvo::cip::kMaxReplySize);
}

// Only wMaxReplySize shrinks to room; the buffer behind it keeps its full size. This lets a test
// see how a service reacts to a small reply limit.
Bytes ObjectsFixture::ServeClassWithRoom(const Bytes& request, uint16_t room)
{
    return ServeRecord(request, false, room);
}

// An empty result means that no reply came out: no mail was available, the service returned
// something other than 1, or a deferred request got lost on its way. m_lastResult and
// m_lastDeferred keep how the service ended.
Bytes ObjectsFixture::ServeRecord(const Bytes& request, bool throughRouter, uint16_t room)
{
    AS_SetStackStateValue(MODULE_STATE_STANDBY);
    StackMail* mail = MAIL_Alloc();
    EXPECT_NE(mail, nullptr);
    if (mail == nullptr)
        return {};
    PfFrame frame;
    PF_StartFrame(frame, mail);
    Bytes replyData(korvo::cip::kMaxReplySize);
    MrRequest record;
    record.lpstFrame = &frame;
    record.lpbyRequest = request.data();
    record.wRequestLength = static_cast<uint16_t>(request.size());
    record.lpbyReplyData = replyData.data();
    record.wReplyCapacity = static_cast<uint16_t>(replyData.size());
    record.wMaxReplySize = room;
    gApplicationMails.clear();
    if (throughRouter) {
        m_lastResult = MR_DispatchRequest(&record);
    } else if (!MR_DecodeRequest(&record)) {
        // A request that cannot be decoded still gets an answer: 1 leads to the code below that
        // builds the reply from the status in the record.
        m_lastResult = 1;
    } else {
        const OmServiceEntry entry = OM_GetServiceFunc(record.stPath.wClass);
        EXPECT_NE(entry, nullptr);
        // Without the router, the fixture looks up the list record for the service function
        // itself.
        OM_getUnSolRecListPtr(record.stPath.wClass, &record.lpstListRecord);
        m_lastResult = entry != nullptr ? entry(&record) : 0;
    }
    m_lastDeferred = record.bReplyDeferred;
    // The frame was started on this mail, so it must not be used from here on; the code below
    // reads only the record's plain fields and replyData.
    MAIL_Free(mail);
    if (m_lastResult != 1)
        return {};
    if (!record.bReplyDeferred) {
        const uint8_t service = request.empty() ? 0 : request[0];
        Bytes reply{static_cast<uint8_t>(service | korvo::cip::kReplyBit), 0, record.byGeneralStatus, 0};
        // An extended status is one word, low byte first, between header and data: 0x0107 gives
        // count 1 and the bytes 07 01.
        if (record.wExtendedStatus != 0) {
            reply[3] = 1;
            reply.push_back(static_cast<uint8_t>(record.wExtendedStatus));
            reply.push_back(static_cast<uint8_t>(record.wExtendedStatus >> 8));
        }
        // The buffer has the maximum size, so only the wReplyLength bytes in use are copied.
        reply.insert(reply.end(), replyData.begin(), replyData.begin() + record.wReplyLength);
        return reply;
    }
    // The application side serves the request and answers through the
    // stack task's reply mail and the explicit-message server.
    EXPECT_EQ(gApplicationMails.size(), 1u);
    if (gApplicationMails.size() != 1)
        return {};
    StackMail* requestMail = gApplicationMails.front();
    // This function frees the mail itself, so it leaves the list first; otherwise TearDown would
    // free it again.
    gApplicationMails.clear();
    gReplyMail.clear();
    OBJ_ProcessRequest(requestMail);
    MAIL_Free(requestMail);
    if (gReplyMail.empty())
        return {};
    // The captured reply is only bytes, while OBJ_StackUserReply takes a mail, so they are put
    // into a new one.
    StackMail* replyMail = MAIL_Alloc();
    std::memcpy(replyMail->m_lpbyData, gReplyMail.data(), gReplyMail.size());
    replyMail->m_dwLen = static_cast<uint32_t>(gReplyMail.size());
    // Cleared just before the call, so an earlier reply cannot pass for this one.
    gReplySent = false;
    OBJ_StackUserReply(replyMail, replyMail->m_dwLen);
    MAIL_Free(replyMail);
    return gReplySent ? gSentReply : Bytes{};
}

Bytes Request(uint8_t service, const Bytes& path, const Bytes& data)
{
    // The path size counts 16-bit words, rounded up: 3 bytes give 2, and the zero added below
    // fills the second word.
    Bytes request{service, static_cast<uint8_t>((path.size() + 1) / 2)};
    request.insert(request.end(), path.begin(), path.end());
    if (path.size() % 2 != 0)
        request.push_back(0);
    request.insert(request.end(), data.begin(), data.end());
    return request;
}

// Values below 256 use the short segment, larger ones the 16-bit form with a zero pad byte: class
// 0xF5, instance 1, attribute 4 gives 20 F5 24 01 30 04, and class 0x0100 gives 21 00 00 01.
// Instances must fit 16 bits. Attribute 0 means no attribute segment.
Bytes LogicalPath(uint16_t classId, uint32_t instance, uint16_t attribute)
{
    Bytes path;
    if (classId < 256)
        path = {0x20, static_cast<uint8_t>(classId)};
    else
        path = {0x21, 0x00, static_cast<uint8_t>(classId), static_cast<uint8_t>(classId >> 8)};
    if (instance < 256) {
        path.insert(path.end(), {0x24, static_cast<uint8_t>(instance)});
    } else {
        path.insert(path.end(),
                    {0x25, 0x00, static_cast<uint8_t>(instance), static_cast<uint8_t>(instance >> 8)});
    }
    if (attribute != 0) {
        if (attribute < 256)
            path.insert(path.end(), {0x30, static_cast<uint8_t>(attribute)});
        else
            path.insert(path.end(),
                        {0x31, 0x00, static_cast<uint8_t>(attribute), static_cast<uint8_t>(attribute >> 8)});
    }
    return path;
}

Bytes Reply(uint8_t service, uint8_t status, const Bytes& data)
{
    // The last header byte is the count of extended status words, fixed at 0 here.
    Bytes reply{static_cast<uint8_t>(service | korvo::cip::kReplyBit), 0, status, 0};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

} // namespace ciplink::test
