/*
 * Plays the target side of EtherNet/IP connections. Each TCP client gets a thread that reads
 * encapsulated requests and passes them down through Answer, SendRrData and RouterReply to
 * ForwardOpen or ForwardClose, which add and remove entries in one shared connection map. Two more
 * threads work on that map: one sends every connection's frames when they fall due, the other
 * matches arriving UDP frames to a connection and counts gaps. The map is touched only under the
 * adapter's lock, while the UDP socket and the counters' address are set before a thread starts.
 */
#include "IoResponder.h"

#include "../explicit/ExplicitResponder.h"

#include "../../driver/network/EpicHeader.h"
#include "../../driver/network/PfFrame.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netinet/tcp.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace bench {
namespace {

using korvo::wire::ByteReader;
using korvo::wire::ByteWriter;
using Clock = std::chrono::steady_clock;

// Every client is given this same handle, and the handle in later requests is not compared with
// it.
constexpr uint32_t kSessionHandle = 0x00020001;
constexpr uint16_t kIoPort = 2222;
constexpr uint8_t kServiceForwardOpen = 0x54;
constexpr uint8_t kServiceForwardClose = 0x4E;
// Both the size of ServeClient's answer buffer and the bound SendRrData writes within, so the two
// must stay equal.
constexpr size_t kMaxAnswer = 600;
// Keeps the low nine bits, at most 511, which is why 512 bytes after the header are enough for
// Produce's frame.
constexpr uint16_t kSizeMask = 0x01FF;
constexpr uint16_t kSequenceCountSize = 2;

// One open connection. Arriving frames find it by o2tId, whereas a Forward_Close names it by
// serial, vendor and originatorSerial together.
struct Connection
{
    uint32_t o2tId;
    uint32_t t2oId;
    uint16_t serial;
    uint16_t vendor;
    uint32_t originatorSerial;
    uint32_t rpiUs;
    uint16_t t2oSize; // the data item's bytes, sequence count included
    bool class1;
    sockaddr_in destination;
    uint32_t t2oSequence;
    uint32_t lastO2t;
    bool o2tSeen;
    Clock::time_point due;
};

// The lock guards byO2tId, the connections in it and nextId. The counts belong to the caller and
// must live as long as the process, since the threads using them never stop.
struct Adapter
{
    std::mutex lock;
    std::unordered_map<uint32_t, Connection> byO2tId;
    // Raised before use, so the first ID handed out is 0x30000001.
    uint32_t nextId = 0x30000000;
    int udp = -1;
    IoResponderCounts* counts = nullptr;
};

Adapter gAdapter;

// The Forward_Open's reply data, the connection registered; empty when the
// request is cut.
std::vector<uint8_t> ForwardOpen(ByteReader request, uint32_t peer)
{
    request.skip(2); // priority and time-out ticks
    request.skip(4); // the O->T ID is the target's choice
    Connection connection{};
    connection.t2oId = request.u32();
    connection.serial = request.u16();
    connection.vendor = request.u16();
    connection.originatorSerial = request.u32();
    request.skip(4); // multiplier and reserved
    // The O->T interval is only echoed in the reply; nothing here times the originator's frames.
    const uint32_t o2tRpi = request.u32();
    request.skip(2);
    connection.rpiUs = request.u32();
    connection.t2oSize = static_cast<uint16_t>(request.u16() & kSizeMask);
    // The low four bits hold the transport class: 0x01 and 0x81 both give class 1.
    connection.class1 = (request.u8() & 0x0F) == 1;
    // One check covers all the reads above, and it comes before the map changes, so a cut request
    // registers nothing.
    if (request.failed())
        return {};
    connection.destination = Ipv4SocketAddress(peer, kIoPort);
    // The first frame is due one interval after the open: an RPI of 10000 us gives 10 ms.
    connection.due = Clock::now() + std::chrono::microseconds(connection.rpiUs);
    {
        std::lock_guard<std::mutex> hold(gAdapter.lock);
        connection.o2tId = ++gAdapter.nextId;
        // An originator that leaves its T->O ID zero gets one from the same counter, so this too
        // must happen under the lock.
        if (connection.t2oId == 0)
            connection.t2oId = ++gAdapter.nextId;
        gAdapter.byO2tId[connection.o2tId] = connection;
        gAdapter.counts->connections.store(static_cast<uint32_t>(gAdapter.byO2tId.size()));
    }
    std::vector<uint8_t> reply;
    ByteWriter out(reply);
    out.u32(connection.o2tId);
    out.u32(connection.t2oId);
    out.u16(connection.serial);
    out.u16(connection.vendor);
    out.u32(connection.originatorSerial);
    out.u32(o2tRpi);
    out.u32(connection.rpiUs);
    out.u8(0);
    out.u8(0);
    return reply;
}

// Removes every connection with the request's three identifying values and echoes them. A close
// that matches nothing gets the same reply.
std::vector<uint8_t> ForwardClose(ByteReader request)
{
    request.skip(2);
    const uint16_t serial = request.u16();
    const uint16_t vendor = request.u16();
    const uint32_t originatorSerial = request.u32();
    {
        std::lock_guard<std::mutex> hold(gAdapter.lock);
        // The map is keyed by the O->T ID, which a close does not carry, so all entries are
        // searched. Erasing yields the next iterator; advancing as well would skip an entry.
        for (auto it = gAdapter.byO2tId.begin(); it != gAdapter.byO2tId.end();) {
            const Connection& c = it->second;
            if (c.serial == serial && c.vendor == vendor && c.originatorSerial == originatorSerial)
                it = gAdapter.byO2tId.erase(it);
            else
                ++it;
        }
        gAdapter.counts->connections.store(static_cast<uint32_t>(gAdapter.byO2tId.size()));
    }
    std::vector<uint8_t> reply;
    ByteWriter out(reply);
    out.u16(serial);
    out.u16(vendor);
    out.u32(originatorSerial);
    out.u8(0);
    out.u8(0);
    return reply;
}

// The message router reply to a connection manager request.
std::vector<uint8_t> RouterReply(ByteReader request, uint32_t peer)
{
    namespace cip = korvo::cip;
    const uint8_t service = request.u8();
    const uint8_t pathWords = request.u8();
    // The path length counts 16-bit words, so 2 means four bytes. The path is passed over without
    // being compared.
    request.skip(2u * pathWords);
    std::vector<uint8_t> data;
    uint8_t status = cip::status::kServiceNotSupported;
    if (service == kServiceForwardOpen) {
        data = ForwardOpen(request, peer);
        // ForwardOpen's empty vector is its only sign of failure; a good reply always has bytes.
        status = data.empty() ? cip::status::kNotEnoughData : cip::status::kSuccess;
    } else if (service == kServiceForwardClose) {
        data = ForwardClose(request);
        status = cip::status::kSuccess;
    }
    std::vector<uint8_t> reply = {static_cast<uint8_t>(service | cip::kReplyBit), 0, status, 0};
    reply.insert(reply.end(), data.begin(), data.end());
    return reply;
}

// Unwraps the router request from its item list and wraps the reply the same way. Returns the
// bytes to send; out must have room for kMaxAnswer.
uint32_t SendRrData(const EpicHeader& request, const std::vector<uint8_t>& body, uint32_t peer, uint8_t* out)
{
    ByteReader in(body.data(), body.size());
    in.skip(kEpicDataFixedSize);
    const uint16_t items = in.u16();
    in.skip(4); // the null address item
    const uint16_t dataType = in.u16();
    const uint16_t dataLength = in.u16();
    // The length is held against what is left of the body before a reader is made over that many
    // bytes.
    if (in.failed() || items < 2 || dataType != kPfItemUnconnectedData || dataLength > in.remaining())
        return EPIC_WriteDataErrorReply(out, request, kEpicStatusIncorrectData);
    const std::vector<uint8_t> router = RouterReply(ByteReader(in.current(), dataLength), peer);
    ByteWriter cpf(out + kEpicDataPrefixSize, kMaxAnswer - kEpicDataPrefixSize);
    cpf.u16(2);
    cpf.u16(kPfItemNullAddress);
    cpf.u16(0);
    cpf.u16(kPfItemUnconnectedData);
    cpf.u16(static_cast<uint16_t>(router.size()));
    cpf.bytes(router.data(), router.size());
    // The prefix goes in last because it carries the length of the items written behind it.
    EPIC_WriteDataPrefix(out, kEpicCmdSendRRData, static_cast<uint32_t>(cpf.size()), kSessionHandle,
                         kEpicStatusSuccess, request.senderContext);
    return kEpicDataPrefixSize + static_cast<uint32_t>(cpf.size());
}

// Writes the answer into out and returns its size; 0 tells ServeClient to end the session without
// answering.
uint32_t Answer(const EpicHeader& request, const std::vector<uint8_t>& body, uint32_t peer, uint8_t* out)
{
    switch (request.command) {
    case kEpicCmdRegisterSession:
        return EPIC_WriteRegisterSessionReply(out, kSessionHandle, kEpicStatusSuccess, request.senderContext,
                                              0);
    case kEpicCmdListServices:
        return EPIC_WriteListServicesReply(out, request.senderContext);
    case kEpicCmdUnRegisterSession:
        return 0;
    case kEpicCmdSendRRData:
        return SendRrData(request, body, peer, out);
    // An unknown command gets its own header back, with no data and an error status.
    default: {
        EpicHeader reply = request;
        reply.length = 0;
        reply.status = kEpicStatusInvalidCommand;
        EPIC_PutHeader(out, reply);
        return kEpicHeaderSize;
    }
    }
}

// Owns the socket and closes it on every way out of the loop. Connections opened through it stay
// in the map until a Forward_Close removes them.
void ServeClient(int peer)
{
    const int on = 1;
    // Small answers leave at once instead of waiting to be joined with later data.
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    getpeername(peer, reinterpret_cast<sockaddr*>(&from), &fromSize);
    // This address also becomes the destination of the UDP frames of connections opened here.
    const uint32_t peerIp = ntohl(from.sin_addr.s_addr);
    uint8_t headerBytes[kEpicHeaderSize];
    std::vector<uint8_t> body;
    uint8_t answer[kMaxAnswer];
    EpicHeader header;
    // The length is checked before the body is sized by it, so a header cannot ask for more than
    // the limit.
    while (ReadExactly(peer, headerBytes, sizeof headerBytes) &&
           EPIC_GetHeader(headerBytes, sizeof headerBytes, header) && header.length <= kEpicMaxSendRRData) {
        body.resize(header.length);
        if (!ReadExactly(peer, body.data(), body.size()))
            break;
        const uint32_t size = Answer(header, body, peerIp, answer);
        if (size == 0 || !WriteAll(peer, answer, size))
            break;
    }
    close(peer);
}

// Sends one frame. The caller holds the adapter's lock, as the connection lives in the map and its
// sequence number changes here.
void Produce(Connection& connection)
{
    uint8_t frame[kPfIoHeaderSize + 512] = {};
    ByteWriter out(frame, sizeof frame);
    ++connection.t2oSequence;
    out.u16(2);
    out.u16(kPfItemSequencedAddress);
    out.u16(8);
    out.u32(connection.t2oId);
    out.u32(connection.t2oSequence);
    out.u16(kPfItemConnectedData);
    out.u16(connection.t2oSize);
    // Class 1 data starts with a 16-bit count, the low half of the sequence number: 65537 is sent
    // as 1. A size of 34 then leaves 32 data bytes.
    if (connection.class1)
        out.u16(static_cast<uint16_t>(connection.t2oSequence));
    const uint16_t data = connection.class1 ? static_cast<uint16_t>(connection.t2oSize - kSequenceCountSize)
                                            : connection.t2oSize;
    // The pattern moves with each frame: sequence 5 gives 5, 6, 7 and so on, wrapping at 256.
    for (uint16_t i = 0; i < data && out.ok(); ++i)
        out.u8(static_cast<uint8_t>(connection.t2oSequence + i));
    const ssize_t sent =
        sendto(gAdapter.udp, frame, out.size(), 0, reinterpret_cast<const sockaddr*>(&connection.destination),
               sizeof connection.destination);
    if (sent == static_cast<ssize_t>(out.size()))
        ++gAdapter.counts->t2oSent;
    else
        ++gAdapter.counts->t2oSendFailures;
}

[[noreturn]] void ProduceForever()
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Sleeping at most 5 ms lets a connection opened meanwhile be noticed soon.
        Clock::time_point next = now + std::chrono::milliseconds(5);
        {
            std::lock_guard<std::mutex> hold(gAdapter.lock);
            for (auto& [id, connection] : gAdapter.byO2tId) {
                const auto rpi = std::chrono::microseconds(connection.rpiUs);
                // With an RPI of 2 ms, being more than 20 ms late drops the missed frames and
                // sends a single one now.
                if (now - connection.due > 10 * rpi)
                    connection.due = now; // far behind: start again from now
                while (connection.due <= now) {
                    Produce(connection);
                    // Stepping from the due time, not from now, keeps the average rate: at 2 ms
                    // and 5 ms late, three frames go out and the next is due in 1 ms.
                    connection.due += rpi;
                }
                next = std::min(next, connection.due);
            }
        }
        // The lock is released by now, so opens, closes and receives can proceed during the sleep.
        std::this_thread::sleep_until(next);
    }
}

[[noreturn]] void ReceiveForever()
{
    uint8_t datagram[1500];
    for (;;) {
        const ssize_t got = recv(gAdapter.udp, datagram, sizeof datagram, 0);
        if (got <= 0)
            continue;
        ByteReader in(datagram, static_cast<size_t>(got));
        in.skip(6); // count, sequenced address type and length
        const uint32_t id = in.u32();
        const uint32_t sequence = in.u32();
        if (in.failed())
            continue;
        std::lock_guard<std::mutex> hold(gAdapter.lock);
        const auto found = gAdapter.byO2tId.find(id);
        if (found == gAdapter.byO2tId.end()) {
            ++gAdapter.counts->o2tUnknown;
            continue;
        }
        Connection& connection = found->second;
        // Unsigned subtraction survives the wrap: 2 after 0xFFFFFFFF differs by 3, so two frames
        // are missing. A difference of 0x80000000 or more means an older frame and adds no gap.
        if (connection.o2tSeen && sequence - connection.lastO2t > 1 &&
            sequence - connection.lastO2t < 0x80000000u)
            gAdapter.counts->o2tGaps += sequence - connection.lastO2t - 1;
        connection.o2tSeen = true;
        connection.lastO2t = sequence;
        ++gAdapter.counts->o2tReceived;
    }
}

} // namespace

bool OpenIoResponder(uint32_t address, IoResponderCounts& counts)
{
    // Must be set before the threads start, as they use the pointer without testing it.
    gAdapter.counts = &counts;
    const int listener = Listen(address, kEpicPort);
    gAdapter.udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in io = Ipv4SocketAddress(address, kIoPort);
    if (listener < 0 || gAdapter.udp < 0 ||
        bind(gAdapter.udp, reinterpret_cast<const sockaddr*>(&io), sizeof io) != 0) {
        std::fprintf(stderr, "responder: cannot open %08x:%u: %s\n", address, kIoPort, std::strerror(errno));
        return false;
    }
    std::thread([listener] {
        for (;;) {
            const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer >= 0)
                std::thread(ServeClient, peer).detach();
        }
    }).detach();
    std::thread(ProduceForever).detach();
    std::thread(ReceiveForever).detach();
    return true;
}

} // namespace bench
