// ICMP echo requests and the judging of what comes back.

#include "IcmpEcho.h"

#include "CipProbe.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <netinet/ip_icmp.h>
#include <unistd.h>

namespace cipprobe {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMinimumIpHeaderSize = 20;

std::atomic<uint16_t> g_nextSequence{1};

uint16_t internetChecksum(const uint8_t* bytes, size_t size)
{
    // Big-endian 16-bit words; an odd last byte is the high half of one.
    korvo::wire::ByteReader in(bytes, size, korvo::wire::Order::Big);
    uint32_t sum = 0;
    while (in.remaining() >= 2)
        sum += in.u16();
    if (in.remaining() == 1)
        sum += static_cast<uint32_t>(in.u8() << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// The echo status code for an ICMP error message about our request.
uint32_t statusOfIcmpError(uint8_t type, uint8_t code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return CIPPROBE_PING_DESTINATION_NET_UNREACHABLE;
        case ICMP_PROT_UNREACH:
            return CIPPROBE_PING_DESTINATION_PROTOCOL_UNREACHABLE;
        case ICMP_PORT_UNREACH:
            return CIPPROBE_PING_DESTINATION_PORT_UNREACHABLE;
        case ICMP_FRAG_NEEDED:
            return CIPPROBE_PING_PACKET_TOO_BIG;
        case ICMP_SR_FAILED:
            return CIPPROBE_PING_BAD_ROUTE;
        default:
            return CIPPROBE_PING_DESTINATION_HOST_UNREACHABLE;
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? CIPPROBE_PING_TTL_EXPIRED_REASSEMBLY
                                         : CIPPROBE_PING_TTL_EXPIRED_TRANSIT;
    case ICMP_PARAMETERPROB:
        return CIPPROBE_PING_PARAMETER_PROBLEM;
    case ICMP_SOURCE_QUENCH:
        return CIPPROBE_PING_SOURCE_QUENCH;
    default:
        return 0;
    }
}

bool isIcmpError(uint8_t type)
{
    return statusOfIcmpError(type, 0) != 0;
}

// The echo status code for a failed send; otherwise the errno itself.
uint32_t statusOfSendError(int error)
{
    switch (error) {
    case ENETUNREACH:
        return CIPPROBE_PING_DESTINATION_NET_UNREACHABLE;
    case EHOSTUNREACH:
        return CIPPROBE_PING_DESTINATION_HOST_UNREACHABLE;
    case EMSGSIZE:
        return CIPPROBE_PING_PACKET_TOO_BIG;
    case ENOBUFS:
    case ENOMEM:
        return CIPPROBE_PING_NO_RESOURCES;
    default:
        return static_cast<uint32_t>(error);
    }
}

struct EchoRequest
{
    uint16_t identifier;
    uint16_t sequence;
    const uint8_t* payload;
    size_t payloadSize;
    uint32_t destination; // network order
};

// The ICMP header's type, code, identifier and sequence (checksum skipped).
struct IcmpHead
{
    uint8_t type = 0;
    uint8_t code = 0;
    uint16_t identifier = 0;
    uint16_t sequence = 0;
};

IcmpHead readIcmpHead(korvo::wire::ByteReader& reader)
{
    IcmpHead head;
    head.type = reader.u8();
    head.code = reader.u8();
    reader.skip(2);
    head.identifier = reader.u16be();
    head.sequence = reader.u16be();
    return head;
}

bool isOurEchoReply(const uint8_t* icmp, size_t size, const EchoRequest& request, bool checkIdentifier)
{
    korvo::wire::ByteReader reader(icmp, size);
    const IcmpHead head = readIcmpHead(reader);
    const uint8_t* payload = reader.current();
    if (!reader.skip(request.payloadSize) || head.type != ICMP_ECHOREPLY || head.code != 0)
        return false;
    if (checkIdentifier && head.identifier != request.identifier)
        return false;
    return head.sequence == request.sequence &&
           std::memcmp(payload, request.payload, request.payloadSize) == 0;
}

// An IP header of at least 20 bytes: its length, time to live, source and
// destination (network order) and the reader behind it.
struct IpHead
{
    size_t size = 0;
    uint8_t ttl = 0;
    uint32_t source = 0;
    uint32_t destination = 0;
};

bool readIpHead(korvo::wire::ByteReader& reader, IpHead& head)
{
    korvo::wire::ByteReader fields = reader;
    head.size = static_cast<size_t>(fields.u8() & 0x0F) * 4;
    fields.skip(7);
    head.ttl = fields.u8();
    fields.skip(3);
    fields.bytes(&head.source, sizeof head.source);
    fields.bytes(&head.destination, sizeof head.destination);
    return fields.ok() && head.size >= kMinimumIpHeaderSize && reader.skip(head.size);
}

// Result of looking at one received datagram.
enum class Verdict { NotOurs, Reply, Error };

// A raw socket sees every ICMP message of the host, IP header included:
// our echo reply, or an error message quoting our request.
Verdict judgeRawPacket(const uint8_t* bytes, size_t size, const EchoRequest& request, EchoOutcome& outcome)
{
    korvo::wire::ByteReader reader(bytes, size);
    IpHead ip;
    if (!readIpHead(reader, ip) || reader.remaining() < kIcmpHeaderSize)
        return Verdict::NotOurs;
    if (ip.source == request.destination &&
        isOurEchoReply(reader.current(), reader.remaining(), request, true)) {
        outcome.ttl = ip.ttl;
        return Verdict::Reply;
    }
    const IcmpHead icmp = readIcmpHead(reader);
    if (!isIcmpError(icmp.type))
        return Verdict::NotOurs;
    // The error quotes the IP header and the first 8 bytes of our request.
    IpHead quoted;
    if (!readIpHead(reader, quoted) || reader.remaining() < kIcmpHeaderSize)
        return Verdict::NotOurs;
    const IcmpHead quotedIcmp = readIcmpHead(reader);
    if (quotedIcmp.type != ICMP_ECHO || quotedIcmp.identifier != request.identifier ||
        quotedIcmp.sequence != request.sequence || quoted.destination != request.destination)
        return Verdict::NotOurs;
    outcome.status = statusOfIcmpError(icmp.type, icmp.code);
    return Verdict::Error;
}

// A datagram socket gets only its own echo replies, without IP header; the
// TTL comes as control data.
Verdict judgeDatagram(const uint8_t* bytes, const korvo::icmp::Datagram& datagram, const EchoRequest& request,
                      EchoOutcome& outcome)
{
    if (datagram.sourceIp != request.destination || !isOurEchoReply(bytes, datagram.size, request, false))
        return Verdict::NotOurs;
    if (datagram.ttl >= 0)
        outcome.ttl = static_cast<uint8_t>(datagram.ttl);
    return Verdict::Reply;
}

// Reads an ICMP error that the kernel queued on a datagram socket.
bool readQueuedError(korvo::icmp::IcmpSocket& socket, EchoOutcome& outcome)
{
    korvo::icmp::QueuedError error;
    if (!socket.takeQueuedError(error))
        return false;
    outcome.status =
        error.fromIcmp ? statusOfIcmpError(error.type, error.code) : statusOfSendError(error.error);
    return outcome.status != 0;
}

// The echo request message: type, code, checksum, identifier, sequence
// (big-endian, as every ICMP field), then the payload.
std::vector<uint8_t> echoMessage(const EchoRequest& request)
{
    std::vector<uint8_t> packet;
    korvo::wire::ByteWriter writer(packet, korvo::wire::Order::Big);
    writer.u8(ICMP_ECHO);
    writer.u8(0);
    writer.u16(0); // checksum, filled in below
    writer.u16(request.identifier);
    writer.u16(request.sequence);
    writer.bytes(request.payload, request.payloadSize);
    korvo::wire::StoreU16Be(packet.data() + 2, internetChecksum(packet.data(), packet.size()));
    return packet;
}

uint32_t elapsedMs(Clock::time_point start)
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

IcmpEcho::IcmpEcho() = default;

IcmpEcho::~IcmpEcho() = default;

EchoOutcome IcmpEcho::send(uint32_t networkOrderIp, const uint8_t* payload, size_t payloadSize,
                           uint32_t timeoutMs, uint8_t* replyBuffer, size_t replyBufferSize)
{
    EchoOutcome outcome;
    const EchoRequest request{static_cast<uint16_t>(getpid()), g_nextSequence.fetch_add(1), payload,
                              payloadSize, networkOrderIp};

    const std::vector<uint8_t> packet = echoMessage(request);
    const Clock::time_point start = Clock::now();
    if (const int error = m_socket.sendTo(networkOrderIp, packet.data(), packet.size()); error != 0) {
        outcome.status = statusOfSendError(error);
        return outcome;
    }

    for (;;) {
        const uint32_t elapsed = elapsedMs(start);
        if (elapsed >= timeoutMs) {
            outcome.status = CIPPROBE_PING_REQUEST_TIMED_OUT;
            return outcome;
        }
        const korvo::icmp::Readiness ready = m_socket.wait(timeoutMs - elapsed);
        if (ready.error != 0) {
            outcome.status = static_cast<uint32_t>(ready.error);
            return outcome;
        }
        if (ready.errorQueued && !m_socket.isRaw() && readQueuedError(m_socket, outcome))
            return outcome;
        if (!ready.readable)
            continue;

        korvo::icmp::Datagram datagram;
        if (const int error = m_socket.receive(replyBuffer, replyBufferSize, datagram); error != 0) {
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
                continue;
            outcome.status = statusOfSendError(error);
            return outcome;
        }
        const Verdict verdict = m_socket.isRaw()
                                    ? judgeRawPacket(replyBuffer, datagram.size, request, outcome)
                                    : judgeDatagram(replyBuffer, datagram, request, outcome);
        if (verdict == Verdict::NotOurs)
            continue;
        if (verdict == Verdict::Reply) {
            outcome.status = 0;
            outcome.roundTripMs = elapsedMs(start);
        }
        return outcome;
    }
}

} // namespace cipprobe
