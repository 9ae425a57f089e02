/*
 * Serves EtherNet/IP explicit requests and a plain TCP echo, each accepted connection on its own
 * detached thread. Opening puts the listeners in place first and starts the accept threads only
 * when they are all listening. A client's bytes then go down one chain: the serving loop reads a
 * header and its body, the command picks the kind of answer, the body's CPF items are checked, and
 * the router request inside them is answered. The reply goes into one buffer owned by the
 * connection's thread, and the only session state kept between requests is that thread's
 * registered flag.
 */
#include "ExplicitResponder.h"

#include "../../driver/network/EpicHeader.h"
#include "../../driver/network/PfFrame.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {
namespace {

using korvo::wire::ByteReader;
using korvo::wire::ByteWriter;

// The echo works in whole blocks: a client that sends fewer bytes than this gets nothing back
// until the rest arrive.
constexpr size_t kEchoSize = 64;
// Handed to every client alike, so the handle alone does not tell one connection from another; the
// registered flag does.
constexpr uint32_t kSessionHandle = 0x00010001;
// Room for the longest answer: the data prefix, the CPF items, the reply.
constexpr size_t kMaxAnswer = kEpicDataPrefixSize + 14 + 300;

// The CIP reply to one message router request.
std::vector<uint8_t> RouterReply(ByteReader request, const std::string& productName)
{
    namespace cip = korvo::cip;
    // These reads are not checked one by one; the failed() test below covers them together.
    const uint8_t service = request.u8();
    const uint8_t pathWords = request.u8();
    uint8_t path[6] = {};
    // The path size counts 16-bit words, so 3 words are the 6 bytes 20 01 24 01 30 07: class 1,
    // instance 1, attribute 7. A path of another size is not read at all and ends as an unknown
    // destination.
    const bool namePath = pathWords == 3 && request.bytes(path, sizeof path) && path[0] == 0x20 &&
                          path[1] == cip::classid::kIdentity && path[2] == 0x24 && path[3] == 0x01 &&
                          path[4] == 0x30 && path[5] == 0x07;
    std::vector<uint8_t> reply;
    ByteWriter writer(reply);
    // A reply starts with four bytes: the service with its reply bit (0x0E becomes 0x8E), a
    // reserved zero, the status, and the number of additional status words, which is zero in every
    // branch.
    writer.u8(static_cast<uint8_t>(service | cip::kReplyBit));
    writer.u8(0);
    // The first check that fails names the error: an unsupported service on a wrong path is
    // reported as the service, not the path.
    if (request.failed()) {
        writer.u8(cip::status::kNotEnoughData);
        writer.u8(0);
    } else if (service != cip::service::kGetAttributeSingle) {
        writer.u8(cip::status::kServiceNotSupported);
        writer.u8(0);
    } else if (!namePath) {
        writer.u8(cip::status::kPathDestinationUnknown);
        writer.u8(0);
    } else {
        writer.u8(cip::status::kSuccess);
        writer.u8(0);
        // The name goes out with a one-byte length before it, so it must not exceed 255
        // characters. At that size the reply takes 4 + 1 + 255 = 260 bytes of the 300 reserved for
        // it.
        writer.u8(static_cast<uint8_t>(productName.size()));
        writer.bytes(productName.data(), productName.size());
    }
    return reply;
}

// The CPF part of the answer to one SendRRData body (after its interface
// handle and time-out): a null address and the router reply; false when the
// items are not a null address and unconnected data.
bool SendRrDataItems(ByteReader request, const std::string& productName, ByteWriter& writer)
{
    request.skip(kEpicDataFixedSize);
    const uint16_t items = request.u16();
    const uint16_t addressType = request.u16();
    const uint16_t addressLength = request.u16();
    const uint16_t dataType = request.u16();
    const uint16_t dataLength = request.u16();
    // More than two items are accepted, but only the first two are looked at. The test against
    // remaining() keeps the router request inside the received body.
    if (request.failed() || items < 2 || addressType != kPfItemNullAddress || addressLength != 0 ||
        dataType != kPfItemUnconnectedData || dataLength == 0 || dataLength > request.remaining())
        return false;
    // The inner reader ends at dataLength, so bytes of a later item cannot be taken for part of
    // the request.
    const std::vector<uint8_t> router = RouterReply(ByteReader(request.current(), dataLength), productName);
    // For a three-letter name the router reply is 8 bytes and this part 2 + 4 + 4 + 8 = 18.
    writer.u16(2);
    writer.u16(kPfItemNullAddress);
    writer.u16(0);
    writer.u16(kPfItemUnconnectedData);
    writer.u16(static_cast<uint16_t>(router.size()));
    writer.bytes(router.data(), router.size());
    return writer.ok();
}

// The answer to one SendRRData; its size.
uint32_t SendRrDataAnswer(const EpicHeader& request, const std::vector<uint8_t>& body,
                          const std::string& productName, bool registered, uint8_t* out)
{
    // Both tests are needed: the handle is the same for all clients, so a connection that never
    // registered could still send the right one.
    if (!registered || request.sessionHandle != kSessionHandle)
        return EPIC_WriteDataErrorReply(out, request, kEpicStatusInvalidSession);
    // The items are written straight to their final place behind the prefix. The prefix follows
    // once their size is known; an error reply instead starts at out and replaces what was
    // written.
    ByteWriter items(out + kEpicDataPrefixSize, kMaxAnswer - kEpicDataPrefixSize);
    if (!SendRrDataItems(ByteReader(body.data(), body.size()), productName, items))
        return EPIC_WriteDataErrorReply(out, request, kEpicStatusIncorrectData);
    EPIC_WriteDataPrefix(out, kEpicCmdSendRRData, static_cast<uint32_t>(items.size()), kSessionHandle,
                         kEpicStatusSuccess, request.senderContext);
    return kEpicDataPrefixSize + static_cast<uint32_t>(items.size());
}

// The answer to one packet, its size; 0 when the connection is to close
// without one.
uint32_t Answer(const EpicHeader& request, const std::vector<uint8_t>& body, const std::string& productName,
                bool& registered, uint8_t* out)
{
    switch (request.command) {
    case kEpicCmdRegisterSession: {
        // Worked out before the flag is set, or the first registration would look like a repeated
        // one.
        const bool fresh = !registered && body.size() == 4;
        registered = true;
        return EPIC_WriteRegisterSessionReply(out, kSessionHandle,
                                              fresh ? kEpicStatusSuccess : kEpicStatusInvalidCommand,
                                              request.senderContext, 0);
    }
    // No reply belongs to this command; the zero size makes ServeClient leave its loop and close
    // the socket.
    case kEpicCmdUnRegisterSession:
        return 0;
    case kEpicCmdSendRRData:
        return SendRrDataAnswer(request, body, productName, registered, out);
    default: {
        // Copying the request's header returns its session handle and sender context unchanged;
        // the length becomes zero because no body follows.
        EpicHeader reply = request;
        reply.length = 0;
        reply.status = kEpicStatusInvalidCommand;
        EPIC_PutHeader(out, reply);
        return kEpicHeaderSize;
    }
    }
}

// Owns the peer socket and closes it on every way out of the loop. The name is taken by value
// because the thread is detached.
void ServeClient(int peer, std::string productName)
{
    const int on = 1;
    // Without this, Nagle's algorithm could hold back small replies and the delay would show in
    // the measured round trip.
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool registered = false;
    uint8_t headerBytes[kEpicHeaderSize];
    std::vector<uint8_t> body;
    uint8_t answer[kMaxAnswer];
    EpicHeader header;
    // The length is checked before the buffer is resized, so a header cannot ask for more than
    // kEpicMaxSendRRData bytes. A longer one ends the connection.
    while (ReadExactly(peer, headerBytes, sizeof headerBytes) &&
           EPIC_GetHeader(headerBytes, sizeof headerBytes, header) && header.length <= kEpicMaxSendRRData) {
        body.resize(header.length);
        if (!ReadExactly(peer, body.data(), body.size()))
            break;
        // Tested only after the body has been read, so that the next read starts at a header.
        if (header.options != 0)
            continue; // discarded, as a target does
        const uint32_t size = Answer(header, body, productName, registered, answer);
        if (size == 0 || !WriteAll(peer, answer, size))
            break;
    }
    close(peer);
}

void ServeEcho(int peer)
{
    const int on = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    uint8_t bytes[kEchoSize];
    while (ReadExactly(peer, bytes, sizeof bytes) && WriteAll(peer, bytes, sizeof bytes)) {
    }
    close(peer);
}

// Each accepted socket passes to a thread with its own copy of serve, which must close it; nothing
// here keeps the descriptor.
template <typename Serve> void AcceptForever(int listener, Serve serve)
{
    for (;;) {
        const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer >= 0)
            std::thread(serve, peer).detach();
    }
}

} // namespace

// TCP may deliver a block in pieces, so this loops until count bytes are in. A count of zero
// succeeds without touching the socket, which is how a packet without a body passes.
bool ReadExactly(int peer, uint8_t* out, size_t count)
{
    for (size_t done = 0; done < count;) {
        const ssize_t got = recv(peer, out + done, count - done, 0);
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int peer, const uint8_t* bytes, size_t size)
{
    for (size_t done = 0; done < size;) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would by default end the whole process.
        const ssize_t sent = send(peer, bytes + done, size - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

int Listen(uint32_t address, uint16_t port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Lets a new run bind the port while connections of the last one are still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in where = Ipv4SocketAddress(address, port);
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        listen(listener, 16) != 0) {
        std::fprintf(stderr, "responder: cannot listen on %08x:%u: %s\n", address, port,
                     std::strerror(errno));
        if (listener >= 0)
            close(listener);
        return -1;
    }
    return listener;
}

sockaddr_in Ipv4SocketAddress(uint32_t address, uint16_t port)
{
    // Both values are converted to network order here, so callers pass 0x7F000001 for 127.0.0.1.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    where.sin_addr.s_addr = htonl(address);
    return where;
}

bool OpenResponders(const std::vector<ResponderTarget>& targets, uint32_t echoAddress, uint16_t echoPort)
{
    std::vector<int> listeners;
    bool opened = true;
    // Goes on after a failure, so that every address that cannot be opened gets its own message.
    for (const ResponderTarget& target : targets) {
        listeners.push_back(Listen(target.address, kEpicPort));
        opened = opened && listeners.back() >= 0;
    }
    const int echo = Listen(echoAddress, echoPort);
    if (!opened || echo < 0)
        return false;
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string name = targets[i].productName;
        // The listener and name are captured by value: the thread outlives this call and perhaps
        // the caller's targets.
        std::thread([listener = listeners[i], name] {
            AcceptForever(listener, [name](int peer) { ServeClient(peer, name); });
        }).detach();
    }
    std::thread([echo] { AcceptForever(echo, ServeEcho); }).detach();
    return true;
}

} // namespace bench
