// Wireshark's EtherNet/IP dissector judges the driver's traffic: a
// detection and one unconnected request are captured on lo and the
// decoded fields are checked. Skips when tshark cannot capture here.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicLayer.h"
#include "../../network/PfFrame.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/NetworkSwitch.h"
#include "../../network/StackLayers.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Records one detection and one unconnected request with tshark and checks the driver's bytes
// through a decoder that shares no code with it. The capture starts before the device and the
// driver so that the first frames are in the file, and it is finished before the file is read
// back. Rows cuts tshark's field output into cells, and the test then walks the packets in capture
// order, noting which command came from which side.
const uint32_t kEpicCaptureLocalIp = OwnLoopback(0x7F0A0001); // 127.B.0.1
const uint32_t kDevice = OwnLoopback(0x7F0A0901);             // 127.B.9.1

// Atomic because the stack's receive hook counts it up while the test's thread waits on it.
std::atomic<int> gReplies{0};

// Makes one row per line and one cell per field. Empty cells in the middle are kept, but getline
// yields nothing after a final separator: "1;;3;" gives "1", "" and "3". A row can therefore be
// shorter than the list of fields asked for.
std::vector<std::vector<std::string>> Rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ';'))
            fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

class CipLinkEpicCapture : public StackFixture
{
protected:
    void TearDown() override
    {
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
};

TEST_F(CipLinkEpicCapture, WiresharkDecodesDetectionAndSession)
{
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "enip.pcapng").string();
    Capture capture("host " + IpText(kDevice), 20, file);
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();

    EipDevice device("--address " + IpText(kDevice) + " --time-limit 30 --vendor 9 --product-name Captured");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    EPIC_FillLayers(EIP_Layers());
    gReplies = 0;
    // Set after EPIC_FillLayers so that filling the table cannot replace it. The hook only counts
    // and does not keep the mail.
    EIP_Layers().receiveResponseFrame = [](StackMail*) {
        ++gReplies;
        return false;
    };
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(kEpicCaptureLocalIp, 5000, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u) << status;
    ASSERT_EQ(CipLink_StartDetection(kDevice, &status), 1u);
    CipLinkDetectedDevice found{};
    ASSERT_TRUE(WaitUntil([&] {
        uint32_t s = 0;
        return CipLink_GetDeviceDetected(&found, &s) == 1;
    }));

    // Static so that it outlives the test body: the stack is stopped later, in TearDown, and works
    // with this record until then.
    static EpicDeviceRecord record;
    ASSERT_TRUE(PostSetDevice(record, kDevice));
    ASSERT_TRUE(PostIdentityRequest(record, 1));
    ASSERT_TRUE(WaitUntil([] { return gReplies.load() == 1; }));
    ASSERT_TRUE(capture.Finish()) << "tshark did not end cleanly";

    const std::string fields =
        RunCommand("tshark -r " + file +
                   " -Y enip -T fields -E separator=';' -e ip.src -e enip.command -e enip.length "
                   "-e enip.session -e enip.status -e enip.cpf.typeid -e enip.lir.vendor -e enip.lir.name -e "
                   "_ws.malformed "
                   "-e _ws.expert.severity 2>/dev/null");
    const auto rows = Rows(fields);
    // Request and reply for each of four commands: ListIdentity, ListServices, RegisterSession and
    // SendRRData.
    ASSERT_GE(rows.size(), 8u) << fields;
    const std::string driver = IpText(kEpicCaptureLocalIp);
    const std::string target = IpText(kDevice);
    bool identityRequest = false, identityReply = false, services = false, registered = false, data = false;
    std::string session;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 5u) << fields;
        const std::string& source = row[0];
        const std::string& command = row[1];
        if (command == "0x0063" && source == driver) {
            identityRequest = row[2] == "0";
        } else if (command == "0x0063" && source == target) {
            identityReply = row.size() >= 8 && row[5] == "0x000c" && row[6] == "0x0009" &&
                            row[7] == "Captured" && row[4] == "0x00000000";
        } else if (command == "0x0004" && source == driver) {
            services = row[2] == "0";
        } else if (command == "0x0065" && source == driver) {
            EXPECT_EQ(row[2], "4");
            EXPECT_EQ(row[3], "0x00000000");
        } else if (command == "0x0065" && source == target) {
            registered = row[4] == "0x00000000";
            // The handle the device hands out is kept here and compared with the later data
            // request, which relies on the rows being in capture order.
            session = row[3];
        } else if (command == "0x006f" && source == driver) {
            EXPECT_EQ(row[3], session) << "the request travels in the registered session";
            EXPECT_EQ(row[5], "0x0000,0x00b2");
            // 6 bytes of interface handle and timeout, 2 of item count, 4 of null address item, 4
            // of data item header and 6 of request make 22.
            EXPECT_EQ(row[2], "22");
            data = true;
        }
    }
    EXPECT_TRUE(identityRequest) << fields;
    EXPECT_TRUE(identityReply) << fields;
    EXPECT_TRUE(services) << fields;
    EXPECT_TRUE(registered) << fields;
    EXPECT_TRUE(data) << fields;
    EXPECT_NE(session, "0x00000000");
    for (const auto& row : rows) {
        // Column 8 is the malformed mark and column 9 the expert severity. A row too short to have
        // them passes, because Rows drops an empty last cell.
        EXPECT_TRUE(row.size() < 9 || row[8].empty()) << "malformed: " << fields;
        EXPECT_TRUE(row.size() < 10 || row[9].empty()) << "expert note: " << fields;
    }
}

} // namespace
} // namespace ciplink::test
