#pragma once
// Byte layouts of the Connection Manager requests the stack sends as an
// originator (Forward_Open, Large_Forward_Open, Forward_Close), the reply it
// reads back, and the connection path built from a parameter record.

#include "wire/CipVocabulary.h"

#include <cstdint>
#include <vector>

struct CcoConnectionRecord;

namespace ciplink {

// Request path of the Connection Manager: class 6, instance 1.
constexpr uint8_t kConnectionManagerPath[4] = {0x20, 0x06, 0x24, 0x01};

struct ForwardOpenFields
{
    uint8_t timePerTick;
    uint8_t timeOutTicks;
    uint32_t otConnectionId;
    uint32_t toConnectionId;
    uint16_t connectionSerial;
    uint16_t originatorVendorId;
    uint32_t originatorSerial;
    uint8_t timeoutMultiplier;
    uint32_t otRpi;
    uint32_t otNetworkParameters; // 16 bits used unless large
    uint32_t toRpi;
    uint32_t toNetworkParameters;
    uint8_t transportTrigger;
    bool large;
};

// Request data (after the Message Router header) of a Forward Open; the
// path must be even and at most kMaxPathBytes long (else empty result).
std::vector<uint8_t> EncodeForwardOpenData(const ForwardOpenFields& fields, const std::vector<uint8_t>& path);

struct ForwardCloseFields
{
    uint8_t timePerTick;
    uint8_t timeOutTicks;
    uint16_t connectionSerial;
    uint16_t originatorVendorId;
    uint32_t originatorSerial;
};
std::vector<uint8_t> EncodeForwardCloseData(const ForwardCloseFields& fields,
                                            const std::vector<uint8_t>& path);

// A whole Message Router request: service, path size in words, the
// Connection Manager path, then the data.
std::vector<uint8_t> EncodeConnectionManagerRequest(uint8_t service, const std::vector<uint8_t>& data);

struct ForwardOpenReply
{
    uint32_t otConnectionId;
    uint32_t toConnectionId;
    uint16_t connectionSerial;
    uint16_t originatorVendorId;
    uint32_t originatorSerial;
    uint32_t otApi;
    uint32_t toApi;
    uint8_t applicationReplyWords;
};
// Fixed part of a successful Forward Open reply.
constexpr uint32_t kForwardOpenReplySize = 26;
// Reads the reply data of a successful Forward Open; false when the data is
// shorter than its fixed part or than the application reply it announces.
bool DecodeForwardOpenReply(const uint8_t* data, uint32_t length, ForwardOpenReply& reply);

// Header of a Message Router reply: reply service, general status, the
// extended status words and where the reply data starts.
struct MessageRouterReply
{
    uint8_t service;
    uint8_t generalStatus;
    uint8_t extendedWords;
    uint16_t extendedStatus; // first extended word, 0 when none
    const uint8_t* data;
    uint32_t dataLength;
};
// False when the bytes are shorter than the header or than the extended
// status block the header announces.
bool DecodeMessageRouterReply(const uint8_t* bytes, uint32_t length, MessageRouterReply& reply);

// Connection path of a parameter record: the record's path (without a
// leading port segment for implementation type 101), then the simple data
// segment of the configuration data, padded to an even length.
// False when the result would not fit the one-byte word counts of the
// request (more than 255 words of path or of configuration data).
bool BuildConnectionPath(const CcoConnectionRecord& record, std::vector<uint8_t>& path);

// Largest path a one-byte word count can describe.
constexpr uint32_t kMaxPathBytes = 255 * 2;

} // namespace ciplink
