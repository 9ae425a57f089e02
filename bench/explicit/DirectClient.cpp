/*
 * Opens one TCP connection to a responder, registers a session on it and then trades one request
 * for one reply at a time. Open() has to succeed before Exchange(), since it stores the socket and
 * the session handle that goes into each later packet. Both read answers through ReadPacket(),
 * which takes the header first to learn the length of the body; Exchange() then has
 * RouterReplyOf() cut the wanted item out of it. Calls block and nothing is locked, so a client
 * belongs to one thread at a time.
 */
#include "DirectClient.h"

#include "ExplicitResponder.h"

#include "../../driver/network/EpicHeader.h"
#include "../../driver/network/PfFrame.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {
namespace {

using korvo::wire::ByteReader;
using korvo::wire::ByteWriter;

// Item count, null address item, unconnected data item header.
constexpr uint32_t kCpfHeadSize = 2 + 4 + 4;
// The 24-byte encapsulation header and 4 bytes of data: protocol version and option flags.
constexpr size_t kRegisterSessionSize = 28;

// One whole encapsulation packet: its header and its body.
bool ReadPacket(int peer, EpicHeader& header, std::vector<uint8_t>& body)
{
    uint8_t headerBytes[kEpicHeaderSize];
    if (!ReadExactly(peer, headerBytes, sizeof headerBytes) ||
        !EPIC_GetHeader(headerBytes, sizeof headerBytes, header) || header.length > kEpicMaxSendRRData)
        return false;
    // The length was bounded above, so a wrong header cannot ask for a huge buffer.
    body.resize(header.length);
    return ReadExactly(peer, body.data(), body.size());
}

// The unconnected data item of a SendRRData reply body.
bool RouterReplyOf(const std::vector<uint8_t>& body, std::vector<uint8_t>& routerReply)
{
    ByteReader reader(body.data(), body.size());
    reader.skip(kEpicDataFixedSize);
    const uint16_t items = reader.u16();
    reader.skip(2); // null address item type
    reader.skip(reader.u16());
    const uint16_t dataType = reader.u16();
    const uint16_t dataLength = reader.u16();
    // One check covers all the reads above; dataLength must also fit what is left before it is
    // used for the copy.
    if (reader.failed() || items != 2 || dataType != kPfItemUnconnectedData ||
        dataLength > reader.remaining())
        return false;
    routerReply.assign(reader.current(), reader.current() + dataLength);
    return true;
}

} // namespace

DirectClient::~DirectClient()
{
    if (m_socket >= 0)
        close(m_socket);
}

bool DirectClient::Open(uint32_t localAddress, uint32_t address)
{
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    // Port 0 lets the system choose the local port, while the bind before connect fixes the source
    // address.
    const sockaddr_in local = Ipv4SocketAddress(localAddress, 0);
    const sockaddr_in target = Ipv4SocketAddress(address, kEpicPort);
    if (m_socket < 0 || setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        connect(m_socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0)
        return false;
    const uint8_t context[8] = {'d', 'i', 'r', 'e', 'c', 't'};
    uint8_t request[kRegisterSessionSize];
    EPIC_WriteRegisterSessionRequest(request, context);
    EpicHeader reply;
    std::vector<uint8_t> body;
    if (!WriteAll(m_socket, request, sizeof request) || !ReadPacket(m_socket, reply, body) ||
        reply.command != kEpicCmdRegisterSession || reply.status != kEpicStatusSuccess)
        return false;
    m_session = reply.sessionHandle;
    return true;
}

bool DirectClient::Exchange(const uint8_t* request, uint16_t length, std::vector<uint8_t>& routerReply)
{
    uint8_t packet[kEpicDataPrefixSize + kCpfHeadSize + kEpicMaxSendRRData];
    if (m_socket < 0 || length > kEpicMaxSendRRData - kEpicDataFixedSize - kCpfHeadSize)
        return false;
    const uint8_t context[8] = {};
    // The length counts the 10 bytes of item headers and the request, so an 8-byte request is
    // announced as 18; the items written below must add up to the same.
    EPIC_WriteDataPrefix(packet, kEpicCmdSendRRData, kCpfHeadSize + length, m_session, kEpicStatusSuccess,
                         context);
    ByteWriter items(packet + kEpicDataPrefixSize, sizeof packet - kEpicDataPrefixSize);
    items.u16(2);
    items.u16(kPfItemNullAddress);
    items.u16(0);
    items.u16(kPfItemUnconnectedData);
    items.u16(length);
    items.bytes(request, length);
    EpicHeader reply;
    // The checks run in order and stop at the first failure; routerReply is assigned only after
    // the last one passes, so a failed exchange leaves it unchanged.
    return items.ok() && WriteAll(m_socket, packet, kEpicDataPrefixSize + items.size()) &&
           ReadPacket(m_socket, reply, m_body) && reply.command == kEpicCmdSendRRData &&
           reply.status == kEpicStatusSuccess && RouterReplyOf(m_body, routerReply);
}

} // namespace bench
