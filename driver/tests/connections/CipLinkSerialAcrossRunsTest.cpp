// Connection serial numbers across processes: a tool that ended without
// closing its connections leaves them open in the device; the next run on
// the same machine follows the serial number the last one handed out, so
// its Forward_Open is not taken for a duplicate of the old connection.

#include "EipTestDevice.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <fstream>
#include <string>

namespace ciplink::test {
namespace serial_runs {

std::string Dotted(uint32_t ip)
{
    in_addr address{htonl(ip)};
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) != nullptr ? text : "";
}

std::string StoredSerial(const std::string& folder)
{
    std::ifstream in(folder + "/korvo/ciplink-connection-serial");
    std::string text;
    std::getline(in, text);
    return text;
}

// One run of the helper: it opens its connection and ends without closing
// it. Its exit code, -1 when it did not end in time.
int RunHelper(const std::string& configFolder, uint32_t local, uint32_t device)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(configFolder));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QString::fromUtf8(KORVO_BIN_DIR "/CipLinkSerialHelper"),
                 {QString::fromStdString(Dotted(local)), QString::fromStdString(Dotted(device))});
    if (!helper.waitForStarted(10000) || !helper.waitForFinished(30000))
        return -1;
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
}

TEST(CipLinkSerialAcrossRuns, ARunAfterOneThatDidNotCloseGetsTheNextSerial)
{
    const uint32_t local = korvo::test::OwnLoopback(0x7F5E0401);
    const uint32_t ip = korvo::test::OwnLoopback(0x7F5E0402);
    korvo::test::EipTestDevice device("--address " + Dotted(ip) + " --time-limit 60 --keep-connections 1");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    korvo::test::ScopedTempDir config;
    const std::string folder = config.path().string();

    ASSERT_EQ(RunHelper(folder, local, ip), 0) << "the first run's connection";
    const std::string first = StoredSerial(folder);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(RunHelper(folder, local, ip), 0) << "the second run's connection is no duplicate";
    const std::string second = StoredSerial(folder);
    EXPECT_EQ(std::stoul(second), std::stoul(first) + 1);

    const std::string stats = device.Control("stats");
    EXPECT_EQ(korvo::test::JsonMemberText(stats, "connections"), "2") << "both are held: " << stats;
    EXPECT_NE(stats.find("\"connection_manager\": [2, 0, 0, 0,"), std::string::npos)
        << "no refusal: " << stats;
}

} // namespace serial_runs
} // namespace ciplink::test
