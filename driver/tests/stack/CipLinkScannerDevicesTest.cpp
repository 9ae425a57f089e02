// Making and unmaking the stack's devices.

#include "MessagingTestSupport.h"

#include "CipLink.h"

#include "../../connections/CcoConnectionRecord.h"
#include "../../connections/OriginatorSerial.h"
#include "../../os/buffers/Memory.h"
#include "wire/ByteOrder.h"
#include "../../stack/AppTask.h"
#include "../../stack/ScannerDevices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ciplink::test {
namespace {

using CipLinkScannerDevices = MessagingFixture;

// Makes devices through the fixture's MakeDevice and checks the records hanging off each one, then
// clears them again, directly or by stack command. NetMails gathers what the network side is told,
// in order, so the tests can check the sequence of events as well as the final state. Device
// numbers run up to 256, and a device's records exist only while it is configured. The tests use
// different device numbers and addresses.
TEST_F(CipLinkScannerDevices, DeviceGetsItsRecordsAndIsHandedToTheNetwork)
{
    ScnDevice* device = MakeDevice(200, 0x7F0D0601);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->lpStd->wDeviceNumber, 200);
    EXPECT_EQ(device->lpStd->dwIpAddress, 0x7F0D0601u);
    EXPECT_EQ(device->lpStd->wTcpPort, 44818);
    EXPECT_EQ(SCN_Encap(device)->byTimeOut, 10);
    EXPECT_EQ(SCN_Encap(device)->bUseGeneralTimeOut, 1);
    EXPECT_EQ(SCN_Encap(device)->dwIpNetOrder, HostToNetwork32(0x7F0D0601));
    const CcoConnectionRecord& record = *device->lpCcoEM;
    EXPECT_EQ(record.wConnectionFlags, 18);
    EXPECT_EQ(record.wImplementationType, 112);
    // No serial number was given by the caller, so the stack's own originator serial is used.
    EXPECT_EQ(record.dwCsDataIndex, OriginatorSerialNumber());
    // The path size counts 16-bit words, so 2 means four path bytes.
    EXPECT_EQ(record.byPathSizeWords, 2);
    EXPECT_EQ(record.lpbyPath[0], 0x20);
    // An assertion rather than an expectation, because the next lines index into the list.
    ASSERT_EQ(NetMails().size(), 1u);
    EXPECT_EQ(NetMails()[0].event, 10);
    EXPECT_EQ(NetMails()[0].device, device->lpStd);
    EXPECT_EQ(SCN_FindDeviceByIp(0x7F0D0601), device);
}

// Clearing is harmless to repeat: an unused number succeeds without a mail to the network. Number
// 257 fails because it lies past the last device, 256.
TEST_F(CipLinkScannerDevices, ClearingAnUnconfiguredDeviceChangesNothing)
{
    EXPECT_TRUE(SCN_ClearDeviceConfiguration(201));
    EXPECT_TRUE(NetMails().empty());
    EXPECT_FALSE(SCN_ClearDeviceConfiguration(257));
}

TEST_F(CipLinkScannerDevices, ClearingReleasesAndTellsTheNetwork)
{
    ASSERT_NE(MakeDevice(202, 0x7F0D0602), nullptr);
    ASSERT_TRUE(SCN_ClearDeviceConfiguration(202));
    EXPECT_EQ(SCN_Device(202)->wConfigured, 0);
    EXPECT_EQ(SCN_Device(202)->lpStd, nullptr);
    // The first mail is the one from making the device. The abort comes next and the removal last,
    // so the network ends its traffic before the device goes.
    ASSERT_EQ(NetMails().size(), 3u);
    EXPECT_EQ(NetMails()[1].event, 7); // abort, reason 2
    EXPECT_EQ(NetMails()[1].command, 2);
    EXPECT_EQ(NetMails()[2].event, 11);
    EXPECT_EQ(SCN_FindDeviceByIp(0x7F0D0602), nullptr);
}

TEST_F(CipLinkScannerDevices, TheStateReportMarksTheConfiguredDevices)
{
    ASSERT_NE(MakeDevice(130, 0x7F0D0607), nullptr);
    ASSERT_NE(MakeDevice(256, 0x7F0D0608), nullptr);
    // One spare byte behind the report, filled with 0xEE like the rest, shows an overrun. The fill
    // also proves that unconfigured devices are written as 0 and not just skipped.
    uint8_t report[kDeviceStateReportSize + 1];
    std::memset(report, 0xEE, sizeof report);
    uint32_t length = 0;
    ASSERT_TRUE(SCN_DeviceStateReport(report, sizeof report, length));
    // Two bytes of count plus one byte for each device from 0 to 256: 2 + 257 = 259. Device 130 is
    // therefore at index 132.
    ASSERT_EQ(length, 259u);
    EXPECT_EQ(korvo::wire::LoadU16Le(report), 257);
    for (uint16_t device = 0; device <= 256; ++device)
        EXPECT_EQ(report[2 + device], device == 130 || device == 256 ? 1 : 0) << device;
    EXPECT_EQ(report[259], 0xEE) << "nothing past the report";
    ASSERT_TRUE(SCN_ClearDeviceConfiguration(130));
    ASSERT_TRUE(SCN_DeviceStateReport(report, kDeviceStateReportSize, length));
    EXPECT_EQ(report[2 + 130], 0);
    EXPECT_FALSE(SCN_DeviceStateReport(report, kDeviceStateReportSize - 1, length)) << "too little room";
    // A refused report sets the length to 0, so the 259 from the call before cannot be taken for a
    // valid result.
    EXPECT_EQ(length, 0u);
}

TEST_F(CipLinkScannerDevices, OversizedLargeForwardOpenIsRefused)
{
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    parameters.byLargeForwardOpen = 1;
    // The low 16 bits hold the size: 0x0587 is 1415 and is refused, while 0x0586 is 1414 and
    // passes.
    parameters.dwLargeNetOTConnParam = 0x42000587; // 1415 bytes
    EXPECT_EQ(MakeDevice(203, 0x7F0D0603, parameters), nullptr);
    parameters.dwLargeNetOTConnParam = 0x42000586;
    // The same device number is used again, which shows that the refusal did not leave it
    // occupied.
    ScnDevice* device = MakeDevice(203, 0x7F0D0603, parameters);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->lpCcoEM->byAttributeSelection, 1);
}

TEST_F(CipLinkScannerDevices, CallerSerialIsKeptUnlessItMeansNone)
{
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    parameters.dwOriSerialNum = 0x01020304;
    EXPECT_EQ(MakeDevice(204, 0x7F0D0604, parameters)->lpCcoEM->dwCsDataIndex, 0x01020304u);
    // All bits set means that the caller has no serial, so the originator's own takes its place.
    parameters.dwOriSerialNum = 0xFFFFFFFF;
    EXPECT_EQ(MakeDevice(205, 0x7F0D0605, parameters)->lpCcoEM->dwCsDataIndex, OriginatorSerialNumber());
}

TEST_F(CipLinkScannerDevices, StackCommandsCarryTheDeviceRecord)
{
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    // Device number in bytes 0 and 1, address in bytes 2 to 5, both little-endian, then the
    // parameter structure copied as it lies in memory.
    uint8_t command[6 + sizeof parameters] = {};
    korvo::wire::StoreU16Le(command, 206);
    korvo::wire::StoreU32Le(command + 2, 0x7F0D0606);
    std::memcpy(command + 6, &parameters, sizeof parameters);
    EXPECT_EQ(EIP_SetDeviceCommand(command, sizeof command), 1u);
    EXPECT_EQ(SCN_Device(206)->lpStd->dwIpAddress, 0x7F0D0606u);
    // Five bytes cannot hold the six-byte head of number and address, so the command answers 0.
    EXPECT_EQ(EIP_SetDeviceCommand(command, 5), 0u);
    // Clearing needs just the device number, so two bytes are enough.
    EXPECT_EQ(EIP_ClearDeviceCommand(command, 2), 1u);
    EXPECT_EQ(SCN_Device(206)->wConfigured, 0);
}

} // namespace
} // namespace ciplink::test
