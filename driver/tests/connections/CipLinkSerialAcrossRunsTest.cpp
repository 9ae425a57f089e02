// Connection serial numbers across processes: a tool that ended without
// closing its connections leaves them open in the device; the next run on
// the same machine follows the serial number the last one handed out, so
// its Forward_Open is not taken for a duplicate of the old connection.

#include "../network/EpicTestSupport.h"

#include "TestLoopback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace ciplink::test {
namespace serial_runs {

std::string StoredSerial(const std::string& folder)
{
    std::ifstream in(folder + "/korvo/ciplink-connection-serial");
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(CipLinkSerialAcrossRuns, ARunAfterOneThatDidNotCloseGetsTheNextSerial)
{
    const uint32_t local = korvo::test::OwnLoopback(0x7F5E0401);
    const uint32_t ip = korvo::test::OwnLoopback(0x7F5E0402);
    EipDevice device("--address " + IpText(ip) + " --time-limit 60 --keep-connections 1");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    korvo::test::ScopedTempDir config;
    const std::string run = "XDG_CONFIG_HOME=" + config.path().string() + " " + KORVO_BIN_DIR +
                            "/CipLinkSerialHelper " + IpText(local) + " " + IpText(ip);

    ASSERT_EQ(std::system(run.c_str()), 0) << "the first run's connection";
    const std::string first = StoredSerial(config.path().string());
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(std::system(run.c_str()), 0) << "the second run's connection is no duplicate";
    const std::string second = StoredSerial(config.path().string());
    EXPECT_EQ(std::stoul(second), std::stoul(first) + 1);

    const std::string stats = device.Control("stats");
    EXPECT_EQ(korvo::test::JsonMemberText(stats, "connections"), "2") << stats;
    EXPECT_NE(stats.find("\"connection_manager\": [2, 0, 0, 0,"), std::string::npos)
        << "no refusal: " << stats;
}

} // namespace serial_runs
} // namespace ciplink::test
