// The request builders as byte tables: padded logical paths, Message Router
// requests and Unconnected Send requests, with their argument checks.

#include "CipLink.h"
#include "CipLinkStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Pins the exact bytes the request builders produce and how they refuse bad input. The builders
// share one calling pattern: the length goes in as the buffer's capacity and comes back as the
// bytes used, the return value is 1 or 0, and the reason goes to the status word. Tables of cases
// drive the path encoding and the time-out encoding, and single tests cover padding, exact fit and
// null pointers. On a short buffer the builders differ: the path builder writes a prefix and
// reports the needed length, while the request builders leave the buffer alone.
struct PathCase
{
    uint32_t classId;
    uint32_t instance;
    uint32_t attribute;
    Bytes expected;
};

// GoogleTest finds this overload through the namespace of PathCase, so both have to stay together;
// otherwise a failing case is shown as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << std::hex << "class 0x" << c.classId << " instance 0x" << c.instance << " attribute 0x"
         << c.attribute;
}

class CipLinkLogicalPath : public testing::TestWithParam<PathCase>
{
};

TEST_P(CipLinkLogicalPath, EncodesPaddedSegments)
{
    const PathCase& c = GetParam();
    uint8_t path[32] = {};
    uint16_t len = sizeof path;
    // Starts at a value other than OK, so the check below proves that the call wrote it.
    uint32_t status = 99;
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(c.classId, c.instance, c.attribute, &len, path, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    EXPECT_EQ(Bytes(path, path + len), c.expected);
    // Requests give the path size in 16-bit words, so a path of odd length could not be expressed.
    EXPECT_EQ(len % 2, 0);
}

// Each value takes the narrowest segment that holds it. Wide segments carry a pad byte and then
// the value in little-endian order: class 0x300 becomes 21 00 00 03, instance 0x10000 becomes 26
// 00 00 00 01 00. Attribute 0 writes no segment, while instance 0 still does: class 6 with both at
// 0 gives 20 06 24 00. The rows with 0xFF and 0x100 sit on either side of the step from 8 to 16
// bits.
INSTANTIATE_TEST_SUITE_P(
    CipLinkExamples, CipLinkLogicalPath,
    testing::Values(
        PathCase{1, 1, 0, {0x20, 0x01, 0x24, 0x01}},
        PathCase{0x300, 1, 1, {0x21, 0x00, 0x00, 0x03, 0x24, 0x01, 0x30, 0x01}},
        PathCase{
            0xF5, 0x10000, 0x100, {0x20, 0xF5, 0x26, 0x00, 0x00, 0x00, 0x01, 0x00, 0x31, 0x00, 0x00, 0x01}},
        PathCase{6, 0, 0, {0x20, 0x06, 0x24, 0x00}},
        PathCase{0xFF, 0xFF, 0xFF, {0x20, 0xFF, 0x24, 0xFF, 0x30, 0xFF}},
        PathCase{
            0x100, 0x100, 0xFFFF, {0x21, 0x00, 0x00, 0x01, 0x25, 0x00, 0x00, 0x01, 0x31, 0x00, 0xFF, 0xFF}},
        PathCase{0xFFFF,
                 0xFFFFFFFF,
                 0xFFFF,
                 {0x21, 0x00, 0xFF, 0xFF, 0x26, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x31, 0x00, 0xFF, 0xFF}}));

TEST(CipLinkLogicalPathChecks, RefusesOutOfRangeValuesAndNullPointers)
{
    uint8_t path[16];
    uint16_t len = sizeof path;
    uint32_t status = 0;
    // Class and attribute end at 16 bits, so 0x10000 is the first value refused; the instance may
    // use all 32.
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(0x10000, 1, 0, &len, path, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(1, 1, 0x10000, &len, path, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(1, 1, 0, nullptr, path, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(1, 1, 0, &len, nullptr, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // With no status word to write to, the return value alone tells of the refusal.
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(1, 1, 0, &len, path, nullptr), 0u);
}

TEST(CipLinkLogicalPathChecks, ShortBufferGetsThePrefixAndTheNeededLength)
{
    // The filler shows where writing stopped: three bytes of the path arrive and the fourth stays
    // 0xAA.
    uint8_t path[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    uint16_t len = 3;
    uint32_t status = 0;
    EXPECT_EQ(CipLink_SetLogicalSegmentPath(0x300, 1, 1, &len, path, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    // The length now holds the size needed, not the size written, so a caller can retry with a
    // buffer of 8.
    EXPECT_EQ(len, 8);
    EXPECT_EQ(Bytes(path, path + 4), (Bytes{0x21, 0x00, 0x00, 0xAA}));
}

// Three path bytes get one zero pad, making two words, so the size byte is 2 and the request is 2
// + 4 = 6 bytes long.
TEST(CipLinkEmRequest, OddPathIsPaddedBeforeNoData)
{
    const uint8_t path[] = {0x20, 0x01, 0x24};
    const uint8_t data[1] = {0};
    uint8_t out[16];
    uint16_t len = sizeof out;
    uint32_t status = 99;
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 0, data, &len, out, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    EXPECT_EQ(Bytes(out, out + len), (Bytes{0x0E, 0x02, 0x20, 0x01, 0x24, 0x00}));
}

TEST(CipLinkEmRequest, EvenPathIsFollowedByTheData)
{
    const uint8_t path[] = {0x20, 0xF5, 0x24, 0x01, 0x30, 0x05};
    const uint8_t data[] = {0x11, 0x22, 0x33};
    uint8_t out[16];
    // Exactly the room needed: 2 + 6 + 3 = 11. The odd data is not padded, unlike the path.
    uint16_t len = 11;
    uint32_t status = 99;
    EXPECT_EQ(CipLink_SetEmReq(0x10, 6, path, 3, data, &len, out, &status), 1u);
    EXPECT_EQ(Bytes(out, out + len),
              (Bytes{0x10, 0x03, 0x20, 0xF5, 0x24, 0x01, 0x30, 0x05, 0x11, 0x22, 0x33}));
}

TEST(CipLinkEmRequest, ChecksPointersAndRoom)
{
    const uint8_t path[] = {0x20, 0x01, 0x24};
    const uint8_t data[] = {0x01, 0x02};
    uint8_t out[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    uint32_t status = 0;
    uint16_t len = 7; // needs 2 + 4 + 2 = 8
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 2, data, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    // Unlike in the path builder, the length is not changed to the size needed, and no byte is
    // written.
    EXPECT_EQ(len, 7);
    EXPECT_EQ(out[0], 0x55);
    // Enough room from here on, so the refusals below can only come from the null pointers.
    len = 8;
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, nullptr, 2, data, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // A null data pointer is refused even when the data length is 0.
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 0, nullptr, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 2, data, nullptr, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 2, data, &len, nullptr, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetEmReq(0x0E, 3, path, 2, data, &len, out, nullptr), 0u);
}

TEST(CipLinkUnconnectedSend, TwoSecondsSixByteMessageThreeByteRoute)
{
    const uint8_t message[] = {0x0E, 0x02, 0x20, 0x01, 0x24, 0x01};
    const uint8_t route[] = {0x01, 0x00, 0x02};
    uint8_t out[64];
    uint16_t len = sizeof out;
    uint32_t status = 99;
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(2000, 6, message, 3, route, &len, out, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    // 2000 ms is 250 ticks of 8 ms, sent as exponent 03 and count FA. The message size 06 00 is in
    // bytes. The route is padded from three bytes to four, so its size is 02 words, followed by a
    // zero byte and the route itself.
    const Bytes expected{0x52, 0x02, 0x20, 0x06, 0x24, 0x01, 0x03, 0xFA, 0x06, 0x00, 0x0E,
                         0x02, 0x20, 0x01, 0x24, 0x01, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00};
    EXPECT_EQ(Bytes(out, out + len), expected);
}

TEST(CipLinkUnconnectedSend, OddMessageIsPaddedAndSizedUnpadded)
{
    const uint8_t message[] = {0x01, 0x02, 0x03};
    const uint8_t route[] = {0x01, 0x05};
    uint8_t out[64];
    uint16_t len = sizeof out;
    uint32_t status = 99;
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(0, 3, message, 2, route, &len, out, &status), 1u);
    // The message size stays 3 although a zero pad follows the message; a receiver has to skip
    // that pad to find the route size.
    const Bytes expected{0x52, 0x02, 0x20, 0x06, 0x24, 0x01, 0x00, 0x00, 0x03,
                         0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x01, 0x05};
    EXPECT_EQ(Bytes(out, out + len), expected);
}

// A time-out and its two-byte form: the count times 2 to the exponent, in milliseconds, is the
// time-out rounded down to a whole tick.
struct TimeoutCase
{
    uint32_t timeoutMs;
    uint8_t tickExponent;
    uint8_t ticks;
};

void PrintTo(const TimeoutCase& c, std::ostream* out)
{
    *out << c.timeoutMs << " ms";
}

class CipLinkUnconnectedSendTimeout : public testing::TestWithParam<TimeoutCase>
{
};

TEST_P(CipLinkUnconnectedSendTimeout, PicksTheSmallestTick)
{
    const TimeoutCase& c = GetParam();
    const uint8_t message[] = {0x01, 0x02};
    const uint8_t route[] = {0x01, 0x00};
    uint8_t out[32];
    uint16_t len = sizeof out;
    uint32_t status = 99;
    ASSERT_EQ(CipLink_SetUnConnectedSendReq(c.timeoutMs, 2, message, 2, route, &len, out, &status), 1u);
    // Bytes 0 to 5 hold the service, path size and path, so the time-out pair sits at 6 and 7.
    EXPECT_EQ(out[6], c.tickExponent);
    EXPECT_EQ(out[7], c.ticks);
}

// The exponent rises until the count is at most 254. So 254 ms stays at exponent 0, but 255 ms
// moves to exponent 1 and becomes 127 ticks, or 254 ms. For 5000, exponent 4 would give 312, so 5
// is taken with 156. The last row is the longest time-out that can be sent.
INSTANTIATE_TEST_SUITE_P(CipLinkTicks, CipLinkUnconnectedSendTimeout,
                         testing::Values(TimeoutCase{5000, 5, 156}, TimeoutCase{0, 0, 0},
                                         TimeoutCase{254, 0, 254}, TimeoutCase{255, 1, 127},
                                         TimeoutCase{2000, 3, 250}, TimeoutCase{255u * 65536u - 1, 16, 254}));

TEST(CipLinkUnconnectedSend, TimeoutBeyondSixteenTicksCannotBeEncoded)
{
    const uint8_t message[] = {0x01, 0x02};
    const uint8_t route[] = {0x01, 0x00};
    uint8_t out[32];
    uint16_t len = sizeof out;
    uint32_t status = 0;
    // One millisecond more than the last table row: at exponent 16 the count would be 255, and no
    // higher exponent is available. The status is a system failure, not a bad argument.
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(255u * 65536u, 2, message, 2, route, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE);
}

TEST(CipLinkUnconnectedSend, ChecksPointersAndRoom)
{
    const uint8_t message[] = {0x01, 0x02, 0x03};
    const uint8_t route[] = {0x01, 0x00, 0x02};
    uint8_t out[32] = {0x77};
    uint32_t status = 0;
    uint16_t len = 19; // 12 + 3 + 3 + 2 pads = 20
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, route, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    // The size is checked before anything is written, so the first byte keeps its filler.
    EXPECT_EQ(out[0], 0x77);
    // An exact fit succeeds; the 12 fixed bytes are 6 for service and path, 2 for the time-out, 2
    // for the message size and 2 around the route size.
    len = 20;
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, route, &len, out, &status), 1u);
    EXPECT_EQ(len, 20);
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, nullptr, 3, route, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, nullptr, &len, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, route, nullptr, out, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, route, &len, nullptr, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(CipLink_SetUnConnectedSendReq(100, 3, message, 3, route, &len, out, nullptr), 0u);
}

} // namespace
