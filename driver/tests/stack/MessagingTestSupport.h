#pragma once
// Helpers for the explicit-messaging tests: a fixture with the stack's
// tables made (devices, links, connection objects, client blocks, mails)
// and every hand-over captured instead of sent: request frames, network
// mails and the replies meant for the application task.

#include "../../connections/CipFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct CipLinkConnectionParams;
struct LinkRecord;
struct ScnDevice;

namespace ciplink::test {

struct SentFrame
{
    ScnDevice* device;
    LinkRecord* link;
    uint16_t cipType;
    uint8_t senderContext[kSenderContextSize];
    int32_t connectionId;
    uint16_t sequence;
    std::vector<uint8_t> bytes;
};

struct CapturedReply
{
    uint16_t deviceNumber;
    uint16_t transaction;
    std::vector<uint8_t> bytes;
    uint32_t status;
    uint32_t extendedStatus;
};

struct CapturedNetMail
{
    uint16_t event;
    uint16_t command;
    void* device;
};

class MessagingFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Configures a device with the default explicit parameters (or the
    // given ones) at the address.
    ScnDevice* MakeDevice(uint16_t number, uint32_t ipAddress);
    ScnDevice* MakeDevice(uint16_t number, uint32_t ipAddress, const CipLinkConnectionParams& parameters);
    // A reply frame answering a captured request.
    CipReplyFrame ReplyTo(const SentFrame& request, const std::vector<uint8_t>& bytes) const;
    // A successful Forward Open reply to a captured Forward Open.
    std::vector<uint8_t> ForwardOpenSuccess(const SentFrame& request, uint32_t otId) const;

public:
    static std::vector<SentFrame>& Sent();
    static std::vector<CapturedReply>& Replies();
    static std::vector<CapturedNetMail>& NetMails();
    static bool& SenderRefuses();
};

// Get_Attribute_Single of Identity attribute 7 (the product name).
std::vector<uint8_t> ProductNameRequest();

} // namespace ciplink::test
