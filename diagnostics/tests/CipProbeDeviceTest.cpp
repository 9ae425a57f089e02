// The diagnostics client end to end: the shipped CipProbe library over the
// real CipLink driver, against the Python EtherNet/IP test device on its own
// loopback address. Each case starts the driver on 127.B.N.1 and the device
// on 127.B.N.2 of the block its process holds, so that cases and test runs
// run in parallel without sharing port 44818.

#include "CipProbe.h"

#include "CipLink.h"
#include "EipTestDevice.h"
#include "TestLoopback.h"
#include "TestSupport.h"
#include "wire/ByteReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef KORVO_SOURCE_DIR
#error "KORVO_SOURCE_DIR is given by the test target"
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// Checks each export from three sides: the fields it decoded, the pair of status and general
// status, and the requests the device wrote to its log. The fixture starts a scripted device
// process and then the driver, and its members `status` and `cipStatus` take the results of the
// calls. The log helpers turn the recorded packets into short lists such as "01 0E/1", so a test
// can prove which requests were sent and in what order. Options and control commands make the
// device refuse, delay or keep silent.
constexpr uint32_t kGeneralTimeoutMs = 3000;

// Host-order address 127.B.block.host in the block of this process.
uint32_t loopback(uint32_t block, uint32_t host)
{
    // Block 2 and host 2 give 0x7F000202 before OwnLoopback moves the address into the range of
    // this process.
    return korvo::test::OwnLoopback(0x7F000000u | (block << 8) | host);
}

std::string dotted(uint32_t ip)
{
    return korvo::test::Ipv4Text(ip);
}

// Returns a copy because gtest's comparisons take references, and a reference cannot bind to a
// field of a packed record. Single-byte fields are compared directly, as they have no alignment to
// lose.
template <typename T> T valueOf(T value)
{
    return value;
}

Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    // The bound takes whole digit pairs only, so a single digit left at the end is dropped and an
    // empty text gives no bytes.
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The Message Router request of one logged SendRRData packet: the data of
// its Unconnected Data item; empty for any other packet.
Bytes unconnectedRequestOf(const Bytes& packet)
{
    constexpr size_t kHeaderSize = 24;
    // The interface handle (4 bytes) and the time-out (2) stand between the header and the item
    // count, which puts the count at byte 30.
    constexpr size_t kItemCountOffset = kHeaderSize + 6;
    korvo::wire::ByteReader in(packet.data(), packet.size());
    // The size test must come first: a packet under 32 bytes has no item count, and the command is
    // then not read at all.
    if (packet.size() < kItemCountOffset + 2 || in.u16() != 0x6F)
        return {};
    in.seek(kItemCountOffset);
    const uint16_t items = in.u16();
    // Walks the items by their own lengths. In a 46-byte packet with two items, an empty address
    // item takes bytes 32 to 35, the data item's header 36 to 39, and its 6 request bytes 40 to
    // 45. The loop also ends when fewer than the 4 header bytes remain, so a count set too high
    // does no harm.
    for (uint16_t item = 0; item < items && in.remaining() >= 4; ++item) {
        const uint16_t type = in.u16();
        const uint16_t length = in.u16();
        if (length > in.remaining())
            return {};
        if (type == 0xB2)
            return Bytes(in.current(), in.current() + length);
        in.skip(length);
    }
    return {};
}

// Every unconnected request the device received, in order, from its log
// ("tcp ADDRESS PEER HEX" lines).
std::vector<Bytes> loggedRequests(const std::filesystem::path& log)
{
    std::vector<Bytes> requests;
    // A log that does not exist yet counts as no requests instead of an error.
    const std::string text = std::filesystem::exists(log) ? korvo::test::readFileText(log) : std::string();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break runs to the end of the text, and the start then set one
        // past it ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("tcp ", 0) != 0)
            continue;
        // The hex text is the last field of the line. Packets without an unconnected request, such
        // as the one that opens the session, come back empty and are left out, so the tests count
        // CIP requests only.
        const Bytes request = unconnectedRequestOf(fromHex(line.substr(line.rfind(' ') + 1)));
        if (!request.empty())
            requests.push_back(request);
    }
    return requests;
}

// Services and attribute numbers of the requests, "01 0E/1 0E/2 ...", for
// readable comparisons (the attribute is the last byte of an 8-bit path).
std::string serviceList(const std::vector<Bytes>& requests)
{
    // Needs requests of at least one byte, which loggedRequests ensures by leaving out empty ones.
    std::string list;
    char part[16];
    for (const Bytes& request : requests) {
        if (!list.empty())
            list += ' ';
        // The attribute is shown only for service 0E with nothing behind its path. In 0E 03 20 F5
        // 24 01 30 05 the path has 3 words, 3 * 2 + 2 = 8 is the full size, and 0x30 before the
        // last byte marks an 8-bit attribute, so the text is "0E/5". A write carries a value after
        // the path and appears as plain "10".
        if (request[0] == 0x0E && request.size() >= 2 && request[1] * 2u + 2u == request.size() &&
            request[request.size() - 2] == 0x30)
            std::snprintf(part, sizeof part, "%02X/%u", request[0], request.back());
        else
            std::snprintf(part, sizeof part, "%02X", request[0]);
        list += part;
    }
    return list;
}

// The test device as a child process; stopped and waited for when the
// object goes. It also ends by itself after its time limit.
class TestDevice
{
public:
    TestDevice(uint32_t ip, const std::string& arguments)
        : m_device("--address " + dotted(ip) + " --time-limit 30 " + arguments)
    {
    }

    bool ready() const { return m_device.Ready(); }
    const std::string& readyLine() const { return m_device.ReadyLine(); }
    std::string control(const std::string& command) const { return m_device.Control(command); }

    // A control command that must be accepted.
    ::testing::AssertionResult script(const std::string& command) const
    {
        // Both spellings are accepted because the space after the colon depends on how the answer
        // was formatted. Any other answer ends up in the failure text along with the command.
        const std::string answer = control(command);
        if (answer.find("\"ok\": true") != std::string::npos ||
            answer.find("\"ok\":true") != std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << command << " -> " << answer;
    }

private:
    korvo::test::EipTestDevice m_device;
};

// The driver started on its own loopback address in the receive mode the
// diagnostics client needs, and the device beside it.
class CipProbeDevice : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // `start` can fail before the driver is up, and the driver must be shut down only if its
        // start succeeded. It goes before the device, so it never runs on against a peer that has
        // already ended.
        if (m_started) {
            uint32_t exitStatus = 0;
            CipLink_Exit(&exitStatus);
        }
        m_device.reset();
    }

    // Starts driver and device in block `block` of the process's 127.B.0.0/16.
    void start(uint32_t block, const std::string& deviceArguments,
               uint32_t generalTimeoutMs = kGeneralTimeoutMs)
    {
        // A block belongs to one test, since tests may run at the same time. Blocks 1 to 16 are in
        // use, so a new test needs another number.
        deviceIp = loopback(block, 2);
        m_device =
            std::make_unique<TestDevice>(deviceIp, "--log " + logFile().string() + " " + deviceArguments);
        // An ASSERT leaves only this helper, not the test that called it. Callers therefore wrap
        // `start` in ASSERT_NO_FATAL_FAILURE, or they would go on without a device or driver.
        ASSERT_TRUE(m_device->ready()) << "device did not start: " << m_device->readyLine();
        uint32_t initStatus = 0xEEEE;
        ASSERT_EQ(1u, CipLink_Init(loopback(block, 1), generalTimeoutMs, CIPLINK_RECEIVE_MODE_PER_REQUEST,
                                   &initStatus))
            << initStatus;
        m_started = true;
    }

    TestDevice& device() { return *m_device; }

    // An export's result: 1 with status 0 and general status 0.
    ::testing::AssertionResult succeeded(uint32_t result) const
    {
        // The export runs while the argument is evaluated, so both members already hold its
        // results when they are looked at here.
        if (result == 1 && status == CIPPROBE_STATUS_OK && cipStatus == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "result " << result << ", status " << status
                                             << ", general status " << static_cast<unsigned>(cipStatus);
    }
    std::filesystem::path logFile() const { return m_folder / "requests.log"; }
    std::vector<Bytes> requests() const { return loggedRequests(logFile()); }

    uint32_t deviceIp = 0;
    // Neither this nor the status below starts at 0, so a call that forgets to write them cannot
    // look like a success.
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;

private:
    // Members are destroyed in reverse order, so this folder outlives the device that writes its
    // log into it.
    korvo::test::ScopedTempDir m_folder;
    std::unique_ptr<TestDevice> m_device;
    bool m_started = false;
};

TEST_F(CipProbeDevice, IdentityAsSetOnTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(
        start(1, "--vendor 0x1234 --device-type 12 --product-code 77 --revision 3.9 --serial 0x89ABCDEF "
                 "--product-name \"Probe Target\""));
    CipProbeIdentity identity;
    // The 0xA5 fill makes a field the export did not write stand out, where zeros could pass for a
    // value.
    std::memset(&identity, 0xA5, sizeof identity);
    uint16_t size = sizeof identity;
    ASSERT_TRUE(succeeded(CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status)));
    EXPECT_EQ(0x1234u, valueOf(identity.wVendorId));
    EXPECT_EQ(12u, valueOf(identity.wDeviceType));
    EXPECT_EQ(77u, valueOf(identity.wProductCode));
    EXPECT_EQ(3u, identity.byMajorRevision);
    EXPECT_EQ(9u, identity.byMinorRevision);
    EXPECT_EQ(0x0030u, valueOf(identity.wStatus));
    EXPECT_EQ(0x89ABCDEFu, valueOf(identity.dwSerialNumber));
    ASSERT_EQ(12u, identity.byProductNameLength);
    // The text is built with its length because the export adds no terminator, and the fill would
    // follow the name.
    EXPECT_EQ("Probe Target", std::string(identity.szProductName, identity.byProductNameLength));
    EXPECT_EQ(15u + 12u, size);

    // A setting changed at run time is what the next read sees.
    ASSERT_TRUE(device().script("set serial=0x00000042 product_name=\"Second Name\""));
    // The first read left 27 here, the bytes it used. The export wants the full room again on
    // entry.
    size = sizeof identity;
    ASSERT_EQ(1u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status)) << status;
    EXPECT_EQ(0x42u, valueOf(identity.dwSerialNumber));
    EXPECT_EQ("Second Name", std::string(identity.szProductName, identity.byProductNameLength));
    const std::vector<Bytes> sent = requests();
    ASSERT_EQ(2u, sent.size());
    // Service 01 with a path of two words: class 1 (20 01), instance 1 (24 01).
    EXPECT_EQ((Bytes{0x01, 0x02, 0x20, 0x01, 0x24, 0x01}), sent[0]);
}

TEST_F(CipProbeDevice, TcpIpInterfaceAllAttributes)
{
    ASSERT_NO_FATAL_FAILURE(start(2, "--netmask 255.255.0.0 --gateway " + dotted(loopback(2, 254)) +
                                         " --domain plant.local --hostname scanner7"));
    CipProbeTcpIpClass record;
    // With this fill a valid flag equals 1 only if the decoder wrote it.
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(succeeded(CipProbe_GetClassTcpIp(deviceIp, &record, sizeof record, &cipStatus, &status)));
    // The address is kept as the wire has it (little-endian UDINT).
    EXPECT_EQ(deviceIp, valueOf(record.dwIpAddress));
    EXPECT_EQ(0xFFFF0000u, valueOf(record.dwNetworkMask));
    EXPECT_EQ(loopback(2, 254), valueOf(record.dwGatewayAddress));
    // Eleven characters are an odd length, so the host name below comes out right only if the pad
    // byte after the domain name was skipped.
    ASSERT_EQ(11u, valueOf(record.wDomainNameLength));
    EXPECT_EQ("plant.local", std::string(record.szDomainName, 11));
    ASSERT_EQ(8u, valueOf(record.wHostNameLength));
    EXPECT_EQ("scanner7", std::string(record.szHostName, 8));
    ASSERT_EQ(2u, valueOf(record.wPhysicalLinkPathSize));
    // The path size counts words, so 2 stands for these 4 bytes, which name class 0xF6, instance
    // 1.
    EXPECT_EQ((Bytes{0x20, 0xF6, 0x24, 0x01}),
              Bytes(record.byPhysicalLinkPath, record.byPhysicalLinkPath + 4));
    EXPECT_EQ(1u, valueOf(record.stTtlValue.dwValid));
    EXPECT_EQ(1u, record.stTtlValue.byValue);
    EXPECT_EQ(1u, valueOf(record.dwMulticastConfigValid));
    EXPECT_EQ(32u, record.byMulticastConfig[2]);
    const std::vector<Bytes> sent = requests();
    // A single request shows that the device's answer to Get_Attributes_All was enough and no
    // fallback ran.
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((Bytes{0x01, 0x02, 0x20, 0xF5, 0x24, 0x01}), sent[0]);
}

TEST_F(CipProbeDevice, TcpIpInterfaceAttributeByAttributeWhenAllIsRefused)
{
    // A --fail rule reads service/class/instance/attribute=general status. The first refuses
    // Get_Attributes_All on class 0xF5 and so forces the fallback; the second refuses only
    // attribute 8, which is optional there.
    ASSERT_NO_FATAL_FAILURE(
        start(3, "--hostname fallback1 --fail 0x01/0xF5/any/any=0x08 --fail 0x0E/0xF5/1/8=0x14"));
    CipProbeTcpIpClass record;
    std::memset(&record, 0, sizeof record);
    // What the caller held for the refused attribute 8 must stay.
    record.stTtlValue.dwValid = 7;
    // Like the 7 above, a value the decoder would not write by itself, so both clearing and
    // filling the entry would be noticed.
    record.stTtlValue.byValue = 0x55;
    ASSERT_TRUE(succeeded(CipProbe_GetClassTcpIp(deviceIp, &record, sizeof record, &cipStatus, &status)));
    EXPECT_EQ(1u, valueOf(record.dwStatus));
    EXPECT_EQ(2u, valueOf(record.wPhysicalLinkPathSize));
    EXPECT_EQ(deviceIp, valueOf(record.dwIpAddress));
    EXPECT_EQ(0xFF000000u, valueOf(record.dwNetworkMask));
    ASSERT_EQ(9u, valueOf(record.wHostNameLength));
    EXPECT_EQ("fallback1", std::string(record.szHostName, 9));
    // Attribute 8 refused is tolerated; the last reply's status stays.
    EXPECT_EQ(7u, valueOf(record.stTtlValue.dwValid));
    EXPECT_EQ(0x55u, record.stTtlValue.byValue);
    EXPECT_EQ(1u, valueOf(record.dwMulticastConfigValid));
    EXPECT_EQ(1u, valueOf(record.dwSafetyNetworkNumberValid));
    EXPECT_EQ(0u, cipStatus);
    // Attribute 9 is still asked for after the refusal of 8. The leading 01 is the refused first
    // attempt.
    EXPECT_EQ("01 0E/1 0E/2 0E/3 0E/4 0E/5 0E/6 0E/7 0E/8 0E/9", serviceList(requests()));
}

TEST_F(CipProbeDevice, EthernetLinkAllAttributes)
{
    // Two ports and twelve different counter values make a wrong instance or a shifted counter
    // visible.
    ASSERT_NO_FATAL_FAILURE(start(4, "--ethernet-ports 2 --media-counters 1,2,3,4,5,6,7,8,9,10,11,12"));
    CipProbeEthernetLinkClass record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(
        succeeded(CipProbe_GetClassEthernetLink(deviceIp, 2, &record, sizeof record, &cipStatus, &status)));
    EXPECT_EQ(100u, valueOf(record.dwInterfaceSpeed));
    EXPECT_EQ(0x0Fu, valueOf(record.dwInterfaceFlags));
    // The second byte is the port number and the last four are the device's address: 127, the
    // block of this process, then 4 and 2. Port 1 in the next Ethernet test has 0x01 in that
    // place.
    EXPECT_EQ((Bytes{0x02, 0x02, 0x7F, korvo::test::LoopbackBlock(), 0x04, 0x02}),
              Bytes(record.byPhysicalAddress, record.byPhysicalAddress + 6));
    EXPECT_EQ(1u, valueOf(record.dwInterfaceControlValid));
    EXPECT_EQ(1u, valueOf(record.stInterfaceType.dwValid));
    EXPECT_EQ(2u, record.stInterfaceType.byValue);
    EXPECT_EQ(1u, record.stInterfaceState.byValue);
    ASSERT_EQ(1u, valueOf(record.dwInterfaceLabelValid));
    // Read by its length, as the rest of the label field need not hold text.
    EXPECT_EQ("Port 2", std::string(record.szInterfaceLabel, record.byInterfaceLabelLength));
    EXPECT_EQ(1u, valueOf(record.dwMediaCountersValid));
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(i + 1, valueOf(record.dwMediaCounters[i])) << "media counter " << i;
    EXPECT_EQ(1u, valueOf(record.dwInterfaceCountersValid));
    // The interface counters count the real traffic: the request just sent.
    EXPECT_GT(valueOf(record.dwInterfaceCounters[0]), 0u);
    EXPECT_EQ("01", serviceList(requests()));
}

TEST_F(CipProbeDevice, EthernetLinkAttributeByAttributeWhenAllIsRefused)
{
    // The counters run backwards here, so they differ from those of the test before, and only
    // Get_Attributes_All on class 0xF6 is refused.
    ASSERT_NO_FATAL_FAILURE(
        start(5, "--media-counters 12,11,10,9,8,7,6,5,4,3,2,1 --fail 0x01/0xF6/any/any=0x08"));
    CipProbeEthernetLinkClass record;
    std::memset(&record, 0, sizeof record);
    // Attributes 6 to 10 are not read: what the caller held stays.
    record.stInterfaceType.dwValid = 9;
    // A flag of 9 is neither the 0 of a cleared entry nor the 1 of a filled one, so it shows that
    // the fallback left the entry alone.
    record.dwInterfaceLabelValid = 9;
    ASSERT_TRUE(
        succeeded(CipProbe_GetClassEthernetLink(deviceIp, 1, &record, sizeof record, &cipStatus, &status)));
    EXPECT_EQ(100u, valueOf(record.dwInterfaceSpeed));
    EXPECT_EQ((Bytes{0x02, 0x01, 0x7F, korvo::test::LoopbackBlock(), 0x05, 0x02}),
              Bytes(record.byPhysicalAddress, record.byPhysicalAddress + 6));
    EXPECT_EQ(9u, valueOf(record.stInterfaceType.dwValid));
    EXPECT_EQ(9u, valueOf(record.dwInterfaceLabelValid));
    EXPECT_EQ(1u, valueOf(record.dwMediaCountersValid));
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(12 - i, valueOf(record.dwMediaCounters[i])) << "media counter " << i;
    EXPECT_EQ(1u, valueOf(record.dwInterfaceCountersValid));
    // The fallback reads the required attributes and the two counter sets only.
    EXPECT_EQ("01 0E/1 0E/2 0E/3 0E/4 0E/5", serviceList(requests()));
}

TEST_F(CipProbeDevice, ConnectionManagerCounters)
{
    ASSERT_NO_FATAL_FAILURE(start(6, ""));
    CipProbeConnectionManagerClass record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(
        succeeded(CipProbe_GetClassConnectionManager(deviceIp, &record, sizeof record, &cipStatus, &status)));
    // No connection was opened: every open and close counter is valid and 0.
    const CipProbeValidU16* counters[] = {&record.stOpenRequests,        &record.stOpenFormatRejects,
                                          &record.stOpenResourceRejects, &record.stOpenOtherRejects,
                                          &record.stCloseRequests,       &record.stCloseFormatRequests,
                                          &record.stCloseOtherRequests,  &record.stConnectionTimeouts};
    for (const CipProbeValidU16* counter : counters) {
        EXPECT_EQ(1u, valueOf(counter->dwValid));
        EXPECT_EQ(0u, valueOf(counter->wValue));
    }
    EXPECT_EQ(1u, valueOf(record.stConnectionEntries.dwValid));
    // Sixteen entries need 16 / 8 = 2 bytes of open bits. Bytes 0 and 1 therefore come from the
    // device, and byte 2 is the first one its reply does not fill.
    EXPECT_EQ(16u, valueOf(record.stConnectionEntries.wValue));
    EXPECT_EQ(1u, valueOf(record.dwConnectionOpenBitsValid));
    EXPECT_EQ(0u, record.byConnectionOpenBits[0]);
    EXPECT_EQ(0u, record.byConnectionOpenBits[1]);
    // The record is cleared before the read: nothing of the caller's fill stays.
    EXPECT_EQ(0u, record.byConnectionOpenBits[2]);
    EXPECT_EQ(0u, record.byConnectionOpenBits[127]);
    EXPECT_EQ(12u, valueOf(record.stCpuUtilization.wValue));
    EXPECT_EQ(1u, valueOf(record.stMaxBufferSize.dwValid));
    EXPECT_EQ(65536u, valueOf(record.stMaxBufferSize.dwValue));
    EXPECT_EQ(65536u, valueOf(record.stBufferSizeRemaining.dwValue));
    EXPECT_EQ("01", serviceList(requests()));
}

TEST_F(CipProbeDevice, ConnectionManagerAttributeByAttributeWhenAllIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(start(12, "--fail 0x01/0x06/any/any=0x08"));
    CipProbeConnectionManagerClass record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(
        succeeded(CipProbe_GetClassConnectionManager(deviceIp, &record, sizeof record, &cipStatus, &status)));
    EXPECT_EQ(1u, valueOf(record.stOpenRequests.dwValid));
    EXPECT_EQ(0u, valueOf(record.stOpenRequests.wValue));
    EXPECT_EQ(1u, valueOf(record.stConnectionTimeouts.dwValid));
    EXPECT_EQ(1u, valueOf(record.stConnectionEntries.dwValid));
    EXPECT_EQ(1u, valueOf(record.stCpuUtilization.dwValid));
    EXPECT_EQ(1u, valueOf(record.stMaxBufferSize.dwValid));
    EXPECT_EQ(1u, valueOf(record.stBufferSizeRemaining.dwValid));
    // The list goes from 9 to 11: attribute 10 is not requested in the fallback.
    EXPECT_EQ("01 0E/1 0E/2 0E/3 0E/4 0E/5 0E/6 0E/7 0E/8 0E/9 0E/11 0E/12 0E/13", serviceList(requests()));
}

TEST_F(CipProbeDevice, QualityOfServiceRead)
{
    ASSERT_NO_FATAL_FAILURE(start(7, ""));
    CipProbeQualityOfService record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_TRUE(
        succeeded(CipProbe_GetQualityOfService(deviceIp, &record, sizeof record, &cipStatus, &status)));
    // The device's defaults: tagging off, then the usual DSCP values.
    const uint8_t expected[8] = {0, 59, 47, 55, 47, 43, 31, 27};
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(1u, valueOf(record.stAttribute[i].dwValid)) << "attribute " << i + 1;
        EXPECT_EQ(expected[i], record.stAttribute[i].byValue) << "attribute " << i + 1;
    }
    // There is no leading 01, because this export goes attribute by attribute from the start
    // instead of trying Get_Attributes_All.
    EXPECT_EQ("0E/1 0E/2 0E/3 0E/4 0E/5 0E/6 0E/7 0E/8", serviceList(requests()));
}

TEST_F(CipProbeDevice, QualityOfServiceWrittenAndReadBack)
{
    ASSERT_NO_FATAL_FAILURE(start(13, ""));
    CipProbeQualityOfService record;
    std::memset(&record, 0, sizeof record);
    // The initialiser gives dwValid and then the value. Index 3 is attribute 4 and index 6 is
    // attribute 7; the other entries keep dwValid 0 and must not be sent.
    record.stAttribute[3] = {1, 50};
    record.stAttribute[6] = {1, 20};
    ASSERT_TRUE(
        succeeded(CipProbe_SetQualityOfService(deviceIp, &record, sizeof record, &cipStatus, &status)));
    // Two writes for two selected entries.
    EXPECT_EQ("10 10", serviceList(requests()));
    // On return the flags tell what was written, so just indexes 3 and 6 may hold 1.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(i == 3 || i == 6 ? 1u : 0u, valueOf(record.stAttribute[i].dwValid))
            << "attribute " << i + 1;

    CipProbeQualityOfService readBack;
    std::memset(&readBack, 0, sizeof readBack);
    // A second call fetches the values from the device, since the record passed to the write would
    // show 50 and 20 in any case.
    ASSERT_EQ(1u, CipProbe_GetQualityOfService(deviceIp, &readBack, sizeof readBack, &cipStatus, &status));
    EXPECT_EQ(50u, readBack.stAttribute[3].byValue);
    EXPECT_EQ(20u, readBack.stAttribute[6].byValue);

    // A DSCP value above 63 is refused by the device: status 4, its general status kept.
    std::memset(&record, 0, sizeof record);
    // Index 4 is attribute 5, which lies beyond the optional attributes 1 to 3, so the refusal
    // ends the call instead of being passed over.
    record.stAttribute[4] = {1, 70};
    EXPECT_EQ(0u, CipProbe_SetQualityOfService(deviceIp, &record, sizeof record, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x09u, cipStatus);
    // The flag was 1 on entry. It is cleared before the first request and set again only after a
    // write that succeeded.
    EXPECT_EQ(0u, valueOf(record.stAttribute[4].dwValid));
}

struct EdsUploadCase
{
    // Each parameter set has its own block, because the instances may run side by side like
    // separate tests.
    uint32_t block;
    const char* file;
    uint32_t packetSize; // granted by the device's Initiate_Upload
};

// gtest finds this printer through the type's namespace and uses it to name the parameter in
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const EdsUploadCase& upload, std::ostream* out)
{
    *out << upload.file << " in " << upload.packetSize << "-byte packets";
}

class CipProbeDeviceEdsUpload : public CipProbeDevice, public ::testing::WithParamInterface<EdsUploadCase>
{
};

TEST_P(CipProbeDeviceEdsUpload, WholeFileInManyPackets)
{
    KORVO_REQUIRE_SHARED_EDS();
    const EdsUploadCase& upload = GetParam();
    const std::filesystem::path eds = korvo::test::sharedEdsDir() / upload.file;
    // The upload needs a real file from the shared folder, and its absence skips the test rather
    // than failing it.
    if (!std::filesystem::exists(eds))
        GTEST_SKIP() << eds << " is absent";
    const auto contents = korvo::test::readFileBytes(eds);
    const Bytes expected(contents.begin(), contents.end());
    // More than four packets' worth, so at least five transfers are needed and the joining of
    // packets is really exercised.
    ASSERT_GT(expected.size(), upload.packetSize * 4) << "the file must need several packets";

    ASSERT_NO_FATAL_FAILURE(start(upload.block, "--eds " + eds.string() + " --file-transfer-size " +
                                                    std::to_string(upload.packetSize)));
    uint32_t fileSize = 0;
    ASSERT_EQ(1u, EIP_File_GetEDSFileSize(deviceIp, &fileSize, &cipStatus, &status)) << status;
    // The size comes from the device and sets the buffer's length, so it has to be right before
    // the upload may write into that buffer.
    ASSERT_EQ(expected.size(), fileSize);

    Bytes buffer(fileSize, 0xA5);
    ASSERT_TRUE(succeeded(EIP_File_GetEDSFile(deviceIp, fileSize, buffer.data(), &cipStatus, &status)));
    EXPECT_EQ(0u, cipStatus);
    EXPECT_TRUE(buffer == expected) << "uploaded bytes differ from " << eds;

    // Size, Initiate_Upload, then one Upload_Transfer per granted packet.
    const std::vector<Bytes> sent = requests();
    // The lines below index the first two requests and expect at least one transfer after them.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ("0E/6", serviceList({sent[0]}));
    EXPECT_EQ(0x4B, sent[1][0]);
    const auto transfers =
        std::count_if(sent.begin(), sent.end(), [](const Bytes& r) { return r[0] == 0x4F; });
    // Everything after the first two requests must be a transfer, so a stray or repeated request
    // of another kind fails here.
    EXPECT_EQ(sent.size() - 2, static_cast<size_t>(transfers));
    // Rounds up to whole packets: 1300 bytes at 255 give (1300 + 254) / 255 = 6, five full packets
    // and a last one of 25 bytes.
    EXPECT_EQ((expected.size() + upload.packetSize - 1) / upload.packetSize, static_cast<size_t>(transfers));
}

INSTANTIATE_TEST_SUITE_P(CipProbeDevice, CipProbeDeviceEdsUpload,
                         ::testing::Values(EdsUploadCase{8, "ENIP_FA.eds", 255},
                                           EdsUploadCase{14, "opener_sample_app.eds", 64}),
                         [](const ::testing::TestParamInfo<EdsUploadCase>& caseInfo) {
                             // Test names take letters and digits only, so the file name with its
                             // dot cannot be used. The packet size must then differ between the
                             // cases, as names have to be unique.
                             return "PacketsOf" + std::to_string(caseInfo.param.packetSize);
                         });

TEST_F(CipProbeDevice, EdsUploadWithBadChecksumFails)
{
    KORVO_REQUIRE_SHARED_EDS();
    const std::filesystem::path eds = korvo::test::sharedEdsDir() / "ENIP_FA.eds";
    if (!std::filesystem::exists(eds))
        GTEST_SKIP() << eds << " is absent";
    ASSERT_NO_FATAL_FAILURE(start(9, "--eds " + eds.string() + " --file-bad-checksum 1"));
    uint32_t fileSize = 0;
    // The size query still succeeds: the wrong checksum concerns the transferred contents and
    // shows only in the upload that follows.
    ASSERT_EQ(1u, EIP_File_GetEDSFileSize(deviceIp, &fileSize, &cipStatus, &status)) << status;
    Bytes buffer(fileSize, 0);
    ::testing::internal::CaptureStdout();
    // The upload must fail as a whole, with the mismatch as its status. What is printed meanwhile
    // is captured and dropped.
    EXPECT_EQ(0u, EIP_File_GetEDSFile(deviceIp, fileSize, buffer.data(), &cipStatus, &status));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CIPPROBE_STATUS_CHECKSUM_MISMATCH, status);
}

TEST_F(CipProbeDevice, SilentDeviceGivesTheDriverTimeOutInBoundedTime)
{
    constexpr uint32_t kShortTimeoutMs = 1000;
    // The shorter time-out keeps the test brief and gives the limits at its end something definite
    // to be measured against.
    ASSERT_NO_FATAL_FAILURE(start(10, "--silent 1", kShortTimeoutMs));
    CipProbeIdentity identity{};
    uint16_t size = sizeof identity;
    // The steady clock is used because a change of the system time must not alter the measured
    // span.
    const auto begin = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status));
    const std::string line = ::testing::internal::GetCapturedStdout();
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    EXPECT_EQ(CIPLINK_STATUS_TIMEOUT, status);
    // No reply arrived, so this is the 0 the export wrote before sending, not an answer from the
    // device.
    EXPECT_EQ(0u, cipStatus);
    // The text is compared exactly, line break included, so a change to the library's message has
    // to be made here too.
    EXPECT_EQ("CipLink_SendReceiveEm_UnConnected Failed!, dwStatus = 33\n", line);
    // The limits lie around the 1000 ms time-out: 100 ms of tolerance below it, and room above for
    // a busy machine but not for a call that hangs.
    EXPECT_GE(elapsedMs, 900);
    EXPECT_LT(elapsedMs, 4000);
}

// A device that falls silent on an open session and then answers again: the
// timed-out request is given up and the next one is answered.
TEST_F(CipProbeDevice, AnsweringAgainAfterATimedOutRequest)
{
    constexpr uint32_t kShortTimeoutMs = 1000;
    ASSERT_NO_FATAL_FAILURE(start(16, "", kShortTimeoutMs));
    CipProbeIdentity identity{};
    uint16_t size = sizeof identity;
    // This first read must succeed, so that the session is already open when the device falls
    // silent.
    ASSERT_EQ(1u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status)) << status;

    ASSERT_TRUE(device().script("set silent=1"));
    size = sizeof identity;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CIPLINK_STATUS_TIMEOUT, status);

    // The new serial number proves that the next reply is a fresh one and not a late answer to the
    // request given up before.
    ASSERT_TRUE(device().script("set silent=0 serial=0x51"));
    size = sizeof identity;
    ASSERT_EQ(1u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status)) << status;
    EXPECT_EQ(0x51u, valueOf(identity.dwSerialNumber));
}

// A device that answers the session opening only after the time-out: once
// it is quick again, the next read must reach it. Disabled while the driver
// drops a RegisterSession reply that comes after its request was given up
// and then asks again on the same TCP connection, which the device (like a
// real adapter) refuses as a second registration: every later request fails
// at once with CIPLINK_STATUS_NOT_CONNECTED until the connection goes.
TEST_F(CipProbeDevice, SlowDeviceIsReadAgainAfterATimeOut)
{
    constexpr uint32_t kShortTimeoutMs = 1000;
    // An answer delayed by 1500 ms comes 500 ms after the 1000 ms time-out, and the 800 ms pause
    // further down is longer than that.
    ASSERT_NO_FATAL_FAILURE(start(15, "--delay-ms 1500", kShortTimeoutMs));
    CipProbeIdentity identity{};
    uint16_t size = sizeof identity;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CIPLINK_STATUS_TIMEOUT, status);

    ASSERT_TRUE(device().script("set delay_ms=0"));
    // Let the late answers arrive first.
    usleep(800 * 1000);
    size = sizeof identity;
    EXPECT_EQ(1u, CipProbe_GetIdentity(deviceIp, &identity, &size, &cipStatus, &status)) << status;
    EXPECT_EQ(0xA0B0C0u, valueOf(identity.dwSerialNumber));
}

TEST_F(CipProbeDevice, ModuleDiagnosticsFromVendorAttributes)
{
    ASSERT_NO_FATAL_FAILURE(start(11, ""));
    // Class revision 3 of the I/O connection diagnostic object.
    ASSERT_TRUE(device().script("attr class=0x301 instance=0 attribute=1 hex=0300"));
    uint16_t revision = 0;
    // The scripted bytes 03 00 are little-endian and read as 3. Class 0x301 is passed by the
    // caller, as the export is not tied to one object.
    ASSERT_EQ(1u, CipProbe_TestDiagObjVersion(deviceIp, 0x301, &revision, &cipStatus, &status)) << status;
    EXPECT_EQ(3u, revision);

    // Module information: state, two reserved words, counters, an empty
    // parameter list, configuration version and id, health and control tables.
    const std::string moduleInfo = "0380"
                                   "0300"
                                   "03000d00"
                                   "00000000"
                                   "46000000"
                                   "0000"
                                   "0003"
                                   "78563412"
                                   "0200"
                                   "0f01"
                                   "0300"
                                   "ff0302";
    // Counted in bytes, the parameter count is at 16, the version at 18, the id at 20, the health
    // length at 24 with 2 bytes at 26, and the control length at 28 with 3 bytes at 30. The reply
    // ends at 33, exactly behind the control table.
    ASSERT_TRUE(device().script("attr class=0x300 instance=1 attribute=all hex=" + moduleInfo));
    CipProbeModuleInfo info;
    std::memset(&info, 0, sizeof info);
    ASSERT_EQ(1u, CipProbe_GetModuleInfo(deviceIp, &info, &cipStatus, &status)) << status;
    // The bytes 03 80 read as 0x8003, and 78 56 34 12 below as 0x12345678, so both checks would
    // catch a swapped byte order.
    EXPECT_EQ(0x8003u, valueOf(info.wModuleState));
    EXPECT_EQ(0x0300u, valueOf(info.wConfigFileVersion));
    EXPECT_EQ(0x12345678u, valueOf(info.dwConfigId));
    ASSERT_EQ(2u, valueOf(info.wHealthTableLength));
    EXPECT_EQ(0x0F, info.byHealthTable[0]);
    EXPECT_EQ(0x01, info.byHealthTable[1]);
    ASSERT_EQ(3u, valueOf(info.wControlTableLength));
    EXPECT_EQ(0xFF, info.byControlTable[0]);
    EXPECT_EQ(0x02, info.byControlTable[2]);

    // An object the device does not have: its general status comes back.
    ::testing::internal::CaptureStdout();
    // Class 0x304 was never scripted on the device. Its refusal must arrive in two parts: the
    // device error in `status` and the device's own code, 0x05, in `cipStatus`.
    EXPECT_EQ(0u, CipProbe_TestDiagObjVersion(deviceIp, 0x304, &revision, &cipStatus, &status));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x05u, cipStatus);
}

} // namespace
