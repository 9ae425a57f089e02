// The request road shared by every export: request bytes, driver failures
// and their lines, the reply header and the reply room given to the driver.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

using namespace cipprobe::test;

namespace {

constexpr uint32_t kCipRequestRoadDeviceIp = 0xC0A8010A; // 192.168.1.10, never contacted: the fake answers

// GoogleTest builds a new fixture for each test, so queued answers, recorded requests and output
// values never carry over from one test to another.
class CipProbeRequestRoad : public ::testing::Test
{
protected:
    FakeCipDevice device;
    uint16_t revision = 0;
    // Both status outputs start nonzero, so a later 0 shows that the call wrote it, and a
    // surviving 0xEE shows that it did not.
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

TEST_F(CipProbeRequestRoad, GetAttributeSingleOfAClassBuildsTheDriversBytes)
{
    device.answerData(ByteWriter().u16(3).take());
    ASSERT_EQ(1u,
              CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x300, &revision, &cipStatus, &status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0u, cipStatus);
    EXPECT_EQ(3u, revision);
    ASSERT_EQ(1u, device.sent().size());
    // The 04 counts path words of two bytes: 21 00 00 03, 24 00 and 30 01 make eight bytes. Class
    // 0x300 needs the 16-bit segment form, with a pad byte after 21 and the low byte first.
    const SentRequest& sent = device.sent()[0];
    EXPECT_EQ(kCipRequestRoadDeviceIp, sent.ip);
    EXPECT_EQ(0u, sent.timeoutSec);
    EXPECT_EQ(511u, sent.replyCapacity);
    // Get_Attribute_Single, class 0x300, instance 0 (the class), attribute 1.
    EXPECT_EQ("0E 04 21 00 00 03 24 00 30 01", hex(sent.bytes));
}

TEST_F(CipProbeRequestRoad, ResetSendsItsFixedRequest)
{
    // Empty data still makes a successful reply, since a reset has nothing to return beyond the
    // header.
    device.answerData({});
    ASSERT_EQ(1u, CipProbe_Reset(kCipRequestRoadDeviceIp, &cipStatus, &status));
    ASSERT_EQ(1u, device.sent().size());
    // The path length of two words covers 20 01 24 01, so the last 00 lies behind the path as
    // request data.
    EXPECT_EQ("05 02 20 01 24 01 00", hex(device.sent()[0].bytes));
}

TEST_F(CipProbeRequestRoad, ExtendedStatusWordsMoveTheData)
{
    // One extended word pushes the data from offset 4 to 4 + 2 * 1 = 6. Reading at a fixed offset
    // 4 would give 0x1234 in place of 0x0203.
    device.answer(cipReply(0x0E, 0, ByteWriter().u16(0x0203).take(), {0x1234}));
    ASSERT_EQ(1u,
              CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x301, &revision, &cipStatus, &status));
    EXPECT_EQ(0x0203u, revision);
}

TEST_F(CipProbeRequestRoad, NonZeroGeneralStatusIsStatusFourWithTheCipStatus)
{
    device.answerStatus(0x16);
    EXPECT_EQ(0u, CipProbe_Reset(kCipRequestRoadDeviceIp, &cipStatus, &status));
    // The two outputs split the report: status says that the device refused, cipStatus carries the
    // device's own code.
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x16, cipStatus);
}

TEST_F(CipProbeRequestRoad, DriverFailuresKeepTheirStatusAndPrintTheirLine)
{
    struct Case
    {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the device comes in
        // as a parameter.
        void (*prepare)(FakeCipDevice&);
        const char* line;
        uint32_t status;
        // Stays 0 when a builder fails, and is 1 once the exchange has been attempted, even if
        // that fails.
        size_t requestsSent;
    };
    // The cases share one device, so each relies on the earlier injected failure being over. In
    // the last one, 600 data bytes exceed the 511 byte reply room. The lines print the status as
    // signed, so -2 stands for 0xFFFFFFFE in the unsigned status.
    const Case cases[] = {
        {"path builder", [](FakeCipDevice& d) { d.failPathBuilder(CIPLINK_STATUS_BAD_ARGUMENT); },
         "CipLink_SetLogicalSegmentPath Failed!, dwStatus = 32\n", CIPLINK_STATUS_BAD_ARGUMENT, 0},
        {"request builder", [](FakeCipDevice& d) { d.failRequestBuilder(CIPLINK_STATUS_BUFFER_TOO_SMALL); },
         "CipLink_SetEmReq Failed!, dwStatus = -2\n", CIPLINK_STATUS_BUFFER_TOO_SMALL, 0},
        {"exchange", [](FakeCipDevice& d) { d.failExchange(CIPLINK_STATUS_TIMEOUT); },
         "CipLink_SendReceiveEm_UnConnected Failed!, dwStatus = 33\n", CIPLINK_STATUS_TIMEOUT, 1},
        {"reply beyond the buffer", [](FakeCipDevice& d) { d.answerData(Bytes(600, 0)); },
         "CipLink_SendReceiveEm_UnConnected Failed!, dwStatus = -2\n", CIPLINK_STATUS_BUFFER_TOO_SMALL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCipDevice* fake = &device;
        // sent() keeps growing across the cases, so each one is judged by the difference from this
        // count.
        const size_t before = fake->sent().size();
        c.prepare(*fake);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(
            0u, CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x300, &revision, &cipStatus, &status));
        EXPECT_EQ(c.line, ::testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.requestsSent, fake->sent().size() - before);
    }
}

TEST_F(CipProbeRequestRoad, ClassBeyondSixteenBitsIsRefusedByThePathBuilder)
{
    ::testing::internal::CaptureStdout();
    // 0x10000 is the first value above 0xFFFF. No failure is injected here; the class number alone
    // causes the refusal.
    EXPECT_EQ(0u,
              CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x10000, &revision, &cipStatus, &status));
    EXPECT_EQ("CipLink_SetLogicalSegmentPath Failed!, dwStatus = 32\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPLINK_STATUS_BAD_ARGUMENT, status);
    EXPECT_TRUE(device.sent().empty());
}

TEST_F(CipProbeRequestRoad, MissingArgumentsSendNothing)
{
    ::testing::internal::CaptureStdout();
    // A zero address and a null output pointer are refused alike, and both still report through
    // status because that pointer is valid.
    EXPECT_EQ(0u, CipProbe_TestDiagObjVersion(0, 0x300, &revision, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ(0u, CipProbe_Reset(kCipRequestRoadDeviceIp, nullptr, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ("CipProbe_TestDiagObjVersion Failed: pointer in argument or IP address is NULL.\n"
              "CipProbe_Reset Failed: pointer in argument or IP address is NULL.\n",
              ::testing::internal::GetCapturedStdout());
    // Without a status word the call does nothing at all.
    EXPECT_EQ(0u, CipProbe_Reset(kCipRequestRoadDeviceIp, &cipStatus, nullptr));
    // The first call also received this pointer, so the untouched 0xEE covers the refusal of the
    // zero address as well.
    EXPECT_EQ(0xEE, cipStatus);
    EXPECT_TRUE(device.sent().empty());
}

TEST_F(CipProbeRequestRoad, ReplyShorterThanItsHeaderIsRefused)
{
    // One byte short of the four that come before any extended status: service, reserved, general
    // status and word count.
    device.answer({0x8E, 0x00, 0x00});
    EXPECT_EQ(0u,
              CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x300, &revision, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    // Three extended-status words announced, one sent.
    device.answer({0x8E, 0x00, 0x00, 0x03, 0x01, 0x02});
    // Three announced words need 4 + 3 * 2 = 10 bytes, but the reply holds 6, so the count must be
    // checked against the length before the data is located.
    EXPECT_EQ(0u,
              CipProbe_TestDiagObjVersion(kCipRequestRoadDeviceIp, 0x300, &revision, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    // A malformed reply can leave cipStatus at 0, so callers must look at the return value or
    // status to detect it.
    EXPECT_EQ(0, cipStatus);
    EXPECT_EQ(0u, revision);
}

} // namespace
