// Explicit messaging through the exported calls against the test device on
// loopback: unconnected and class 3 round trips, silent devices, refused
// Forward_Opens, dropped sessions, several devices answering out of order,
// and many requests at once.

#include "../network/EpicTestSupport.h"
#include "StackTestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicLayer.h"
#include "wire/ByteOrder.h"
#include "../../stack/AppTask.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Runs the exported calls against test devices started on loopback addresses, with the driver
// initialised and shut down around each test. Most tests use the blocking calls, which send one
// request and wait for its own reply. The shared-receive tests send first and then fetch replies
// as they arrive, matching them by transaction number. A small hand-written peer answers with the
// identity of another link, to show that a reply is taken only from the device it belongs to.
// Helpers build the one request used throughout and the exact bytes expected back.
const uint32_t kExplicitMessagingLocalIp = OwnLoopback(0x7F0D0001); // 127.B.0.1

// Get_Attribute_Single with a path of three words: class 1, instance 1, attribute 7, the product
// name. It is 8 bytes long, which the calls with a literal length of 8 rely on.
std::vector<uint8_t> NameRequest()
{
    return {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
}

// The Get_Attribute_Single reply with the product name.
std::vector<uint8_t> NameReply(const std::string& name)
{
    // Four header bytes, of which the first is the request's service 0x0E with the reply bit 0x80,
    // then a length byte and the name. For Slow that is 8E 00 00 00 04 and four letters, 9 bytes
    // in all.
    std::vector<uint8_t> reply(5 + name.size(), 0);
    reply[0] = 0x8E;
    reply[4] = static_cast<uint8_t>(name.size());
    std::memcpy(reply.data() + 5, name.data(), name.size());
    return reply;
}

// Outcome of one request. A result of 1 means success; the reply stays empty for failed blocking
// calls, so the status fields have to be looked at then.
struct Answer
{
    uint32_t result;
    uint32_t status;
    uint32_t extStatus;
    std::vector<uint8_t> reply;
};

// Sends one request outside any connection and blocks until the reply or the time-out. It may run
// on several threads at once, because the buffers it passes are its own locals.
Answer Unconnected(uint32_t ip, uint32_t timeoutSec, const std::vector<uint8_t>& request = NameRequest())
{
    Answer answer{};
    uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
    // Goes in as the room in the buffer and comes back as the length of the reply.
    uint16_t length = sizeof reply;
    answer.result =
        CipLink_SendReceiveEm_UnConnected(ip, timeoutSec, static_cast<uint16_t>(request.size()),
                                          request.data(), &length, reply, &answer.status, &answer.extStatus);
    if (answer.result == 1)
        answer.reply.assign(reply, reply + length);
    return answer;
}

// The same round trip over an open connection. The handle names the target, so no address is
// passed.
Answer Connected(uint16_t handle, uint32_t timeoutSec)
{
    Answer answer{};
    const std::vector<uint8_t> request = NameRequest();
    uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
    uint16_t length = sizeof reply;
    answer.result =
        CipLink_SendReceiveEm_Connected(handle, timeoutSec, static_cast<uint16_t>(request.size()),
                                        request.data(), &length, reply, &answer.status, &answer.extStatus);
    if (answer.result == 1)
        answer.reply.assign(reply, reply + length);
    return answer;
}

// Path to the message router, class 2 instance 1, after its two-byte length of 4. It has static
// storage, so a pointer to it stays valid after the opening function returns.
const uint8_t kRouterPath[] = {4, 0, 0x20, 0x02, 0x24, 0x01};

// Starts from the default parameters and sets the path. Success here does not prove that the
// device accepted the connection: with a refusing device this call still succeeds, and the refusal
// shows on the first send.
uint16_t OpenConnection(uint32_t ip)
{
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    parameters.lpConnectionPath = kRouterPath;
    uint16_t handle = 0;
    uint32_t status = 0;
    // A fatal assertion needs a function returning void, so a failure is recorded and the handle
    // is still returned.
    EXPECT_EQ(CipLink_CreateConnection(ip, &parameters, &handle, &status), 1u) << status;
    return handle;
}

// The time limit is passed to every device started through this helper; further options go after
// it.
std::string DeviceArguments(uint32_t ip, const std::string& more = "")
{
    return "--address " + IpText(ip) + " --time-limit 60 " + more;
}

// Brings the driver up on the local address after the base fixture is ready and takes it down
// before the base is torn down. The receive mode comes from a virtual method, so a derived fixture
// changes it without repeating the set-up.
class CipLinkExplicitMessaging : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        uint32_t status = 0;
        ASSERT_EQ(CipLink_Init(kExplicitMessagingLocalIp, 5000, ReceiveMode(), &status), 1u) << status;
    }
    void TearDown() override
    {
        // The status is not checked, so tear-down goes on to the base fixture whatever the exit
        // reports.
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
    // The blocking send-and-receive calls need one event per request.
    virtual uint32_t ReceiveMode() const { return CIPLINK_RECEIVE_MODE_PER_REQUEST; }
};

// Replies fetched one by one as they come.
class CipLinkSharedReceive : public CipLinkExplicitMessaging
{
protected:
    // In this mode one receive call serves all outstanding requests, so the caller has to sort
    // replies by transaction.
    uint32_t ReceiveMode() const override { return CIPLINK_RECEIVE_MODE_SHARED; }
};

TEST_F(CipLinkExplicitMessaging, UnconnectedRoundTrip)
{
    const uint32_t ip = OwnLoopback(0x7F0D0101);
    EipDevice device(DeviceArguments(ip, "--product-name \"Round Trip\""));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const Answer first = Unconnected(ip, 2);
    ASSERT_EQ(first.result, 1u) << first.status;
    EXPECT_EQ(first.status, 0u);
    EXPECT_EQ(first.reply, NameReply("Round Trip"));
    // The second request finds the device and its session ready.
    const Answer second = Unconnected(ip, 2);
    ASSERT_EQ(second.result, 1u) << second.status;
    EXPECT_EQ(second.reply, NameReply("Round Trip"));
}

TEST_F(CipLinkExplicitMessaging, ConnectedRoundTrip)
{
    const uint32_t ip = OwnLoopback(0x7F0D0102);
    EipDevice device(DeviceArguments(ip, "--product-name \"Class Three\""));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const uint16_t handle = OpenConnection(ip);
    for (int i = 0; i < 3; ++i) {
        const Answer answer = Connected(handle, 2);
        ASSERT_EQ(answer.result, 1u) << answer.status;
        EXPECT_EQ(answer.reply, NameReply("Class Three"));
    }
    // Three requests have gone through, yet the device counts one Forward_Open: the connection was
    // kept and reused.
    EXPECT_NE(device.Control("stats").find("\"forward_open\": 1"), std::string::npos)
        << device.Control("stats");
    uint32_t status = 0;
    EXPECT_EQ(CipLink_DeleteConnection(handle, &status), 1u) << status;
}

TEST_F(CipLinkExplicitMessaging, SilentDeviceTimesOut)
{
    const uint32_t ip = OwnLoopback(0x7F0D0103);
    EipDevice device(DeviceArguments(ip, "--silent 1"));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const auto start = std::chrono::steady_clock::now();
    const Answer answer = Unconnected(ip, 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.result, 0u);
    EXPECT_EQ(answer.status, static_cast<uint32_t>(CIPLINK_STATUS_TIMEOUT));
    // The limit is 1 second, and the bound of 4 leaves room for session set-up and a slow machine
    // while still catching a wait that does not end.
    EXPECT_LT(elapsed, std::chrono::seconds(4));
}

// CipLink_SetIpInTimeOut ends a request still waiting on a silent device at
// once, long before its own time-out, and leaves requests to other devices
// alone. The abort runs on the driver's tasks, not on the caller's thread.
TEST_F(CipLinkExplicitMessaging, IpInTimeOutEndsTheWaitingRequest)
{
    const uint32_t silentIp = OwnLoopback(0x7F0D0104);
    const uint32_t answeringIp = OwnLoopback(0x7F0D0105);
    EipDevice silent(DeviceArguments(silentIp, "--silent 1"));
    EipDevice answering(DeviceArguments(answeringIp, "--product-name \"Still Here\""));
    ASSERT_TRUE(silent.Ready()) << silent.ReadyLine();
    ASSERT_TRUE(answering.Ready()) << answering.ReadyLine();
    std::atomic<bool> done{false};
    // A plain variable is enough: the thread writes it and the test reads it only after the join.
    Answer waiting{};
    const auto start = std::chrono::steady_clock::now();
    std::thread request([&] {
        waiting = Unconnected(silentIp, 30);
        done = true;
    });
    // Until the request waits on the device (its session is open by then).
    for (int i = 0; i < 100 && silent.Control("stats").find("\"requests\": 0,") != std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop above polls for up to 100 x 20 ms; this extra pause lets the request settle into
    // its wait for a reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Shows that the request is still waiting, so the end seen below is caused by the call and not
    // by an earlier failure.
    EXPECT_FALSE(done.load());
    uint32_t status = 0;
    EXPECT_EQ(CipLink_SetIpInTimeOut(silentIp, &status), 1u) << status;
    request.join();
    // Far below the request's own 30 seconds, so its normal time-out cannot explain the return.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(waiting.result, 0u);
    EXPECT_EQ(waiting.status, static_cast<uint32_t>(CIPLINK_STATUS_TIMEOUT));
    // Sent after the abort, to show that another address is still served.
    const Answer other = Unconnected(answeringIp, 2);
    ASSERT_EQ(other.result, 1u) << other.status;
    EXPECT_EQ(other.reply, NameReply("Still Here"));
}

// One way for the device to refuse a Forward_Open, with the extended status the driver has to
// report for it.
struct Refusal
{
    const char* setting;
    // The general status is in the upper 16 bits and the extended one in the lower: 0x01/0x0113
    // becomes 0x00010113. With no extended status the lower half is 0, so 0x08 becomes 0x00080000.
    uint32_t extStatus;
    // Each case has a device of its own: cases run in parallel and the
    // device's port 44818 is fixed.
    uint32_t deviceIp;
};

// Joins the running driver of the base fixture with a parameter, so each refusal is a test with
// its own initialisation.
class CipLinkRefusedOpen : public CipLinkExplicitMessaging, public testing::WithParamInterface<Refusal>
{
};

TEST_P(CipLinkRefusedOpen, ReportsTheStatusOfTheTarget)
{
    const uint32_t ip = GetParam().deviceIp;
    EipDevice device(DeviceArguments(ip, std::string("--refuse-forward-open ") + GetParam().setting));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const uint16_t handle = OpenConnection(ip);
    // This send is where the refusal comes to light; creating the connection has already
    // succeeded.
    const Answer answer = Connected(handle, 2);
    EXPECT_EQ(answer.result, 0u);
    EXPECT_EQ(answer.status, static_cast<uint32_t>(CIPLINK_STATUS_FORWARD_OPEN_REFUSED));
    EXPECT_EQ(answer.extStatus, GetParam().extStatus);
    // The device still answers unconnected requests.
    EXPECT_EQ(Unconnected(ip, 2).result, 1u);
}

// Three cases share general status 0x01 and differ in the extended part, and two carry a general
// status alone, so both halves of the reported value are checked.
INSTANTIATE_TEST_SUITE_P(StatusClasses, CipLinkRefusedOpen,
                         testing::Values(Refusal{"0x01/0x0100", 0x00010100u, OwnLoopback(0x7F0D0501)},
                                         Refusal{"0x01/0x0113", 0x00010113u, OwnLoopback(0x7F0D0502)},
                                         Refusal{"0x01/0x0315", 0x00010315u, OwnLoopback(0x7F0D0503)},
                                         Refusal{"0x08", 0x00080000u, OwnLoopback(0x7F0D0504)},
                                         Refusal{"0x05", 0x00050000u, OwnLoopback(0x7F0D0505)}),
                         [](const testing::TestParamInfo<Refusal>& param) {
                             char name[32];
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the name uses the combined status, for example
                             // Status00010113. Those 14 characters fit the buffer.
                             std::snprintf(name, sizeof name, "Status%08X", param.param.extStatus);
                             return std::string(name);
                         });

TEST_F(CipLinkExplicitMessaging, DeviceThatClosesTheSession)
{
    const uint32_t ip = OwnLoopback(0x7F0D0105);
    EipDevice device(DeviceArguments(ip, "--close-after 0"));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const Answer answer = Unconnected(ip, 2);
    EXPECT_EQ(answer.result, 0u);
    // Which error is reported depends on when the session drops, so the test asks just for some
    // error other than the one ruled out below.
    EXPECT_NE(answer.status, 0u);
    EXPECT_NE(answer.status, static_cast<uint32_t>(CIPLINK_STATUS_SYSTEM_FAILURE)) << "the stack must answer";
    // Once the device behaves again, the driver reconnects.
    ASSERT_NE(device.Control("set close_after=-1").find("true"), std::string::npos);
    const Answer again = Unconnected(ip, 2);
    EXPECT_EQ(again.result, 1u) << again.status;
}

TEST_F(CipLinkSharedReceive, TwoDevicesAnsweringOutOfOrder)
{
    const uint32_t slowIp = OwnLoopback(0x7F0D0106);
    const uint32_t fastIp = OwnLoopback(0x7F0D0107);
    // The 400 ms delay, with the slow device asked first, makes the replies arrive in the opposite
    // order to the requests.
    EipDevice slow(DeviceArguments(slowIp, "--product-name Slow --delay-ms 400"));
    EipDevice fast(DeviceArguments(fastIp, "--product-name Fast"));
    ASSERT_TRUE(slow.Ready() && fast.Ready());
    const std::vector<uint8_t> request = NameRequest();
    uint16_t slowTransaction = 0;
    uint16_t fastTransaction = 0;
    uint32_t status = 0;
    ASSERT_EQ(CipLink_SendEmReq_UnConnected(slowIp, 3, 8, request.data(), &slowTransaction, &status), 1u)
        << status;
    ASSERT_EQ(CipLink_SendEmReq_UnConnected(fastIp, 3, 8, request.data(), &fastTransaction, &status), 1u)
        << status;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> replies;
    for (int i = 0; i < 2; ++i) {
        uint16_t transaction = 0;
        uint8_t reply[CIPLINK_MAX_EM_BYTES];
        // Set again for every receive, because the call overwrites it with the length of the
        // reply.
        uint16_t length = sizeof reply;
        uint32_t extStatus = 0;
        ASSERT_EQ(CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &length, reply, &status, &extStatus),
                  1u)
            << status;
        replies.emplace_back(transaction, std::vector<uint8_t>(reply, reply + length));
    }
    ASSERT_EQ(replies.size(), 2u);
    // The fast reply must come out first and carry the number of the second request; matching by
    // order of sending would swap the two.
    EXPECT_EQ(replies[0].first, fastTransaction);
    EXPECT_EQ(replies[0].second, NameReply("Fast"));
    EXPECT_EQ(replies[1].first, slowTransaction);
    EXPECT_EQ(replies[1].second, NameReply("Slow"));
}

TEST_F(CipLinkExplicitMessaging, ThousandConcurrentRequests)
{
    constexpr int kDevices = 4;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 125;
    // One process serves four consecutive addresses and puts its index, counted from 1, into each
    // product name, so a reply shows which address produced it.
    EipDevice devices(std::string("--addresses ") + IpText(OwnLoopback(0x7F0D0201)) + "-" +
                      IpText(OwnLoopback(0x7F0D0204)) +
                      " --time-limit 120 --product-name \"Device {index}\"");
    ASSERT_TRUE(devices.Ready()) << devices.ReadyLine();
    std::atomic<int> good{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    // Each thread copies t, since the loop variable moves on while the threads run; the counters
    // are shared and therefore atomic.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Threads start at different devices and go round all four. Thread 5 at step 2
                // gets (5 + 2) % 4 = 3, the fourth address, and expects the name Device 4.
                const int index = (t + i) % kDevices;
                const Answer answer = Unconnected(OwnLoopback(0x7F0D0201) + index, 5);
                if (answer.result == 1 && answer.reply == NameReply("Device " + std::to_string(index + 1)))
                    ++good;
                else
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    // 8 threads with 125 requests each give 1000 good answers. A reply handed to the wrong caller
    // would name another device and count as wrong.
    EXPECT_EQ(good.load(), kThreads * kPerThread);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// A peer on port 44818 that answers every SendRRData with a reply whose
// sender context names another link: a device answering for another.
class ForgingPeer
{
public:
    // Opens the listener and starts serving before it returns, so a connection made afterwards
    // already finds the port open. If bind or listen fails no thread is started, and Ready tells
    // the test.
    ForgingPeer(uint32_t ip, uint32_t forgedLinkId, uint16_t forgedTransaction)
        : m_linkId(forgedLinkId), m_transaction(forgedTransaction)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // Lets the port be bound again while connections of an earlier run are still winding down.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(44818);
        address.sin_addr.s_addr = htonl(ip);
        m_ready = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_listener, 2) == 0;
        if (m_ready)
            m_thread = std::thread([this] { Serve(); });
    }
    ~ForgingPeer()
    {
        // The order matters: the flag ends the loops, which look at it at least about every 50 ms,
        // the join waits for that, and only then is the listener closed that the thread was using.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    bool Ready() const { return m_ready; }
    int Forged() const { return m_forged.load(); }

private:
    // Reports whether the socket is ready within the given time. A time-out and an error both give
    // false, so callers just try again.
    bool Wait(int socket, int timeoutMs) const
    {
        pollfd entry{socket, POLLIN, 0};
        return poll(&entry, 1, timeoutMs) == 1;
    }
    // Accepts a single peer, then collects its bytes and answers each complete message until the
    // peer closes, the stop flag is set or the time is up.
    void Serve()
    {
        int peer = -1;
        // Bounds both loops, so the thread ends even if nobody connects.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_stop && peer < 0 && std::chrono::steady_clock::now() < end)
            if (Wait(m_listener, 50))
                peer = accept(m_listener, nullptr, nullptr);
        std::vector<uint8_t> buffer;
        while (!m_stop && peer >= 0 && std::chrono::steady_clock::now() < end) {
            if (!Wait(peer, 50))
                continue;
            uint8_t chunk[2048];
            const ssize_t got = recv(peer, chunk, sizeof chunk, 0);
            // 0 means the peer has closed and a negative value an error; either ends the service.
            if (got <= 0)
                break;
            // TCP keeps no message borders: one read may hold half a message or several, so bytes
            // are gathered until a message is whole.
            buffer.insert(buffer.end(), chunk, chunk + got);
            EpicHeader header;
            // A message is the 24-byte header plus the length it states. With 50 bytes buffered
            // and a length of 16, one message of 40 is answered and removed, and 10 bytes wait for
            // more.
            while (EPIC_GetHeader(buffer.data(), static_cast<uint32_t>(buffer.size()), header) &&
                   buffer.size() >= 24u + header.length) {
                // The data pointer refers into the buffer and is no longer valid after the erase,
                // so the answer has to be finished first.
                Answer(peer, header, buffer.data() + 24);
                buffer.erase(buffer.begin(), buffer.begin() + 24 + header.length);
            }
        }
        if (peer >= 0)
            close(peer);
    }
    // Answers service listing and session registration properly, so the driver goes on to send its
    // request; only the reply to SendRRData is forged. Other commands leave the size at 0 and get
    // no answer.
    void Answer(int peer, const EpicHeader& header, const uint8_t* data)
    {
        uint8_t out[256] = {};
        uint32_t size = 0;
        if (header.command == 0x0004) {
            size = EPIC_WriteListServicesReply(out, header.senderContext);
        } else if (header.command == 0x0065) {
            size = EPIC_WriteRegisterSessionReply(out, 0x1234, 0, header.senderContext, 0);
        } else if (header.command == 0x006F && header.length >= 16) {
            // Starts from the request's own context and replaces the parts that identify the
            // request: bytes 0 and 1 take the transaction, 4 and 5 the upper half of the link id,
            // 6 and 7 the lower half. Bytes 2 and 3 stay as received. Link 389 is 0x0185, so bytes
            // 4 to 7 become 00 00 85 01.
            uint8_t context[8];
            std::memcpy(context, header.senderContext, 8);
            korvo::wire::StoreU16Le(context, m_transaction);
            korvo::wire::StoreU16Le(context + 4, static_cast<uint16_t>(m_linkId >> 16));
            korvo::wire::StoreU16Le(context + 6, static_cast<uint16_t>(m_linkId));
            const std::vector<uint8_t> reply = NameReply("Forged");
            // The items begin after the 24-byte header, a 4-byte interface handle and a 2-byte
            // time-out.
            uint8_t* cpf = out + 30;
            // Two items follow: an empty address item of type 0, then an unconnected data item of
            // type 0x00B2 with the reply.
            korvo::wire::StoreU16Le(cpf, 2);
            korvo::wire::StoreU16Le(cpf + 2, 0);
            korvo::wire::StoreU16Le(cpf + 4, 0);
            korvo::wire::StoreU16Le(cpf + 6, 0x00B2);
            korvo::wire::StoreU16Le(cpf + 8, static_cast<uint16_t>(reply.size()));
            std::memcpy(cpf + 10, reply.data(), reply.size());
            // 10 bytes of item headers plus 11 of reply give 21, and with the 30 in front 51 bytes
            // are sent, well inside the buffer.
            const uint32_t cpfLength = 10 + static_cast<uint32_t>(reply.size());
            // The session handle is taken from the request, so the context is what gives the wrong
            // identity.
            EPIC_WriteDataPrefix(out, 0x006F, cpfLength, header.sessionHandle, 0, context);
            size = 30 + cpfLength;
            ++m_forged;
        }
        (void)data;
        // Without MSG_NOSIGNAL, sending to a peer that has already closed would raise SIGPIPE and
        // end the test process.
        if (size > 0)
            send(peer, out, size, MSG_NOSIGNAL);
    }

    int m_listener = -1;
    bool m_ready = false;
    // Set by the destructor and read by the serving thread, hence atomic; the forged count crosses
    // threads the other way.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_forged{0};
    std::thread m_thread;
    // Set before the thread starts and not changed afterwards, so the thread reads both forged
    // values without a lock.
    uint32_t m_linkId;
    uint16_t m_transaction;
};

TEST_F(CipLinkSharedReceive, ReplyFromTheWrongDeviceIsNotTaken)
{
    const uint32_t honestIp = OwnLoopback(0x7F0D0401);
    const uint32_t forgerIp = OwnLoopback(0x7F0D0402);
    // The 600 ms delay keeps the honest request pending while the forged reply arrives; otherwise
    // there would be nothing for the forgery to match.
    EipDevice honest(DeviceArguments(honestIp, "--product-name Honest --delay-ms 600"));
    ASSERT_TRUE(honest.Ready()) << honest.ReadyLine();
    // The first request goes through cache entry 1: device 129, whose
    // unconnected link has the id 129 x 3 + 2, with stack transaction 1.
    ForgingPeer forger(forgerIp, 129 * 3 + 2, 1);
    ASSERT_TRUE(forger.Ready());
    const std::vector<uint8_t> request = NameRequest();
    uint16_t honestTransaction = 0;
    uint16_t forgedTransaction = 0;
    uint32_t status = 0;
    // Has to be the first send after initialisation, because the forged link id 389 and
    // transaction 1 are those of the first request.
    ASSERT_EQ(CipLink_SendEmReq_UnConnected(honestIp, 3, 8, request.data(), &honestTransaction, &status), 1u);
    // The limit of 1 second is shorter than the honest request's 3, as this request is expected to
    // run into it.
    ASSERT_EQ(CipLink_SendEmReq_UnConnected(forgerIp, 1, 8, request.data(), &forgedTransaction, &status), 1u);
    std::vector<std::pair<uint16_t, Answer>> answers;
    for (int i = 0; i < 2; ++i) {
        Answer answer{};
        uint16_t transaction = 0;
        uint8_t reply[CIPLINK_MAX_EM_BYTES];
        uint16_t length = sizeof reply;
        answer.result = CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, &length, reply, &answer.status,
                                             &answer.extStatus);
        // After a failure the length is not used and the reply stays empty.
        answer.reply.assign(reply, reply + (answer.result == 1 ? length : 0));
        answers.emplace_back(transaction, answer);
    }
    // Without at least one forged reply sent, the checks below would pass without testing
    // anything.
    EXPECT_GE(forger.Forged(), 1);
    for (const auto& [transaction, answer] : answers) {
        // Answers are told apart by transaction, so the test does not depend on which one finishes
        // first.
        if (transaction == honestTransaction) {
            EXPECT_EQ(answer.result, 1u);
            EXPECT_EQ(answer.reply, NameReply("Honest"));
        } else {
            EXPECT_EQ(transaction, forgedTransaction);
            EXPECT_NE(answer.reply, NameReply("Forged"));
            // The forged reply does not count for the request that provoked it either, since it
            // names another link, so that request ends by time-out.
            EXPECT_EQ(answer.status, static_cast<uint32_t>(CIPLINK_STATUS_TIMEOUT));
        }
    }
}

} // namespace
} // namespace ciplink::test
