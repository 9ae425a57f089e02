#pragma once
// A stack stand-in for the driver interface tests, and a fixture that starts
// the driver over it and always stops it again.

#include "CipLink.h"
#include "../../stack/CipLinkStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ciplink::test {

// Records what the API hands on and answers explicit requests as told.
class FakeStack final : public CipLinkStack
{
public:
    enum class Answer { Never, Echo, Fixed };

    bool Start(const StackParameters& parameters) override;
    bool Stop() override;
    bool StartDetection(uint32_t ipAddress) override;
    uint32_t PostEmRequest(const EmRequest& request) override;
    bool AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot) override;
    bool RemoveDevice(uint16_t slot, uint32_t timeoutMs) override;
    void AbortPendingDevice(uint16_t transaction) override;

    struct Posted
    {
        EmRequest request;
        std::vector<uint8_t> bytes;
    };

    std::vector<Posted> Posts();
    std::vector<uint16_t> Aborted();

    std::atomic<bool> startResult{true};
    std::atomic<bool> stopResult{true};
    std::atomic<bool> detectionResult{true};
    std::atomic<uint32_t> postStatus{0};
    std::atomic<bool> slotResult{true};
    std::atomic<bool> removeResult{true};
    Answer answer = Answer::Echo;
    // Answer::Fixed: these bytes and statuses for every request.
    std::vector<uint8_t> fixedReply;
    uint32_t fixedStatus = 0;
    uint32_t fixedExtStatus = 0;

    StackParameters startedWith{};
    std::vector<uint32_t> detections;
    std::vector<uint16_t> removedSlots;

private:
    std::mutex m_lock;
    std::vector<Posted> m_posts;
    std::vector<uint16_t> m_aborted;
    uint16_t m_nextSlot = 2;
};

// Installs a FakeStack; the driver is stopped after every test.
class DriverFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the driver with a short general time-out and reply margin, so
    // that a request nobody answers gives up quickly.
    void StartDriver(uint32_t receiveMode = CIPLINK_RECEIVE_MODE_PER_REQUEST);

    FakeStack m_stack;
    static constexpr uint32_t kLocalIp = 0x7F000001;
    static constexpr uint32_t kGeneralTimeoutMs = 200;
    static constexpr uint32_t kReplyMarginMs = 100;
};

std::vector<uint8_t> Request(uint8_t service, size_t length = 6);

// What one CipLink_SendReceiveEm_ call gave back.
struct Exchange
{
    uint32_t returned = 0;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    std::vector<uint8_t> reply;
};

// Sends the request unconnected (handle 0) or on the handle and waits for
// the reply, into a buffer of the given capacity.
Exchange SendReceive(uint32_t ipAddress, const std::vector<uint8_t>& request, uint16_t handle = 0,
                     uint16_t capacity = 64);

} // namespace ciplink::test
